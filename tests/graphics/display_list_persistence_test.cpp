// Every display-list class and drawing attribute of the folder, stored and restored through each
// kind of stream: it comes back equal, and its stored size is the number of
// bytes its own part writes.
#include "graphics/brush.h"
#include "framework/settings/setting_ids.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/fill_mode.h"
#include "graphics/graphic_bundle.h"
#include "graphics/line_attributes.h"
#include "graphics/path_graphic.h"
#include "graphics/pen.h"
#include "graphics/raster_operation.h"
#include "graphics/rgb_color.h"
#include "graphics/transform_attribute.h"

#include "tests/graphics/test_attributes.h"
#include "tests/support/round_trip.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <span>
#include <vector>

namespace {

std::vector<GPoint> gPoints{{1, 1}, {5, 3}, {2, 9}, {-7, 4}};

// The holder points into gPoints and, with 0 as its last argument, does not own the points. The
// vector must therefore not be resized while a graphic built from it is alive.
GArrayHolder<GPoint> points() {
    return GArrayHolder<GPoint>(gPoints.data(), static_cast<DWORD>(gPoints.size()), 0);
}

GColorPaint* paint() {
    return new GColorPaint(new GRGBColor(10, 20, 30, 255));
}

GGraphicBundle* bundle() {
    auto* bundle = new GGraphicBundle;
    // Pen and brush receive the same paint object, so neither may treat it as its own to delete.
    // After a restore the bundle must still compare equal, however the paint was stored.
    GColorPaint* shared = paint();
    bundle->setPen(new GPen(3, shared, 0));
    bundle->setBrush(new GBrush(shared, 0));
    bundle->setJoint(new GMiterJoint(2.5f, 0));
    bundle->setClip(new GClipToRectangle(GRect{1, 2, 3, 4}, 0, 0, 0));
    // Beyond the pen, brush, joint and clip set above, the bundle takes further attributes through
    // add. These have to survive storing as well.
    bundle->add(new GTransformAttribute(90, {1, 2}, {0.5f, 0.5f}));
    bundle->add(new TestPen(9, 3));
    return bundle;
}

// Covers nesting in one object: a path with a bundle, holding a closed figure of two point lists
// and then an ellipse. The last test relies on this order when it walks the parts.
GPathGraphic* samplePath() {
    auto* path = new GPathGraphic(bundle(), 4);
    auto* figure = new GPathGraphic(nullptr, 0);
    figure->add(new GPolyLineGraphic(points(), nullptr, 0));
    figure->add(new GPolyBezierToGraphic(points(), nullptr, 0));
    figure->setClosed();
    path->add(figure);
    path->add(new GEllipseGraphic({1, 2, 3, 4}, 1, nullptr, 0));
    return path;
}

// A function instead of an object, because each test needs a new instance to own and the list is
// built again on each call.
struct Sample {
    const char* name;
    std::function<MPersistent*()> make;
};

std::vector<Sample> samples() {
    // Both large tests run over this list, so a new display-list class is covered by adding it
    // here. Where a part may be missing, such as a pen's paint, a clip's path or the dashes, there
    // is a second entry without it.
    return {
        {"rectangle", [] { return new GRectangleGraphic({5, 5, 50, 40}, bundle(), 1); }},
        {"ellipse", [] { return new GEllipseGraphic({-5, 5, 50, 40}, 1, nullptr, 2); }},
        {"polygon", [] { return new GPolygonGraphic(points(), bundle(), 3); }},
        {"polyline", [] {
             auto* graphic = new GPolyLineGraphic(points(), nullptr, 0);
             graphic->setEndPoint({3, 4});
             graphic->setCornerSize({5, 6});
             graphic->setArcDirection(1);
             graphic->boundingBox();
             return graphic;
         }},
        {"bezier", [] { return new GPolyBezierGraphic(points(), nullptr, 0); }},
        {"line-to", [] { return new GPolyLineToGraphic(points(), nullptr, 0); }},
        {"bezier-to", [] { return new GPolyBezierToGraphic(points(), nullptr, 0); }},
        {"empty polyline", [] { return new GPolyLineGraphic(GArrayHolder<GPoint>(), nullptr, 0); }},
        {"composite", [] {
             auto* composite = new GGraphicComposite(bundle(), 0);
             composite->add(new GRectangleGraphic({1, 1, 2, 2}, nullptr, 0));
             composite->add(samplePath());
             return composite;
         }},
        {"path", samplePath},
        {"empty path", [] { return new GPathGraphic(nullptr, 0); }},
        {"pen", [] { return new GPen(-2, paint(), 160); }},
        {"pen without paint", [] { return new GPen(1, nullptr, 0); }},
        {"no pen", [] { return new GNoPen; }},
        {"dashed pen", [] { return new GDashedPen(new SHORT[3]{4, -5, 6}, 3, 2, paint(), 7, 160); }},
        {"dashed pen without dashes", [] { return new GDashedPen; }},
        {"brush", [] { return new GBrush(paint(), 154); }},
        {"no brush", [] { return new GNoBrush; }},
        {"cap", [] { return new GCap(2, 166); }},
        {"joint", [] { return new GJoint(1, 172); }},
        {"miter joint", [] { return new GMiterJoint(4.25f, 172); }},
        {"fill mode", [] { return new GFillMode(1, 182); }},
        {"raster operation", [] { return new GRasterOperation(0xA0CC, 1, 183); }},
        {"RGB colour", [] { return new GRGBColor(1, 2, 3, 4); }},
        {"colour paint", paint},
        {"colour paint without colour", [] { return new GColorPaint; }},
        {"bundle", bundle},
        {"page clip", [] { return new GClipToPage(setting::clip); }},
        {"path clip", [] { return new GClipToPath(samplePath(), 0, 1, 177); }},
        {"path-less clip", [] { return new GClipToPath; }},
        {"rectangle clip",
         [] { return new GClipToRectangle(std::vector<GRect>{{1, 2, 3, 4}, {-5, 6, 7, 8}}, 1, 0, 177); }},
        {"empty rectangle clip", [] { return new GClipToRectangle; }},
        {"single rectangle clip", [] { return new GClipToSingleRectangle({-1, 2, 3, 4}, 0, 1, 177); }},
        {"transform", [] { return new GTransformAttribute(-90, {12, -34}, {0.25f, 3.5f}); }},
    };
}

// Calls saveGuts directly, so the bytes are the object's own part without what a stream writes
// ahead of it. That is the length binaryStoreSize has to report.
std::vector<std::uint8_t> savedGuts(const MPersistent& object) {
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    object.saveGuts(out);
    return buffer.bytes();
}

TEST(DisplayListPersistence, EveryClassComesBackEqualThroughEveryMedium) {
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name);
        const std::unique_ptr<MPersistent> object(sample.make());
        // A size that disagrees with the bytes written would misplace whatever is stored after the
        // object.
        EXPECT_EQ(object->binaryStoreSize(), savedGuts(*object).size());
        for (const Medium& medium : kMedia) {
            SCOPED_TRACE(medium.name);
            const auto restored = medium.roundTrip(object.get());
            ASSERT_NE(restored, nullptr);
            EXPECT_EQ(restored->isA(), object->isA());
            EXPECT_TRUE(restored->equalContents(object.get()));
            // Compared from both sides, since the restored object's own comparison could miss
            // something that the original's does not.
            EXPECT_TRUE(object->equalContents(restored.get()));
        }
    }
}

// Nested paints, colours, paths and points included: every cut fails, and a
// damaged image either fails or restores something safe to compare, copy and
// bound (the sanitizers watch for overreads and leaks).
TEST(DisplayListPersistence, DamagedImagesFailCleanlyOrRestoreUsableObjects) {
    // A fixed seed makes the damage the same in each run, so a failing sample can be reproduced.
    std::mt19937 random(2120);
    for (const Sample& sample : samples()) {
        SCOPED_TRACE(sample.name);
        const std::unique_ptr<MPersistent> object(sample.make());
        const auto image = storeToBytes(object.get());
        // Covers each length from 0 to one byte short of the whole; the complete image is left out
        // because it is valid.
        for (size_t cut = 0; cut < image.size(); ++cut)
            EXPECT_EQ(restoreFromBytes<MPersistent>(std::span(image).first(cut)), nullptr) << cut;
        for (int round = 0; round < 200; ++round) {
            // Damage starts from the intact image in each round and does not build up.
            auto damaged = image;
            // One, two or three changes in turn: round 0 makes one, round 2 three, round 3 one
            // again. A new byte may happen to equal the old one, so a successful restore is a
            // permitted outcome.
            for (int changes = 1 + round % 3; changes > 0; --changes)
                damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
            const auto restored = restoreFromBytes<MPersistent>(damaged);
            if (!restored)
                continue;
            // The result is ignored, as a damaged object may or may not be equal. What matters is
            // that the call gets through.
            restored->equalContents(object.get());
            const std::unique_ptr<MPersistent> copy(restored->copy());
            // A changed byte can turn the object into another class than the sample's, so the type
            // is asked of the restored object and not taken from the sample.
            if (auto* figure = dynamic_cast<GPointListGraphic*>(restored.get()))
                figure->boundingBox();
            if (auto* path = dynamic_cast<GPathGraphic*>(restored.get()))
                path->boundingBox();
            GRect bounds;
            if (auto* clip = dynamic_cast<GClip*>(restored.get()))
                clip->bounds(bounds);
        }
    }
}

TEST(DisplayListPersistence, ARestoredPathKeepsItsShapeAndOwnsItsPoints) {
    const std::unique_ptr<GPathGraphic> path(samplePath());
    // Takes the second entry of kMedia, so reordering that table changes the medium tested here.
    const auto restored = kMedia[1].roundTrip(path.get());
    auto* copy = static_cast<GPathGraphic*>(restored.get());
    EXPECT_EQ(copy->boundingBox(), path->boundingBox());
    const auto parts = copy->partIterator();
    // An iterator starts before the first part, so advance has to succeed before current may be
    // used.
    ASSERT_TRUE(parts->advance());
    // The figure was added before the ellipse, which is why the first part can be cast without a
    // check.
    auto* figure = static_cast<GPathGraphic*>(parts->current());
    EXPECT_EQ(figure->isClosed(), 1);
    const auto segments = figure->partIterator();
    ASSERT_TRUE(segments->advance());
    // The original's points were borrowed from gPoints. A restored list has no such source and
    // holds points of its own, so the flag must be 1 for them to be released with it.
    EXPECT_EQ(static_cast<GPointListGraphic*>(segments->current())->pointArray()->fOwned, 1);
}

}  // namespace

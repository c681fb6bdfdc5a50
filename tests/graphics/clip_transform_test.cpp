/*
 * Exercises rectangle arithmetic, the clip classes and the composition of transforms, from plain
 * values up to objects held in a drawing state. Cases sit mostly in local tables whose entries
 * build fresh objects through small functions, and a loop then owns the objects, runs the call and
 * compares. Results often come back through an argument, so these start with a marker value that
 * tells a write from no write. The clips are also put into states, copied, dispatched to recording
 * handlers and restored from bytes. The transform half pins down exact arithmetic: truncation,
 * clamping to 16 bits, turns and unusable scales.
 */
#include "graphics/clip.h"
#include "framework/settings/setting_ids.h"
#include "graphics/figure_graphics.h"
#include "graphics/path_graphic.h"
#include "graphics/state.h"
#include "graphics/transform_attribute.h"

#include "platform/toolsh/factory.h"
#include "tests/graphics/recording_handlers.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The rectangle ends up two levels down, in a figure inside the outer path, so whatever reads the
// path's bounds has to descend. The result is a raw pointer that the callers here pass straight to
// a GClipToPath and do not delete themselves.
GPathGraphic* pathAround(const GRect& rectangle) {
    auto* path = new GPathGraphic(nullptr, 0);
    auto* figure = new GPathGraphic(nullptr, 0);
    figure->add(new GRectangleGraphic(rectangle, nullptr, 0));
    path->add(figure);
    return path;
}

TEST(Rect, EmptinessAndIntersection) {
    EXPECT_TRUE((GRect{3, 1, 3, 9}.isEmpty()));
    EXPECT_TRUE((GRect{1, 4, 9, 4}.isEmpty()));
    EXPECT_FALSE((GRect{1, 1, 2, 2}.isEmpty()));
    // The larger of the two left and top edges and the smaller of the right and bottom ones:
    // max(0, 5), max(0, -5), min(10, 20), min(10, 8) gives 5, 0, 10, 8.
    EXPECT_EQ((GRect{0, 0, 10, 10}.intersection({5, -5, 20, 8})), (GRect{5, 0, 10, 8}));
    // Rectangles that merely touch share no area. The edges would give 10, 0, 10, 10, yet the
    // answer is the default rectangle, so callers can compare with GRect{}.
    EXPECT_EQ((GRect{0, 0, 10, 10}.intersection({10, 0, 20, 10})), GRect{});
    // With a gap between them the computed left is 1 and the right -1. That is turned over rather
    // than empty by isEmpty, so the intersection has to compare the order of the edges and not
    // just their equality.
    EXPECT_EQ((GRect{-9, -9, -1, -1}.intersection({1, 1, 5, 5})), GRect{});
}

// A turned-over rectangle, a mirrored image's destination, is not empty,
// yet there is no area inside it to draw in.
TEST(Rect, ARectangleHasNoAreaWhenEmptyOrTurnedOver) {
    // One axis is enough: the first has left 9 beyond right 1, the second top 9 beyond bottom 1,
    // while the other axis stays in order.
    for (const GRect& turned : {GRect{9, 1, 1, 9}, GRect{1, 9, 9, 1}}) {
        EXPECT_FALSE(turned.isEmpty());
        EXPECT_TRUE(turned.hasNoArea());
    }
    for (const GRect& empty : {GRect{3, 1, 3, 9}, GRect{1, 4, 9, 4}})
        EXPECT_TRUE(empty.hasNoArea());
    EXPECT_FALSE((GRect{1, 1, 2, 2}.hasNoArea()));
    // Negative coordinates are ordinary ones. From -5 to -1 is a width of 4, so what counts is the
    // order of the edges, not their sign.
    EXPECT_FALSE((GRect{-5, -5, -1, -1}.hasNoArea()));
}

TEST(ClipAndTransform, AGroupsClipAndTransformAreFoundAtAnyDepth) {
    GState group(setting::drawingState);
    EXPECT_EQ(transformIn(&group), nullptr);
    EXPECT_EQ(clipIn(&group), nullptr);
    // A null group is accepted and gives the same answer as a group without the attribute, so
    // callers need no check of their own.
    EXPECT_EQ(transformIn(nullptr), nullptr);
    EXPECT_EQ(clipIn(nullptr), nullptr);

    // The clip goes directly into the group and the transform one level further down, so between
    // them the two lookups cover a direct hit and a descent into a nested state.
    auto* clip = new GClipToSingleRectangle({1, 2, 30, 40}, 0, 1, setting::clip);
    group.add(clip);
    auto* nested = new GState(setting::pageState);
    auto* transform = new GTransformAttribute(90, GPoint{5, 6}, GScaleFactors{});
    nested->add(transform);
    group.add(nested);
    // These compare addresses: the state keeps the very object it was given, and the lookup hands
    // that object back rather than a copy. A change made through the result is a change to the
    // group's attribute.
    EXPECT_EQ(clipIn(&group), clip);
    EXPECT_EQ(transformIn(&group), transform);
}

TEST(Clip, BoundsOfEveryClass) {
    // A marker that matches none of the real bounds below. When the answer is 0 the argument must
    // still hold it, which shows that a clip without bounds leaves the caller's rectangle alone.
    const GRect untouched{7, 7, 7, 7};
    const struct {
        const char* name;
        std::function<GClip*()> make;
        int answer;
        GRect bounds;
    } cases[] = {
        {"page", [] { return new GClipToPage; }, 0, untouched},
        {"path-less", [] { return new GClipToPath; }, 0, untouched},
        {"path", [] { return new GClipToPath(pathAround({-3, 4, 30, 40}), 0, 0, 177); }, 1, {-3, 4, 30, 40}},
        {"empty rectangle list", [] { return new GClipToRectangle; }, 0, untouched},
        {"rectangle list",
         [] {
             // The bounds enclose the whole list: least left -5, least top 0, greatest right 20,
             // greatest bottom 30. The edges come from different rectangles, so taking the first
             // or the last one would not pass.
             return new GClipToRectangle(std::vector<GRect>{{10, 10, 20, 20}, {-5, 15, 0, 30}, {12, 0, 14, 2}}, 0, 0,
                                         177);
         },
         1, {-5, 0, 20, 30}},
        {"single rectangle", [] { return new GClipToSingleRectangle({1, 2, 3, 4}, 0, 1, 0); }, 1, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<GClip> clip(c.make());
        GRect bounds = untouched;
        EXPECT_EQ(clip->bounds(bounds), c.answer);
        EXPECT_EQ(bounds, c.bounds);
    }
}

TEST(Clip, CopiesKeepIdRegionFillRuleAndTheirOwnShape) {
    // The path clip has to stay at index 2, because the end of the test casts clips[2] to
    // GClipToPath without a check.
    const std::unique_ptr<GClip> clips[] = {
        std::make_unique<GClipToRectangle>(GRect{1, 2, 3, 4}, 1, 0, 177),
        std::make_unique<GClipToSingleRectangle>(GRect{1, 2, 3, 4}, 1, 0, 177),
        std::make_unique<GClipToPath>(pathAround({1, 2, 3, 4}), 1, 0, 177),
    };
    for (const auto& clip : clips) {
        SCOPED_TRACE(clip->isA());
        // Cleared before copying, so the 0 expected of the copy further down shows that making a
        // copy does not mark it as modified.
        clip->setModified(0);
        const std::unique_ptr<GClip> copy(static_cast<GClip*>(clip->copy()));
        EXPECT_EQ(copy->objectId(), 177u);
        EXPECT_EQ(copy->stamp(), clip->stamp());
        EXPECT_EQ(copy->modified(), 0);
        EXPECT_EQ(copy->region(), 1);
        EXPECT_EQ(copy->fillRule(), 0);
        EXPECT_TRUE(copy->equalContents(clip.get()));
    }
    // Called on a GClipToPath, copy() already returns that type, so the cast needed in the loop
    // above falls away here.
    const auto* pathClip = static_cast<GClipToPath*>(clips[2].get());
    const std::unique_ptr<GClipToPath> copy(pathClip->copy());
    // Equal contents are not enough for a path clip: the copy needs a path object of its own, or a
    // change to one clip's path would show in the other.
    EXPECT_NE(copy->path(), pathClip->path());
}

// Equality covers the class, the id, the region, the fill rule and the shape. A list of rectangles
// also counts by order: {a, b} and {b, a} cover the same area and still differ.
TEST(Clip, Equality) {
    const GRect a{1, 2, 3, 4};
    const GRect b{5, 6, 7, 8};
    const struct {
        const char* name;
        std::function<GClip*()> first;
        std::function<GClip*()> second;
        bool equal;
    } cases[] = {
        {"other classes with one rectangle", [&] { return new GClipToRectangle(a, 0, 0, 177); },
         [&] { return new GClipToSingleRectangle(a, 0, 0, 177); }, false},
        {"rectangles in another order",
         [&] { return new GClipToRectangle(std::vector<GRect>{a, b}, 0, 0, 177); },
         [&] { return new GClipToRectangle(std::vector<GRect>{b, a}, 0, 0, 177); }, false},
        {"the same rectangles", [&] { return new GClipToRectangle(std::vector<GRect>{a, b}, 0, 0, 177); },
         [&] { return new GClipToRectangle(std::vector<GRect>{a, b}, 0, 0, 177); }, true},
        {"single rectangles alike", [&] { return new GClipToSingleRectangle(a, 0, 1, 9); },
         [&] { return new GClipToSingleRectangle(a, 0, 1, 9); }, true},
        {"single rectangles apart", [&] { return new GClipToSingleRectangle(a, 0, 1, 9); },
         [&] { return new GClipToSingleRectangle(b, 0, 1, 9); }, false},
        {"other regions", [&] { return new GClipToSingleRectangle(a, 0, 1, 9); },
         [&] { return new GClipToSingleRectangle(a, 1, 1, 9); }, false},
        {"other fill rules", [&] { return new GClipToSingleRectangle(a, 0, 1, 9); },
         [&] { return new GClipToSingleRectangle(a, 0, 0, 9); }, false},
        {"other ids", [&] { return new GClipToPage(1); }, [&] { return new GClipToPage(2); }, false},
        {"a page and a path-less clip", [] { return new GClipToPage(0); },
         [] { return new GClipToPath(nullptr, 0, 1, 0); }, false},
        {"a path and none", [] { return new GClipToPath(pathAround({1, 1, 2, 2}), 0, 0, 0); },
         [] { return new GClipToPath(nullptr, 0, 0, 0); }, false},
        {"paths alike", [] { return new GClipToPath(pathAround({1, 1, 2, 2}), 0, 0, 0); },
         [] { return new GClipToPath(pathAround({1, 1, 2, 2}), 0, 0, 0); }, true},
        {"paths apart", [] { return new GClipToPath(pathAround({1, 1, 2, 2}), 0, 0, 0); },
         [] { return new GClipToPath(pathAround({1, 1, 2, 3}), 0, 0, 0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<GClip> first(c.first());
        const std::unique_ptr<GClip> second(c.second());
        EXPECT_EQ(first->equalContents(second.get()), c.equal);
        // Asked from both sides because the left object's class decides how the comparison runs.
        // It also puts the missing path once on the left and once on the right, so neither side
        // may be dereferenced unchecked.
        EXPECT_EQ(second->equalContents(first.get()), c.equal);
    }
}

TEST(Clip, ThePageClipOfTheFactoryIsTheBundlesClipPart) {
    const std::unique_ptr<GClipToPage> clip(
        static_cast<GClipToPage*>(RWFactory::getFactory().create(GClipToPage::kClassNumber)));
    EXPECT_EQ(clip->objectId(), 177u);
    EXPECT_EQ(clip->region(), 0);
    EXPECT_EQ(clip->fillRule(), 1);
    // Unlike the page clip, the list leaves the factory with id 0, so code that creates one this
    // way cannot count on finding the clip's id already in it.
    const std::unique_ptr<GClipToRectangle> list(
        static_cast<GClipToRectangle*>(RWFactory::getFactory().create(GClipToRectangle::kClassNumber)));
    EXPECT_EQ(list->region(), 2);
    EXPECT_EQ(list->fillRule(), 2);
    EXPECT_EQ(list->objectId(), 0u);
}

TEST(Clip, ARectanglePastTheCountIsZero) {
    const GClipToRectangle clip(GRect{1, 2, 3, 4}, 0, 0, 0);
    // Starts with nonzero edges so that the zeroing for an index past the count can be seen.
    GRect rectangle{9, 9, 9, 9};
    EXPECT_EQ(clip.rectangleAt(0, rectangle), (GRect{1, 2, 3, 4}));
    // The result is a reference to the caller's own rectangle, which therefore has to outlive its
    // use. Index 1 with a count of 1 is the first one past the end.
    EXPECT_EQ(&clip.rectangleAt(1, rectangle), &rectangle);
    EXPECT_EQ(rectangle, GRect{});
    EXPECT_EQ(clip.rectangleCount(), 1u);
}

TEST(Clip, AnyClipReplacesAnyOtherInAState) {
    GState state(setting::drawingState);
    // Four different classes go in one after the other and one entry remains, the last.
    // Replacement thus does not depend on the exact class, and a state cannot end up with two
    // competing clips.
    state.add(new GClipToPage(setting::clip));
    state.add(new GClipToRectangle(GRect{1, 2, 3, 4}, 0, 0, 177));
    state.add(new GClipToPath(nullptr, 0, 0, 177));
    state.add(new GClipToSingleRectangle(GRect{1, 2, 3, 4}, 0, 1, 177));
    // Stops the test here if the clips piled up, before the lookup result below is dereferenced.
    ASSERT_EQ(state.entries(), 1u);
    EXPECT_EQ(state.findById(setting::clip)->isA(), GClipToSingleRectangle::kClassNumber);
}

TEST(ClipAndTransform, EachClassCallsExactlyItsOwnHandler) {
    const struct {
        std::function<GAttribute*()> make;
        const char* handler;
    } cases[] = {
        {[] { return new GClipToPage; }, "handleClipToPage"},
        {[] { return new GClipToPath; }, "handleClipToPath"},
        {[] { return new GClipToRectangle; }, "handleClipToRectangle"},
        {[] { return new GClipToSingleRectangle; }, "handleClipToSingleRectangle"},
        {[] { return new GTransformAttribute; }, "handleTransform"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        const std::unique_ptr<GAttribute> attribute(c.make());
        // A new recorder for each case: the log is compared as a whole, so a call left over from
        // the previous class would count as a second handler.
        RecordingHandlers stage;
        // An arbitrary status for the handler to answer with. Getting 3 back from dispatchTo shows
        // that the handler's own result is passed on to the caller.
        stage.fStatus = 3;
        EXPECT_EQ(attribute->dispatchTo(&stage), 3);
        EXPECT_EQ(stage.fLog, std::vector<std::string>{c.handler});
    }
}

TEST(ClipBadInput, ARectangleCountBeyondTheBytesLeftFailsTheRestore) {
    const GClipToRectangle clip(std::vector<GRect>{{1, 2, 3, 4}, {5, 6, 7, 8}}, 0, 0, 177);
    auto image = storeToBytes(&clip);
    // The image ends with the two rectangles at 8 bytes each, 16 in total, and the 4 bytes before
    // them hold the count. With a different number of rectangles this offset has to change too.
    const size_t countAt = image.size() - 16 - 4;
    // Three needs 24 bytes where 16 are left. The larger counts aim at the size arithmetic:
    // 0x10000000 times 8 is 0x80000000, too large for a signed 32-bit number, and 0xFFFFFFFF times
    // 8 wraps in 32 bits. The check has to hold without relying on that product.
    for (const DWORD count : {DWORD{3}, DWORD{0x10000000}, DWORD{0xFFFFFFFF}}) {
        std::memcpy(&image[countAt], &count, sizeof count);
        EXPECT_EQ(restoreFromBytes<GClipToRectangle>(image), nullptr) << count;
    }
}

// The expected transform is a container for three values: rotation, offset and scale are compared
// one by one, and its object id plays no part.
struct Composition {
    const char* name;
    GTransformAttribute outer;
    GTransformAttribute inner;
    GTransformAttribute expected;
};

TEST(Transform, ComposingAppliesTheInnerFirst) {
    // The inner offset is scaled by the outer factors and added to the outer offset: 100 + 30 *
    // 0.5 = 115, and 31 * 0.5 = 15.5 becomes 15, giving 65. Truncation comes before the addition:
    // -5 * 0.5 = -2.5 becomes -2, so 10 - 2 = 8, where truncating the sum 7.5 would give 7. The
    // outer rotation of 90 does not turn the inner offset. Rotations add and are brought into one
    // turn: 270 + 180 = 450 becomes 90, and -90 becomes 270.
    const Composition cases[] = {
        {"placed and scaled", {90, {100, 50}, {0.5f, 0.5f}}, {0, {30, 31}, {2.0f, 1.0f}},
         {90, {115, 65}, {1.0f, 0.5f}}},
        {"a negative fraction is truncated toward zero", {0, {10, 10}, {0.5f, 0.5f}}, {0, {-5, -3}, {1.0f, 1.0f}},
         {0, {8, 9}, {0.5f, 0.5f}}},
        {"rotations stay within a turn", {270, {0, 0}, {1.0f, 1.0f}}, {180, {0, 0}, {1.0f, 1.0f}},
         {90, {0, 0}, {1.0f, 1.0f}}},
        {"a negative rotation is taken the other way round", {-90, {0, 0}, {1.0f, 1.0f}}, {0, {0, 0}, {1.0f, 1.0f}},
         {270, {0, 0}, {1.0f, 1.0f}}},
        {"an offset past the range is held at its end", {0, {32767, -32768}, {1.0f, 1.0f}},
         {0, {1, -1}, {1.0f, 1.0f}}, {0, {32767, -32768}, {1.0f, 1.0f}}},
        {"a huge scale does not overflow", {0, {0, 0}, {1e30f, 1.0f}}, {0, {0, 0}, {1.0f, 1.0f}},
         {0, {0, 0}, {1e30f, 1.0f}}},
    };
    for (const Composition& c : cases) {
        SCOPED_TRACE(c.name);
        const auto composed = composeTransforms(c.outer, c.inner);
        // The result is an object of its own with id 0, so code that looks attributes up by id has
        // to set one first.
        EXPECT_EQ(composed->objectId(), 0u);
        GPoint offset;
        GScaleFactors scale;
        GPoint expectedOffset;
        GScaleFactors expectedScale;
        EXPECT_EQ(composed->rotation(), c.expected.rotation());
        EXPECT_EQ(composed->offset(offset), c.expected.offset(expectedOffset));
        // Exact comparison of floats works here because the factors are multiplied by powers of
        // two or by 1, which leaves no rounding.
        EXPECT_EQ(composed->scale(scale), c.expected.scale(expectedScale));
    }
}

// How far a page reaches onto a printable area of 4900 x 6400 through the
// transform that places it.
TEST(Transform, ThePrintableReachIsTheSizeUndoneByTheScaleAlongThePagesAxes) {
    // Dividing by the scale gives the reach: 4900 / 0.6 = 8166.67 is cut to 8166 and 6400 / 0.6 to
    // 10666. The offset has no influence. At 90 or -90 the sides change places, so with 0.5 the x
    // reach is 6400 / 0.5 = 12800 and the y reach 4900 / 0.5 = 9800. A quotient such as 4900 /
    // 0.01 = 490000 is held at 32767.
    const GShortPair size{4900, 6400};
    const struct {
        const char* name;
        GTransformAttribute transform;
        bool withScale;
        GRect expected;
    } cases[] = {
        {"a page at its own size", {0, {100, 100}, {1.0f, 1.0f}}, true, {0, 0, 4900, 6400}},
        {"a page in a cell at 0.6", {0, {2550, 554}, {0.6f, 0.6f}}, true, {0, 0, 8166, 10666}},
        {"the scale left out", {0, {2550, 554}, {0.6f, 0.6f}}, false, {0, 0, 4900, 6400}},
        {"a zero factor counts as 1", {0, {100, 100}, {0.0f, 0.5f}}, true, {0, 0, 4900, 12800}},
        {"a quarter turn runs the page's x along the height", {90, {5000, 100}, {0.5f, 0.5f}}, true,
         {0, 0, 12800, 9800}},
        {"a half turn", {180, {5000, 6500}, {1.0f, 1.0f}}, true, {0, 0, 4900, 6400}},
        {"three quarters", {-90, {100, 6500}, {1.0f, 1.0f}}, true, {0, 0, 6400, 4900}},
        {"past the range, or below zero, unbounded", {0, {100, 100}, {0.01f, -1.0f}}, true, {0, 0, 32767, 32767}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printableReach(&c.transform, size, c.withScale), c.expected);
    }
    // Without a transform the reach is simply the printable size, even when the scale is asked
    // for.
    EXPECT_EQ(printableReach(nullptr, size, true), (GRect{0, 0, 4900, 6400}));
}

// A drawing placed past the page's far edge came back near its origin
// when the offset wrapped in 16 bits.
TEST(Transform, ADrawingPlacedPastThePageEdgeStaysPastIt) {
    // 30000 * 3 = 90000 does not fit in 16 bits, where it would read as 24464. It is held at the
    // end of the range instead, on the negative side at -32768.
    const GTransformAttribute outer(0, {0, 0}, {3.0f, 3.0f});
    const GTransformAttribute inner(0, {30000, -30000}, {1.0f, 1.0f});
    GPoint offset;
    // The composed transform is gone at the end of this statement. Its offset was copied into the
    // caller's point before that, so the comparison below is still valid.
    composeTransforms(outer, inner)->offset(offset);
    EXPECT_EQ(offset, (GPoint{32767, -32768}));
}

TEST(Transform, AScaleThatIsNoNumberComposesToTheIdentity) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // Finite in itself and paired with a bad partner in two of the cases, so its rotation of 90
    // and offset of 100, 50 would show if just the faulty factor were replaced.
    const GTransformAttribute placed(90, {100, 50}, {0.5f, 0.5f});
    const struct {
        const char* name;
        GTransformAttribute outer;
        GTransformAttribute inner;
    } cases[] = {
        {"outer NaN", {0, {10, 10}, {kNaN, 1.0f}}, placed},
        {"inner infinite", placed, {0, {10, 10}, {1.0f, -kInfinity}}},
        {"a product past the float range", {0, {10, 10}, {1e30f, 1.0f}}, {0, {10, 10}, {1e30f, 1.0f}}},
    };
    // One unusable factor discards the whole composition, rotation and offset included. In the
    // last case both inputs are finite, but 1e30 * 1e30 is beyond the float range, so the products
    // have to be checked as well as the inputs.
    const GTransformAttribute identity;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto composed = composeTransforms(c.outer, c.inner);
        EXPECT_TRUE(composed->equalContents(&identity));
    }
}

TEST(Transform, EqualityComparesIdAndEveryField) {
    const GTransformAttribute base(90, {1, 2}, {0.5f, 2.0f});
    GTransformAttribute other(base);
    EXPECT_TRUE(other.equalContents(&base));
    other.setObjectId(3);
    EXPECT_FALSE(other.equalContents(&base));
    // Starts again from base before the next change. Without this the earlier difference would
    // remain and the following checks would pass whatever they compared.
    other = base;
    other.setRotation(180);
    EXPECT_FALSE(other.equalContents(&base));
    other = base;
    // Differs in y alone, as the scale below differs in its second factor alone, so a comparison
    // that stopped at the first component would fail.
    other.setOffset({1, 3});
    EXPECT_FALSE(other.equalContents(&base));
    other = base;
    other.setScale({0.5f, 2.5f});
    EXPECT_FALSE(other.equalContents(&base));
    const GTransformAttribute none;
    // Starts at zero so that the factors of 1 can be seen to come from the default transform.
    GScaleFactors scale{0, 0};
    EXPECT_EQ(none.scale(scale), (GScaleFactors{1.0f, 1.0f}));
}

}  // namespace

/*
 * Checks graphics and the composites that contain them: which attributes a graphic accepts, which
 * parts a composite accepts, and how paths are walked, copied, compared and measured. A composite
 * shares its parts by reference count and refuses both non-graphics and anything that would make
 * it contain itself. A refused object is deleted unless somebody holds it, so the tests wrap an
 * object in GCountedRef when it must outlive a refusal.
 */
#include "graphics/figure_graphics.h"
#include "framework/settings/setting_ids.h"
#include "graphics/graphic_bundle.h"
#include "graphics/path_graphic.h"

#include "framework/core/iterator.h"
#include "tests/graphics/recording_handlers.h"
#include "tests/graphics/test_attributes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The vector is a by-value parameter that dies on return, so the holder is built with 1 to own its
// points. Passing 0 would leave the graphic pointing at freed memory.
GPolyLineToGraphic* lineTo(std::vector<GPoint> points) {
    return new GPolyLineToGraphic(GArrayHolder<GPoint>(points.data(), static_cast<DWORD>(points.size()), 1),
                                  nullptr, 0);
}

// The new path takes the parts over, and the caller owns the path until it is added elsewhere.
GPathGraphic* subPath(std::initializer_list<GGraphic*> parts) {
    auto* path = new GPathGraphic(nullptr, 0);
    for (GGraphic* part : parts)
        path->add(part);
    return path;
}

TEST(Graphic, ABundleIsNumbered244AndOnlyABundleIsTaken) {
    auto* bundle = new GGraphicBundle;
    bundle->setObjectId(3);
    GRectangleGraphic graphic({0, 0, 1, 1}, bundle, 0);
    EXPECT_EQ(graphic.peekAttributes(), bundle);
    EXPECT_EQ(bundle->objectId(), 244u);

    auto* other = new GGraphicBundle;
    graphic.setAttributes(other);
    EXPECT_EQ(graphic.peekAttributes(), other);
    EXPECT_EQ(other->objectId(), 244u);

    // A refused state leaves the bundle already in place untouched.
    graphic.setAttributes(new GState(setting::drawingState));  // not a bundle: deleted (LeakSanitizer checks)
    EXPECT_EQ(graphic.peekAttributes(), other);
    EXPECT_EQ(other->objectId(), 244u);
}

TEST(GraphicComposite, OnlyGraphicsJoinAndAnythingElseIsDeleted) {
    GGraphicComposite composite(nullptr, 0);
    composite.add(lineTo({{1, 1}, {2, 2}}));
    const int live = TestRendering::sLive;
    composite.add(new TestPen(0, 1));
    // The live count was read before the pen was made, so an equal count means the pen is gone.
    EXPECT_EQ(TestRendering::sLive, live);
    EXPECT_EQ(composite.entries(), 1u);

    GCountedRef held(new TestPen(0, 2));
    composite.add(held.get());
    EXPECT_EQ(held->referenceCount(), 0) << "one held elsewhere stays alive";
    EXPECT_EQ(composite.entries(), 1u);
    // The stored line is a graphic and would match the kind, but the replacement is not one, so
    // nothing is exchanged and the answer is 0.
    EXPECT_EQ(composite.replaceByKind(GGraphic::kClassNumber, held.get()), 0);
    EXPECT_EQ(composite.entries(), 1u);
}

TEST(GraphicComposite, ItNeverBecomesItsOwnPart) {
    // The reference keeps the path alive when it is refused as its own part; unheld, it would be
    // deleted.
    GCountedRef outer(new GPathGraphic(nullptr, 0));
    auto* path = static_cast<GPathGraphic*>(outer.get());
    path->add(path);
    EXPECT_EQ(path->entries(), 0u);

    GPathGraphic* figure = subPath({lineTo({{1, 1}})});
    path->add(figure);
    // The figure is already inside the path, so accepting this would close a loop.
    figure->add(path);  // through a path, whose parts generic walks do not see
    EXPECT_EQ(figure->entries(), 1u);
    EXPECT_EQ(figure->replaceByKind(GPointListGraphic::kClassNumber, path), 0);

    GCountedRef holder(subPath({}));
    holder->add(outer.get());
    // From here the holder alone keeps the path alive, and the raw pointer stays valid through it.
    outer.reset();
    // The holder contains the path, so this too would close a loop. The path keeps just the
    // figure.
    path->add(holder.get());  // held elsewhere: refused, yet alive
    EXPECT_EQ(path->entries(), 1u);
    EXPECT_EQ(holder->entries(), 1u);

    // One nobody holds takes parts without looking inside them, yet still
    // refuses itself.
    auto unheld = std::make_unique<GPathGraphic>(nullptr, 0);
    unheld->add(subPath({lineTo({{2, 2}})}));
    // The sub-path matches the kind, but the replacement is the composite itself. It must be
    // refused without being deleted, as the unique_ptr still owns it.
    EXPECT_EQ(unheld->replaceByKind(GPathGraphic::kClassNumber, unheld.get()), 0);
    EXPECT_EQ(unheld->entries(), 1u);
}

TEST(GraphicComposite, ACopySharesItsPartsAndSelfContainingReachesThemForBoth) {
    std::vector<GPoint> callers{{1, 2}, {3, 4}};
    // Built with 0, the holder only borrows the caller's array, which gives makeSelfContained
    // something to do.
    auto* part = new GPolyLineToGraphic(GArrayHolder<GPoint>(callers.data(), 2, 0), nullptr, 0);
    GGraphicComposite composite(nullptr, 0);
    composite.add(part);
    const std::unique_ptr<GGraphicComposite> copy(composite.copy());
    const auto parts = copy->partIterator();
    ASSERT_TRUE(parts->advance());
    EXPECT_EQ(parts->current(), part);
    EXPECT_TRUE(copy->equalContents(&composite));

    // Called on the copy, it changes the shared part, so the original composite sees the owned
    // points as well.
    copy->makeSelfContained();
    EXPECT_NE(part->pointAt(0), callers.data());
    EXPECT_EQ(part->pointArray()->fOwned, 1);
}

TEST(GraphicComposite, ACompositeCallsNoHandlerAndItsPartsEachTheirOwn) {
    GGraphicComposite composite(nullptr, 0);
    composite.add(lineTo({{1, 1}}));
    composite.add(new GRectangleGraphic({0, 0, 2, 2}, nullptr, 0));
    RecordingHandlers stage;
    // The composite answers 0 and logs nothing; a caller has to walk the parts and dispatch them
    // one by one.
    EXPECT_EQ(composite.dispatchTo(&stage), 0);
    EXPECT_TRUE(stage.fLog.empty());
    const auto parts = composite.createIterator();
    while (parts->advance())
        static_cast<GGraphic*>(parts->current())->dispatchTo(&stage);
    EXPECT_EQ(stage.fLog, (std::vector<std::string>{"handlePolyLineToGraphic", "handleRectangleGraphic"}));
}

// createIterator yields nothing for a path, and only partIterator reaches the parts. The nested
// sub-path counts as one, giving 3.
TEST(PathGraphic, APathIsOneLeafToGenericWalksYetCountsItsParts) {
    GPathGraphic path(nullptr, 0);
    path.add(lineTo({{1, 1}}));
    path.add(lineTo({{2, 2}}));
    path.add(subPath({lineTo({{3, 3}})}));
    EXPECT_FALSE(path.createIterator()->advance());
    EXPECT_EQ(path.asComposite(), nullptr);
    EXPECT_EQ(path.entries(), 3u);
    int walked = 0;
    for (const auto parts = path.partIterator(); parts->advance();)
        ++walked;
    EXPECT_EQ(walked, 3);
}

TEST(PathGraphic, TheClosedFlagIsCopiedAndCompared) {
    GPathGraphic path(nullptr, 0);
    path.add(lineTo({{1, 1}, {4, 4}}));
    // Copied before setClosed, so this copy keeps the open state and must then differ from the
    // path.
    const std::unique_ptr<GPathGraphic> open(path.copy());
    path.setClosed();
    const std::unique_ptr<GPathGraphic> closed(path.copy());
    EXPECT_EQ(closed->isClosed(), 1);
    EXPECT_EQ(open->isClosed(), 0);
    EXPECT_TRUE(closed->equalContents(&path));
    EXPECT_FALSE(open->equalContents(&path));
    GGraphicComposite composite(nullptr, 0);
    EXPECT_FALSE(composite.equalContents(open.get()));
}

// Boxes are united through nested paths: {10, 20, 30, 40} with {-5, 25, 15, 60} gives {-5, 20, 30,
// 60}. An empty sub-path has to be skipped, since uniting its zero box would pull the left and top
// edges to 0.
TEST(PathGraphic, BoundsUniteEveryPartAndSubPath) {
    const struct {
        const char* name;
        GPathGraphic* path;
        GRect box;
    } cases[] = {
        {"empty", subPath({}), {0, 0, 0, 0}},
        {"nested sub-paths",
         subPath({subPath({lineTo({{10, 20}, {30, 40}})}),
                  subPath({subPath({new GRectangleGraphic({-5, 25, 15, 60}, nullptr, 0)})})}),
         {-5, 20, 30, 60}},
        {"an empty sub-path adds nothing", subPath({subPath({}), lineTo({{10, 20}, {30, 40}})}), {10, 20, 30, 40}},
        {"a rectangle alone", subPath({new GRectangleGraphic({5, 5, 50, 40}, nullptr, 0)}), {5, 5, 50, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table holds raw pointers, and each path is freed at the end of its own turn.
        const std::unique_ptr<GPathGraphic> path(c.path);
        EXPECT_EQ(path->boundingBox(), c.box);
    }
}

}  // namespace

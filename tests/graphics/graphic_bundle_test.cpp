/*
 * Checks how a graphic bundle holds its parts: the setters stamp a fixed id on a part and claim
 * it, the getters lend it, and the take methods hand it over. Reference counts decide the outcome
 * when a part is shared: -1 means nobody holds it, and 0 means one holder. The remaining tests
 * cover replacement within a family, copying, the bundle's own fixed id and the class numbers it
 * answers to.
 */
#include "graphics/graphic_bundle.h"

#include "framework/settings/setting_ids.h"
#include "tests/graphics/test_attributes.h"

#include <gtest/gtest.h>

namespace {

// Member pointers let one parameterised test run the same steps on each of the seven parts.
struct Part {
    const char* name;
    void (GGraphicBundle::*set)(GAttribute*);
    GAttribute* (GGraphicBundle::*get)() const;
    GAttribute* (GGraphicBundle::*take)();
    // The object id the setter must give the part, whatever id it came with.
    DWORD id;
};

const Part kParts[] = {
    {"brush", &GGraphicBundle::setBrush, &GGraphicBundle::brush, &GGraphicBundle::takeBrush, 154},
    {"pen", &GGraphicBundle::setPen, &GGraphicBundle::pen, &GGraphicBundle::takePen, 160},
    {"cap", &GGraphicBundle::setCap, &GGraphicBundle::cap, &GGraphicBundle::takeCap, 166},
    {"joint", &GGraphicBundle::setJoint, &GGraphicBundle::joint, &GGraphicBundle::takeJoint, 172},
    {"clip", &GGraphicBundle::setClip, &GGraphicBundle::clip, &GGraphicBundle::takeClip, 177},
    {"fillMode", &GGraphicBundle::setFillMode, &GGraphicBundle::fillMode, &GGraphicBundle::takeFillMode, 182},
    {"rasterOperation", &GGraphicBundle::setRasterOperation, &GGraphicBundle::rasterOperation,
     &GGraphicBundle::takeRasterOperation, 183},
};

class EveryPart : public ::testing::TestWithParam<Part> {};

// The setters do not look at the class: a clip stands in for every part.
TEST_P(EveryPart, SetGivesThePartItsIdGetLendsItAndTakeHandsItOver) {
    const Part& part = GetParam();
    GGraphicBundle bundle;
    (bundle.*part.set)(nullptr);
    EXPECT_EQ(bundle.entries(), 0u);

    // Held by nobody until the setter claims it; a null part, tried just before, adds no entry.
    auto* attribute = new TestClip(7, 1);
    (bundle.*part.set)(attribute);
    EXPECT_EQ(attribute->objectId(), part.id);
    EXPECT_EQ((bundle.*part.get)(), attribute);
    EXPECT_EQ(bundle.entries(), 1u);

    std::unique_ptr<GAttribute> taken((bundle.*part.take)());
    EXPECT_EQ(taken.get(), attribute);
    // Back to -1: the bundle gave up its claim without deleting the object, so the unique_ptr is
    // now its only owner.
    EXPECT_EQ(taken->referenceCount(), -1);
    EXPECT_EQ((bundle.*part.get)(), nullptr);
    // Taking from an empty place answers null and not a new default part.
    EXPECT_EQ((bundle.*part.take)(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Parts, EveryPart, ::testing::ValuesIn(kParts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GraphicBundle, ADashedPenReplacesThePenInItsPlace) {
    GGraphicBundle bundle;
    bundle.setPen(new TestPen(0, 1));
    auto* brush = new TestBrush(0, 1);
    bundle.setBrush(brush);
    auto* dashed = new TestDashedPen(0, 1);
    bundle.setPen(dashed);
    // The dashed pen takes over the first position, ahead of the brush, instead of being appended.
    EXPECT_EQ(childrenOf(bundle), (std::vector<MPersistent*>{dashed, brush}));
    EXPECT_EQ(bundle.pen(), dashed);
}

// When an equal part is already stored, the bundle keeps the old object and drops the offered one.
TEST(GraphicBundle, AnEqualPenLeavesTheStoredOneAndIsDeletedUnlessHeld) {
    GGraphicBundle bundle;
    auto* pen = new TestPen(0, 1);
    bundle.setPen(pen);
    // Read after the first pen exists, so an unchanged count shows that the second pen was
    // deleted.
    const int live = TestRendering::sLive;
    bundle.setPen(new TestPen(0, 1));
    EXPECT_EQ(bundle.pen(), pen);
    EXPECT_EQ(TestRendering::sLive, live);

    GGraphicBundle command;
    auto* held = new TestPen(0, 1);
    command.setPen(held);
    // This pen is also a duplicate, but the command bundle holds it, so refusing it must not
    // delete it. Its count stays 0 for that one holder.
    bundle.setPen(held);
    EXPECT_EQ(bundle.pen(), pen);
    EXPECT_EQ(command.pen(), held);
    EXPECT_EQ(held->referenceCount(), 0);
}

TEST(GraphicBundle, TakingAPartSomebodyElseHoldsAnswersACopy) {
    GGraphicBundle bundle;
    auto* clip = new TestClip(0, 5);
    bundle.setClip(clip);
    GState elsewhere(setting::documentState);
    // A second holder brings the clip's count to 1, so the bundle can no longer give away the
    // original.
    elsewhere.add(clip);

    std::unique_ptr<GAttribute> taken(bundle.takeClip());
    EXPECT_NE(taken.get(), clip);
    EXPECT_TRUE(taken->equalContents(clip));
    EXPECT_EQ(taken->referenceCount(), -1);
    EXPECT_EQ(bundle.clip(), nullptr);
    EXPECT_EQ(elsewhere.findById(setting::clip), clip);
    // Taking released the bundle's claim, 1 down to 0, and the state keeps the original clip.
    EXPECT_EQ(clip->referenceCount(), 0);
}

// The id 7 given to the constructor is ignored, and copies and new species report 244 too.
TEST(GraphicBundle, ItsObjectIdIsAlways244) {
    const GGraphicBundle made;
    const GGraphicBundle offered(7);
    const std::unique_ptr<MPersistent> copied(offered.copy());
    const std::unique_ptr<MPersistent> species(offered.newSpecies());
    const MPersistent* bundles[] = {&made, &offered, copied.get(), species.get()};
    for (const MPersistent* bundle : bundles)
        EXPECT_EQ(bundle->objectId(), 244u);
}

TEST(GraphicBundle, CopySharesThePartsAndDeepCopyCopiesThem) {
    GGraphicBundle bundle;
    auto* pen = new TestPen(0, 1);
    bundle.setPen(pen);
    bundle.setModified(0);
    const std::unique_ptr<GGraphicBundle> copied(bundle.copy());
    EXPECT_EQ(copied->pen(), pen);
    EXPECT_EQ(copied->modified(), 0);
    EXPECT_EQ(copied->stamp(), bundle.stamp());

    // The plain copy above points at the same pen; the deep copy has its own pen, yet still
    // compares equal.
    const std::unique_ptr<MPersistent> deep(bundle.deepCopy());
    EXPECT_EQ(deep->isA(), GGraphicBundle::kClassNumber);
    EXPECT_NE(static_cast<GGraphicBundle&>(*deep).pen(), pen);
    EXPECT_TRUE(deep->equalContents(&bundle));
}

// A state and a bundle lie on one chain (a bundle is also a 758), while a pen branches off at 753.
// The pen also shows that the family may differ from the class number.
TEST(GraphicBundle, KindChainsAndFamiliesFollowTheBases) {
    const GState state;
    const GGraphicBundle bundle;
    const TestPen pen;
    const struct {
        const MPersistent* object;
        RWClassID isA;
        RWClassID family;
        std::vector<RWClassID> kinds;
        std::vector<RWClassID> notKinds;
    } cases[] = {
        {&state, 758, 758, {758, 757, 753, 751}, {101, 754}},
        {&bundle, 101, 101, {101, 758, 757, 753, 751}, {754}},
        {&pen, TestPen::kClassNumber, 201, {754, 753, 751}, {757, 758}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isA);
        EXPECT_EQ(c.object->isA(), c.isA);
        EXPECT_EQ(c.object->familyId(), c.family);
        for (RWClassID kind : c.kinds)
            EXPECT_TRUE(c.object->isKindOf(kind)) << kind;
        for (RWClassID kind : c.notKinds)
            EXPECT_FALSE(c.object->isKindOf(kind)) << kind;
    }
}

}  // namespace

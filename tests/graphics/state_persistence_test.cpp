#include "graphics/graphic_bundle.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"

#include "framework/core/composite.h"
#include "tests/graphics/test_attributes.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// A document state holding a pen, a drawing bundle and a nested page state;
// the bundle's brush is also a child of the nested state, and some flags are
// cleared.
std::unique_ptr<GState> sampleState() {
    auto state = std::make_unique<GState>(246);
    auto* bundle = new GGraphicBundle;
    auto* brush = new TestBrush(0, 2);
    bundle->setPen(new TestDashedPen(0, 1));
    bundle->setBrush(brush);
    bundle->setClip(new TestClip(0, 3));
    auto* page = new GState(setting::pageState);
    page->add(brush);
    page->add(new TestPen(160, 4));
    state->add(new TestPen(160, 5));
    state->add(bundle);
    state->add(page);
    bundle->clearAllModified();
    return state;
}

std::vector<std::uint8_t> savedStateGuts(const MPersistent& object) {
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    object.saveGuts(out);
    EXPECT_TRUE(out.good());
    return buffer.bytes();
}

void expectSameFlags(const MPersistent& restored, const MPersistent& original) {
    const auto restoredChildren = childrenOf(restored);
    const auto originalChildren = childrenOf(original);
    ASSERT_EQ(restoredChildren.size(), originalChildren.size());
    for (size_t i = 0; i < originalChildren.size(); ++i) {
        EXPECT_EQ(asAttribute(restoredChildren[i])->modified(), asAttribute(originalChildren[i])->modified());
        expectSameFlags(*restoredChildren[i], *originalChildren[i]);
    }
}

TEST(StatePersistence, AStoredStateComesBackEqualWithItsClassesFlagsAndSharing) {
    const auto state = sampleState();
    const int live = TestRendering::sLive;
    {
        const auto restored = restoreFromBytes<GState>(storeToBytes(state.get()));
        ASSERT_NE(restored, nullptr);
        EXPECT_TRUE(restored->equalContents(state.get()));
        expectSameFlags(*restored, *state);
        const auto* bundle = static_cast<const GGraphicBundle*>(restored->findByClass(GGraphicBundle::kClassNumber));
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->pen()->isA(), TestDashedPen::kClassNumber);
        EXPECT_EQ(bundle->brush(), restored->findById(setting::pageState)->findById(setting::brush));
    }
    EXPECT_EQ(TestRendering::sLive, live);
}

TEST(StatePersistence, StoredSizeIsTheNumberOfBytesWritten) {
    const GState emptyState(246);
    const GGraphicBundle emptyBundle;
    GGraphicBundle bundle;
    bundle.setPen(new TestPen(0, 1));
    bundle.add(new TestClip(9, 2));
    const TestPen pen(160, 1);
    const auto state = sampleState();
    for (const MPersistent* object : std::initializer_list<const MPersistent*>{
             &emptyState, &emptyBundle, &bundle, &pen, state.get()}) {
        SCOPED_TRACE(object->isA());
        EXPECT_EQ(object->binaryStoreSize(), savedStateGuts(*object).size());
        EXPECT_EQ(rwStoreSize(object), storeToBytes(object).size());
    }
}

// These classes add no field of their own, so whatever class version they
// meet in storage, the restore goes on.
TEST(StatePersistence, AnyClassVersionOfTheStateTheBundleAndTheDrawingBaseIsTaken) {
    GState state(setting::documentState);
    state.add(new TestPen(160, 1));
    GGraphicBundle bundle;
    bundle.setBrush(new TestBrush(0, 1));
    const TestPen pen(160, 7);
    const struct {
        const MPersistent* object;
        std::vector<std::uint32_t> versionOffsets;
    } cases[] = {
        {&state, {state.GAttributeComposite::binaryStoreSize()}},
        {&bundle, {bundle.GAttributeComposite::binaryStoreSize(), bundle.GState::binaryStoreSize()}},
        {&pen, {pen.GAttribute::binaryStoreSize()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object->isA());
        auto bytes = savedStateGuts(*c.object);
        for (std::uint32_t offset : c.versionOffsets) {
            const DWORD version = 7;
            ASSERT_LE(offset + sizeof version, bytes.size());
            std::memcpy(&bytes[offset], &version, sizeof version);
        }
        RWMemoryReader source(bytes);
        RWbistream in(source);
        const std::unique_ptr<MPersistent> restored(c.object->newSpecies());
        restored->restoreGuts(in);
        EXPECT_TRUE(in.good());
        EXPECT_EQ(in.bytesLeft(), 0u);
        EXPECT_TRUE(restored->equalContents(c.object));
    }
}

TEST(StateBadInput, EveryTruncationFailsCleanly) {
    const auto image = storeToBytes(sampleState().get());
    const int live = TestRendering::sLive;
    for (size_t cut = 0; cut < image.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(restoreFromBytes<GState>(std::span(image).first(cut)), nullptr);
    }
    EXPECT_EQ(TestRendering::sLive, live);
}

// Whatever a damaged image restores to can still be merged both ways and
// have its parts taken.
TEST(StateBadInput, MutatedImagesRestoreToStatesThatAreSafeToUse) {
    const auto image = storeToBytes(sampleState().get());
    std::mt19937 random(2140);
    const int live = TestRendering::sLive;
    for (int round = 0; round < 2000; ++round) {
        auto bytes = image;
        for (int flips = 0; flips < 3; ++flips)
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        const auto restored = restoreFromBytes<GState>(bytes);
        if (!restored)
            continue;
        GState container(restored->objectId());
        container.merge(restored.get());
        restored->merge(sampleState().get());
        if (auto* bundle = dynamic_cast<GGraphicBundle*>(restored->findById(setting::drawingState)))
            delete bundle->takePen();
    }
    EXPECT_EQ(TestRendering::sLive, live);
}

// Storage may put any object into a state; only attributes are ever handed
// out as parts or taken over by a merge.
TEST(StateBadInput, ForeignObjectsFromStorageAreNeitherPartsNorMerged) {
    constexpr std::uint8_t kNew = 1;
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    out << kNew << GGraphicBundle::kClassNumber << DWORD{1} << setting::drawingState << DWORD{5};
    out << DWORD{1} << LONG{1} << DWORD{1} << DWORD{1};  // attribute part, composite version, one child
    const MPersistentComposite foreign(setting::pen);
    rwWriteObject(out, &foreign);
    out << DWORD{1} << DWORD{1};  // state and bundle versions
    const auto restored = restoreFromBytes<GGraphicBundle>(buffer.bytes());
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->entries(), 1u);

    EXPECT_EQ(restored->pen(), nullptr);
    EXPECT_EQ(restored->takePen(), nullptr);
    EXPECT_EQ(restored->entries(), 1u);
    GGraphicBundle other;
    other.merge(restored.get());
    EXPECT_EQ(other.entries(), 0u);
    restored->setPen(new TestPen(0, 1));
    EXPECT_EQ(restored->entries(), 2u) << "a foreign object is no member of the pen family";
}

}  // namespace

/*
 * Tests what a stage does with a command around its own handler. A stage keeps a working set
 * between commands and hands its handlers the settings and drawing parts that differ from it, then
 * the command itself; a non-zero status from a handler becomes an error command. The stages here
 * log handler calls as text, so many tests send commands in order and compare logs, each result
 * resting on what earlier commands left in the set. The others cover sharing and copying of sets,
 * the job state, and storing and restoring.
 */
#include "framework/settings/setting_ids.h"
#include "pipeline/peripheral.h"

#include "framework/settings/configuration.h"
#include "framework/settings/value_attribute.h"
#include "graphics/graphic_bundle.h"
#include "graphics/state.h"
#include "pipeline/command_composite.h"
#include "pipeline/job_commands.h"
#include "pipeline/state_commands.h"
#include "recording_stage.h"
#include "tests/graphics/test_attributes.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

/// Stands in for the transform attribute, which the stage finds by its class
/// number; it reaches the recording stage through `handleReserved2`.
class TestTransform : public GRenderingAttribute {
    PD_PERSISTENT_CLASS(TestTransform, GRenderingAttribute, 103)

public:
    TestTransform() = default;
    TestTransform(const DWORD& id, DWORD value) : GRenderingAttribute(id), fValue(value) {}
    // The class is compared before the cast, and && stops at the first mismatch, so fValue is read
    // from another TestTransform and from nothing else.
    bool equalContents(const MPersistent* other) const override {
        return GRenderingAttribute::equalContents(other) && other->isA() == isA() &&
               fValue == static_cast<const TestTransform*>(other)->fValue;
    }
    WORD dispatchTo(GPeripheralHandlers* peripheral) override { return peripheral->handleReserved2(this); }

    DWORD fValue = 0;
};

GState* peripheralPageState(std::initializer_list<std::pair<DWORD, SHORT>> settings) {
    auto* state = new GState(setting::pageState);
    for (auto [id, value] : settings)
        state->add(new GValueAttribute(value, id));
    return state;
}

std::vector<std::string> logOf(RecordingStage& stage, GCommand* command) {
    stage.fLog.clear();
    std::unique_ptr<GCommand> result(stage.process(command));
    EXPECT_EQ(result.get(), command);
    // The caller still owns the command it sent, so the pointer is released after the check;
    // otherwise the command would be deleted twice.
    result.release();
    return stage.fLog;
}

using Log = std::vector<std::string>;

TEST(Peripheral, APageStateReachesTheHandlersOnlyWithItsChanges) {
    RecordingStage stage(1);
    GPageStart first(peripheralPageState({{setting::duplex, 1}, {setting::media, 9}, {setting::orientation, 2}}), 0);
    // The log gives a setting's id, not its value: duplex is 253, media 259 and orientation 265.
    EXPECT_EQ(logOf(stage, &first), (Log{"value 253", "value 259", "value 265", "page start"}));
    EXPECT_EQ(stage.jobState(), GPeripheral::kInPage);

    // A new state object with equal values: the comparison goes by content, so none of the three
    // settings is sent again.
    GPageStart same(peripheralPageState({{setting::duplex, 1}, {setting::media, 9}, {setting::orientation, 2}}), 0);
    EXPECT_EQ(logOf(stage, &same), (Log{"page start"}));

    GPageStart changed(peripheralPageState({{setting::duplex, 1}, {setting::media, 4}, {setting::orientation, 2}}), 0);
    EXPECT_EQ(logOf(stage, &changed), (Log{"value 259", "page start"}));
}

// A drawing whose bundle holds a transform, a pen and a brush; `flagged`
// says which of them arrive marked modified.
std::unique_ptr<TestDrawing> drawing(DWORD transform, DWORD pen, std::initializer_list<DWORD> flagged) {
    auto* bundle = new GGraphicBundle();
    GAttribute* parts[] = {new TestTransform(300, transform), new TestPen(160, pen), new TestBrush(setting::brush, 1)};
    for (GAttribute* part : parts) {
        // Sets the flag both ways, so a part that is not listed arrives plainly unmarked, whatever
        // its constructor chose.
        part->setModified(std::find(flagged.begin(), flagged.end(), part->objectId()) != flagged.end());
        bundle->add(part);
    }
    return std::make_unique<TestDrawing>(bundle);
}

TEST(Peripheral, AChangedTransformGoesFirstAndResendsTheWholeDrawingSet) {
    RecordingStage stage(1);
    const Log everything{"transform", "drawing 160", "drawing 154", "drawing 0"};
    EXPECT_EQ(logOf(stage, drawing(1, 1, {300, 160, 154}).get()), everything);
    EXPECT_EQ(logOf(stage, drawing(1, 1, {300, 160, 154}).get()), Log{"drawing 0"});
    // Only the transform changes, from 1 to 2, and only it is marked, yet the pen and brush follow
    // it again. In the next line the transform stays 2 and the pen goes from 1 to 3, so the pen is
    // sent without the others.
    EXPECT_EQ(logOf(stage, drawing(2, 1, {300}).get()), everything);
    EXPECT_EQ(logOf(stage, drawing(2, 3, {160}).get()), (Log{"drawing 160", "drawing 0"}));
}

// A bundle hands on only the parts that differ from the bundle the set
// holds, or that were marked to go again since (a writer that no longer
// knows what its device holds marks them); with no bundle held, every part
// goes. The very bundle offered again hands on nothing else.
TEST(Peripheral, ABundleHandsOnOnlyThePartsThatChangedOrWereMarkedAgain) {
    RecordingStage stage(1);
    auto* bundle = new GGraphicBundle();
    const GCountedRef kept(bundle);
    bundle->setPen(new TestPen(160, 1));
    bundle->setBrush(new TestBrush(setting::brush, 1));
    auto flagParts = [&] {
        bundle->pen()->setModified(1);
        bundle->brush()->setModified(1);
    };
    const Log everything{"drawing 160", "drawing 154", "drawing 0"};
    EXPECT_EQ(logOf(stage, std::make_unique<TestDrawing>(bundle).get()), everything);
    EXPECT_EQ(logOf(stage, std::make_unique<TestDrawing>(bundle).get()), Log{"drawing 0"});
    flagParts();
    EXPECT_EQ(logOf(stage, std::make_unique<TestDrawing>(bundle).get()), everything) << "marked again";

    auto* changed = new GGraphicBundle();
    const GCountedRef keptChanged(changed);
    changed->setPen(new TestPen(160, 2));
    // Both bundles hold the same brush object, so the pen is the one part in which they differ.
    changed->setBrush(bundle->brush());
    EXPECT_EQ(logOf(stage, std::make_unique<TestDrawing>(changed).get()), (Log{"drawing 160", "drawing 0"}))
        << "a new pen beside the brush handed on";
    EXPECT_EQ(logOf(stage, std::make_unique<TestDrawing>(bundle).get()), (Log{"drawing 160", "drawing 0"}))
        << "the old pen back";

    // The new set holds no bundle to compare with, so the whole bundle goes although it was sent
    // just before.
    stage.setWorkingAttributes(new GState(setting::stageAttributesState));
    EXPECT_EQ(logOf(stage, std::make_unique<TestDrawing>(bundle).get()), everything) << "a new set";
}

// An equal bundle is not stored: the set keeps the one it holds, and the
// equal one offered again is skipped while that one is unchanged.
TEST(Peripheral, AnEqualBundleIsSkippedWhileTheOneTheSetKeptForItIsUnchanged) {
    RecordingStage stage(1);
    auto flaggedBundle = [] {
        auto* bundle = new GGraphicBundle();
        bundle->setPen(new TestPen(160, 1));
        bundle->setBrush(new TestBrush(setting::brush, 1));
        return bundle;
    };
    auto* first = flaggedBundle();
    auto* equal = flaggedBundle();
    const GCountedRef keptFirst(first), keptEqual(equal);
    const Log everything{"drawing 160", "drawing 154", "drawing 0"};
    EXPECT_EQ(logOf(stage, std::make_unique<TestDrawing>(first).get()), everything);
    EXPECT_EQ(logOf(stage, std::make_unique<TestDrawing>(equal).get()), Log{"drawing 0"});
    EXPECT_EQ(logOf(stage, std::make_unique<TestDrawing>(equal).get()), Log{"drawing 0"}) << "offered again";

    // The set holds first itself, not a copy, so changing it here changes what equal is measured
    // against. Both parts then go, the brush included, though only the pen was replaced.
    first->setPen(new TestPen(160, 2));
    EXPECT_EQ(logOf(stage, std::make_unique<TestDrawing>(equal).get()), everything) << "the kept one changed";
}

TEST(Peripheral, AFailingHandlerTurnsTheCommandIntoAnErrorThatLaterStagesPass) {
    RecordingStage failing(1), later(2);
    failing.fStatus["page start"] = 5;
    // On the heap because the error that carries a failed command owns it.
    auto* page = new GPageStart(0);
    std::unique_ptr<GCommand> result(failing.process(page));
    ASSERT_EQ(result->isA(), GErrorCommand::kClassNumber);
    auto* error = static_cast<GErrorCommand*>(result.get());
    EXPECT_EQ(error->errorCode(), 5);
    EXPECT_EQ(error->failedCommand(), page);

    // Neither an error nor a GNoCommand reaches a logging handler of the later stage; logOf also
    // checks that each comes back as the same object.
    EXPECT_EQ(logOf(later, error), Log{});
    GNoCommand none(0);
    EXPECT_EQ(logOf(later, &none), Log{});
}

/// Answers 7 from the third page start it sees.
class FailingThirdPage : public RecordingStage {
public:
    WORD handlePageStart(GPageStart* page) override {
        // The base handler runs first, so the failing page is logged too. The count matches 3
        // once, so a fourth page would get the base status again.
        const WORD status = RecordingStage::handlePageStart(page);
        return ++fPages == 3 ? 7 : status;
    }
    int fPages = 0;
};

// The failure goes on in the composite's place, so that a write that failed
// inside a composite cannot end the job as a success.
TEST(Peripheral, ACompositeStopsAtTheFirstChildThatFailsAndAnswersItsError) {
    FailingThirdPage stage;
    GCommandComposite composite(0);
    // Each page carries one setting whose id is its place, 1 to 4, so the log shows how far the
    // composite got.
    for (DWORD id = 1; id <= 4; ++id)
        composite.add(new GPageStart(peripheralPageState({{id, 1}}), 0));
    const std::vector<MPersistent*> before = childrenOf(composite);

    std::unique_ptr<GCommand> result(stage.process(&composite));
    ASSERT_EQ(result->isA(), GErrorCommand::kClassNumber);
    EXPECT_EQ(static_cast<GErrorCommand*>(result.get())->errorCode(), 7);
    EXPECT_EQ(static_cast<GErrorCommand*>(result.get())->failedCommand(), before[2]);
    EXPECT_EQ(stage.fLog, (Log{"value 1", "page start", "value 2", "page start", "value 3", "page start"}));
    const std::vector<MPersistent*> after = childrenOf(composite);
    EXPECT_EQ(after, before);
    // The fourth child's setting is still marked modified, which shows that the stage stopped
    // before it and left its state alone.
    auto* untouched = static_cast<GCommand*>(after[3])->peekAttributes()->findById(4);
    EXPECT_EQ(static_cast<GAttribute*>(untouched)->modified(), 1);
}

TEST(Peripheral, AnErrorAlreadyInACompositeComesBackAsANewError) {
    RecordingStage stage(1);
    GCommandComposite composite(0);
    composite.add(new GPageStart(0));
    auto* held = new GErrorCommand(9, nullptr, 0);
    composite.add(held);
    composite.add(new GPageStart(0));
    std::unique_ptr<GCommand> result(stage.process(&composite));
    // The held error still belongs to the composite, so answering it directly would give it two
    // owners.
    ASSERT_NE(result.get(), held);
    ASSERT_EQ(result->isA(), GErrorCommand::kClassNumber);
    EXPECT_EQ(static_cast<GErrorCommand*>(result.get())->errorCode(), 9);
    // One page start out of two: the composite stops at the error between them.
    EXPECT_EQ(stage.fLog, Log{"page start"});
}

TEST(Peripheral, AnInactiveStageAnswersTheVeryCommand) {
    RecordingStage stage(1);
    stage.deactivate();
    GPageStart page(peripheralPageState({{setting::duplex, 1}}), 0);
    EXPECT_EQ(stage.process(&page), &page);
    EXPECT_TRUE(stage.fLog.empty());
    EXPECT_EQ(stage.process(nullptr), nullptr);
}

TEST(Peripheral, AttributesForCachesOneSubSetPerBundleId) {
    RecordingStage stage(1);
    GAttributeComposite* bundle = stage.attributesFor(setting::drawingState);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->objectId(), 244u);
    EXPECT_EQ(stage.attributesFor(setting::drawingState), bundle);
    // One entry after two requests: the second is answered with the sub-set the first one made. An
    // id without a sub-set of its own, such as 300, gets the working set itself.
    EXPECT_EQ(stage.workingAttributes()->entries(), 1u);
    EXPECT_EQ(stage.attributesFor(300), stage.workingAttributes());

    // A replaced working set must drop the cached sub-set, or later settings would go into one
    // that belongs to the old set.
    stage.setWorkingAttributes(new GState());
    EXPECT_NE(stage.attributesFor(setting::drawingState), bundle);
    EXPECT_EQ(stage.workingAttributes()->objectId(), 243u);
}

// A leaf carrying a bundle id is not the bundle's set, and adding a new set
// next to an equal one frees the new one: neither may end up in the cache.
TEST(Peripheral, AttributesForTakesADirectSubSetAndNeverOneThatAddingFreed) {
    RecordingStage stage(1);
    // A plain value with id 244, the id a drawing's sub-set carries, so a search by id alone could
    // find the wrong object.
    stage.workingAttributes()->add(new GValueAttribute(7, 244));
    GAttributeComposite* set = stage.attributesFor(setting::drawingState);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->isKindOf(GAttributeComposite::kClassNumber));

    RecordingStage sharing(stage);  // the same working set, nothing cached
    EXPECT_EQ(sharing.attributesFor(setting::drawingState), set);
    TestDrawing command(new GGraphicBundle());
    EXPECT_EQ(logOf(sharing, &command), Log{"drawing 0"});
    // The leaf and the sub-set make two entries; the copied stage found the sub-set and did not
    // add a second.
    EXPECT_EQ(stage.workingAttributes()->entries(), 2u);
}

TEST(Peripheral, TakingASharedSetAnswersACopy) {
    RecordingStage stage(1);
    stage.workingAttributes()->add(new GValueAttribute(1, 5));
    std::unique_ptr<RecordingStage> copy(stage.copy());
    EXPECT_EQ(copy->workingAttributes(), stage.workingAttributes());
    // The original stage still uses the shared set, so the caller has to get a copy; handing over
    // the set itself would let this pointer delete it under that stage. The copied stage goes on
    // with an empty set.
    std::unique_ptr<GState> taken(copy->takeWorkingAttributes());
    EXPECT_NE(taken.get(), stage.workingAttributes());
    EXPECT_TRUE(taken->equalContents(stage.workingAttributes()));
    EXPECT_EQ(copy->workingAttributes()->entries(), 0u);
}

TEST(Peripheral, ResetDeepCopiesTheInitialAttributes) {
    auto* initial = new GState();
    initial->add(new GValueAttribute(3, 7));
    RecordingStage stage;
    stage.setInitialAttributes(initial);
    // Switched off first, so that the reset can be seen to switch the stage on again.
    stage.deactivate();
    stage.reset();
    EXPECT_TRUE(stage.isActive());
    // A separate object with equal contents: settings taken in during a job then leave the initial
    // ones as they were for the next reset.
    EXPECT_NE(stage.workingAttributes(), initial);
    EXPECT_TRUE(stage.workingAttributes()->equalContents(initial));
}

TEST(Peripheral, ACopyStartsWithoutParents) {
    RecordingStage parent(1), child(2);
    child.attachParent(&parent);
    std::unique_ptr<RecordingStage> copy(child.copy());
    EXPECT_TRUE(copy->parents().empty());
    child.detachParent(&parent);
    EXPECT_TRUE(child.parents().empty());
}

TEST(Peripheral, LifecycleHandlersMoveTheJobState) {
    RecordingStage stage(1);
    GPageStart page(0);
    GPageEnd pageEnd(0);
    GJobAbort abort(0);
    // Enters the document directly instead of through a document start, so that the page end has a
    // document to fall back to.
    stage.enterDocument();
    stage.process(&page);
    EXPECT_TRUE(stage.isInPage());
    stage.process(&pageEnd);
    EXPECT_TRUE(stage.isInDocument());
    stage.process(&abort);
    EXPECT_EQ(stage.jobState(), GPeripheral::kIdle);
}

class PeripheralPersistence : public ::testing::Test {
protected:
    // A restore creates objects by their stored class, so the class must be registered before an
    // image is read; TearDown takes it out again for the tests that follow.
    void SetUp() override { registerClasses<RecordingStage>(); }
    void TearDown() override { unregisterClasses<RecordingStage>(); }
};

TEST_F(PeripheralPersistence, AStageRoundTripsWithItsSetsButNotAParentThatDoesNotHoldIt) {
    // The child names as parent a stage that keeps it only in its
    // configuration: the name is stored, as a back-reference, but a restore
    // links a stage only to the composites that hold it as a child.
    RecordingStage parent(10);
    parent.setName("parent");
    auto* child = new RecordingStage(11);
    child->attachParent(&parent);
    child->initialAttributes()->add(new GValueAttribute(1, 1));
    parent.configuration()->add(child);

    const auto image = storeToBytes(&parent);
    auto restored = restoreFromBytes<RecordingStage>(image);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->name(), RWCString("parent"));
    auto* restoredChild = static_cast<RecordingStage*>(restored->configuration()->findById(11));
    ASSERT_NE(restoredChild, nullptr);
    EXPECT_TRUE(restoredChild->parents().empty());
    EXPECT_TRUE(restoredChild->initialAttributes()->equalContents(child->initialAttributes()));

    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    parent.saveGuts(out);
    // The predicted size must match to the byte what saveGuts writes, the configuration and the
    // child in it included.
    EXPECT_EQ(parent.binaryStoreSize(), buffer.bytes().size());

    // Each shorter prefix, from no bytes up to one byte short of the whole, has to give a null
    // pointer and not a half-filled stage.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(restoreFromBytes<RecordingStage>(std::span(image).first(cut)), nullptr);
    }
}

TEST_F(PeripheralPersistence, ABadPointerListMarkFailsTheRestore) {
    RecordingStage stage(10);
    auto image = storeToBytes(&stage);
    // The first colon in the image is taken for the mark, so a stored name with a colon ahead of
    // it would send this change to the wrong byte.
    auto mark = std::find(image.begin(), image.end(), static_cast<std::uint8_t>(':'));
    ASSERT_NE(mark, image.end());
    *mark = '@';
    EXPECT_EQ(restoreFromBytes<RecordingStage>(image), nullptr);
}

}  // namespace

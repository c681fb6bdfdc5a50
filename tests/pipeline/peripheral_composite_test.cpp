/*
 * Checks a composite that sends each command through its child stages in order. A document start
 * reaches the active children and settles which of them belong to the document; later commands go
 * only to those, and only if the stage says that it transforms the kind. The document end empties
 * that list again. Recording stages share one log, so most tests compare the whole sequence of
 * entries. The others cover parent links, merged settings, page scales, copying and storage.
 */
#include "pipeline/peripheral_composite.h"

#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"
#include "pipeline/command_composite.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/state_commands.h"
#include "recording_stage.h"
#include "tests/graphics/test_attributes.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// The result belongs to nobody until a composite takes it. The log is held by address and must
// outlive the stage.
RecordingStage* stage(const char* name, DWORD id, Log& log) {
    auto* recording = new RecordingStage(id, &log);
    recording->setName(name);
    return recording;
}

/// Sends `command` into `composite`; answers the command that came out.
GCommand* send(GPeripheralComposite& composite, GCommand* command) {
    return composite.process(command);
}

TEST(PeripheralComposite, AFilterThatTurnsItselfOffAtDocumentStartSeesNothingMore) {
    Log log;
    GPeripheralComposite composite(1);
    composite.add(stage("a", 1, log));
    auto* second = stage("b", 2, log);
    // The stage still sees the start, in which it turns itself off, but joins no document: `b` has
    // one entry and is missing from the page start and the document end.
    second->fDeactivateAtDocumentStart = true;
    composite.add(second);
    composite.add(stage("c", 3, log));

    GDocumentStart start(0);
    GPageStart page(0);
    GDocumentEnd end(0);
    send(composite, &start);
    send(composite, &page);
    send(composite, &end);
    EXPECT_EQ(log, (Log{"a:document start", "b:document start", "c:document start", "a:page start",
                        "c:page start", "a:document end", "c:document end"}));
    EXPECT_EQ(composite.documentStages().entries(), 0u);
}

TEST(PeripheralComposite, ANoCommandOrAnErrorEndsThePass) {
    Log log;
    GPeripheralComposite composite(1);
    auto* failing = stage("a", 1, log);
    // A nonzero status makes the stage answer an error with that code in place of the page start.
    failing->fStatus["page start"] = 9;
    composite.add(failing);
    composite.add(stage("b", 2, log));
    // Stages see later commands only once a document has started. The log is cleared afterwards so
    // that just the page start counts.
    GDocumentStart start(0);
    send(composite, &start);
    log.clear();

    // On the heap, because the error that comes back owns it and deletes it along with itself.
    auto* page = new GPageStart(0);
    std::unique_ptr<GCommand> result(send(composite, page));
    ASSERT_EQ(result->isA(), GErrorCommand::kClassNumber);
    EXPECT_EQ(log, Log{"a:page start"});

    log.clear();
    // Sent in from outside, it passes no stage at all and comes back as the same object.
    GNoCommand none(0);
    EXPECT_EQ(send(composite, &none), &none);
    EXPECT_TRUE(log.empty());
}

/// A stage that transforms page starts only.
class PageStartStage : public RecordingStage {
public:
    using RecordingStage::RecordingStage;
    // Answers false for a document start too, yet the stage still logs one: the composite does not
    // let this answer keep a start from an active child.
    bool transforms(RWClassID kind) const override { return kind == GPageStart::kClassNumber; }
};

// A stage sees the kinds it transforms wherever they come, inside a
// composite too, and nothing else once its document has started.
TEST(PeripheralComposite, AStageSeesOnlyTheKindsItTransformsAlsoInsideAComposite) {
    Log log;
    GPeripheralComposite composite(1);
    auto* pages = new PageStartStage(1, &log);
    pages->setName("a");
    composite.add(pages);
    composite.add(stage("b", 2, log));
    GDocumentStart start(0);
    send(composite, &start);
    TestDrawing drawing(nullptr);
    send(composite, &drawing);
    // The stages are asked about the commands inside, not about the composite as a whole: `a` sees
    // the page start but not the drawing next to it, while `b` sees both.
    GCommandComposite both;
    both.add(new GPageStart(0));
    both.add(new TestDrawing(nullptr));
    send(composite, &both);
    GPageEnd end(0);
    send(composite, &end);
    EXPECT_EQ(log, (Log{"a:document start", "b:document start", "b:drawing 0", "a:page start", "b:page start",
                        "b:drawing 0", "b:page end"}));
}

/// A stage whose answer rests on what it holds: open or shut from outside.
class HeldStateStage : public RecordingStage {
public:
    using RecordingStage::RecordingStage;
    // The answer for one kind can change in the middle of a document, so a composite that
    // remembered it would go wrong.
    bool transforms(RWClassID kind) const override { return fOpen || kind == GDocumentStart::kClassNumber; }
    bool fOpen = false;
};

// A stage answering from the kind alone is asked once per kind and
// document; one answering from what it holds is asked for every command.
TEST(PeripheralComposite, OnlyAStageAnsweringFromTheKindAloneIsAskedOncePerKind) {
    class CountedPageStartStage : public PageStartStage {
    public:
        using PageStartStage::PageStartStage;
        bool transforms(RWClassID kind) const override {
            ++fAsked;
            return PageStartStage::transforms(kind);
        }
        // The promise that lets the composite ask once per kind and reuse the answer. It holds
        // here because `transforms` looks at nothing but its argument.
        bool transformsByKindAlone() const override { return true; }
        mutable int fAsked = 0;
    };
    Log log;
    GPeripheralComposite composite(1);
    auto* counted = new CountedPageStartStage(1, &log);
    counted->setName("a");
    auto* held = new HeldStateStage(2, &log);
    held->setName("b");
    composite.add(counted);
    composite.add(held);
    // The second round shows that remembered answers last for one document only: the count must
    // reach 2 again, not stay at 0.
    for (int document = 0; document < 2; ++document) {
        GDocumentStart start(0);
        send(composite, &start);
        // Reset after the start, so that questions asked while the document was being set up do
        // not count.
        counted->fAsked = 0;
        held->fOpen = false;
        // Sent while `b` is shut, so it leaves no entry. The second drawing finds `b` open and
        // leaves one; an answer kept from the first would lose it.
        TestDrawing first(nullptr);
        send(composite, &first);
        held->fOpen = true;
        TestDrawing second(nullptr);
        send(composite, &second);
        GPageStart page(0);
        send(composite, &page);
        // One question for the drawing kind, though two drawings were sent, and one for the page
        // start.
        EXPECT_EQ(counted->fAsked, 2);
        GDocumentEnd end(0);
        // Shut again so that `b` does not log the document end, which `a` does not transform
        // either. Each document's entries therefore stop at the page start.
        held->fOpen = false;
        send(composite, &end);
    }
    const Log once{"a:document start", "b:document start", "b:drawing 0", "a:page start", "b:page start"};
    Log twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(log, twice);
}

// A stage that joins the document has seen its start: the start itself
// goes on to every active child after one turned it into an error.
TEST(PeripheralComposite, EveryActiveChildSeesTheStartEvenAfterOneFailsIt) {
    Log log;
    GPeripheralComposite composite(1);
    for (const char* name : {"a", "b", "c"}) {
        RecordingStage* child = stage(name, 1, log);
        // `a` and `b` both fail the start and `c` does not, so the test covers a second failure as
        // well as a success after a failure.
        if (name[0] != 'c')
            child->fStatus["document start"] = 5;
        composite.add(child);
    }

    auto* start = new GDocumentStart(0);  // owned by the error that comes back
    std::unique_ptr<GCommand> result(send(composite, start));
    ASSERT_EQ(result->isA(), GErrorCommand::kClassNumber);
    EXPECT_EQ(static_cast<GErrorCommand*>(result.get())->errorCode(), 5);
    // The error names the start itself although two stages failed it, so the second failure did
    // not wrap the first error in another.
    EXPECT_EQ(static_cast<GErrorCommand*>(result.get())->failedCommand(), start);
    EXPECT_EQ(log, (Log{"a:document start", "b:document start", "c:document start"}));
    // Failing the start does not shut a stage out: all three have joined the document.
    EXPECT_EQ(composite.documentStages().entries(), 3u);
}

TEST(PeripheralComposite, AStageThatAnswersNullLeavesTheCommandAsItCame) {
    Log log;
    GPeripheralComposite composite(1);
    // A null answer does not end the pass. The composite goes on with the command it had, so `b`
    // sees all three and the sender gets its own pointers back.
    composite.add(new NullStage(1, &log));
    composite.add(stage("b", 2, log));
    GDocumentStart start(0);
    GPageStart page(0);
    GDocumentEnd end(0);
    EXPECT_EQ(send(composite, &start), &start);
    EXPECT_EQ(send(composite, &page), &page);
    EXPECT_EQ(send(composite, &end), &end);
    EXPECT_EQ(log, (Log{"b:document start", "b:page start", "b:document end"}));
}

TEST(PeripheralComposite, TakesOnlyStagesAndTracksItsChildrensParents) {
    Log log;
    GPeripheralComposite composite(1);
    // Not a stage, so it is refused and the composite stays empty.
    composite.add(new GValueAttribute(1, 1));
    EXPECT_EQ(composite.entries(), 0u);
    auto* child = stage("a", 7, log);
    composite.add(child);
    ASSERT_EQ(child->parents().size(), 1u);
    EXPECT_EQ(child->parents()[0], &composite);

    // Keeps the child readable after its removal, when its list of parents is checked.
    GCountedRef keep(child);
    std::unique_ptr<MPersistent> removed(composite.removeById(7));
    EXPECT_NE(removed, nullptr);
    EXPECT_TRUE(child->parents().empty());
}

TEST(PeripheralComposite, ItsConfigurationFindsItsOwnSettingsBeforeItsChildrens) {
    Log log;
    // Id 500 is set in both places, 1 here and 2 in the child, and id 501 only in the child.
    // Looking up 500 must give 1, while 501 falls through to the child's 3.
    auto* own = new GConfiguration(setting::stageConfiguration);
    own->add(new GValueAttribute(1, 500));
    GPeripheralComposite composite("composite", nullptr, own, 1, 64, 6, 2);
    auto* child = stage("a", 2, log);
    child->configuration()->add(new GValueAttribute(2, 500));
    child->configuration()->add(new GValueAttribute(3, 501));
    composite.add(child);
    EXPECT_EQ(static_cast<GValueAttribute*>(composite.configuration()->findById(500))->value(), 1);
    EXPECT_EQ(static_cast<GValueAttribute*>(composite.configuration()->findById(501))->value(), 3);

    // The new configuration is empty, so 501 must vanish from the composite's view without any
    // call on the composite itself.
    child->setConfiguration(new GConfiguration(setting::stageConfiguration));  // the child tells its parent
    EXPECT_EQ(composite.configuration()->findById(501), nullptr);
}

TEST(PeripheralComposite, FeatureFlagsAndPageScaleCombineTheActiveChildren) {
    Log log;
    GPeripheralComposite composite(1);
    auto* a = stage("a", 1, log);
    auto* b = stage("b", 2, log);
    a->fFeatureFlags = 0x2;
    b->fFeatureFlags = 0x4;
    composite.add(a);
    composite.add(b);
    EXPECT_EQ(composite.featureFlags(), 0x6u);
    // Flags are combined from the children active at the time of the call: 0x2 and 0x4 give 0x6,
    // and without `b` only 0x2 is left.
    b->deactivate();
    EXPECT_EQ(composite.featureFlags(), 0x2u);
    EXPECT_EQ(composite.hasPageScale(), 1);
    const GScaleFactors scale = composite.pageScale(nullptr, nullptr, 1, nullptr);
    EXPECT_EQ(scale.x, 1.0f);
    EXPECT_EQ(scale.y, 1.0f);
}

/// A stage answering a fixed page scale and counting the questions.
class ScalingStage : public RecordingStage {
public:
    ScalingStage(DWORD id, GScaleFactors scale) : RecordingStage(id), fScale(scale) {}
    GScaleFactors pageScale(GState*, GState*, LONG, LONG*) override {
        ++fAsked;
        return fScale;
    }
    GScaleFactors fScale;
    int fAsked = 0;
};

// Scales are multiplied in child order, and the walk ends as soon as both factors of the product
// are 0. In the first case 0.5 times 0 gives that after two stages, so the third is not asked. In
// the second, 0.5 * 2 * 0.75 = 0.75 and 0.25 * 2 * 0.75 = 0.375.
TEST(PeripheralComposite, PageScaleStopsAtTheFirstProductOfNoScaleAtAll) {
    const struct {
        GScaleFactors first, second;
        GScaleFactors product;
        int thirdAsked;
    } cases[] = {
        {{0.5F, 0.5F}, {0.0F, 0.0F}, {0.0F, 0.0F}, 0},
        {{0.5F, 0.25F}, {2.0F, 2.0F}, {1.0F * 0.75F, 0.5F * 0.75F}, 1},
        // One factor 0 is a page squeezed flat, not an answer for the rest.
        {{0.0F, 1.0F}, {1.0F, 1.0F}, {0.0F, 0.75F}, 1},
    };
    for (const auto& c : cases) {
        GPeripheralComposite composite(1);
        auto* third = new ScalingStage(3, {0.75F, 0.75F});
        composite.add(new ScalingStage(1, c.first));
        composite.add(new ScalingStage(2, c.second));
        composite.add(third);
        // Exact comparison works because all these factors and products are sums of a few powers
        // of two, which a float holds without rounding.
        EXPECT_EQ(composite.pageScale(nullptr, nullptr, 1, nullptr), c.product);
        EXPECT_EQ(third->fAsked, c.thirdAsked);
    }
}

/// A stage that, asked for the page scale, leaves the page on its own
/// paper (as fitting does) and remembers the paper it was asked about.
class PaperStage : public RecordingStage {
public:
    // A paper of 0 means that the stage looks at the page but leaves it as it is.
    PaperStage(DWORD id, SHORT paper) : RecordingStage(id), fPaper(paper) {}
    GScaleFactors pageScale(GState*, GState* pageState, LONG, LONG*) override {
        const auto* seen = pageState ? dynamic_cast<const GValueAttribute*>(pageState->findById(setting::media)) : nullptr;
        // Records -1 when there is no page state or when it holds no value for the paper.
        fSeen = seen ? seen->value() : -1;
        if (pageState && fPaper)
            pageState->add(new GValueAttribute(fPaper, 259));
        // The default scale must not be 0 in both factors, or the composite would stop here and
        // never ask the next stage.
        return {};
    }
    SHORT fPaper;
    SHORT fSeen = 0;
};

TEST(PeripheralComposite, EachStageIsAskedForThePageAsTheStagesBeforeItLeaveIt) {
    GPeripheralComposite composite(1);
    auto* fitting = new PaperStage(1, 11);
    auto* placing = new PaperStage(2, 0);
    composite.add(fitting);
    composite.add(placing);
    GState page;
    page.add(new GValueAttribute(9, 259));
    // The stages work on a state of the composite's own. The first finds 9 and leaves 11, the
    // second finds 11, and `page` still holds 9 afterwards.
    composite.pageScale(nullptr, &page, 1, nullptr);
    EXPECT_EQ(fitting->fSeen, 9);
    EXPECT_EQ(placing->fSeen, 11) << "the paper the first stage left the page on";
    const auto* own = dynamic_cast<const GValueAttribute*>(page.findById(setting::media));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->value(), 9) << "the page start's own state is untouched";
}

TEST(PeripheralComposite, DeepCopyCopiesTheChildren) {
    Log log;
    GPeripheralComposite composite(1);
    composite.add(stage("a", 5, log));
    std::unique_ptr<GPeripheralComposite> copy(static_cast<GPeripheralComposite*>(composite.deepCopy()));
    ASSERT_NE(copy->findById(5), nullptr);
    // A copied stage keeps its id, so 5 finds a child in both composites, and the two must be
    // different objects.
    EXPECT_NE(copy->findById(5), composite.findById(5));
    // The copied child must name the copy as its parent, or its changes would be reported to the
    // original.
    EXPECT_EQ(static_cast<GPeripheral*>(copy->findById(5))->parents()[0], copy.get());
}

TEST(PeripheralComposite, AReplacedChildLeavesTheCompositeAndItsReplacementJoins) {
    Log log;
    auto* old = stage("a", 7, log);
    GCountedRef keep(old);  // somebody else still holds the child that is replaced
    {
        GPeripheralComposite composite(1);
        composite.add(old);
        // Deleted at the end of this block, before the composite goes, so the composite must not
        // end up holding this very object.
        std::unique_ptr<RecordingStage> replacement(stage("b", 7, log));
        // A setting that only the replacement brings, so that finding it through the composite
        // below shows that the new child's configuration has joined.
        replacement->configuration()->add(new GValueAttribute(1, 501));
        ASSERT_EQ(composite.replaceById(7, replacement.get()), 1);
        // The link is cut at the moment of replacement, although `keep` still holds the old child.
        EXPECT_TRUE(old->parents().empty());
        auto* joined = static_cast<GPeripheral*>(composite.findById(7));
        ASSERT_NE(joined, old);
        ASSERT_EQ(joined->parents().size(), 1u);
        EXPECT_EQ(joined->parents()[0], &composite);
        EXPECT_NE(composite.configuration()->findById(501), nullptr);
    }
    // The composite is gone: the old child must not tell it anything.
    old->setConfiguration(new GConfiguration(setting::stageConfiguration));
}

// An image may refer back to the list of children a composite read only to
// copy; that reference must reach a live list, never freed memory.
TEST(PeripheralComposite, AReferenceBackToTheChildListFindsItAlive) {
    GPeripheralComposite inner(2);
    inner.add(new GPeripheralComposite(7));
    // The list is normally reached only through its owner. The cast makes it usable as an object
    // that can be stored in its own right.
    auto& children = const_cast<MPersistentComposite&>(inner.children());
    // Held once more, so that the outer list below never deletes them.
    inner.take();
    children.take();
    {
        MPersistentComposite outer;
        outer.add(&inner);
        // Added after `inner`, whose contents already include this list, so the image holds a
        // reference back here instead of a second list.
        outer.add(&children);
        const auto image = storeToBytes(&outer);
        auto restored = restoreFromBytes<MPersistentComposite>(image);
        ASSERT_NE(restored, nullptr);
        const MPersistent* list = restored->children()[1].get();
        // The one entry is the empty composite with id 7 that was put into `inner`.
        EXPECT_EQ(list->entries(), 1u);
        EXPECT_EQ(list->referenceCount(), 0);  // the restored list holds it alone
    }
    // Gives back the two extra holds only after `outer` is gone, and before `inner` is destroyed
    // as an ordinary local.
    children.release();
    inner.release();
}

}  // namespace

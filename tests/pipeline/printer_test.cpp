/*
 * Tests the printer stage, the root that routes commands to the stages it holds. A command passes
 * once through the filter chain, if there is one, and the answer is routed on: a document start
 * reaches the pjl stage and then the writer, ends and aborts reach the writer and then pjl, page
 * starts and pass-through data the writer alone. The stages write to one shared log, so comparing
 * it also checks the order between them. Further tests cover ownership of the output channel, the
 * shared working set, copies and restores.
 */
#include "framework/settings/setting_ids.h"
#include "pipeline/printer.h"

#include "framework/services/provider_registry.h"
#include "framework/settings/configuration.h"
#include "framework/settings/string_attribute.h"
#include "graphics/state.h"
#include "pipeline/document_commands.h"
#include "pipeline/command_composite.h"
#include "pipeline/job_commands.h"
#include "pipeline/peripheral_composite.h"
#include "pipeline/state_commands.h"
#include "recording_stage.h"
#include "tests/graphics/test_attributes.h"
#include "tests/support/memory_channel.h"
#include "tests/support/memory_provider.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

/// A recording stage that counts as a page-description writer.
class TestWriter : public RecordingStage {
public:
    // A number of its own, so that a restore with both classes registered brings back this type
    // and not a plain RecordingStage.
    static constexpr RWClassID kClassNumber = 30202;
    static constexpr const char* kClassName = "TestWriter";
    using RecordingStage::RecordingStage;

    RWClassID isA() const override { return kClassNumber; }
    TestWriter* newSpecies() const override { return new TestWriter; }
    // The inherited copy would be a plain RecordingStage, without the kind numbers answered below.
    TestWriter* copy() const override { return new TestWriter(*this); }
    bool isKindOf(RWClassID id) const override {
        return id == kClassNumber || id == 765 || RecordingStage::isKindOf(id);
    }
};

class PrinterTest : public ::testing::Test {
protected:
    PrinterTest() {
        auto* pjl = new RecordingStage(setting::pjlStage, &fLog);
        pjl->setName("pjl");
        auto* writer = new TestWriter(setting::writerStage, &fLog);
        // The printer puts this name into the shared working set as the writer's language.
        writer->setName("PCL");
        fPrinter.add(pjl);
        fPrinter.add(writer);
    }

    /// Sends the command through the printer stage; the log of what reached
    /// the stages, then cleared. A command that comes back changed is kept in
    /// fLastResult.
    Log send(GCommand* command) {
        std::unique_ptr<GCommand> result(fPrinter.process(command));
        // The caller still owns a command that comes back as itself, so it is released here.
        // Another answer is kept, and deletes the one kept before it.
        if (result.get() == command)
            result.release();
        else
            fLastResult = std::move(result);
        // A kept answer stays until a test resets it, so a test that sets fExpectChange back to
        // false must reset fLastResult first, or the next send fails here.
        EXPECT_TRUE(fExpectChange || !fLastResult) << "a command came back changed";
        Log log = std::move(fLog);
        // A moved-from vector is left in an unspecified state, so it is cleared. The stages hold
        // the address of fLog, which does not change.
        fLog.clear();
        return log;
    }

    GState* pageState(DWORD id, SHORT value) {
        auto* state = new GState(setting::pageState);
        state->add(new GValueAttribute(value, id));
        return state;
    }

    // Declared before fPrinter, so it is destroyed after it; the stages the printer holds point to
    // this log.
    Log fLog;
    bool fExpectChange = false;
    GPrinter fPrinter{1};
    std::unique_ptr<GCommand> fLastResult;
};

TestDrawing* numberedDrawing(DWORD id) {
    auto* drawing = new TestDrawing(nullptr);
    drawing->setObjectId(id);
    return drawing;
}

/// A filter that logs every command it is handed and answers each page
/// start with a composite of the page start and a drawing numbered 77; one
/// that `refuses` answers an error for a drawing.
class SplittingFilter : public RecordingStage {
public:
    using RecordingStage::RecordingStage;

    GCommand* transform(GCommand* command) override {
        fSharedLog->push_back("filter:" + std::to_string(command->isA()));
        // The error wraps and then owns the refused drawing; fRefuse has no effect on other
        // commands.
        if (command->isA() == TestDrawing::kClassNumber && fRefuse)
            return new GErrorCommand(9, command, 0);
        if (command->isA() != GPageStart::kClassNumber)
            return command;
        // The page start goes in first, and the composite then owns it, so the sender must not
        // delete it.
        auto* composite = new GCommandComposite;
        composite->add(command);
        composite->add(numberedDrawing(77));
        return composite;
    }

    bool fRefuse = false;
};

/// The printer stage with a filter chain (id 109) of one splitting filter.
class FilteredPrinterTest : public PrinterTest {
protected:
    FilteredPrinterTest() {
        auto* chain = new GPeripheralComposite(setting::filterChain);
        chain->setName("Filters");
        fFilter = new SplittingFilter(5, &fLog);
        chain->add(fFilter);
        fPrinter.add(chain);
    }

    SplittingFilter* fFilter;
};

TEST_F(FilteredPrinterTest, EachCommandPassesTheFiltersOnceAndWhatTheyAnswerIsRouted) {
    ASSERT_NE(fPrinter.filterChain(), nullptr);
    bool deleted = false;
    MemoryChannel channel(&deleted);
    channel.open(u"doc");
    GDocumentStart start(u"doc", u"LPT1:", nullptr, 0);
    start.setOutputChannel(&channel);
    // A filter entry ends in the command's class number: 705 is the document start, 709 the page
    // start, 710 the page end and 706 the document end.
    EXPECT_EQ(send(&start), (Log{"filter:705", "pjl:document start", "PCL:document start"}));

    // The composite's children reach the writer in order and never the
    // filter a second time.
    auto* page = new GPageStart(0);  // owned by the composite that comes back
    fExpectChange = true;
    // One filter entry for two routed commands: the filter sees the page start, and the drawing it
    // added goes straight to the writer.
    EXPECT_EQ(send(page), (Log{"filter:709", "PCL:page start", "PCL:drawing 77"}));
    ASSERT_NE(fLastResult, nullptr);
    EXPECT_EQ(fLastResult->isA(), GCommandComposite::kClassNumber);
    // Deletes the composite with the page start and the drawing in it, and lets the sends below
    // pass the unchanged check again.
    fLastResult.reset();
    fExpectChange = false;

    TestDrawing drawing(nullptr);
    drawing.setObjectId(3);
    EXPECT_EQ(send(&drawing), (Log{"filter:" + std::to_string(TestDrawing::kClassNumber), "PCL:drawing 3"}));
    GPageEnd pageEnd(0);
    EXPECT_EQ(send(&pageEnd), (Log{"filter:710", "PCL:page end", "pjl:page end"}));
    GDocumentEnd end(0);
    EXPECT_EQ(send(&end), (Log{"filter:706", "PCL:document end", "pjl:document end"}));
}

TEST_F(FilteredPrinterTest, AFiltersErrorReachesNoStageAndComesBack) {
    bool deleted = false;
    MemoryChannel channel(&deleted);
    channel.open(u"doc");
    GDocumentStart start(u"doc", u"LPT1:", nullptr, 0);
    start.setOutputChannel(&channel);
    send(&start);
    fFilter->fRefuse = true;
    auto* drawing = numberedDrawing(3);  // owned by the error that comes back
    fExpectChange = true;
    // The filter's own entry is the whole log, so neither stage logged the drawing or the error.
    EXPECT_EQ(send(drawing), (Log{"filter:" + std::to_string(TestDrawing::kClassNumber)}));
    ASSERT_NE(fLastResult, nullptr);
    ASSERT_EQ(fLastResult->isA(), GErrorCommand::kClassNumber);
    EXPECT_EQ(static_cast<GErrorCommand*>(fLastResult.get())->errorCode(), 9);
}

TEST_F(FilteredPrinterTest, TheRootsPageScaleAndFeatureFlagsTakeInTheFilters) {
    fFilter->fFeatureFlags = 0x20;
    EXPECT_EQ(fPrinter.featureFlags() & 0x20, 0x20u);
    // An inactive filter adds nothing to the root's flags, so the 0x20 that came from it is gone.
    fFilter->deactivate();
    EXPECT_EQ(fPrinter.featureFlags() & 0x20, 0u);
    fPrinter.reset();
    EXPECT_TRUE(fFilter->isActive()) << "the root's reset reaches the filters";
}

TEST_F(PrinterTest, RoutesEachCommandKindInTheOrderAJobNeeds) {
    bool deleted = false;
    auto* channel = new MemoryChannel(&deleted);
    channel->open(u"doc");  // the caller's channel comes ready for the job
    GDocumentStart start(u"doc", u"LPT1:", nullptr, 0);
    start.setOutputChannel(channel);
    EXPECT_EQ(send(&start), (Log{"pjl:document start", "PCL:document start"}));

    GPageStart page(pageState(setting::duplex, 1), 0);
    EXPECT_EQ(send(&page), (Log{"PCL:value 253", "PCL:page start"}));
    GPassThroughCommand raw(reinterpret_cast<const BYTE*>("x"), 1, 788, 0);
    EXPECT_EQ(send(&raw), (Log{"PCL:pass-through"}));
    GPageEnd pageEnd(0);
    EXPECT_EQ(send(&pageEnd), (Log{"PCL:page end", "pjl:page end"}));
    GDocumentEnd end(0);
    EXPECT_EQ(send(&end), (Log{"PCL:document end", "pjl:document end"}));

    // A channel the command brought stays the caller's: not closed, not deleted.
    EXPECT_FALSE(deleted);
    EXPECT_EQ(channel->fCloses, 0);
    EXPECT_EQ(fPrinter.outputChannel(), nullptr);
    for (GPeripheral* stage : {fPrinter.pjlStage(), fPrinter.writerStage()})
        EXPECT_EQ(stage->outputChannel(), nullptr);
    // The test deletes the channel itself, after checking that the printer and its stages no
    // longer point to it. The abort is then sent with no channel at all.
    delete channel;

    GJobAbort abort(0);
    EXPECT_EQ(send(&abort), (Log{"PCL:job abort", "pjl:job abort"}));
}

TEST_F(PrinterTest, ItOpensTheChannelItCreatesAndClosesItAtTheEnd) {
    MemoryProvider provider(true);
    ASSERT_EQ(GProviderRegistry::instance().add(&provider, "Test Memory"), 0);
    // No channel is set on this start, so the printer has to make one through the provider
    // registered above.
    GDocumentStart start(u"doc", u"MEM:", nullptr, 0);
    EXPECT_EQ(send(&start), (Log{"pjl:document start", "PCL:document start"}));
    auto* channel = static_cast<MemoryChannel*>(fPrinter.outputChannel());
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(fPrinter.ownsOutputChannel());
    EXPECT_EQ(start.outputChannel(), nullptr) << "taken back once the stages have it";
    EXPECT_TRUE(channel->isOpen());
    // Once this end is sent, channel must not be followed: the printer deletes the channel it made
    // when the document ends.
    GDocumentEnd end(0);
    send(&end);
    EXPECT_EQ(fPrinter.outputChannel(), nullptr);
    // The registry outlives the test and was given the address of a local provider, so the entry
    // has to go before the provider does.
    GProviderRegistry::instance().remove("Test Memory");
}

// The printer deletes the channel it made when the document ends; the start
// that carried it to the stages must not keep it for a later reuse or copy.
TEST_F(PrinterTest, AStartCarriesNoChannelThePrinterDeletesAtTheDocumentEnd) {
    MemoryProvider provider(true);
    ASSERT_EQ(GProviderRegistry::instance().add(&provider, "Test Reuse"), 0);
    GDocumentStart start(u"doc", u"MEM:", nullptr, 0);
    for (int document = 0; document < 3; ++document) {
        SCOPED_TRACE(document);
        // Copied after the earlier rounds have sent start, so a channel left in it could turn up
        // in the copy. Rounds 0 and 1 reuse start, and round 2 sends the copy.
        std::unique_ptr<GDocumentStart> copy(start.copy());
        GDocumentStart* sent = document == 2 ? copy.get() : &start;
        EXPECT_EQ(send(sent), (Log{"pjl:document start", "PCL:document start"}));
        EXPECT_EQ(sent->outputChannel(), nullptr);
        ASSERT_NE(fPrinter.outputChannel(), nullptr);
        GPageEnd pageEnd(0);
        send(&pageEnd);
        GDocumentEnd end(0);
        send(&end);
        EXPECT_EQ(fPrinter.outputChannel(), nullptr);
    }
    GProviderRegistry::instance().remove("Test Reuse");
}

TEST_F(PrinterTest, AnUnusableChannelFailsTheDocumentStartThroughBothStages) {
    MemoryProvider provider(false);
    ASSERT_EQ(GProviderRegistry::instance().add(&provider, "Test Unusable"), 0);
    // The error that comes back owns the command it carries.
    auto* start = new GDocumentStart(u"doc", u"MEM:", nullptr, 0);
    fExpectChange = true;
    // The empty log shows that the channel is tried before either stage hears of the document.
    EXPECT_EQ(send(start), Log{});
    ASSERT_NE(fLastResult, nullptr);
    ASSERT_EQ(fLastResult->isA(), GErrorCommand::kClassNumber);
    EXPECT_EQ(static_cast<GErrorCommand*>(fLastResult.get())->errorCode(), 0x259);
    GProviderRegistry::instance().remove("Test Unusable");
}

TEST_F(PrinterTest, AHandlerErrorComesBackAsAnErrorCommand) {
    static_cast<RecordingStage*>(fPrinter.writerStage())->fStatus["page start"] = 12;
    auto* page = new GPageStart(0);  // owned by the error that comes back
    fExpectChange = true;
    send(page);
    ASSERT_NE(fLastResult, nullptr);
    ASSERT_EQ(fLastResult->isA(), GErrorCommand::kClassNumber);
    EXPECT_EQ(static_cast<GErrorCommand*>(fLastResult.get())->errorCode(), 12);
}

TEST_F(PrinterTest, AllStagesShareOneWorkingSetWithTheWritersLanguageName) {
    GState* shared = fPrinter.workingAttributes();
    EXPECT_EQ(fPrinter.pjlStage()->workingAttributes(), shared);
    EXPECT_EQ(fPrinter.writerStage()->workingAttributes(), shared);
    auto* language = static_cast<GStringAttribute*>(shared->findById(setting::stageName));
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->value(), RWCString("PCL"));

    // The removed stage passes to the caller, who deletes it. The language name goes with the
    // writer, since the set would otherwise name a stage that is no longer there.
    std::unique_ptr<MPersistent> writer(fPrinter.removeById(setting::writerStage));
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(fPrinter.writerStage(), nullptr);
    EXPECT_EQ(fPrinter.workingAttributes()->findById(setting::stageName), nullptr);
}

// A copy shares the stages; the stages keep the original's sets, so the
// original's writer still sees page states (deepCopy is const besides).
TEST_F(PrinterTest, CopiesLeaveTheStagesTheyShareOnTheOriginalsSets) {
    GState* shared = fPrinter.workingAttributes();
    const std::unique_ptr<GPrinter> copy(fPrinter.copy());
    const std::unique_ptr<GPrinter> deep(static_cast<GPrinter*>(fPrinter.deepCopy()));
    for (GPeripheral* stage : {fPrinter.pjlStage(), fPrinter.writerStage()})
        EXPECT_EQ(stage->workingAttributes(), shared);
    // A deep copy has stages of its own, and its writer uses the deep copy's working set, not the
    // original's.
    ASSERT_NE(deep->writerStage(), nullptr);
    EXPECT_NE(deep->writerStage(), fPrinter.writerStage());
    EXPECT_EQ(deep->writerStage()->workingAttributes(), deep->workingAttributes());
    EXPECT_NE(deep->workingAttributes(), shared);

    // Sent while both copies exist: the writer still sees the duplex setting, so it has not been
    // moved to another set.
    GPageStart page(pageState(setting::duplex, 1), 0);
    EXPECT_EQ(send(&page), (Log{"PCL:value 253", "PCL:page start"}));
}

TEST_F(PrinterTest, AStageThatAnswersNullLeavesTheRoutingAsItWas) {
    std::unique_ptr<MPersistent> removed(fPrinter.removeById(setting::pjlStage));
    ASSERT_NE(removed, nullptr);
    fPrinter.add(new NullStage(setting::pjlStage, &fLog));
    ASSERT_NE(fPrinter.pjlStage(), nullptr);
    bool deleted = false;
    MemoryChannel channel(&deleted);
    channel.open(u"doc");
    GDocumentStart start(u"doc", u"LPT1:", nullptr, 0);
    start.setOutputChannel(&channel);
    // The null answer from the pjl stage does not keep the start from the writer. At the page end
    // and the abort the writer goes first, so there the null comes last.
    EXPECT_EQ(send(&start), Log{"PCL:document start"});
    GPageEnd pageEnd(0);
    EXPECT_EQ(send(&pageEnd), Log{"PCL:page end"});
    GJobAbort abort(0);
    EXPECT_EQ(send(&abort), Log{"PCL:job abort"});
}

TEST_F(PrinterTest, AWriterDispatchedAsAnAttributeReplacesTheWriterStage) {
    TestWriter replacement(setting::writerStage, &fLog);
    replacement.setName("PCLXL");
    EXPECT_EQ(fPrinter.handlePcl5e(&replacement), 0);
    ASSERT_NE(fPrinter.writerStage(), nullptr);
    // The replacement is a local of this test, so the printer must keep a copy. The copy takes the
    // old writer's place, and the count stays 2.
    EXPECT_NE(fPrinter.writerStage(), &replacement);
    EXPECT_EQ(fPrinter.writerStage()->name(), RWCString("PCLXL"));
    EXPECT_EQ(fPrinter.entries(), 2u);
}

TEST_F(PrinterTest, StoresAndRestoresWithItsStages) {
    registerClasses<RecordingStage, TestWriter>();
    const auto image = storeToBytes(&fPrinter);
    auto restored = restoreFromBytes<GPrinter>(image);
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restored->pjlStage(), nullptr);
    ASSERT_NE(restored->writerStage(), nullptr);
    EXPECT_EQ(restored->writerStage()->name(), RWCString("PCL"));
    // Parent links and the shared set are built again at restore: one parent, the printer, and one
    // set for both stages.
    EXPECT_EQ(restored->writerStage()->parents().size(), 1u);
    EXPECT_EQ(restored->writerStage()->parents()[0], restored.get());
    EXPECT_EQ(restored->writerStage()->workingAttributes(), restored->pjlStage()->workingAttributes());
    EXPECT_EQ(restored->pjlStage()->name(), RWCString("pjl"));

    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    fPrinter.saveGuts(out);
    EXPECT_EQ(fPrinter.binaryStoreSize(), buffer.bytes().size());

    // Steps of 7 sample the shorter prefixes, starting with no bytes; each must restore to null.
    for (size_t cut = 0; cut < image.size(); cut += 7) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(restoreFromBytes<GPrinter>(std::span(image).first(cut)), nullptr);
    }
    unregisterClasses<RecordingStage, TestWriter>();
}

TEST_F(PrinterTest, AWriterErrorAtAnEndStillEndsThePrinterStagesJob) {
    static_cast<RecordingStage*>(fPrinter.writerStage())->fStatus["document end"] = 14;
    static_cast<RecordingStage*>(fPrinter.writerStage())->fStatus["page end"] = 15;
    fExpectChange = true;
    // On the heap because each comes back inside an error that owns it; the reset at the end of
    // the round deletes both.
    for (GCommand* end : {static_cast<GCommand*>(new GPageEnd(0)), static_cast<GCommand*>(new GDocumentEnd(0))}) {
        send(end);  // the error that comes back owns the command it carries
        ASSERT_NE(fLastResult, nullptr);
        ASSERT_EQ(fLastResult->isA(), GErrorCommand::kClassNumber);
        fLastResult.reset();
    }
    // The writer failed at both ends, yet the printer stage itself must not be left inside a
    // document.
    EXPECT_FALSE(fPrinter.isInDocument());
}

}  // namespace

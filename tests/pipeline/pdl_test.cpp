/*
 * Checks the order in which a writer and the stages below it handle a command. The fixture puts
 * one recording stage under a test writer, and both append to the same log, so the log shows who
 * came first. Ends go to the child before the writer, drawings to the writer before the child, and
 * a nonzero status turns the command into an error that owns it. Two further tests cover the grey
 * table and what a document start sets up.
 */
#include "framework/settings/setting_ids.h"
#include "pipeline/pdl.h"

#include "framework/settings/configuration.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/state_commands.h"
#include "recording_stage.h"
#include "tests/support/memory_channel.h"
#include "tests/support/model_download_memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

/// A writer whose process is the one every writer shares; its page end and
/// drawing handlers log into the shared log, and the drawing answers the
/// status it is given.
class TestPdl : public GPdl {
public:
    explicit TestPdl(Log* log) : fLog(log) {}

    DWORD featureFlags() const override { return 0; }
    WORD setPenRasterPaint(GRasterPaint*) override { return 0; }
    WORD setPenColor(GColorPaint*) override { return 0; }
    WORD setBrushRasterPaint(GRasterPaint*) override { return 0; }
    WORD setBrushColor(GColorPaint*) override { return 0; }
    void removeDownloadedFont(const RWCString&) override {}
    void clearHeldState() override {}
    GCommand* process(GCommand* command) override { return writerProcess(command); }
    // The entry is logged after the base handler has run, and the base handler's own answer is
    // dropped in favour of 0.
    WORD handlePageEnd(GPageEnd* end) override {
        GPdl::handlePageEnd(end);
        fLog->push_back("writer:page end");
        return 0;
    }
    WORD handleDocumentEnd(GDocumentEnd* end) override {
        GPdl::handleDocumentEnd(end);
        fLog->push_back("writer:document end");
        return 0;
    }
    WORD handleReserved1(MPersistent*) override {
        fLog->push_back("writer:drawing");
        return fDrawingStatus;
    }

    Log* fLog;
    // Anything but 0 refuses the drawing and becomes the code of the error that comes back.
    WORD fDrawingStatus = 0;
};

class Writer : public ::testing::Test {
protected:
    // The child gets id 1, by which a test finds it again to set its statuses.
    Writer() {
        auto* child = new RecordingStage(1, &fLog);
        child->setName("child");
        fWriter.add(child);
    }

    // Declared before the writer so that it is built first and destroyed last: the writer and its
    // child both hold its address.
    Log fLog;
    TestPdl fWriter{&fLog};
};

TEST_F(Writer, APageEndReachesItsChildrenBeforeTheWriter) {
    GPageEnd end(0);
    // With no failure the same pointer comes back, which lets the test keep the command on the
    // stack.
    EXPECT_EQ(fWriter.process(&end), &end);
    EXPECT_EQ(fLog, (Log{"child:page end", "writer:page end"}));
}

TEST_F(Writer, ADrawingReachesTheWriterFirstAndARefusedOneNeverReachesItsChildren) {
    TestDrawing drawing(nullptr);
    EXPECT_EQ(fWriter.process(&drawing), &drawing);
    EXPECT_EQ(fLog, (Log{"writer:drawing", "child:drawing 0"}));

    fLog.clear();
    // The child's entry must now be missing, since the writer is asked first and its refusal ends
    // the pass.
    fWriter.fDrawingStatus = 5;
    auto* refused = new TestDrawing(nullptr);  // owned by the error that comes back
    std::unique_ptr<GCommand> result(fWriter.process(refused));
    ASSERT_EQ(result->isA(), GErrorCommand::kClassNumber);
    EXPECT_EQ(static_cast<GErrorCommand*>(result.get())->errorCode(), 5);
    EXPECT_EQ(static_cast<GErrorCommand*>(result.get())->failedCommand(), refused);
    EXPECT_EQ(fLog, Log{"writer:drawing"});
}

// An end closes what the writer has open, so a failing child must not keep it away. The child logs
// and fails with 7, the writer still logs, and the result carries 7 together with the original
// end.
TEST_F(Writer, AnEndItsChildTurnsIntoAnErrorStillReachesTheWriter) {
    auto* child = static_cast<RecordingStage*>(fWriter.findById(1));
    ASSERT_NE(child, nullptr);
    child->fStatus["page end"] = 7;
    child->fStatus["document end"] = 7;
    const struct {
        const char* name;
        // A plain function pointer: the casts in the table give each lambda exactly this return
        // type, without which it would not convert.
        GCommand* (*make)();
        const char* writerEntry;
    } cases[] = {
        {"page end", [] { return static_cast<GCommand*>(new GPageEnd(0)); }, "writer:page end"},
        {"document end", [] { return static_cast<GCommand*>(new GDocumentEnd(0)); }, "writer:document end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fLog.clear();
        GCommand* end = c.make();  // owned by the error that comes back
        std::unique_ptr<GCommand> result(fWriter.process(end));
        ASSERT_EQ(result->isA(), GErrorCommand::kClassNumber);
        EXPECT_EQ(static_cast<GErrorCommand*>(result.get())->errorCode(), 7);
        EXPECT_EQ(static_cast<GErrorCommand*>(result.get())->failedCommand(), end);
        EXPECT_EQ(fLog, (Log{std::string("child:") + c.name, c.writerEntry}));
    }
}

TEST_F(Writer, GreyLevelsFollowTheShadeTable) {
    const struct {
        LONG shade;
        BYTE grey;
    } cases[] = {{1, 0}, {2, 5}, {15, 252}, {16, 255}, {17, 0}, {0, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(fWriter.greyLevel(c.shade), c.grey) << c.shade;
}

TEST_F(Writer, TheDownloadBudgetComesFromSetting202AtDocumentStart) {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    configuration->add(modelDownloadMemory(100));
    fWriter.setConfiguration(configuration);
    MemoryChannel channel;
    channel.open(u"doc");
    GDocumentStart start(u"doc", u"LPT1:", nullptr, 0);
    start.setOutputChannel(&channel);
    // Spent before the document starts, to show that the start sets the budget anew: the room
    // below is the full 1048500, not 10 less.
    fWriter.budget().consume(10);
    ASSERT_EQ(fWriter.handleDocumentStart(&start), 0);
    EXPECT_EQ(fWriter.budget().room(), 1048500u);
    EXPECT_EQ(fWriter.outputChannel(), &channel);
    EXPECT_FALSE(fWriter.ownsOutputChannel());
    // Ends the document while the channel still exists; it is a local and dies before the
    // fixture's writer.
    fWriter.handleDocumentEnd(nullptr);
}

}  // namespace

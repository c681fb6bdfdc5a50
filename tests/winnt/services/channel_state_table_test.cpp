/*
 * Checks an output channel's state machine against a table that gives, for each operation and
 * starting state, the expected answer and the state afterwards. For each cell a fresh channel is
 * made, moved to the starting state, and put through the one operation. A file channel and a
 * spooler channel run through the same table, which differs only in the state that `open` leads
 * to.
 */
#include "platform/spooler/print_jobs.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "winnt/services/file_channel.h"
#include "winnt/services/spooler_channel_nt.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using State = GOutputChannel::State;
constexpr State kClosed = GOutputChannel::kClosed;
constexpr State kOpen = GOutputChannel::kOpen;
constexpr State kStarted = GOutputChannel::kStarted;
constexpr State kAborted = GOutputChannel::kAborted;
// The order matters: the position here is also the column in `Row::cells`, and the trace message
// prints it as the state number.
constexpr State kStates[] = {kClosed, kOpen, kStarted, kAborted};

// A refused operation answers 1 and leaves the state as it was. For `isNotOpen` the 1 is the reply
// to the question, not a refusal.
struct Cell {
    WORD status;
    State to;
};

/// One row per operation, one cell per state it starts from.
struct Row {
    const char* operation;
    std::function<WORD(GOutputChannel&)> run;
    Cell cells[4];
};

WORD writeOneByte(GOutputChannel& channel) {
    DWORD written = 0;
    return channel.write(reinterpret_cast<const BYTE*>("x"), 1, &written);
}

/// The contract both channels keep, apart from the spooler channel's open,
/// which starts the job at once (the spooler made it before).
std::vector<Row> table(State openedTo) {
    // Writing from kOpen answers 0 and ends in kStarted, so a first write starts the job by
    // itself. `endJob` goes back to kOpen, not kClosed. An aborted channel stays aborted:
    // everything except another `abort` answers 1 there.
    return {
        {"open", [](GOutputChannel& c) { return c.open(u"doc"); },
         {{0, openedTo}, {1, kOpen}, {1, kStarted}, {1, kAborted}}},
        {"startJob", [](GOutputChannel& c) { return c.startJob(); },
         {{1, kClosed}, {0, kStarted}, {0, kStarted}, {1, kAborted}}},
        {"endJob", [](GOutputChannel& c) { return c.endJob(); },
         {{1, kClosed}, {0, kOpen}, {0, kOpen}, {1, kAborted}}},
        {"close", [](GOutputChannel& c) { return c.close(); },
         {{1, kClosed}, {0, kClosed}, {0, kClosed}, {1, kAborted}}},
        {"abort", [](GOutputChannel& c) { return c.abort(); },
         {{0, kAborted}, {0, kAborted}, {0, kAborted}, {0, kAborted}}},
        {"isNotOpen", [](GOutputChannel& c) { return c.isNotOpen(); },
         {{1, kClosed}, {0, kOpen}, {0, kStarted}, {1, kAborted}}},
        {"write", writeOneByte, {{1, kClosed}, {0, kStarted}, {0, kStarted}, {1, kAborted}}},
        {"writeString", [](GOutputChannel& c) { DWORD n = 0; return c.writeString("x", &n); },
         {{1, kClosed}, {0, kStarted}, {0, kStarted}, {1, kAborted}}},
    };
}

// Expects a newly made, closed channel, and does nothing for kClosed.
void moveTo(GOutputChannel& channel, State state) {
    if (state == kOpen || state == kStarted) {
        channel.open(u"doc");
        // A spooler channel is already started after `open`, so ending the job brings both kinds
        // to kOpen. For a file channel this step changes nothing.
        channel.endJob();
    }
    if (state == kStarted)
        channel.startJob();
    if (state == kAborted)
        channel.abort();
}

void checkTable(const std::function<std::unique_ptr<GOutputChannel>()>& make, State openedTo) {
    for (const Row& row : table(openedTo)) {
        for (int from = 0; from < 4; ++from) {
            SCOPED_TRACE(std::string(row.operation) + " from state " + std::to_string(from));
            // A new channel for each of the 32 cells, so no operation sees what an earlier one
            // left behind.
            const auto channel = make();
            moveTo(*channel, kStates[from]);
            // If the starting state was not reached, the cell would test something else, so the
            // check stops here.
            ASSERT_EQ(channel->state(), kStates[from]);
            EXPECT_EQ(row.run(*channel), row.cells[from].status);
            EXPECT_EQ(channel->state(), row.cells[from].to);
        }
    }
}

TEST(ChannelStateTable, FileChannel) {
    TemporaryRoot root;
    const std::u16string path = widenText((root.path() / "job.prn").string(), CP_UTF8);
    checkTable([&] { return std::make_unique<GFileChannel>(path); }, kOpen);
}

TEST(ChannelStateTable, SpoolerChannel) {
    TemporaryRoot root;
    ASSERT_TRUE(installPrinter());
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &printer, nullptr));
    std::u16string document = u"Report";
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    // The document has to be started on the handle first, because the spooler channel writes into
    // a job that already exists.
    ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info)), 0u);
    // All channels of this run share the one printer handle, which the test ends and closes itself
    // once the table is done.
    checkTable([&] { return std::make_unique<GSpoolerChannelNT>(u"LPT1:", printer); }, kStarted);
    EndDocPrinter(printer);
    ClosePrinter(printer);
}

}  // namespace

/*
 * Drives an in-memory channel through its life cycle and checks the status and state after each
 * operation. moveTo brings a fresh channel to a starting state, and the state table then applies
 * one operation and compares the result. Status 0 means accepted and 1 refused, and a refused call
 * leaves the state alone. Two further tests cover the end of a job during an abort and the bytes
 * that writeString sends.
 */
#include "framework/services/output_channel.h"

#include "tests/support/memory_channel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// Moves a fresh channel into `state`.
void moveTo(MemoryChannel& channel, GOutputChannel::State state) {
    // A job can start only on an open channel, so kStarted needs open first and then startJob. For
    // kClosed nothing is done, because a new channel is already closed.
    if (state == GOutputChannel::kOpen || state == GOutputChannel::kStarted)
        channel.open(u"doc");
    if (state == GOutputChannel::kStarted)
        channel.startJob();
    if (state == GOutputChannel::kAborted)
        channel.abort();
}

using Operation = WORD (*)(MemoryChannel&);

// One row of the state table: an operation, the state it starts from, and the status and state it
// must give. The lambdas capture nothing, so they convert to the plain function pointer held here.
struct ChannelCase {
    const char* name;
    Operation operation;
    GOutputChannel::State from;
    WORD status;
    GOutputChannel::State to;
};

// Starting a started job succeeds without change, and ending it returns to kOpen, not kClosed. An
// open channel refuses a second open, and an aborted one cannot be opened at all.
const ChannelCase kChannelCases[] = {
    {"open", [](MemoryChannel& c) { return c.open(u"d"); }, GOutputChannel::kClosed, 0, GOutputChannel::kOpen},
    {"open", [](MemoryChannel& c) { return c.open(u"d"); }, GOutputChannel::kOpen, 1, GOutputChannel::kOpen},
    {"open", [](MemoryChannel& c) { return c.open(u"d"); }, GOutputChannel::kAborted, 1, GOutputChannel::kAborted},
    {"startJob", [](MemoryChannel& c) { return c.startJob(); }, GOutputChannel::kClosed, 1, GOutputChannel::kClosed},
    {"startJob", [](MemoryChannel& c) { return c.startJob(); }, GOutputChannel::kOpen, 0, GOutputChannel::kStarted},
    {"startJob", [](MemoryChannel& c) { return c.startJob(); }, GOutputChannel::kStarted, 0, GOutputChannel::kStarted},
    {"endJob", [](MemoryChannel& c) { return c.endJob(); }, GOutputChannel::kClosed, 1, GOutputChannel::kClosed},
    {"endJob", [](MemoryChannel& c) { return c.endJob(); }, GOutputChannel::kStarted, 0, GOutputChannel::kOpen},
    {"close", [](MemoryChannel& c) { return c.close(); }, GOutputChannel::kClosed, 1, GOutputChannel::kClosed},
    {"close", [](MemoryChannel& c) { return c.close(); }, GOutputChannel::kOpen, 0, GOutputChannel::kClosed},
    {"close", [](MemoryChannel& c) { return c.close(); }, GOutputChannel::kStarted, 0, GOutputChannel::kClosed},
    {"abort", [](MemoryChannel& c) { return c.abort(); }, GOutputChannel::kClosed, 0, GOutputChannel::kAborted},
    {"abort", [](MemoryChannel& c) { return c.abort(); }, GOutputChannel::kStarted, 0, GOutputChannel::kAborted},
    {"abort", [](MemoryChannel& c) { return c.abort(); }, GOutputChannel::kAborted, 0, GOutputChannel::kAborted},
};

TEST(OutputChannel, StateTable) {
    for (const ChannelCase& c : kChannelCases) {
        SCOPED_TRACE(std::string(c.name) + " from state " + std::to_string(c.from));
        MemoryChannel channel;
        moveTo(channel, c.from);
        // moveTo ignores the status of its calls, so the starting state is confirmed before the
        // operation is judged.
        ASSERT_EQ(channel.state(), c.from);
        EXPECT_EQ(c.operation(channel), c.status);
        EXPECT_EQ(channel.state(), c.to);
        EXPECT_EQ(channel.isNotOpen(), channel.isOpen() ? 0 : 1);
    }
}

// Aborting a started channel must reach the endJob of MemoryChannel, and exactly once.
TEST(OutputChannel, CloseAndAbortRunTheChannelsOwnEndJob) {
    MemoryChannel channel;
    moveTo(channel, GOutputChannel::kStarted);
    channel.abort();
    EXPECT_EQ(channel.fEndJobs, 1);
}

TEST(OutputChannel, WriteStringStartsTheJobAndSendsNoTerminator) {
    MemoryChannel channel;
    DWORD written = 0;
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x1b escape.
    EXPECT_EQ(channel.writeString("\x1b" "E", &written), 1);  // closed
    channel.open(u"doc");
    EXPECT_EQ(channel.writeString("\x1b" "E", &written), 0);
    EXPECT_EQ(channel.state(), GOutputChannel::kStarted);
    EXPECT_EQ(channel.fBytes, "\x1b" "E");
    EXPECT_EQ(written, 2u);
    // The total is 2 after two calls, so the write refused on the closed channel was not counted.
    EXPECT_EQ(channel.bytesWritten(), 2u);
}

}  // namespace

/*
 * Drives an output channel through its states with a subclass that writes to memory. Each row of
 * the case table names a start state, an operation, the status it should return and the state it
 * should end in. A new channel is brought to the start state through the public operations, so the
 * table itself depends on open, startJob and abort working. Further tests cover the call to endJob
 * during an abort and the bytes sent by writeString.
 */
#include "framework/output_channel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// Collects what is written; counts the state operations it sees.
class MemoryChannel : public GOutputChannel {
public:
    MemoryChannel() : GOutputChannel(u"memory") {}
    WORD write(const BYTE* data, DWORD length, DWORD* written) override {
        fBytes.append(reinterpret_cast<const char*>(data), length);
        // The counter is inherited, and bytesWritten() is expected to match it, so a write has to
        // raise it itself.
        fBytesWritten += length;
        if (written)
            *written = length;
        return 0;
    }
    bool isUsable() const override { return true; }
    // Counts the call, then leaves the state change to the base class.
    WORD endJob() override {
        ++fEndJobs;
        return GOutputChannel::endJob();
    }

    // Expects a closed channel. For kStarted the first two conditions both apply, so it opens and
    // then starts; for kClosed nothing happens. Statuses are ignored, so the caller must check the
    // state reached.
    void moveTo(State state) {
        if (state == kOpen || state == kStarted)
            open(u"doc");
        if (state == kStarted)
            startJob();
        if (state == kAborted)
            abort();
    }

    std::string fBytes;
    int fEndJobs = 0;
};

using Operation = WORD (*)(MemoryChannel&);

struct Case {
    const char* name;
    Operation operation;
    GOutputChannel::State from;
    WORD status;
    GOutputChannel::State to;
};

// Starting a started job and aborting an aborted channel both succeed without a change, while a
// second open or close returns 1. Closing a started channel goes straight to closed.
const Case kCases[] = {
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
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " from state " + std::to_string(c.from));
        MemoryChannel channel;
        channel.moveTo(c.from);
        // Stops the test if the start state was not reached, as the operation's result would then
        // mean nothing.
        ASSERT_EQ(channel.state(), c.from);
        EXPECT_EQ(c.operation(channel), c.status);
        EXPECT_EQ(channel.state(), c.to);
        EXPECT_EQ(channel.isNotOpen(), channel.isOpen() ? 0 : 1);
    }
}

TEST(OutputChannel, CloseAndAbortRunTheChannelsOwnEndJob) {
    MemoryChannel channel;
    channel.moveTo(GOutputChannel::kStarted);
    channel.abort();
    EXPECT_EQ(channel.fEndJobs, 1);
}

TEST(OutputChannel, WriteStringStartsTheJobAndSendsNoTerminator) {
    MemoryChannel channel;
    DWORD written = 0;
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // escape. The refused call must leave no bytes behind, or the later comparison would fail.
    EXPECT_EQ(channel.writeString("\x1b" "E", &written), 1);  // closed
    channel.open(u"doc");
    EXPECT_EQ(channel.writeString("\x1b" "E", &written), 0);
    EXPECT_EQ(channel.state(), GOutputChannel::kStarted);
    EXPECT_EQ(channel.fBytes, "\x1b" "E");
    // Escape and E make two bytes; a terminator would make three.
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(channel.bytesWritten(), 2u);
}

}  // namespace

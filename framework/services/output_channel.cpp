/*
 * Tracks the channel's state and refuses operations that do not fit it. The base operations change
 * nothing but that state; the bytes themselves go out through the derived class's write.
 */
#include "framework/services/output_channel.h"

#include <cstring>

namespace {
constexpr WORD kDone = 0;
constexpr WORD kOutputChannelRefused = 1;
}  // namespace

GOutputChannel::~GOutputChannel() {
    // The derived part is already gone here, so its overrides cannot run and a derived channel
    // must finish its own work earlier. Ending the job leaves the channel open, which the next
    // test then closes.
    if (fState == kStarted)
        GOutputChannel::endJob();
    if (fState == kOpen)
        GOutputChannel::close();
}

WORD GOutputChannel::open(const std::u16string&) {
    if (fState != kClosed)
        return kOutputChannelRefused;
    fState = kOpen;
    return kDone;
}

WORD GOutputChannel::startJob() {
    if (fState != kOpen && fState != kStarted)
        return kOutputChannelRefused;
    fState = kStarted;
    return kDone;
}

WORD GOutputChannel::isNotOpen() const {
    return isOpen() ? 0 : 1;
}

WORD GOutputChannel::writeString(const char* text, DWORD* written) {
    if (fState == kOpen) {
        if (const WORD status = startJob())
            return status;
    }
    if (fState != kStarted)
        return kOutputChannelRefused;
    return write(reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text)), written);
}

WORD GOutputChannel::endJob() {
    if (fState != kOpen && fState != kStarted)
        return kOutputChannelRefused;
    fState = kOpen;
    return kDone;
}

WORD GOutputChannel::close() {
    if (fState == kOpen) {
        fState = kClosed;
        return kDone;
    }
    if (fState != kStarted)
        return kOutputChannelRefused;
    const WORD status = endJob();
    // The channel ends up closed even when ending the job failed; only the status tells the
    // caller.
    fState = kClosed;
    return status;
}

WORD GOutputChannel::abort() {
    WORD status = kDone;
    if (fState == kStarted)
        status = endJob();
    if (fState == kOpen || fState == kStarted)
        status = close();
    // This holds from every state, even closed. The base open refuses the channel afterwards,
    // since it accepts only a closed one.
    fState = kAborted;
    return status;
}

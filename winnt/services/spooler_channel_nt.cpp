#include "winnt/services/spooler_channel_nt.h"

#include "winnt/services/spooler_calls.h"

namespace {
constexpr WORD kSpoolerChannelNTRefused = 1;
}  // namespace

WORD GSpoolerChannelNT::open(const std::u16string& documentName) {
    const WORD status = GOutputChannel::open(documentName);
    if (status == 0)
        fState = kStarted;
    return status;
}

WORD GSpoolerChannelNT::startJob() {
    if (!fPrinter)
        return kSpoolerChannelNTRefused;
    return state() == kStarted ? 0 : GOutputChannel::startJob();
}

WORD GSpoolerChannelNT::write(const BYTE* data, DWORD length, DWORD* written) {
    if (written)
        *written = 0;
    if (!fPrinter)
        return kSpoolerChannelNTRefused;
    if (state() == kOpen) {
        if (const WORD status = startJob())
            return status;
    }
    if (state() != kStarted)
        return kSpoolerChannelNTRefused;
    DWORD taken = 0;
    const BOOL ok = spoolerWritePrinter(fPrinter, data, length, &taken);
    fBytesWritten += taken;
    if (written)
        *written = taken;
    return ok && taken == length ? 0 : kShortWrite;
}

#ifdef PD_KERNEL
// The engine ends the spooler's pages itself.
WORD GSpoolerChannelNT::endJob() {
    return GOutputChannel::endJob();
}
#else
WORD GSpoolerChannelNT::endJob() {
    if (state() != kStarted || !fPrinter)
        return GOutputChannel::endJob();
    const WORD status = GOutputChannel::endJob();
    if (status != 0)
        return status;
    return EndPagePrinter(fPrinter) ? 0 : kSpoolerChannelNTRefused;
}
#endif

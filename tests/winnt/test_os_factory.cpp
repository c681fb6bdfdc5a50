/*
 * Serves spooler channels, the clock and render devices from values the test sets, falling back to
 * the base factory only for an unpinned clock.
 */
#include "tests/winnt/test_os_factory.h"

#include "tests/support/plain_render_device.h"
#include "winnt/services/spooler_channel_nt.h"

std::unique_ptr<GOutputChannel> TestOSFactory::createSpoolerChannel(GRenderDevice*, const std::u16string& name,
                                                                    DWORD) {
    return std::make_unique<GSpoolerChannelNT>(name, fHandle);
}

int TestOSFactory::currentTime(GDateTime& local, GDateTime& adjusted, SHORT& offsetMinutes) {
    // Tested first, so it wins even when a time is pinned; the result is then 0 instead of 1.
    if (fNoTime) {
        local = adjusted = GDateTime{};
        offsetMinutes = 0;
        return 0;
    }
    if (!fPinnedTime)
        return GOSFactoryNT::currentTime(local, adjusted, offsetMinutes);
    local = adjusted = *fPinnedTime;
    offsetMinutes = fPinnedOffset;
    return 1;
}

GPrinterInstance* TestOSFactory::createRenderDevice(const GPrinterRecord& record) {
    // The cast gives null for any other record type, and the caller then gets no device.
    const auto* plain = dynamic_cast<const PlainPrinterRecord*>(&record);
    return plain ? new PlainRenderDevice(0, plain->fPrinter) : nullptr;
}

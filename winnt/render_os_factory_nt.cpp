/*
 * Supplies the platform services that rendering needs: the output channel to the spooler and the
 * system version. The printer handle, printer name and settings path are answered empty whatever
 * the instance.
 */
#include "winnt/render_os_factory_nt.h"

#include "winnt/render_device_nt.h"
#include "winnt/spooler_channel_nt.h"

#include <new>

namespace {

constexpr LONG kPlatformCode = 13;
constexpr DWORD kVersion40 = 0x40000;
constexpr DWORD kVersion50 = 0x50000;

}  // namespace

HANDLE GRenderOSFactoryNT::printerHandle(const GPrinterInstance*) {
    return nullptr;
}

std::u16string GRenderOSFactoryNT::printerName(const GPrinterInstance*) {
    return {};
}

std::unique_ptr<GOutputChannel> GRenderOSFactoryNT::createSpoolerChannel(GRenderDevice* device,
                                                                          const std::u16string&, DWORD) {
    // Only a device of this platform has a spooler handle to write through; another type, or null,
    // gets no channel.
    const auto* deviceNT = dynamic_cast<const GRenderDeviceNT*>(device);
    if (!deviceNT)
        return nullptr;
    // Calling portName here asks the spooler afresh, so the channel gets the current port.
    return std::make_unique<GSpoolerChannelNT>(deviceNT->portName(), deviceNT->printerHandle());
}

GOSVersion GRenderOSFactoryNT::osVersion() {
    GOSVersion version;
    version.platformCode = kPlatformCode;
    // Only two versions are told apart, by the engine build; the build itself is passed on
    // unchanged.
    version.version = fEngineVersion < kWindows2000Engine ? kVersion40 : kVersion50;
    version.build = fEngineVersion;
    return version;
}

std::u16string GRenderOSFactoryNT::settingsFilePath(const GPrinterInstance*) {
    return {};
}

void installRenderFactory() {
    // A factory already in place is kept, so repeated calls change nothing.
    if (!GOSFactory::instance())
        new (std::nothrow) GRenderOSFactoryNT;
}

/*
 * Makes the graphics module's device, dictionary, font and spooler objects and answers questions
 * about a device's printer. Callers pass framework base types; where the module's own type is
 * needed a dynamic cast finds it, and a mismatch gives null or an empty string. The version answer
 * depends on the engine version recorded beforehand through the setter. The data file comes from
 * the spooler in user mode and from the engine in kernel mode.
 */
#include "winnt/device/render_os_factory_nt.h"

#include "platform/win32/error_codes.h"
#include "winnt/device/render_device_nt.h"
#include "winnt/device/resource_dictionary_nt.h"
#include "winnt/fonts/bitmap_font_manager_nt.h"
#include "winnt/fonts/font_metrics_nt.h"
#include "winnt/services/printer_record_nt.h"
#include "winnt/services/spooler_calls.h"
#include "winnt/services/spooler_channel_nt.h"

#include <new>
#include <vector>

namespace {

// The kernel-mode module names its own platform.
#ifdef PD_KERNEL
constexpr LONG kPlatformCode = 11;
#else
constexpr LONG kPlatformCode = 13;
#endif
constexpr DWORD kVersion40 = 0x40000;
constexpr DWORD kVersion50 = 0x50000;

// A dynamic cast of null gives null, so callers need one test for both a missing instance and a
// foreign one.
const GRenderDeviceNT* deviceOf(const GPrinterInstance* instance) {
    return dynamic_cast<const GRenderDeviceNT*>(instance);
}

#ifndef PD_KERNEL
std::u16string driverDataFile(HANDLE printer) {
    DWORD needed = 0;
    // The size query has no buffer, so it is expected to fail with ERROR_INSUFFICIENT_BUFFER and
    // leave the size in `needed`; another error means there is nothing to read.
    if (!GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return {};
    std::vector<BYTE> buffer(needed);
    // A size below the fixed structure would make the cast below read past the buffer, and a zero
    // size ends here too.
    if (needed < sizeof(DRIVER_INFO_2W) || !GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed))
        return {};
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    // `pDataFile` points into `buffer`, so the text is copied out before the buffer goes.
    return info->pDataFile ? std::u16string(info->pDataFile) : std::u16string();
}
#endif

}  // namespace

GPrinterInstance* GRenderOSFactoryNT::createRenderDevice(const GPrinterRecord& given) {
    // Casting the address rather than the reference makes a foreign record give null instead of
    // throwing.
    const auto* record = dynamic_cast<const GPrinterRecordNT*>(&given);
    if (!record)
        return nullptr;
    return new (std::nothrow) GRenderDeviceNT(record->printerHandle(), record->printerName(), record->driverName(),
                                              record->portName(), record->engineDevice());
}

GResourceDictionary* GRenderOSFactoryNT::createResourceDictionary(GRenderDevice* device) {
    return new (std::nothrow) GResourceDictionaryNT(device);
}

GBitmapFontManager* GRenderOSFactoryNT::createBitmapFontManager() {
    return new (std::nothrow) GBitmapFontManagerNT;
}

GFontMetrics* GRenderOSFactoryNT::createFontMetrics() {
    return new (std::nothrow) GFontMetricsNT;
}

HANDLE GRenderOSFactoryNT::printerHandle(const GPrinterInstance* instance) {
    const GRenderDeviceNT* device = deviceOf(instance);
    return device ? device->printerHandle() : nullptr;
}

std::u16string GRenderOSFactoryNT::printerName(const GPrinterInstance* instance) {
    return instance ? instance->printerName() : std::u16string();
}

std::unique_ptr<GOutputChannel> GRenderOSFactoryNT::createSpoolerChannel(GRenderDevice* device,
                                                                          const std::u16string&, DWORD) {
    const auto* deviceNT = dynamic_cast<const GRenderDeviceNT*>(device);
    if (!deviceNT)
        return nullptr;
    return std::make_unique<GSpoolerChannelNT>(deviceNT->portName(), deviceNT->printerHandle());
}

GOSVersion GRenderOSFactoryNT::osVersion() {
    GOSVersion version;
    version.platformCode = kPlatformCode;
    // Until a version is recorded `fEngineVersion` is 0, which gives 0x40000 and build 0; 196608
    // itself already gives 0x50000.
    version.version = fEngineVersion < kWindows2000Engine ? kVersion40 : kVersion50;
    version.build = fEngineVersion;
    return version;
}

std::u16string GRenderOSFactoryNT::settingsFilePath(const GPrinterInstance* instance) {
    return deviceDriverDataFile(instance);
}

std::u16string deviceDriverDataFile(const GPrinterInstance* instance) {
    const GRenderDeviceNT* device = deviceOf(instance);
    if (!device)
        return {};
    std::u16string name;
    HANDLE printer = nullptr;
    HDEV engineDevice = nullptr;
    device->printerIdentity(name, printer, engineDevice);
#ifdef PD_KERNEL
    // The engine knows the data file of its own device only.
    const WCHAR* path = EngGetPrinterDataFileName(engineDevice);
    return path ? std::u16string(path) : std::u16string();
#else
    // A handle that comes from the device stays open, as it is the device's to close.
    if (printer)
        return driverDataFile(printer);
    // A printer that cannot be opened leaves the path empty.
    if (!spoolerOpenPrinter(name.c_str(), &printer, nullptr))
        return {};
    // This handle was opened here, so it is closed here whether or not a path was found.
    std::u16string path = driverDataFile(printer);
    spoolerClosePrinter(printer);
    return path;
#endif
}

void installRenderFactory() {
    // The result is not kept because the services slot owns the factory. A second call finds the
    // instance and makes nothing.
    if (!GOSFactory::instance())
        new (std::nothrow) GRenderOSFactoryNT;
}

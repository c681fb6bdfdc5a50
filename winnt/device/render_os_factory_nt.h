// The platform services of the graphics module: the Windows services, plus
// the objects only the graphics module makes (the printer device object, the
// engine's font services and the spooler output channel of a device), the data file of a device's
// driver and the graphics engine's version. One per process, installed
// by the driver's enable into the framework's services slot; the slot owns
// it (see GOSFactory).
#pragma once

#include "winnt/services/os_factory_nt.h"

class GRenderOSFactoryNT final : public GOSFactoryNT {
public:
    /// The engine version of the oldest engine whose platform version the
    /// factory reports as 5.0.
    static constexpr DWORD kWindows2000Engine = 196608;

    /// A new device of the record's printer (the record stays the
    /// caller's), or null.
    /// A device for a record of this platform; null for any other record.
    GPrinterInstance* createRenderDevice(const GPrinterRecord& record) override;
    /// A dictionary that keeps the font monitor in step (the device owns
    /// it); null when there is no memory.
    GResourceDictionary* createResourceDictionary(GRenderDevice* device) override;
    /// The engine's glyph source and the metrics service that measures
    /// nothing (the engine measures text itself).
    GBitmapFontManager* createBitmapFontManager() override;
    GFontMetrics* createFontMetrics() override;

    /// The handle of the instance's device; null for an instance that is no
    /// device of this module.
    HANDLE printerHandle(const GPrinterInstance* instance) override;
    std::u16string printerName(const GPrinterInstance* instance) override;

    /// A spooler channel bound to the device's printer handle and named
    /// after its port; null for a device of another module.
    std::unique_ptr<GOutputChannel> createSpoolerChannel(GRenderDevice* device, const std::u16string& name,
                                                         DWORD mask) override;
    /// Platform 13 (11 in the kernel-mode module), version 4.0 before an
    /// engine version of at least the Windows 2000 engine was recorded, else
    /// 5.0, and the recorded engine version as the build.
    GOSVersion osVersion() override;
    /// The data file of the driver of the instance's device, read through
    /// the device's printer handle or, without one, through the printer
    /// opened by name for the call (in the kernel-mode module, the engine's
    /// data file of the device's engine handle); empty when nobody can tell.
    std::u16string settingsFilePath(const GPrinterInstance* instance) override;
    /// Every engine the user-mode module runs on counts as the Windows 2000
    /// engine, whatever version it reports; the kernel-mode module records
    /// the version as given.
#ifdef PD_KERNEL
    void setEngineVersion(DWORD version) override { fEngineVersion = version; }
#else
    void setEngineVersion(DWORD) override { fEngineVersion = kWindows2000Engine; }
#endif

private:
    DWORD fEngineVersion = 0;
};

/// The data file of the driver of the instance's device, read through the
/// device's printer handle or, without one, through the printer opened by
/// name for the call; empty for an instance that is no device of this
/// module, or when the spooler cannot tell.
std::u16string deviceDriverDataFile(const GPrinterInstance* instance);

/// Makes the graphics module's platform services the installed ones, unless
/// some are installed already; an allocation failure leaves the slot empty.
void installRenderFactory();

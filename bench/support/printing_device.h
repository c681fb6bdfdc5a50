// The model's printer as the engine drives it, for the benchmarks that draw
// through the DDI: installed in a temporary store, its driver enabled, a
// PDEV with its surface, and a spooler document with the driver's
// document started; pages are the benchmark's own.
#pragma once

#include "tests/support/build_paths.h"
#include "winnt/ddi/graphics_driver_classes.h"
#include "framework/device/driver_server.h"
#include "framework/services/os_factory.h"
#include "platform/gdi/engine_devices.h"
#include "platform/gdi/surfaces.h"
#include "platform/spooler/print_jobs.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "winnt/ddi/ddi_functions.h"
#include "winnt/ddi/driver_entry.h"

#include <string>
#include <vector>

class PrintingDevice {
public:
    /// Makes the job's DEVMODE for the open printer of that name; empty for
    /// none.
    using DevmodeMaker = std::vector<BYTE> (*)(HANDLE printer, const std::u16string& name);

    explicit PrintingDevice(std::u16string document, DevmodeMaker makeDevmode = nullptr) {
        registerGraphicsDriverClasses();
        InstalledPrinter printer;
        printer.dataFile = widenText(kModelFile, CP_UTF8);
        printer.port = u"FILE:";
        fReady = installPrinter(printer) && OpenPrinterW(printer.name.data(), &fPrinter, nullptr);
        DRVENABLEDATA data{};
        fReady = fReady && DrvEnableDriver(DDI_DRIVER_VERSION_NT5, sizeof data, &data);
        if (!fReady)
            return;
        fEngine = createEngineDevice(fPrinter);
        std::u16string port = u"FILE:";
        std::u16string name = printer.name;
        std::vector<BYTE> devmode = makeDevmode ? makeDevmode(fPrinter, name) : std::vector<BYTE>{};
        std::vector<ULONG> caps(sizeof(GDIINFO) / sizeof(ULONG));
        DEVINFO devInfo{};
        auto* pdm = devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data());
        fPdev = DrvEnablePDEV(pdm, port.data(), 0, nullptr, static_cast<ULONG>(caps.size() * sizeof(ULONG)),
                              caps.data(), sizeof devInfo, &devInfo, fEngine, name.data(), fPrinter);
        if (!fPdev)
            return;
        bindEngineDevice(fEngine, fPdev);
        DrvCompletePDEV(fPdev, fEngine);
        fSurface = DrvEnableSurface(fPdev);
        fSurfaceObject = fSurface ? EngLockSurface(fSurface) : nullptr;
        DOC_INFO_1W info{document.data(), nullptr, nullptr};
        const DWORD job = StartDocPrinterW(fPrinter, 1, reinterpret_cast<BYTE*>(&info));
        fReady = fSurfaceObject && job && DrvStartDoc(fSurfaceObject, document.data(), job);
    }
    ~PrintingDevice() {
        if (fSurfaceObject) {
            DrvEndDoc(fSurfaceObject, 0);
            EndDocPrinter(fPrinter);
            EngUnlockSurface(fSurfaceObject);
        }
        if (fSurface)
            DrvDisableSurface(fPdev);
        if (fPdev)
            DrvDisablePDEV(fPdev);
        if (fEngine)
            deleteEngineDevice(fEngine);
        DrvDisableDriver();
        delete GDriverServer::instance();
        delete GOSFactory::instance();
        if (fPrinter)
            ClosePrinter(fPrinter);
    }
    PrintingDevice(const PrintingDevice&) = delete;
    PrintingDevice& operator=(const PrintingDevice&) = delete;

    bool ready() const { return fReady; }
    SURFOBJ* surface() const { return fSurfaceObject; }

private:
    TemporaryRoot fRoot;
    bool fReady = false;
    HANDLE fPrinter = nullptr;
    HDEV fEngine = nullptr;
    DHPDEV fPdev = nullptr;
    HSURF fSurface = nullptr;
    SURFOBJ* fSurfaceObject = nullptr;
};


// Fuzz entry point of the escape entry (built with clang and libFuzzer when
// PD_FUZZ is on): an input is one call, a 32-bit code, a 32-bit output
// size and the input bytes, made through DrvEscape on a page of each of the
// model's three printers with buffers of exactly the declared sizes, so a
// read or write past them is caught. Variable-data forms are on for the
// PostScript printer. Seed it with tests/data/escape_inputs.
#include "framework/device/driver_server.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "platform/gdi/engine_devices.h"
#include "platform/gdi/surfaces.h"
#include "platform/spooler/print_jobs.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"
#include "winnt/ddi/ddi_functions.h"
#include "winnt/ddi/driver_entry.h"
#include "winnt/ddi/graphics_driver_classes.h"
#include "winnt/ddi/pdev_record.h"
#include "winnt/device/render_device_nt.h"
#include "winnt/services/printer_record_nt.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

/// A device of one printer with an open page, kept for the whole run (the
/// process ends with the fuzzer).
struct PagedDevice {
    GRenderDeviceNT* device = nullptr;
    GPdevRecord record;
    SURFOBJ* surface = nullptr;
};

PagedDevice* openPage(const char16_t* name, const char* dataFile) {
    InstalledPrinter installed;
    installed.name = name;
    installed.dataFile = widenText(dataFile, CP_UTF8);
    installed.port = u"FILE:";
    HANDLE printer = nullptr;
    if (!installPrinter(installed) || !OpenPrinterW(name, &printer, nullptr))
        return nullptr;
    auto* paged = new PagedDevice;
    HDEV engine = createEngineDevice(printer);
    DWORD handle = 0;
    paged->device = dynamic_cast<GRenderDeviceNT*>(
        GDriverServer::instance()->openDevice(std::make_unique<GPrinterRecordNT>(printer, name, engine), handle));
    if (!paged->device)
        return nullptr;
    paged->record.deviceId = static_cast<LONG>(handle);
    paged->record.device = paged->device;
    bindEngineDevice(engine, paged->record.handle());
    std::u16string port = u"FILE:";
    std::u16string deviceName = name;
    GDIINFO gdiInfo{};
    DEVINFO devInfo{};
    if (paged->device->enablePDEV(&paged->record, nullptr, port.data(), 0, nullptr, sizeof gdiInfo,
                                  reinterpret_cast<ULONG*>(&gdiInfo), sizeof devInfo, &devInfo, engine,
                                  deviceName.data(), printer) != 1)
        return nullptr;
    paged->device->completePDEV(engine);
    const HSURF surface = paged->device->enableSurface();
    paged->surface = surface ? EngLockSurface(surface) : nullptr;
    if (MPersistent* group = paged->device->documentSettings()->findById(setting::documentSettingsGroup))
        group->add(new GValueAttribute(1, 702));
    std::u16string document = u"fuzz";
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info));
    if (!paged->surface || !paged->device->startDoc(nullptr, job) || !paged->device->startPage(paged->surface))
        return nullptr;
    return paged;
}

std::array<PagedDevice*, 3> gDevices{};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static TemporaryRoot root;
    registerGraphicsDriverClasses();
    DRVENABLEDATA data{};
    if (!DrvEnableDriver(DDI_DRIVER_VERSION_NT5, sizeof data, &data))
        std::abort();
    gDevices = {openPage(u"Office Laser", kModelFile), openPage(u"Office Laser XL", kPclxlModelFile),
                openPage(u"Office Laser PS", kPostscriptModelFile)};
    for (const PagedDevice* paged : gDevices) {
        if (!paged)
            std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8)
        return 0;
    const auto word = [data](size_t at) {
        return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<ULONG>(data[at + 3]) << 24;
    };
    const ULONG code = word(0);
    const ULONG outSize = word(4) & 0xFFF;
    for (PagedDevice* paged : gDevices) {
        std::vector<BYTE> input(data + 8, data + size);
        std::vector<BYTE> output(outSize);
        DrvEscape(paged->surface, code, static_cast<ULONG>(input.size()), input.empty() ? nullptr : input.data(),
                  outSize, output.empty() ? nullptr : output.data());
    }
    return 0;
}

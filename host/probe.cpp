#include "host/probe.h"

#include "platform/gdi/ddi_functions.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/module_loader.h"

#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace {

constexpr ULONG kEngineVersion = DDI_DRIVER_VERSION_NT5;

struct DdiName {
    ULONG index;
    const char* name;
};

constexpr DdiName kDdiNames[] = {
    {INDEX_DrvEnablePDEV, "DrvEnablePDEV"},
    {INDEX_DrvCompletePDEV, "DrvCompletePDEV"},
    {INDEX_DrvDisablePDEV, "DrvDisablePDEV"},
    {INDEX_DrvEnableSurface, "DrvEnableSurface"},
    {INDEX_DrvDisableSurface, "DrvDisableSurface"},
    {INDEX_DrvResetPDEV, "DrvResetPDEV"},
    {INDEX_DrvRealizeBrush, "DrvRealizeBrush"},
    {INDEX_DrvDitherColor, "DrvDitherColor"},
    {INDEX_DrvStrokePath, "DrvStrokePath"},
    {INDEX_DrvFillPath, "DrvFillPath"},
    {INDEX_DrvStrokeAndFillPath, "DrvStrokeAndFillPath"},
    {INDEX_DrvPaint, "DrvPaint"},
    {INDEX_DrvBitBlt, "DrvBitBlt"},
    {INDEX_DrvCopyBits, "DrvCopyBits"},
    {INDEX_DrvStretchBlt, "DrvStretchBlt"},
    {INDEX_DrvTextOut, "DrvTextOut"},
    {INDEX_DrvEscape, "DrvEscape"},
    {INDEX_DrvDrawEscape, "DrvDrawEscape"},
    {INDEX_DrvSendPage, "DrvSendPage"},
    {INDEX_DrvStartPage, "DrvStartPage"},
    {INDEX_DrvEndDoc, "DrvEndDoc"},
    {INDEX_DrvStartDoc, "DrvStartDoc"},
    {INDEX_DrvDestroyFont, "DrvDestroyFont"},
    {INDEX_DrvFontManagement, "DrvFontManagement"},
    {INDEX_DrvStartBanding, "DrvStartBanding"},
    {INDEX_DrvNextBand, "DrvNextBand"},
    {INDEX_DrvStretchBltROP, "DrvStretchBltROP"},
    {INDEX_DrvQueryPerBandInfo, "DrvQueryPerBandInfo"},
};

const char* ddiName(ULONG index) {
    for (const DdiName& entry : kDdiNames) {
        if (entry.index == index)
            return entry.name;
    }
    return "(unknown)";
}

struct PrinterCloser {
    void operator()(HANDLE printer) const { ClosePrinter(printer); }
};
using PrinterHolder = std::unique_ptr<void, PrinterCloser>;

struct LibraryCloser {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using LibraryHolder = std::unique_ptr<ModuleHandle, LibraryCloser>;

/// The library path of the printer's driver, or nothing.
std::optional<std::u16string> driverLibrary(const std::string& printer, std::ostream& errors) {
    const std::u16string name = widenText(printer, CP_UTF8);
    HANDLE opened = nullptr;
    if (!OpenPrinterW(name.c_str(), &opened, nullptr)) {
        errors << "host probe: no printer \"" << printer << "\" is installed (error " << GetLastError() << ")\n";
        return std::nullopt;
    }
    const PrinterHolder handle(opened);
    DWORD needed = 0;
    GetPrinterDriverW(opened, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !GetPrinterDriverW(opened, nullptr, 2, buffer.data(), needed, &needed)) {
        errors << "host probe: the driver of \"" << printer << "\" is not installed (error " << GetLastError()
               << ")\n";
        return std::nullopt;
    }
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    return std::u16string(info->pDriverPath ? info->pDriverPath : u"");
}

template <class Function>
Function exportOf(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(GetProcAddress(module, name));
}

void listTable(const DRVENABLEDATA& data, std::ostream& out) {
    out << "DDI version 0x" << std::hex << data.iDriverVersion << std::dec << ", " << data.c << " functions:\n";
    for (ULONG i = 0; i < data.c; ++i) {
        const ULONG index = data.pdrvfn[i].iFunc;
        out << std::setw(4) << i + 1 << "  index " << std::setw(2) << index << "  " << ddiName(index) << "\n";
    }
}

void listDriverInfo(PFN_DrvQueryDriverInfo query, std::ostream& out) {
    DWORD mode = 0;
    DWORD needed = 0;
    if (query(DRVQUERY_USERMODE, &mode, sizeof mode, &needed))
        out << "Driver information: user mode " << mode << " (" << needed << " bytes)\n";
    else
        out << "Driver information: refused (error " << GetLastError() << ")\n";
}

}  // namespace

int probePrinter(const std::string& printer, std::ostream& out, std::ostream& errors) {
    const std::optional<std::u16string> path = driverLibrary(printer, errors);
    if (!path)
        return 1;
    const LibraryHolder library(LoadLibraryW(path->c_str()));
    if (!library) {
        errors << "host probe: the driver library " << hostPath(*path) << " cannot be loaded\n";
        return 1;
    }
    const auto enable = exportOf<PFN_DrvEnableDriver>(library.get(), "DrvEnableDriver");
    const auto disable = exportOf<PFN_DrvDisableDriver>(library.get(), "DrvDisableDriver");
    const auto query = exportOf<PFN_DrvQueryDriverInfo>(library.get(), "DrvQueryDriverInfo");
    if (!enable || !disable || !query) {
        errors << "host probe: " << hostPath(*path) << " lacks the driver entry points\n";
        return 1;
    }
    DRVENABLEDATA data{};
    if (!enable(kEngineVersion, sizeof data, &data)) {
        errors << "host probe: DrvEnableDriver refused engine version 0x" << std::hex << kEngineVersion << "\n";
        return 1;
    }
    out << "Printer \"" << printer << "\": driver library " << hostPath(*path) << "\n";
    listTable(data, out);
    listDriverInfo(query, out);
    disable();
    return 0;
}

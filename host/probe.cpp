#include "host/probe.h"

#include "host/driver_library.h"
#include "platform/gdi/ddi_functions.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"

#include <iomanip>
#include <ostream>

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

void listTable(const DRVENABLEDATA& data, std::ostream& out) {
    out << "DDI version 0x" << std::hex << data.iDriverVersion << std::dec << ", " << data.c << " functions:\n";
    for (ULONG i = 0; i < data.c; ++i) {
        const ULONG index = data.pdrvfn[i].iFunc;
        out << std::setw(4) << i + 1 << "  index " << std::setw(2) << index << "  " << ddiName(index) << "\n";
    }
}

// The kernel-mode library answers no such query.
void listDriverInfo(PFN_DrvQueryDriverInfo query, std::ostream& out) {
    if (!query) {
        out << "Driver information: no DrvQueryDriverInfo\n";
        return;
    }
    DWORD mode = 0;
    DWORD needed = 0;
    if (query(DRVQUERY_USERMODE, &mode, sizeof mode, &needed))
        out << "Driver information: user mode " << mode << " (" << needed << " bytes)\n";
    else
        out << "Driver information: refused (error " << GetLastError() << ")\n";
}

}  // namespace

int probePrinter(const std::string& printer, std::ostream& out, std::ostream& errors) {
    const PrinterHolder handle = openPrinter(printer, "probe", errors);
    const std::optional<std::u16string> path =
        handle ? driverLibrary(handle.get(), printer, "probe", errors) : std::nullopt;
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
    if (!enable || !disable) {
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

/*
 * Loads a printer's driver library, enables it and prints its function table, its driver
 * information and the page geometry it reports for a requested paper and orientation. probePrinter
 * does the opening and enabling, then runs the three listings in turn before it disables the
 * driver, since the table they read comes from that enabled driver. Results go to one stream and
 * failures to another. Once the driver is enabled, only the page listing decides the exit code; a
 * missing or refused information query is just printed as such.
 */
#include "host/probe.h"

#include "host/driver_library.h"
#include "host/error_text.h"
#include "host/play.h"
#include "host/ui_call.h"
#include "platform/gdi/ddi_functions.h"
#include "platform/gdi/device_info.h"
#include "platform/gdi/engine_devices.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"

#include <cstring>
#include <iomanip>
#include <ostream>
#include <vector>

namespace {

constexpr ULONG kProbeEngineVersion = DDI_DRIVER_VERSION_NT5;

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

// Searches the table from the start; the answer is a string literal, so callers need not copy or
// free it.
const char* ddiName(ULONG index) {
    for (const DdiName& entry : kDdiNames) {
        if (entry.index == index)
            return entry.name;
    }
    return "(unknown)";
}

void listTable(const DRVENABLEDATA& data, std::ostream& out) {
    // The hex setting stays on the stream until changed, so decimal is restored before the count;
    // otherwise 28 functions would print as 1c.
    out << "DDI version 0x" << std::hex << data.iDriverVersion << std::dec << ", " << data.c << " functions:\n";
    for (ULONG i = 0; i < data.c; ++i) {
        const ULONG index = data.pdrvfn[i].iFunc;
        // The first column is the entry's place in the driver's table, counted from 1; the second
        // is the DDI index that the name is looked up by.
        out << std::setw(4) << i + 1 << "  index " << std::setw(2) << index << "  " << ddiName(index) << "\n";
    }
}

// The kernel-mode library answers no such query.
void listDriverInfo(PFN_DrvQueryDriverInfo query, std::ostream& out) {
    // This export is optional, so its absence is reported here and the probe goes on.
    if (!query) {
        out << "Driver information: no DrvQueryDriverInfo\n";
        return;
    }
    DWORD mode = 0;
    DWORD needed = 0;
    if (query(DRVQUERY_USERMODE, &mode, sizeof mode, &needed))
        out << "Driver information: user mode " << mode << " (" << needed << " bytes)\n";
    else
        out << "Driver information: refused (" << errorText(GetLastError()) << ")\n";
}

/// What GDIINFO reports for the page of `page`'s paper and orientation: a
/// PDEV enabled with the DEVMODE an application asking for them hands
/// over, and disabled again. False after a message when there is none.
bool listPage(const DRVENABLEDATA& data, HANDLE printer, const std::string& name, const ProbePage& page,
              std::ostream& out, std::ostream& errors) {
    const auto enablePdev = ddiFunction<PFN_DrvEnablePDEV>(data, INDEX_DrvEnablePDEV);
    const auto disablePdev = ddiFunction<PFN_DrvDisablePDEV>(data, INDEX_DrvDisablePDEV);
    // Both are required before anything is created, because a PDEV enabled without a way to
    // disable it would be left behind.
    if (!enablePdev || !disablePdev) {
        errors << "host probe: the driver library lacks DrvEnablePDEV or DrvDisablePDEV\n";
        return false;
    }
    std::u16string printerName = widenText(name, CP_UTF8);
    // Only the paper and orientation are filled in; the script has no pages and is never played,
    // it just carries these settings to applicationDevmode.
    JobScript script;
    script.paper = page.paper;
    script.orientation = page.orientation;
    // The user-interface library merges the DEVMODE as it would for an
    // application, once loaded.
    const std::optional<LibraryHolder> interfaceLibrary = loadConfigurationLibrary(printer, printerName);
    int failure = 0;
    // The literal "host probe" stands where a script's path would, so a message about a setting
    // starts with the command's name.
    std::vector<BYTE> devmode =
        applicationDevmode(printer, printerName, script, std::nullopt, "host probe", JobDevmodeSource{}, errors, failure);
    // The status is tested and not the vector, because applicationDevmode can also answer an empty
    // DEVMODE without failing, when its source asks for none.
    if (failure != 0)
        return false;
    std::u16string port = printerPort(printer);
    // DrvEnablePDEV fills the GDIINFO as an array of ULONGs with its size given in bytes, so the
    // buffer is built that way and copied into the structure afterwards.
    std::vector<ULONG> caps(sizeof(GDIINFO) / sizeof(ULONG));
    DEVINFO devInfo{};
    // The engine device is made first because the PDEV is enabled with its handle.
    const HDEV engine = createEngineDevice(printer);
    const DHPDEV pdev = enablePdev(devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()),
                                   port.data(), 0, nullptr, static_cast<ULONG>(caps.size() * sizeof(ULONG)),
                                   caps.data(), sizeof devInfo, &devInfo, engine, printerName.data(), printer);
    // The geometry is already in the buffer once the PDEV is enabled, so no surface is created and
    // DrvCompletePDEV isn't called.
    if (pdev) {
        GDIINFO info{};
        std::memcpy(&info, caps.data(), sizeof info);
        out << "physical offset " << info.ptlPhysOffset.x << " " << info.ptlPhysOffset.y << "\n"
            << "printable size " << info.ulHorzRes << " " << info.ulVertRes << "\n";
        disablePdev(pdev);
    } else {
        // The error code is read before the engine device is deleted, so that cleanup can't
        // replace it.
        errors << "host probe: the driver refused DrvEnablePDEV (" << errorText(GetLastError()) << ")\n";
    }
    // Runs whether or not the PDEV was enabled, and after it is disabled, since the PDEV was given
    // this handle.
    deleteEngineDevice(engine);
    return pdev != nullptr;
}

}  // namespace

int probePrinter(const std::string& printer, const ProbePage& page, std::ostream& out, std::ostream& errors) {
    const PrinterHolder handle = openPrinter(printer, "probe", errors);
    const std::optional<std::u16string> path =
        handle ? driverLibrary(handle.get(), printer, "probe", errors) : std::nullopt;
    // One test covers both an unopened printer and a driver library that wasn't found, as a null
    // handle also leaves the path unset.
    if (!path)
        return 1;
    // Declared after the printer handle, so it is destroyed before it on every return.
    const LibraryHolder library(loadLibraryFile(*path));
    if (!library) {
        errors << "host probe: the driver library " << hostPath(*path) << " cannot be loaded\n";
        return 1;
    }
    const auto enable = exportOf<PFN_DrvEnableDriver>(library.get(), "DrvEnableDriver");
    const auto disable = exportOf<PFN_DrvDisableDriver>(library.get(), "DrvDisableDriver");
    const auto query = exportOf<PFN_DrvQueryDriverInfo>(library.get(), "DrvQueryDriverInfo");
    // The query export is left out of this test because listDriverInfo accepts a null pointer.
    if (!enable || !disable) {
        errors << "host probe: " << hostPath(*path) << " lacks the driver entry points\n";
        return 1;
    }
    DRVENABLEDATA data{};
    if (!enable(kProbeEngineVersion, sizeof data, &data)) {
        errors << "host probe: DrvEnableDriver refused engine version 0x" << std::hex << kProbeEngineVersion << "\n";
        return 1;
    }
    out << "Printer \"" << printer << "\": driver library " << hostPath(*path) << "\n";
    listTable(data, out);
    listDriverInfo(query, out);
    // The result is held so that the driver is disabled on failure too, before the exit code is
    // chosen.
    const bool listed = listPage(data, handle.get(), printer, page, out, errors);
    disable();
    return listed ? 0 : 1;
}

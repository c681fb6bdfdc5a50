/*
 * Finds and loads the libraries a printer's driver names, and checks that they can serve the host.
 * The path queries share driverInfo, which fetches the driver's record from the spooler, and
 * loading goes through loadLibraryFile, which looks at the ELF segments before the loader maps
 * them. The two checks for missing functions work on a library that is already loaded or enabled.
 */
#include "host/driver_library.h"

#include "host/error_text.h"
#include "host/input_file.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <vector>

PrinterHolder openPrinter(const std::string& printer, const std::string& command, std::ostream& errors) {
    const std::u16string name = widenText(printer, CP_UTF8);
    HANDLE opened = nullptr;
    if (!OpenPrinterW(name.c_str(), &opened, nullptr)) {
        errors << "host " << command << ": no printer \"" << printer << "\" is installed ("
               << errorText(GetLastError()) << ")\n";
        return nullptr;
    }
    return PrinterHolder(opened);
}

namespace {

/// The driver's DRIVER_INFO_2W in its buffer, or nothing after a message.
std::optional<std::vector<BYTE>> driverInfo(HANDLE printer, const std::string& name, const std::string& command,
                                            std::ostream& errors) {
    DWORD needed = 0;
    // The first call has no buffer and is expected to fail; it only reports the size needed. The
    // second fills a buffer of that size, and a size of 0 means the spooler had nothing to give.
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) {
        errors << "host " << command << ": the driver of \"" << name << "\" is not installed ("
               << errorText(GetLastError()) << ")\n";
        return std::nullopt;
    }
    return buffer;
}

}  // namespace

std::optional<std::u16string> driverLibrary(HANDLE printer, const std::string& name, const std::string& command,
                                            std::ostream& errors) {
    const auto buffer = driverInfo(printer, name, command, errors);
    if (!buffer)
        return std::nullopt;
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer->data());
    // The strings of the record lie in the buffer, which ends with this function, so the path is
    // copied out. A null path gives an empty string, which differs from the nothing answered after
    // a message.
    return std::u16string(info->pDriverPath ? info->pDriverPath : u"");
}

std::optional<std::u16string> configurationLibrary(HANDLE printer, const std::string& name,
                                                   const std::string& command, std::ostream& errors) {
    const auto buffer = driverInfo(printer, name, command, errors);
    if (!buffer)
        return std::nullopt;
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer->data());
    // A null and an empty name both mean that the driver has no such library.
    if (!info->pConfigFile || !*info->pConfigFile) {
        errors << "host " << command << ": the driver of \"" << name << "\" names no user-interface library\n";
        return std::nullopt;
    }
    return std::u16string(info->pConfigFile);
}

// Has three outcomes the caller must tell apart: nothing when no library is named, a null holder
// when one is named but does not load, and a holder that owns the module.
std::optional<LibraryHolder> loadConfigurationLibrary(HANDLE printer, const std::u16string& printerName) {
    std::ostringstream noLibrary;  // a driver without one is not an error
    const auto path = configurationLibrary(printer, narrowText(printerName, CP_UTF8), "play", noLibrary);
    if (!path)
        return std::nullopt;
    return LibraryHolder(loadLibraryFile(*path));
}

std::u16string printerPort(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    // Also covers a first call that failed and left the size at 0, so the record is never read
    // from a buffer too short for it.
    if (needed < sizeof(PRINTER_INFO_2W) || !GetPrinterW(printer, 2, buffer.data(), needed, &needed))
        return {};
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    return info->pPortName ? info->pPortName : u"";
}

namespace {

struct DdiName {
    ULONG index;
    const char* name;
};

// What the host's engine calls in every job (the play's DdiCalls).
constexpr DdiName kEngineCalls[] = {
    {INDEX_DrvEnablePDEV, "DrvEnablePDEV"},
    {INDEX_DrvCompletePDEV, "DrvCompletePDEV"},
    {INDEX_DrvDisablePDEV, "DrvDisablePDEV"},
    {INDEX_DrvEnableSurface, "DrvEnableSurface"},
    {INDEX_DrvDisableSurface, "DrvDisableSurface"},
    {INDEX_DrvStartDoc, "DrvStartDoc"},
    {INDEX_DrvEndDoc, "DrvEndDoc"},
    {INDEX_DrvStartPage, "DrvStartPage"},
    {INDEX_DrvSendPage, "DrvSendPage"},
    {INDEX_DrvEscape, "DrvEscape"},
    {INDEX_DrvRealizeBrush, "DrvRealizeBrush"},
    {INDEX_DrvStrokePath, "DrvStrokePath"},
    {INDEX_DrvFillPath, "DrvFillPath"},
    {INDEX_DrvStrokeAndFillPath, "DrvStrokeAndFillPath"},
    {INDEX_DrvPaint, "DrvPaint"},
    {INDEX_DrvBitBlt, "DrvBitBlt"},
    {INDEX_DrvStretchBlt, "DrvStretchBlt"},
    {INDEX_DrvTextOut, "DrvTextOut"},
    {INDEX_DrvDestroyFont, "DrvDestroyFont"},
};

// What install, play, ui and properties call in a user-interface library.
constexpr const char* kInterfaceEntries[] = {
    "DrvPrinterEvent",         "DrvDocumentEvent",      "DrvDocumentProperties",     "DrvDocumentPropertySheets",
    "DrvDevicePropertySheets", "DrvDeviceCapabilities", "DrvConvertDevMode",         "DrvUpgradePrinter",
    "DevQueryPrintEx",
};

/// True when every loadable segment of the 64-bit ELF file lies inside it,
/// and for any file the loader refuses by itself (not ELF, another class).
bool segmentsInsideFile(const InputFile& file) {
    Elf64_Ehdr header{};
    // These files answer true because the loader turns them down on its own; only a file it would
    // go on to map needs the checks below.
    if (!file.readAt(0, {reinterpret_cast<BYTE*>(&header), sizeof header}) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return true;
    const std::uint64_t size = file.size();
    // The offset is compared first so that the subtraction cannot wrap, and the division avoids a
    // product that might. With a file of 1000 bytes and the table at 64, 936 bytes remain, room
    // for 16 headers of 56 bytes.
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phoff > size ||
        std::uint64_t{header.e_phnum} > (size - header.e_phoff) / sizeof(Elf64_Phdr))
        return false;
    // The table in one read: a job start checks each library it loads.
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!file.readAt(header.e_phoff, {reinterpret_cast<BYTE*>(segments.data()), segments.size() * sizeof(Elf64_Phdr)}))
        return false;
    return std::ranges::none_of(segments, [size](const Elf64_Phdr& segment) {
        // The length is held against what remains after the offset, because a sum of the two could
        // overflow. In a file of 5000 bytes, a segment at 4096 may take at most 904. p_filesz is
        // used and not p_memsz, since memory beyond the file's bytes is filled with zeros.
        return segment.p_type == PT_LOAD && (segment.p_offset > size || segment.p_filesz > size - segment.p_offset);
    });
}

}  // namespace

// A name the loader completes (one without ".so") is left to it.
HMODULE loadLibraryFile(const std::u16string& path) {
    const InputFile file(hostPath(path));
    // A readable file is refused when a segment reaches past its end. A file with a fault is
    // refused too, unless the fault is that it is missing: then the loader gets to search for the
    // name.
    if (file.fault().empty() ? !segmentsInsideFile(file) : !file.isMissing())
        return nullptr;
    return LoadLibraryW(path.c_str());
}

const char* missingEngineFunction(const DRVENABLEDATA& data) {
    for (const DdiName& call : kEngineCalls) {
        // An index that is absent and one listed with a null pointer both come back null, so
        // either counts as missing.
        if (!ddiFunction<PFN>(data, call.index))
            return call.name;
    }
    return nullptr;
}

const char* missingInterfaceEntry(HMODULE module) {
    for (const char* entry : kInterfaceEntries) {
        if (!GetProcAddress(module, entry))
            return entry;
    }
    return nullptr;
}

// Makes the segment check of loadLibraryFile but gives the reason as text. Here every fault of the
// file is reported, and no missing name is passed on to the loader.
std::string libraryFileFault(const std::string& path, const std::string& role) {
    const InputFile file(path, role);
    if (!file.fault().empty())
        return file.fault();
    if (!segmentsInsideFile(file))
        return role + " " + path + " cannot be loaded: a segment it loads lies past the end of the file";
    return {};
}

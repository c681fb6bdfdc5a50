/*
 * Loads a driver's user-interface library and calls its exported entry points directly, either one
 * named on the command line or DrvDocumentProperties for a print job. callUIEntry checks the
 * entry's name, opens a UISession with printer and library, and passes the remaining words to the
 * function for that entry, which looks up the export and has it called. The job functions share
 * askDocumentProperties, which loads the library for that one call and keeps apart three outcomes:
 * no library, a failure already reported, and a DEVMODE.
 */
#include "host/ui_call.h"

#include "host/device_capabilities.h"
#include "host/driver_library.h"
#include "platform/gdi/devmode.h"
#include "platform/gdi/gdi_types.h"
#include "platform/user/window_messages.h"
#include "platform/spooler/driver_ui_records.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"

#include <charconv>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

namespace {

using DocumentProperties = LONG (*)(HWND, HANDLE, const WCHAR*, DEVMODEW*, DEVMODEW*, DWORD);
using QueryPrint = BOOL (*)(DEVQUERYPRINT_INFO*);
using ConvertDevMode = BOOL (*)(const WCHAR*, const DEVMODEW*, DEVMODEW*, LONG*, DWORD);
using UpgradePrinter = BOOL (*)(DWORD, BYTE*);
using PrinterEvent = BOOL (*)(const WCHAR*, int, DWORD, LPARAM);

constexpr WORD kSpecVersion = 0x401;
constexpr WORD kPublicSize = sizeof(DEVMODEW);
// Bits of dmFields: a public field counts only when its bit is set, so requestedDevmode sets value
// and bit together.
constexpr DWORD kFieldOrientation = 0x1;
constexpr DWORD kFieldPaperSize = 0x2;
constexpr DWORD kFieldCopies = 0x100;
constexpr DWORD kFieldFormName = 0x10000;
constexpr DWORD kMessageChars = 256;

const std::map<std::string, SHORT> kUiCallPapers = {{"Letter", 1}, {"Legal", 5}, {"Executive", 7}, {"A4", 9},
                                              {"A5", 11},    {"B5", 13},   {"A3", 8}};
const std::map<std::string, SHORT> kOrientations = {{"portrait", 1}, {"landscape", 2}};

// The whole text must be one decimal number that fits a long: an empty text, "12x" and an overflow
// all give nullopt. A leading minus is accepted, so callers check the sign where it matters.
std::optional<long> number(const std::string& text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Names are matched by exact case, then a number is taken as the code itself, so "A4" and "9" both
// give 9. The bound of 0x7FFF keeps the cast to SHORT from changing the value.
std::optional<SHORT> named(const std::map<std::string, SHORT>& names, const std::string& text) {
    if (const auto found = names.find(text); found != names.end())
        return found->second;
    if (const auto value = number(text); value && *value >= 0 && *value <= 0x7FFF)
        return static_cast<SHORT>(*value);
    return std::nullopt;
}

/// The loaded library with the printer open, for one call.
struct UISession {
    // Members are destroyed in reverse order, so the library is let go before the printer it was
    // loaded for.
    PrinterHolder printer;
    LibraryHolder library;
    std::u16string name;
};

std::optional<UISession> openSession(const std::string& printer, std::ostream& errors) {
    // The library stays null until its path is known from the open printer; returning early
    // releases whatever was opened so far.
    UISession session{openPrinter(printer, "ui", errors), nullptr, widenText(printer, CP_UTF8)};
    if (!session.printer)
        return std::nullopt;
    const auto path = configurationLibrary(session.printer.get(), printer, "ui", errors);
    if (!path)
        return std::nullopt;
    session.library.reset(loadLibraryFile(*path));
    if (!session.library) {
        errors << "host ui: the user-interface library " << narrowText(*path, CP_UTF8) << " does not load\n";
        return std::nullopt;
    }
    return session;
}

// The caller names the function type and nothing checks it against the export; a null answer has
// already been reported.
template <class Function>
Function entryOf(const UISession& session, const char* name, std::ostream& errors) {
    const auto function = exportOf<Function>(session.library.get(), name);
    if (!function)
        errors << "host ui: the library does not export " << name << "\n";
    return function;
}

/// The public fields the request sets, in a DEVMODE of the public part only.
std::optional<DEVMODEW> requestedDevmode(const std::vector<std::string>& words, std::ostream& errors) {
    // Zeroed, so a field the request leaves out has neither value nor bit.
    DEVMODEW devmode{};
    devmode.dmSpecVersion = kSpecVersion;
    devmode.dmSize = kPublicSize;
    // Words go in pairs; a last word without a partner gets an empty value, which no branch can
    // parse, so it ends in the error below. A repeated word overwrites the earlier one.
    for (size_t i = 0; i < words.size(); i += 2) {
        const std::string& word = words[i];
        const std::string value = i + 1 < words.size() ? words[i + 1] : std::string();
        std::optional<SHORT> parsed;
        // Parsing sits in the condition so that a bad value falls through to the same message as
        // an unknown word.
        if (word == "paper" && (parsed = named(kUiCallPapers, value))) {
            devmode.dmPaperSize = *parsed;
            devmode.dmFields |= kFieldPaperSize;
        } else if (word == "orientation" && (parsed = named(kOrientations, value))) {
            devmode.dmOrientation = *parsed;
            devmode.dmFields |= kFieldOrientation;
        } else if (word == "copies" && (parsed = named({}, value)) && *parsed > 0) {
            // The empty name table leaves only numbers, and 0, which named accepts, is refused for
            // copies.
            devmode.dmCopies = *parsed;
            devmode.dmFields |= kFieldCopies;
        } else {
            errors << "host ui: DrvDocumentProperties takes paper P, orientation O and copies N, not \"" << word
                   << (value.empty() ? "" : " " + value) << "\"\n";
            return std::nullopt;
        }
    }
    return devmode;
}

/// A field the DEVMODE's dmFields leaves out holds nothing that applies,
/// whatever bytes it has: its value is not shown.
void printField(const DEVMODEW& devmode, DWORD flag, const char* name, const std::string& value,
                std::ostream& out) {
    out << name << " " << ((devmode.dmFields & flag) ? value : "(not in dmFields)") << "\n";
}

int documentProperties(const UISession& session, const std::vector<std::string>& words, std::ostream& out,
                       std::ostream& errors) {
    // The words are checked before the exports, so a bad request answers 2 even with a library
    // that lacks them.
    const std::optional<DEVMODEW> in = requestedDevmode(words, errors);
    if (!in)
        return 2;
    // Both exports are looked up before either is tested, so one run reports both when both are
    // missing.
    const auto properties = entryOf<DocumentProperties>(session, "DrvDocumentProperties", errors);
    const auto query = entryOf<QueryPrint>(session, "DevQueryPrintEx", errors);
    if (!properties || !query)
        return 1;
    HANDLE printer = session.printer.get();
    // Without buffers and with mode 0 the entry answers the bytes a full DEVMODE needs, private
    // part included.
    const LONG size = properties(nullptr, printer, session.name.c_str(), nullptr, nullptr, 0);
    out << "size " << size << "\n";
    // A negative answer, an error, is caught here too. The minimum also ensures that the public
    // fields read from the buffer lie inside it.
    if (size < static_cast<LONG>(kPublicSize)) {
        errors << "host ui: the library announced a DEVMODE of " << size << " bytes\n";
        return 1;
    }
    std::vector<BYTE> buffer(static_cast<size_t>(size), 0);
    auto* merged = reinterpret_cast<DEVMODEW*>(buffer.data());
    // The entry takes a pointer to a DEVMODE it could write to, so it gets a copy of the const
    // request.
    DEVMODEW input = *in;
    const LONG answer =
        properties(nullptr, printer, session.name.c_str(), merged, &input, DM_IN_BUFFER | DM_OUT_BUFFER);
    out << "answer " << answer << "\n";
    if (answer != 1)
        return 1;
    out << "dmSize " << merged->dmSize << ", dmDriverExtra " << merged->dmDriverExtra << "\n"
        << "dmFields 0x" << std::hex << merged->dmFields << std::dec << "\n";
    printField(*merged, kFieldOrientation, "dmOrientation", std::to_string(merged->dmOrientation), out);
    printField(*merged, kFieldPaperSize, "dmPaperSize", std::to_string(merged->dmPaperSize), out);
    printField(*merged, kFieldCopies, "dmCopies", std::to_string(merged->dmCopies), out);
    printField(*merged, kFieldFormName, "dmFormName", narrowText(merged->dmFormName, CP_UTF8), out);
    // Zeroed, so a refusal without a reason prints as an empty text.
    std::vector<WCHAR> message(kMessageChars, 0);
    DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, printer, merged, message.data(), kMessageChars, 0};
    // A refusal is a result to show, not a failure of the call: the exit code stays 0.
    if (query(&info))
        out << "DevQueryPrintEx: printable\n";
    else
        out << "DevQueryPrintEx: refused: " << narrowText(message.data(), CP_UTF8) << "\n";
    return 0;
}

int deviceCapabilities(const UISession& session, const std::vector<std::string>& words, std::ostream& out,
                       std::ostream& errors) {
    const auto capabilities = entryOf<DeviceCapabilitiesEntry>(session, "DrvDeviceCapabilities", errors);
    if (!capabilities)
        return 1;
    return listDeviceCapabilities(capabilities, session.printer.get(), session.name, words, out, errors);
}

int convertDevMode(const UISession& session, const std::vector<std::string>& words, std::ostream& out,
                   std::ostream& errors) {
    const std::map<std::string, DWORD> modes = {{"default", CDM_DRIVER_DEFAULT}, {"convert351", CDM_CONVERT351}};
    // Anything but exactly one word takes the same path as an unknown mode.
    const auto mode = words.size() == 1 ? modes.find(words[0]) : modes.end();
    if (mode == modes.end()) {
        errors << "host ui: DrvConvertDevMode takes default or convert351\n";
        return 2;
    }
    const auto convert = entryOf<ConvertDevMode>(session, "DrvConvertDevMode", errors);
    if (!convert)
        return 1;
    std::vector<BYTE> buffer(4096, 0);
    // Goes in as the buffer's size, 4096, and is printed afterwards as the library left it.
    LONG needed = static_cast<LONG>(buffer.size());
    // Cleared so that the error printed below is not left over from an earlier call.
    SetLastError(0);
    const BOOL answer =
        convert(session.name.c_str(), nullptr, reinterpret_cast<DEVMODEW*>(buffer.data()), &needed, mode->second);
    out << "answer " << answer << ", error " << GetLastError() << ", needed " << needed << "\n";
    return 0;
}

int upgradePrinter(const UISession& session, const std::vector<std::string>& words, std::ostream& out,
                   std::ostream& errors) {
    if (!words.empty()) {
        errors << "host ui: DrvUpgradePrinter takes no words, not \"" << words[0] << "\"\n";
        return 2;
    }
    const auto upgrade = entryOf<UpgradePrinter>(session, "DrvUpgradePrinter", errors);
    if (!upgrade)
        return 1;
    // The record's pointers are not const, so the session's name is copied; both strings must
    // outlive the call.
    std::u16string name = session.name;
    std::u16string oldDirectory = u"C:\\drivers\\old";
    DRIVER_UPGRADE_INFO_1W info{name.data(), oldDirectory.data()};
    SetLastError(0);
    // The 1 is the level that tells the entry which record the bytes hold.
    const BOOL answer = upgrade(1, reinterpret_cast<BYTE*>(&info));
    out << "answer " << answer << ", error " << GetLastError() << "\n";
    return 0;
}

int printerEvent(const UISession& session, const std::vector<std::string>& words, std::ostream& out,
                 std::ostream& errors) {
    const auto event = words.size() == 1 ? number(words[0]) : std::nullopt;
    if (!event) {
        errors << "host ui: DrvPrinterEvent takes an event number\n";
        return 2;
    }
    const auto call = entryOf<PrinterEvent>(session, "DrvPrinterEvent", errors);
    if (!call)
        return 1;
    out << "answer " << call(session.name.c_str(), static_cast<int>(*event), 0, 0) << "\n";
    return 0;
}

}  // namespace

int callUIEntry(const std::string& printer, const std::vector<std::string>& words, std::ostream& out,
                std::ostream& errors) {
    if (words.empty()) {
        errors << "host ui: name an entry point\n";
        return 2;
    }
    const std::string& entry = words[0];
    const std::vector<std::string> arguments(words.begin() + 1, words.end());
    // An unknown name is refused before a printer is opened or a library loaded, and this list
    // lets the last return below stand for DrvPrinterEvent without a test; a new entry needs
    // adding in both places.
    const bool known = entry == "DrvDocumentProperties" || entry == "DrvDeviceCapabilities" ||
                       entry == "DrvConvertDevMode" || entry == "DrvUpgradePrinter" || entry == "DrvPrinterEvent";
    if (!known) {
        errors << "host ui: unknown entry point " << entry << "\n";
        return 2;
    }
    const std::optional<UISession> session = openSession(printer, errors);
    if (!session)
        return 1;
    if (entry == "DrvDocumentProperties")
        return documentProperties(*session, arguments, out, errors);
    if (entry == "DrvDeviceCapabilities")
        return deviceCapabilities(*session, arguments, out, errors);
    if (entry == "DrvConvertDevMode")
        return convertDevMode(*session, arguments, out, errors);
    if (entry == "DrvUpgradePrinter")
        return upgradePrinter(*session, arguments, out, errors);
    return printerEvent(*session, arguments, out, errors);
}

namespace {

/// DrvDocumentProperties of the printer's user-interface library: the
/// DEVMODE for `in` (DM_IN_BUFFER | DM_OUT_BUFFER), or without `in` the
/// library's own for the printer (DM_OUT_BUFFER); empty after a message
/// when the library cannot be loaded or refuses; nothing when the driver
/// names no such library.
std::optional<std::vector<BYTE>> askDocumentProperties(HANDLE printer, const std::u16string& printerName,
                                                       const std::vector<BYTE>* in, std::ostream& errors) {
    // A driver without such a library is no error here, so that message is written to a stream
    // nobody reads and the answer is nullopt.
    std::ostringstream noLibrary;
    const auto path = configurationLibrary(printer, narrowText(printerName, CP_UTF8), "play", noLibrary);
    if (!path)
        return std::nullopt;
    const LibraryHolder library(loadLibraryFile(*path));
    const auto properties = exportOf<DocumentProperties>(library.get(), "DrvDocumentProperties");
    if (!properties) {
        errors << "host play: the user-interface library " << narrowText(*path, CP_UTF8)
               << " does not load or lacks DrvDocumentProperties\n";
        return std::vector<BYTE>();
    }
    const LONG size = properties(nullptr, printer, printerName.c_str(), nullptr, nullptr, 0);
    if (size < static_cast<LONG>(kPublicSize)) {
        errors << "host play: the user-interface library announced a DEVMODE of " << size << " bytes\n";
        return std::vector<BYTE>();
    }
    // The library reads the input within the sizes it declares.
    std::vector<BYTE> input = in ? *in : std::vector<BYTE>();
    // The result is a buffer of its own, so it stays valid when the library is released on return.
    std::vector<BYTE> out(static_cast<size_t>(size), 0);
    const LONG answer = properties(nullptr, printer, printerName.c_str(), reinterpret_cast<DEVMODEW*>(out.data()),
                                   in ? reinterpret_cast<DEVMODEW*>(input.data()) : nullptr,
                                   in ? DM_IN_BUFFER | DM_OUT_BUFFER : DM_OUT_BUFFER);
    if (answer != 1) {
        errors << "host play: DrvDocumentProperties refused the job's settings (" << answer << ")\n";
        return std::vector<BYTE>();
    }
    return out;
}

}  // namespace

std::vector<BYTE> documentPropertiesFor(HANDLE printer, const std::u16string& printerName,
                                        const std::vector<BYTE>& in, std::ostream& errors) {
    // Only nullopt, no library, gives back the input; an empty vector from a failure is passed on,
    // so the caller can tell the two apart.
    return askDocumentProperties(printer, printerName, &in, errors).value_or(in);
}

std::optional<std::vector<BYTE>> printerDocumentDevmode(HANDLE printer, const std::u16string& printerName,
                                                        std::ostream& errors) {
    return askDocumentProperties(printer, printerName, nullptr, errors);
}

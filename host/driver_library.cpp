#include "host/driver_library.h"

#include "host/error_text.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"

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
    return std::u16string(info->pDriverPath ? info->pDriverPath : u"");
}

std::optional<std::u16string> configurationLibrary(HANDLE printer, const std::string& name,
                                                   const std::string& command, std::ostream& errors) {
    const auto buffer = driverInfo(printer, name, command, errors);
    if (!buffer)
        return std::nullopt;
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer->data());
    if (!info->pConfigFile || !*info->pConfigFile) {
        errors << "host " << command << ": the driver of \"" << name << "\" names no user-interface library\n";
        return std::nullopt;
    }
    return std::u16string(info->pConfigFile);
}

std::optional<LibraryHolder> loadConfigurationLibrary(HANDLE printer, const std::u16string& printerName) {
    std::ostringstream noLibrary;  // a driver without one is not an error
    const auto path = configurationLibrary(printer, narrowText(printerName, CP_UTF8), "play", noLibrary);
    if (!path)
        return std::nullopt;
    return LibraryHolder(LoadLibraryW(path->c_str()));
}

std::u16string printerPort(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed < sizeof(PRINTER_INFO_2W) || !GetPrinterW(printer, 2, buffer.data(), needed, &needed))
        return {};
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    return info->pPortName ? info->pPortName : u"";
}

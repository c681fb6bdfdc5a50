#include "host/install.h"

#include "host/host_names.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"

#include <filesystem>
#include <ostream>

namespace {

constexpr DWORD kDriverVersion = 3;

bool isFile(const std::string& path, const char* what, std::ostream& errors) {
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        return true;
    errors << "host install: the " << what << " " << path << " does not exist\n";
    return false;
}

bool addDriver(const InstallRequest& request, std::ostream& errors) {
    std::u16string name(kDriverName);
    std::u16string environment(kDriverEnvironment);
    std::u16string library = widenText(std::filesystem::absolute(request.library).string(), CP_UTF8);
    std::u16string dataFile = widenText(std::filesystem::absolute(request.dataFile).string(), CP_UTF8);
    std::u16string noConfiguration;
    DRIVER_INFO_2W info{kDriverVersion, name.data(), environment.data(), library.data(), dataFile.data(),
                        noConfiguration.data()};
    if (AddPrinterDriverW(nullptr, 2, reinterpret_cast<BYTE*>(&info)))
        return true;
    errors << "host install: the driver could not be installed (error " << GetLastError() << ")\n";
    return false;
}

/// Adds the printer, or moves an installed one of that name to the port
/// and driver.
bool addOrUpdatePrinter(const InstallRequest& request, std::ostream& errors) {
    std::u16string printer = widenText(request.printer, CP_UTF8);
    std::u16string port = widenText(request.port, CP_UTF8);
    std::u16string driver(kDriverName);
    PRINTER_INFO_2W info{};
    info.pPrinterName = printer.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    if (!handle && GetLastError() == ERROR_PRINTER_ALREADY_EXISTS) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (OpenPrinterW(printer.c_str(), &handle, &defaults) &&
            !SetPrinterW(handle, 2, reinterpret_cast<BYTE*>(&info), 0)) {
            ClosePrinter(handle);
            handle = nullptr;
        }
    }
    if (!handle) {
        errors << "host install: the printer \"" << request.printer << "\" could not be installed (error "
               << GetLastError() << ")\n";
        return false;
    }
    ClosePrinter(handle);
    return true;
}

}  // namespace

InstallRequest defaultInstallRequest() {
    return {"Office Laser", "FILE:", PD_DEFAULT_LIBRARY, PD_DEFAULT_DATA_FILE};
}

int installPrinter(const InstallRequest& request, std::ostream& out, std::ostream& errors) {
    if (request.printer.empty() || request.port.empty()) {
        errors << "host install: the printer and port names must not be empty\n";
        return 1;
    }
    if (!isFile(request.library, "driver library", errors) || !isFile(request.dataFile, "data file", errors))
        return 1;
    if (!addDriver(request, errors) || !addOrUpdatePrinter(request, errors))
        return 1;
    out << "Installed printer \"" << request.printer << "\" on " << request.port << " with driver \""
        << narrowText(kDriverName, CP_UTF8) << "\"\n";
    return 0;
}

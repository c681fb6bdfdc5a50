#include "host/install.h"

#include "host/default_files.h"
#include "host/driver_library.h"
#include "host/error_text.h"
#include "host/exit_status.h"
#include "host/host_names.h"
#include "host/input_file.h"
#include "host/job_events.h"
#include "platform/agent/registry_agent.h"
#include "platform/dmc/dmc_statements.h"
#include "platform/gdi/ddi_functions.h"
#include "platform/gdi/device_info.h"
#include "platform/gdi/engine_devices.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/state_store.h"
#include "winnt40/import_statement_check.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr DWORD kDriverVersion = 3;
constexpr ULONG kEngineVersion = DDI_DRIVER_VERSION_NT5;
constexpr const char* kRootVariable = "PD_ROOT";

/// Each file the request names can be read: the libraries as the loader
/// may be asked to load them, the data, settings and agent files; false
/// after a message naming the first that cannot.
bool filesReadable(const InstallRequest& request, std::ostream& errors) {
    std::string fault = libraryFileFault(request.library, "the driver library");
    if (fault.empty())
        fault = inputFileFault(request.dataFile, "the data file");
    if (fault.empty() && !request.ui.empty())
        fault = libraryFileFault(request.ui, "the user-interface library");
    if (fault.empty() && !request.dmcFile.empty())
        fault = inputFileFault(request.dmcFile, "the settings file");
    if (fault.empty() && !request.agent.empty())
        fault = inputFileFault(request.agent, "the agent file");
    if (!fault.empty())
        errors << "host install: " << fault << "\n";
    return fault.empty();
}

/// Why the printer name cannot be a spooler's: it holds a character the
/// spooler keeps for itself. Empty when it can.
std::string printerNameFault(const std::string& name) {
    const size_t at = name.find_first_of(kPrinterNameRefused);
    if (at == std::string::npos)
        return {};
    return "the printer name \"" + name + "\" holds \"" + name[at] + "\", which no printer name may hold";
}

std::u16string absolutePath(const std::string& path) {
    return widenText(std::filesystem::absolute(path).string(), CP_UTF8);
}

bool addDriver(const InstallRequest& request, std::ostream& errors) {
    std::u16string name = widenText(request.driver, CP_UTF8);
    std::u16string environment(kDriverEnvironment);
    std::u16string library = absolutePath(request.library);
    std::u16string dataFile = absolutePath(request.dataFile);
    std::u16string configuration = request.ui.empty() ? std::u16string() : absolutePath(request.ui);
    DRIVER_INFO_2W info{kDriverVersion, name.data(), environment.data(), library.data(), dataFile.data(),
                        configuration.data()};
    if (AddPrinterDriverW(nullptr, 2, reinterpret_cast<BYTE*>(&info)))
        return true;
    errors << "host install: the driver could not be installed ("
               << errorText(GetLastError()) << ")\n";
    return false;
}

/// Adds the printer, or moves an installed one of that name to the port
/// and driver.
bool addOrUpdatePrinter(const InstallRequest& request, std::ostream& errors) {
    std::u16string printer = widenText(request.printer, CP_UTF8);
    std::u16string port = widenText(request.port, CP_UTF8);
    std::u16string driver = widenText(request.driver, CP_UTF8);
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
        errors << "host install: the printer \"" << request.printer << "\" could not be installed ("
               << errorText(GetLastError()) << ")\n";
        return false;
    }
    ClosePrinter(handle);
    return true;
}

/// Names a scratch state store while it lives: what the data file's check
/// installs, and whatever the driver writes, stays out of the real store.
/// It goes with everything in it, and the store it stood in for is named
/// again.
class ScratchStore {
public:
    ScratchStore() {
        if (const char* named = std::getenv(kRootVariable))
            fReplaced = named;
        std::error_code error;
        std::string path = (std::filesystem::temp_directory_path(error) / "pdcheck.XXXXXX").string();
        if (!error && ::mkdtemp(path.data()) && ::setenv(kRootVariable, path.c_str(), 1) == 0)
            fPath = path;
    }
    ~ScratchStore() {
        if (fPath.empty())
            return;
        if (fReplaced)
            ::setenv(kRootVariable, fReplaced->c_str(), 1);
        else
            ::unsetenv(kRootVariable);
        std::error_code error;
        std::filesystem::remove_all(fPath, error);
    }
    ScratchStore(const ScratchStore&) = delete;
    ScratchStore& operator=(const ScratchStore&) = delete;

    bool isReady() const { return !fPath.empty(); }

private:
    std::optional<std::string> fReplaced;
    std::filesystem::path fPath;
};

/// The error the enabled driver's DrvEnablePDEV leaves for the printer,
/// nothing when it answers a PDEV (which is disabled again).
std::optional<DWORD> pdevRefusal(const DRVENABLEDATA& data, HANDLE printer, const InstallRequest& request) {
    const auto enablePdev = ddiFunction<PFN_DrvEnablePDEV>(data, INDEX_DrvEnablePDEV);
    const auto disablePdev = ddiFunction<PFN_DrvDisablePDEV>(data, INDEX_DrvDisablePDEV);
    if (!enablePdev || !disablePdev)
        return std::nullopt;
    std::u16string port = widenText(request.port, CP_UTF8);
    std::u16string name = widenText(request.printer, CP_UTF8);
    std::vector<ULONG> caps(sizeof(GDIINFO) / sizeof(ULONG));
    DEVINFO devInfo{};
    const HDEV engine = createEngineDevice(printer);
    const DHPDEV pdev = enablePdev(nullptr, port.data(), 0, nullptr, static_cast<ULONG>(caps.size() * sizeof(ULONG)),
                                   caps.data(), sizeof devInfo, &devInfo, engine, name.data(), printer);
    const std::optional<DWORD> refusal = pdev ? std::nullopt : std::optional<DWORD>(GetLastError());
    if (pdev)
        disablePdev(pdev);
    deleteEngineDevice(engine);
    return refusal;
}

/// Why the engine could not print with the request's driver, as a message
/// naming the file at fault: a library that does not load, lacks an entry
/// point the engine calls or refuses to be enabled, or a data file for which
/// its DrvEnablePDEV fails, asked as the engine would in a scratch store.
/// Empty when a PDEV is enabled, or when the scratch store cannot be set
/// up (which leaves the driver unjudged).
std::string driverRefusal(const InstallRequest& request) {
    const ScratchStore scratch;
    const std::string library = "the driver library " + request.library;
    const LibraryHolder module(LoadLibraryW(absolutePath(request.library).c_str()));
    if (!module)
        return library + " cannot be loaded";
    const auto enableDriver = exportOf<PFN_DrvEnableDriver>(module.get(), "DrvEnableDriver");
    const auto disableDriver = exportOf<PFN_DrvDisableDriver>(module.get(), "DrvDisableDriver");
    if (!enableDriver || !disableDriver)
        return library + (enableDriver ? " has no DrvDisableDriver" : " has no DrvEnableDriver");
    std::ostringstream unseen;  // the scratch install's messages are not the user's
    if (!scratch.isReady() || !addDriver(request, unseen) || !addOrUpdatePrinter(request, unseen))
        return {};
    const PrinterHolder printer = openPrinter(request.printer, "install", unseen);
    if (!printer)
        return {};
    DRVENABLEDATA data{};
    if (!enableDriver(kEngineVersion, sizeof data, &data))
        return library + " refused DrvEnableDriver";
    if (const char* missing = missingEngineFunction(data)) {
        disableDriver();
        return library + " has no " + missing + " in the table its DrvEnableDriver answers";
    }
    const std::optional<DWORD> refusal = pdevRefusal(data, printer.get(), request);
    disableDriver();
    if (!refusal)
        return {};
    return "the driver cannot load the data file " + request.dataFile + " (" + errorText(*refusal) + ")";
}

/// Why the user-interface library cannot serve the printer: it does not
/// load, or lacks an entry point the host calls. Empty for none given.
std::string interfaceRefusal(const InstallRequest& request) {
    if (request.ui.empty())
        return {};
    const std::string library = "the user-interface library " + request.ui;
    const LibraryHolder module(LoadLibraryW(absolutePath(request.ui).c_str()));
    if (!module)
        return library + " cannot be loaded";
    if (const char* missing = missingInterfaceEntry(module.get()))
        return library + " has no " + missing;
    return {};
}

/// As the spooler tells the driver's user-interface library of a printer
/// it has installed. The printer is installed whatever the library answers;
/// a set-up that fails is reported.
void setUpPrinter(const InstallRequest& request, std::ostream& errors) {
    if (request.ui.empty())
        return;
    const PrinterHolder printer = openPrinter(request.printer, "install", errors);
    if (printer)
        initializePrinter(printer.get(), widenText(request.printer, CP_UTF8), errors);
}

/// Names each option line of the settings file that the printer's set-up
/// takes nothing from; the file is handed over all the same.
void warnOfUnusedSettings(const std::string& file, const std::string& text, std::ostream& errors) {
    forEachDMCLine(text, [&](int number, const DMCLine& line) {
        if (!line.statement || line.statement->kind != DMCStatement::Kind::option)
            return true;
        const std::string reason =
            unusedImportReason(widenText(line.statement->key, CP_UTF8), widenText(line.statement->value, CP_UTF8));
        if (!reason.empty())
            errors << file << ":" << number << ": " << reason << ": the line does nothing\n";
        return true;
    });
}

/// The settings file's bytes when every line is a statement the
/// configuration-management library reads; a fault names the first that is not.
std::optional<std::vector<BYTE>> readSettingsFile(const std::string& file, std::ostream& errors) {
    const InputFile input(file, "the settings file");
    std::optional<std::vector<BYTE>> bytes = input.fault().empty() ? input.read(input.size()) : std::nullopt;
    if (!bytes) {
        errors << "host install: cannot read the settings file " << file << "\n";
        return std::nullopt;
    }
    const std::string text(bytes->begin(), bytes->end());
    const DMCTextFault fault = firstBadDMCLine(text);
    if (fault.line != 0) {
        errors << file << ":" << fault.line << ": " << fault.reason << "\n";
        return std::nullopt;
    }
    warnOfUnusedSettings(file, text, errors);
    return bytes;
}

// The configuration-management library reads its settings from the state
// root, where the printer's set-up finds them.
bool handOverSettings(const std::string& file, const std::vector<BYTE>& bytes, std::ostream& errors) {
    std::error_code failed;
    std::filesystem::create_directories(pdstore::root(), failed);
    if (failed || !pdstore::replaceFile(pdstore::root() / "pdcomm32.txt", bytes)) {
        errors << "host install: cannot hand over the settings file " << file << "\n";
        return false;
    }
    return true;
}

}  // namespace

InstallRequest defaultInstallRequest() {
    return {"Office Laser", "FILE:", kDefaultLibrary, kDefaultDataFile, narrowText(kDriverName, CP_UTF8),
            kDefaultUiLibrary};
}

// The PCL 5e and PostScript personalities print through the user-mode
// graphics library, PCL XL through the kernel-mode one; the data file holds
// the writer.
std::optional<InstallRequest> modelInstallRequest(const std::string& model) {
    if (model == "pcl5e")
        return defaultInstallRequest();
    if (model == "pclxl")
        return InstallRequest{"Office Laser XL", "FILE:", kKernelLibrary, kPclxlDataFile,
                              narrowText(kXLDriverName, CP_UTF8), kPclxlUiLibrary};
    if (model == "postscript")
        return InstallRequest{"Office Laser PS", "FILE:", kDefaultLibrary, kPostscriptDataFile,
                              narrowText(kPSDriverName, CP_UTF8), kDefaultUiLibrary};
    return std::nullopt;
}

int installPrinter(const InstallRequest& request, std::ostream& out, std::ostream& errors) {
    if (request.printer.empty() || request.port.empty()) {
        errors << "host install: the printer and port names must not be empty\n";
        return kExitBadInput;
    }
    if (const std::string fault = printerNameFault(request.printer); !fault.empty()) {
        errors << "host install: " << fault << "\n";
        return kExitBadInput;
    }
    if (!filesReadable(request, errors))
        return kExitBadInput;
    std::string refusal = driverRefusal(request);
    if (refusal.empty())
        refusal = interfaceRefusal(request);
    if (!refusal.empty()) {
        errors << "host install: " << refusal << "\n";
        return kExitBadInput;
    }
    // Both files are read whole before anything is stored: a line that does
    // not parse would otherwise leave a printer set up from half a file.
    const std::optional<std::vector<BYTE>> settings =
        request.dmcFile.empty() ? std::vector<BYTE>() : readSettingsFile(request.dmcFile, errors);
    if (!settings)
        return kExitBadInput;
    std::string agentFault;
    const std::optional<std::vector<AgentAnswer>> agentAnswers =
        request.agent.empty() ? std::vector<AgentAnswer>() : readAgentAnswers(request.agent, agentFault);
    if (!agentAnswers) {
        if (agentFault.empty())
            errors << "host install: cannot read the agent file " << request.agent << "\n";
        else
            errors << agentFault << "\n";
        return kExitBadInput;
    }
    if (!addDriver(request, errors) || !addOrUpdatePrinter(request, errors))
        return kExitFailed;
    if (!request.dmcFile.empty() && !handOverSettings(request.dmcFile, *settings, errors))
        return kExitFailed;
    out << "Installed printer \"" << request.printer << "\" on " << request.port << " with driver \""
        << request.driver << "\"\n";
    if (!request.agent.empty())
        startRegistryAgent(widenText(request.printer, CP_UTF8), *agentAnswers);
    setUpPrinter(request, errors);
    stopRegistryAgent();
    return kExitDone;
}

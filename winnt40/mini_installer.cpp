/*
 * Loads a helper library for a printer, starts it through a named entry point and keeps it until
 * the object goes. The constructor does it all: it gets a printer handle, builds the library's
 * path, then checks the registry and loads. The destructor undoes it in reverse, since stopping
 * needs the handle.
 */
#include "winnt40/mini_installer.h"

#include "framework/services/os_factory.h"
#include "platform/spooler/printers.h"

namespace {

using MiniInstallerEntry = int (*)(HANDLE printer, const WCHAR* printerName, int flag);

constexpr const char16_t* kMiniInstallerPrintersKey = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";
constexpr DWORD kAbsent = 0xFFFFFFFF;

MiniInstallerEntry entryOf(HMODULE module, const char* name) {
    return reinterpret_cast<MiniInstallerEntry>(GetProcAddress(module, name));
}

}  // namespace

void GUpdateRequestModule::startIfRequested() {
    GOSFactory* factory = GOSFactory::instance();
    const std::u16string key = kMiniInstallerPrintersKey + fPrinterName;
    if (!factory || !factory->machineRegistryKeyExists(key))
        return;
    // An absent number reads as kAbsent, so a printer never asked about counts as a request; any
    // value but 1 and kAbsent does not.
    const DWORD request = factory->machineRegistryNumber(key + u"\\PrinterDriverData", u"ZqrdbUpdateRequest", kAbsent);
    if ((request == kAbsent || request == 1) && isBlocked() == 0) {
        setLoading(1);
        loadModule();
    }
}

void GUpdateRequestModule::loadModule() {
    fModule = LoadLibraryW(fModulePath.c_str());
    if (!fModule)
        return;
    const int started = start();
    if (started == 0 || started == 1) {
        fLoaded = 1;
        return;
    }
    // A library that refused is freed without being stopped, as `fLoaded` is still 0.
    FreeLibrary(fModule);
    fModule = nullptr;
    setLoading(0);
}

GMiniInstaller::GMiniInstaller(const std::u16string& printerName, HANDLE printer)
    : GUpdateRequestModule(printerName, printer) {
    if (!fPrinter && OpenPrinterW(fPrinterName.c_str(), &fPrinter, nullptr))
        fOwnsHandle = 1;
    if (!fPrinter)
        return;
    if (GOSFactory* factory = GOSFactory::instance())
        fModulePath = factory->moduleDirectory() + factory->pathSeparator() + u"pdsmall.DLL";
    // Called from this class's own constructor, so the virtual `start` already reaches
    // GMiniInstaller's version.
    startIfRequested();
}

GMiniInstaller::~GMiniInstaller() {
    if (fLoaded) {
        stop();
        fLoaded = 0;
    }
    if (fOwnsHandle)
        ClosePrinter(fPrinter);
}

int GMiniInstaller::start() {
    const MiniInstallerEntry initialize = entryOf(fModule, "InitializeMiniInstaller");
    if (!initialize)
        return -1;
    if (fPrinter)
        return initialize(fPrinter, nullptr, 1);
    if (!fPrinterName.empty())
        return initialize(nullptr, fPrinterName.c_str(), 1);
    return -1;
}

int GMiniInstaller::stop() {
    if (!fLoaded || !fModule)
        return -1;
    const MiniInstallerEntry kill = entryOf(fModule, "KillMiniInstaller");
    // Without the entry the answer is -1, but the library is still freed below.
    const int answer = kill && fPrinter ? kill(fPrinter, nullptr, 1) : -1;
    FreeLibrary(fModule);
    fModule = nullptr;
    return answer;
}

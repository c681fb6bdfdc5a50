// What the host does as the spooler and the engine before it can call a
// printer's graphics library: open the printer, find the library its driver
// names, load it and reach its exports. Handles are held in owners that
// give them back to the platform.
#pragma once

#include "platform/gdi/ddi_functions.h"
#include "platform/spooler/printers.h"
#include "platform/win32/module_loader.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

struct PrinterCloser {
    void operator()(HANDLE printer) const { ClosePrinter(printer); }
};
using PrinterHolder = std::unique_ptr<void, PrinterCloser>;

struct LibraryCloser {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using LibraryHolder = std::unique_ptr<ModuleHandle, LibraryCloser>;

/// The opened printer, or null after a message on `errors` naming `command`.
PrinterHolder openPrinter(const std::string& printer, const std::string& command, std::ostream& errors);

/// The library path of the open printer's driver, or nothing after a
/// message on `errors`.
std::optional<std::u16string> driverLibrary(HANDLE printer, const std::string& name, const std::string& command,
                                            std::ostream& errors);

/// The driver's configuration file (its user-interface library), or
/// nothing after a message when the driver names none.
std::optional<std::u16string> configurationLibrary(HANDLE printer, const std::string& name,
                                                   const std::string& command, std::ostream& errors);

/// The driver's user-interface library loaded, or nothing when the driver
/// names none; a library that does not load gives a null holder.
std::optional<LibraryHolder> loadConfigurationLibrary(HANDLE printer, const std::u16string& printerName);

/// The library at `path` loaded, or null when it does not load or when the
/// loader could not be asked without harm (libraryFileFault): a library
/// cut short since it was installed fails as one that does not load.
HMODULE loadLibraryFile(const std::u16string& path);

/// The port the printer prints to, which the engine hands the driver as
/// the PDEV's logical address; empty when the spooler does not say.
std::u16string printerPort(HANDLE printer);

template <class Function>
Function exportOf(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(GetProcAddress(module, name));
}

/// The function of DDI index `index` in the table an enabled driver handed
/// over, or null when the table lacks it.
template <class Function>
Function ddiFunction(const DRVENABLEDATA& data, ULONG index) {
    for (ULONG i = 0; data.pdrvfn && i < data.c; ++i) {
        if (data.pdrvfn[i].iFunc == index)
            return reinterpret_cast<Function>(data.pdrvfn[i].pfn);
    }
    return nullptr;
}

/// The first DDI function the host's engine calls that the enabled
/// driver's table lacks, by name; null when the table has them all.
const char* missingEngineFunction(const DRVENABLEDATA& data);

/// The first entry point the host calls in a user-interface library that
/// the loaded `module` does not export, by name; null when it has them all.
const char* missingInterfaceEntry(HMODULE module);

/// Why the library at `path` cannot be handed to the loader without harm,
/// as "PATH reason" (with `role` before it): a file that is not a regular
/// one, or one cut short, whose loadable segments reach past its end (the
/// loader maps them, and the first touch beyond the end kills the
/// process). Empty when the loader may be asked; whether it loads is the
/// loader's to say.
std::string libraryFileFault(const std::string& path, const std::string& role);

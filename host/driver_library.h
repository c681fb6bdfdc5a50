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

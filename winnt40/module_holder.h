// The base of an object that holds a library of the printer's maker for a
// printer while it lives: the printer's name and handle, the library's path
// and handle, and whether the library was loaded and started. The deriving
// class starts the library after loading it (`start`) and stops it before
// unloading (`stop`). The holder borrows the printer handle unless the
// deriving class says it opened it.
#pragma once

#include "platform/win32/module_loader.h"
#include "platform/win32/windows_types.h"

#include <string>

class GModuleHolder {
public:
    GModuleHolder(const std::u16string& printerName, HANDLE printer) : fPrinterName(printerName), fPrinter(printer) {}
    virtual ~GModuleHolder() = default;
    GModuleHolder(const GModuleHolder&) = delete;
    GModuleHolder& operator=(const GModuleHolder&) = delete;

    /// Starts the loaded library: its answer.
    virtual int start() = 0;
    /// Stops the library and unloads it: its answer.
    virtual int stop() = 0;

    DWORD isLoaded() const { return fLoaded; }
    const std::u16string& modulePath() const { return fModulePath; }

protected:
    std::u16string fPrinterName;
    HANDLE fPrinter;
    DWORD fLoaded = 0;
    std::u16string fModulePath;
    HMODULE fModule = nullptr;
};

// The printer's resource module (the file its settings name, setting 401)
// loaded as data for the length of one operation: its strings name papers,
// trays, watermarks and messages. Never run as code.
#pragma once

#include "framework/device/printer_instance.h"
#include "platform/win32/module_loader.h"

class GResourceModule {
public:
    /// Loads the file `instance` names; `get` answers null when there is
    /// none or it cannot be loaded.
    explicit GResourceModule(GPrinterInstance& instance);
    ~GResourceModule();
    GResourceModule(const GResourceModule&) = delete;
    GResourceModule& operator=(const GResourceModule&) = delete;

    HMODULE get() const { return fModule; }

private:
    HMODULE fModule;
};

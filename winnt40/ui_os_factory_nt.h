// The platform services of the user-interface library: the Windows
// services, plus the per-printer session it makes for the driver server,
// the driver's data file read through a session's printer, and the
// session's printer handle (its all-access one while settings are written).
// One per process, installed by the library's attach when none is.
#pragma once

#include "winnt/services/os_factory_nt.h"

class GUIOSFactoryNT : public GOSFactoryNT {
public:
    /// A new session of the record's printer (the record stays the
    /// caller's); null for another platform's record or without memory.
    GPrinterInstance* createSession(const GPrinterRecord& record) override;
    std::u16string settingsFilePath(const GPrinterInstance* instance) override;
    HANDLE printerHandle(const GPrinterInstance* instance) override;
    std::u16string printerName(const GPrinterInstance* instance) override;
};

/// Makes the user-interface services the installed ones unless some are.
void installUIFactory();

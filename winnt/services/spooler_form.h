// The spooler's forms as the Windows printer instance reads them: a copy of
// each FORM_INFO_1 record with its name, sizes in thousandths of a
// millimetre.
#pragma once

#include "platform/win32/windows_types.h"

#include <optional>
#include <string>
#include <vector>

struct GSpoolerForm {
    DWORD flags = 0;
    std::u16string name;
    LONG width = 0;
    LONG height = 0;

    bool builtIn() const;
};

/// Every form of the printer's spooler, in the spooler's order; none when
/// the spooler cannot tell.
std::vector<GSpoolerForm> enumerateSpoolerForms(HANDLE printer);
/// The form of that name, or nothing.
std::optional<GSpoolerForm> getForm(HANDLE printer, const std::u16string& name);

// `host ui DrvDeviceCapabilities [INDEX|NAME]`: each capability by its DC_
// name and index, with its list or its value decoded (papers, sizes and
// extents in millimetres, names, resolutions, DEVMODE fields, the pages
// per sheet offered); without an index every standard one, 1 to 35.
#pragma once

#include "platform/win32/windows_types.h"

#include <iosfwd>
#include <string>
#include <vector>

struct DEVMODEW;

/// The user-interface library's DrvDeviceCapabilities.
using DeviceCapabilitiesEntry = DWORD (*)(HANDLE, const WCHAR*, WORD, void*, const DEVMODEW*);

/// Asks `entry` for each capability `words` names (one index or DC_ name,
/// or none for every standard one) and prints the answers; answers 0, or 2
/// after a message for words it does not take.
int listDeviceCapabilities(DeviceCapabilitiesEntry entry, HANDLE printer, const std::u16string& printerName,
                           const std::vector<std::string>& words, std::ostream& out, std::ostream& errors);

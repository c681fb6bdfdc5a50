// A DEVMODE saved in a file (`host properties --script` writes one) that a
// job prints with in place of the one its script builds. The file is taken
// only when it is a DEVMODE of the printer the job goes to: exactly the
// bytes its own sizes declare, sizes a DEVMODE can have, and the printer's
// name; anything else would print silently with the printer's defaults.
#pragma once

#include "platform/win32/windows_types.h"

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

/// Why `bytes` are not a DEVMODE of the printer `printerName`; empty when
/// they are one.
std::string savedDevmodeFault(std::span<const BYTE> bytes, const std::u16string& printerName);

/// The file's bytes when they are a DEVMODE of `printerName`; empty after a
/// message naming the file and the reason otherwise.
std::vector<BYTE> readSavedDevmode(const std::string& path, const std::u16string& printerName,
                                   std::ostream& errors);

// `host probe`: loads the graphics library that the printer's driver names,
// enables it as the engine would (engine version 0x30000), lists its DDI
// table and its driver information, and what its GDIINFO reports for a
// paper and orientation (a PDEV enabled with the DEVMODE an application
// asking for them hands over): the lines "physical offset X Y" (where the
// printable area starts on the paper) and "printable size W H", in device
// pixels; then disables and unloads it.
#pragma once

#include "platform/win32/windows_types.h"

#include <iosfwd>
#include <optional>
#include <string>

/// The page a probe asks GDIINFO about: the platform's paper code and the
/// DEVMODE orientation (1 portrait, 2 landscape); either left out is the
/// printer's own.
struct ProbePage {
    std::optional<SHORT> paper;
    std::optional<SHORT> orientation;
};

/// Answers the process exit code: 0 when the library was enabled and
/// listed with its page, else 1 after a message on `errors`.
int probePrinter(const std::string& printer, const ProbePage& page, std::ostream& out, std::ostream& errors);

// `host probe`: loads the graphics library that the printer's driver names,
// enables it as the engine would (engine version 0x30000), lists its DDI
// table and its driver information, then disables and unloads it.
#pragma once

#include <iosfwd>
#include <string>

/// Answers the process exit code: 0 when the library was enabled and
/// listed, else 1 after a message on `errors`.
int probePrinter(const std::string& printer, std::ostream& out, std::ostream& errors);

// The text rules of the PJL job framing: which texts may stand in a quoted
// value or make up a line, and the checksum the usage line carries.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>
#include <string_view>

/// The universal exit that opens and closes every PJL job.
inline constexpr std::string_view kUniversalExit = "\x1B%-12345X";
inline constexpr std::string_view kLineEnd = "\r\n";

/// Whether `text` may stand inside a quoted PJL value: no control character
/// but the tab, and no double quote. Bytes of 128 and above pass.
bool isPjlText(std::string_view text);

/// Whether `line` (without its line end) is a PJL line a printer reads as
/// one command: it starts with "@PJL", holds no control character but the
/// tab, and its quotes pair up.
bool isPjlLine(std::string_view line);

/// CRC-16/ARC of the bytes, 0 answered as 0xFFFF so that it never reads as
/// "no checksum".
WORD pjlChecksum(std::string_view text);

// The glyph names by which the PostScript writer re-encodes fonts: the
// Windows Latin 1 encoding its bitmap fonts use, and the six code-page
// mapping arrays through which printer-resident fonts show the single-byte
// code pages.
#pragma once

#include "platform/win32/windows_types.h"

#include <array>
#include <string>
#include <string_view>

using GPSEncoding = std::array<std::string_view, 256>;

/// Windows code page 1252 by glyph name; /.notdef for the control codes
/// and the codes 127, 129, 141 to 144, 157, 158 and 160.
const GPSEncoding& stdWinLatin1Encoding();
/// Mapping array `index` (0 to 4; 5 is empty).
GPSEncoding codePageMapping(int index);
/// "/name" for each entry, eight to a line, each line ending in CR LF.
std::string encodingText(const GPSEncoding& encoding);
/// The Unicode value of a Windows code page 1252 code; 0 for the codes the
/// Latin 1 encoding leaves undefined.
WORD latin1Unicode(BYTE code);

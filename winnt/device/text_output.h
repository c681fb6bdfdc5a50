// The arithmetic and tables of text output that need no device: angles and
// lengths of transformed vectors, the character-set codes of the platform's
// character sets and code pages, the code page a TrueType font's naming
// table implies, and whether a printer font's code table covers a code.
#pragma once

#include "platform/win32/windows_types.h"

#include <span>
#include <string_view>
#include <vector>

/// The direction of (a, b) in whole degrees, 0 along the b axis and
/// counting towards the a axis, 0 to 359.
int angleOf(LONG a, LONG b);
/// The smallest integer r with r² ≥ x² + y²; exact for every LONG pair.
LONG vectorLength(LONG x, LONG y);
/// The framework's character-set code of a platform character set; the
/// family name (ANSI code page) tells the two GB2312 forms apart.
LONG characterSetCode(BYTE charSet, std::string_view ansiFamily);
/// The platform character set of a code page; 255 for none.
BYTE charsetForCodePage(DWORD codePage);
/// The code page a TrueType font's (or a collection's first telling
/// member's) naming table implies by its first Microsoft record of a
/// Japanese, Chinese or Korean language; 0 for none or a damaged table.
DWORD codePageFromNames(std::span<const BYTE> fontFile);
/// Whether a printer font's code table (a format-4 character map without
/// format and language words, in 16-bit words) is whole: its length word,
/// segment count and arrays fit the words given.
bool isCodeTableSound(std::span<const WORD> table);
/// The code table a writer gave as text (16-bit words, little-endian, the
/// first the table's length in words), cut to that length; empty when the
/// text is not a sound table, so that a damaged one covers nothing.
std::vector<WORD> codeTableFromText(std::string_view text);
/// Whether the sound code table covers `code`.
int rangeCovers(WORD code, std::span<const WORD> table);

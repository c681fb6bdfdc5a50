// The character-set codes of a font DIMM's entries, from a PCL selection
// string's symbol set and from a PFM file's character set.
#pragma once

#include "platform/win32/windows_types.h"

#include <string_view>

/// The symbol-set value of a selection: after the first character (the "!"
/// form) or the first two, up to the next "!" (respectively escape), the
/// leading decimal number x 32 + the last character - 64; 0 when the part
/// is empty.
DWORD symbolSetValue(std::string_view selection, bool bangForm);
/// The code of a symbol-set value; 0 for an unknown one.
WORD symbolSetCode(DWORD value);
/// The code of a PFM character set; 210 for any other.
WORD pfmCharacterSetCode(BYTE charSet);

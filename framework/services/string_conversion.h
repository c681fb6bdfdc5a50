// The conversions between 8-bit and wide strings used for file names, export
// names and printer data. Both answer 1.
#pragma once

#include <string>

/// Widens every byte to one character of the same value.
int toWideString(const std::string& narrow, std::u16string& wide);
/// Plain ASCII narrows byte for byte; anything else goes through the
/// platform's wide-to-multibyte conversion.
int toNarrowString(const std::u16string& wide, std::string& narrow);

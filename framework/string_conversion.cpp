/*
 * Converts between byte strings and UTF-16. Widening turns each byte into one unit of the same
 * value, while narrowing writes UTF-8, so the two are inverse only for ASCII: byte E9 widens to
 * U+00E9, which narrows to the bytes C3 A9.
 */
#include "framework/string_conversion.h"

#include <algorithm>

namespace {

// The platform's multibyte encoding here is UTF-8, as on Linux generally.
void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

int toWideString(const std::string& narrow, std::u16string& wide) {
    wide.assign(narrow.size(), u'\0');
    // Going through unsigned char prevents sign extension, which would turn byte E9 into FFE9
    // where char is signed.
    std::transform(narrow.begin(), narrow.end(), wide.begin(),
                   [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
    return 1;
}

int toNarrowString(const std::u16string& wide, std::string& narrow) {
    narrow.clear();
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        const bool pairs = c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
                           wide[i + 1] < 0xE000;
        // A surrogate pair becomes one code point and uses up both units: D83D DE00 gives 1F600.
        if (pairs)
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        appendUtf8(c, narrow);
    }
    return 1;
}

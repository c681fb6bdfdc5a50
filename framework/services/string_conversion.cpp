#include "framework/services/string_conversion.h"

#include "platform/win32/code_pages.h"

#include <algorithm>

int toWideString(const std::string& narrow, std::u16string& wide) {
    wide.assign(narrow.size(), u'\0');
    std::transform(narrow.begin(), narrow.end(), wide.begin(),
                   [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
    return 1;
}

int toNarrowString(const std::u16string& wide, std::string& narrow) {
    if (std::all_of(wide.begin(), wide.end(), [](char16_t c) { return c < 0x80; })) {
        narrow.assign(wide.begin(), wide.end());
        return 1;
    }
    narrow = narrowText(wide, CP_ACP);
    return 1;
}

#include "framework/services/string_conversion.h"

#ifdef PD_KERNEL
#include "platform/win32k/engine_images.h"
#else
#include "platform/win32/code_pages.h"
#endif

#include <algorithm>
#include <limits>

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
    narrow = narrowAnsi(wide);
    return 1;
}

std::u16string toWideString(const std::string& narrow) {
    std::u16string wide;
    toWideString(narrow, wide);
    return wide;
}

std::string toNarrowString(const std::u16string& wide) {
    std::string narrow;
    toNarrowString(wide, narrow);
    return narrow;
}

#ifdef PD_KERNEL

namespace {

// The engine counts in 32-bit byte counts; the ANSI code page has one byte
// per character.
constexpr std::size_t kLongestText = std::numeric_limits<ULONG>::max() / 2;

}  // namespace

std::string narrowAnsi(std::u16string_view wide) {
    wide = wide.substr(0, kLongestText);
    std::string narrow(wide.size(), '\0');
    ULONG written = 0;
    EngUnicodeToMultiByteN(narrow.data(), static_cast<ULONG>(narrow.size()), &written, wide.data(),
                           static_cast<ULONG>(wide.size() * sizeof(WCHAR)));
    narrow.resize(std::min<std::size_t>(written, narrow.size()));
    return narrow;
}

std::u16string widenAnsi(std::string_view text) {
    text = text.substr(0, kLongestText);
    std::u16string wide(text.size(), u'\0');
    ULONG written = 0;
    EngMultiByteToUnicodeN(wide.data(), static_cast<ULONG>(wide.size() * sizeof(WCHAR)), &written, text.data(),
                           static_cast<ULONG>(text.size()));
    wide.resize(std::min<std::size_t>(written / sizeof(WCHAR), wide.size()));
    return wide;
}

std::string fileSystemPath(std::u16string_view path) {
    std::string narrow;
    narrow.reserve(path.size());
    for (const char16_t c : path) {
        if (c == 0 || c >= 0x80)
            return {};
        narrow.push_back(static_cast<char>(c));
    }
    return narrow;
}

#else

std::string narrowAnsi(std::u16string_view wide) {
    return narrowText(wide, CP_ACP);
}

std::u16string widenAnsi(std::string_view text) {
    return widenText(text, CP_ACP);
}

std::string narrowUtf8(std::u16string_view wide) {
    return narrowText(wide, CP_UTF8);
}

std::string fileSystemPath(std::u16string_view path) {
    return hostPath(path);
}

#endif

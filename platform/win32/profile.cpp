/*
 * Answers profile reads from registry strings. Both calls go through entry, which finds the
 * section's key, reads the value and narrows it to the ANSI code page; when a step finds nothing,
 * the caller's fallback is used.
 */
#include "platform/win32/profile.h"

#include "platform/win32/code_pages.h"
#include "platform/win32/registry_key.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <optional>
#include <string>

namespace {

std::optional<std::u16string> homeOf(const char* section) {
    if (strcasecmp(section, "Intl") == 0)
        return u"Control Panel\\International";
    return std::nullopt;
}

std::optional<std::string> entry(const char* section, const char* key) {
    // Each step runs only if the one before succeeded, so a null section or key never reaches
    // strcasecmp or widenText.
    const auto home = section && key ? homeOf(section) : std::nullopt;
    const auto handle = home ? RegistryKey::open(*home, HKEY_CURRENT_USER) : std::nullopt;
    const auto text = handle ? handle->readString(widenText(key, CP_ACP).c_str()) : std::nullopt;
    if (!text)
        return std::nullopt;
    return narrowText(*text, CP_ACP);
}

}  // namespace

UINT GetProfileIntA(const char* section, const char* key, int fallback) {
    const auto text = entry(section, key);
    // The first character must be a digit: "-5" gives the fallback, while "12ab" gives 12.
    if (!text || text->empty() || (*text)[0] < '0' || (*text)[0] > '9')
        return static_cast<UINT>(fallback);
    UINT value = 0;
    for (size_t i = 0; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i)
        value = value * 10 + static_cast<UINT>((*text)[i] - '0');
    return value;
}

DWORD GetProfileStringA(const char* section, const char* key, const char* fallback, char* buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    const std::string text = entry(section, key).value_or(fallback ? fallback : "");
    // One byte is kept for the NUL: "abcdef" with size 4 is copied as "abc" and answers 3.
    const size_t length = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<DWORD>(length);
}

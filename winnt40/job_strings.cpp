/*
 * Builds short narrow texts from the account the process runs under, the registry, the system
 * version and the running program's version resource. The functions keep no state and can be
 * called in any order. The computer and domain names share one registry reader, while the
 * application text is put together from single strings of the version block. A failed read gives
 * nothing, except in the system and application texts, which keep their prefix.
 */
#include "winnt40/job_strings.h"

#include "framework/services/string_conversion.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/image_name.h"
#include "platform/win32/registry.h"
#include "platform/win32/system_version.h"
#include "platform/win32/user_name.h"
#include "platform/win32/version_info.h"

#include <array>
#include <cstdio>
#include <vector>

namespace jobstrings {

namespace {

constexpr DWORD kNameChars = 257;
constexpr DWORD kPathChars = 520;
constexpr DWORD kValueBytes = 1024;
constexpr DWORD kOldestNewKernel = 5;

/// A string value of HKEY_LOCAL_MACHINE, cut at its first NUL.
std::optional<std::string> machineString(const char16_t* key, const char16_t* name) {
    HKEY opened = nullptr;
    // A missing key, a value that is not REG_SZ and data over 1024 bytes all give nothing. The key
    // is closed before the status is tested, so no return leaves it open.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    std::array<BYTE, kValueBytes> data{};
    DWORD size = kValueBytes;
    DWORD type = REG_NONE;
    const LONG status = RegQueryValueExW(opened, name, nullptr, &type, data.data(), &size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS || type != REG_SZ || size > kValueBytes)
        return std::nullopt;
    std::u16string value;
    // Registry strings need not end in a NUL, so the size bounds the loop as well, and an odd last
    // byte is dropped. Bytes 41 00 42 00 00 00 give "AB".
    for (DWORD i = 0; i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0)
            break;
        value.push_back(c);
    }
    return toNarrowString(value);
}

/// The program's version text `name` of translation `translation`.
std::optional<std::string> versionText(const std::vector<BYTE>& block, const char* translation, const char* name) {
    std::array<char, 96> query{};
    std::snprintf(query.data(), query.size(), "\\StringFileInfo\\%s\\%s", translation, name);
    std::u16string wideQuery;
    for (const char* c = query.data(); *c; ++c)
        wideQuery.push_back(static_cast<char16_t>(*c));
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), wideQuery.c_str(), &value, &length) || !value)
        return std::nullopt;
    const auto* text = static_cast<const WCHAR*>(value);
    std::u16string wide;
    for (UINT i = 0; i < length && text[i]; ++i)
        wide.push_back(text[i]);
    return toNarrowString(wide);
}

std::optional<std::string> programDescription() {
    std::array<WCHAR, kPathChars> path{};
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), kPathChars);
    DWORD handle = 0;
    // A length equal to the buffer's size means the path was cut, and counts as a failure like 0.
    const DWORD size = length && length < kPathChars ? GetFileVersionInfoSizeW(path.data(), &handle) : 0;
    if (size == 0)
        return std::nullopt;
    std::vector<BYTE> block(size);
    void* value = nullptr;
    UINT bytes = 0;
    if (!GetFileVersionInfoW(path.data(), handle, size, block.data()) ||
        !VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &bytes) || !value || bytes < 4)
        return std::nullopt;
    // The first language and code page, two little-endian words, name the string block to read:
    // bytes 09 04 B0 04 give "040904b0", eight digits plus the NUL. Later pairs are not tried.
    const auto* pair = static_cast<const BYTE*>(value);
    std::array<char, 9> translation{};
    std::snprintf(translation.data(), translation.size(), "%04x%04x", pair[0] | (pair[1] << 8),
                  pair[2] | (pair[3] << 8));
    std::string description;
    for (const char* name : {"FileDescription", "ProductName", "ProductVersion"}) {
        // One missing text drops the whole description, so `application` uses its fixed wording
        // instead of a partial list.
        const std::optional<std::string> text = versionText(block, translation.data(), name);
        if (!text)
            return std::nullopt;
        description += *text + ";";
    }
    return description;
}

}  // namespace

std::optional<std::string> userName() {
    std::array<WCHAR, kNameChars> name{};
    DWORD size = kNameChars;
    if (!GetUserNameW(name.data(), &size))
        return std::nullopt;
    return toNarrowString(name.data());
}

std::optional<std::string> computerName() {
    return machineString(u"System\\CurrentControlSet\\Control\\ComputerName\\ComputerName", u"ComputerName");
}

std::optional<std::string> domainName() {
    return machineString(u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", u"CachePrimaryDomain");
}

std::string operatingSystem() {
    OSVERSIONINFOW version{};
    // GetVersionExW fails unless the structure's size is filled in first.
    version.dwOSVersionInfoSize = sizeof version;
    std::string text = "OS Info: ";
    if (!GetVersionExW(&version))
        return text;
    // NT 4.0 build 1381 gives "OS Info: WinNT Kernel;4.0;1381;", and 5.1 build 2600 gives "OS
    // Info: 5.1;2600;".
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion < kOldestNewKernel)
        text += "WinNT Kernel;";
    // Windows 95 and its successors put version numbers in the build's high word, so only the low
    // word is printed.
    return text + std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) + ";" +
           std::to_string(version.dwBuildNumber & 0xFFFF) + ";";
}

std::string application() {
    return "Application Info: " + programDescription().value_or("Application Context not Available");
}

}  // namespace jobstrings

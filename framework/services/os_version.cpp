/*
 * Finds out which Windows the process runs on and turns the answer into a platform code, a version
 * and a build. In the kernel-mode build, detection answers 0 and leaves its argument alone.
 * Otherwise the basic version query, the extended one and the packed version number are tried in
 * turn, each only when the one before gave no code. A result of kNt4 or kNt5 is then settled by
 * the product options in the registry. The mapping from code to family is built in both variants.
 */
#include "framework/services/os_version.h"

#ifdef PD_KERNEL

// The kernel-mode module has no user-mode version queries: its platform
// services answer the version the engine gave them.
int GOSVersion::detect(GOSVersion&) {
    return 0;
}

#else

#include "platform/win32/error_codes.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_key.h"
#include "platform/win32/system_version.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

constexpr LONG kWin32s = 4;
constexpr LONG kWindows = 5;
constexpr LONG kNt4 = 9;
constexpr LONG kNtServer = 10;
constexpr LONG kNt5 = 13;
constexpr LONG kNt5Other = 14;
constexpr DWORD kNt5ReleaseBuild = 2195;
constexpr DWORD kProductValueRoom = 128;

struct Detected {
    LONG code;
    DWORD major;
    DWORD minor;
    DWORD build;
};

// Minor version 0 gives 6, 10 gives 7 and 90 gives 8. A major version below 4 gives nothing, which
// sends detection on to the extended query.
std::optional<LONG> windowsCode(DWORD major, DWORD minor) {
    if (major < 4)
        return std::nullopt;
    if (minor >= 1 && minor <= 19)
        return 7;
    if (minor > 20)
        return 8;
    return 6;
}

std::optional<LONG> basicCode(const OSVERSIONINFOW& info) {
    switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s: return kWin32s;
    case VER_PLATFORM_WIN32_WINDOWS: return windowsCode(info.dwMajorVersion, info.dwMinorVersion);
    case VER_PLATFORM_WIN32_NT:
        if (info.dwMajorVersion == 4)
            return kNt4;
        // Build 2195 gives kNt5, which the product options may still change; another build gives
        // kNt5Other, which detection leaves as it is.
        if (info.dwMajorVersion == 5)
            return (info.dwBuildNumber & 0xFFFF) == kNt5ReleaseBuild ? kNt5 : kNt5Other;
        return std::nullopt;
    default: return std::nullopt;
    }
}

std::optional<LONG> extendedCode(const OSVERSIONINFOW& info) {
    switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s: return kWin32s;
    case VER_PLATFORM_WIN32_WINDOWS: return kWindows;
    case VER_PLATFORM_WIN32_NT:
        if (info.dwMajorVersion == 4)
            return kNt4;
        if (info.dwMajorVersion == 5)
            return kNt5;
        return std::nullopt;
    default: return std::nullopt;
    }
}

std::optional<Detected> fromQuery(OSVERSIONINFOW& info, std::optional<LONG> (*code)(const OSVERSIONINFOW&)) {
    if (!GetVersionExW(&info))
        return std::nullopt;
    const auto mapped = code(info);
    if (!mapped)
        return std::nullopt;
    return Detected{*mapped, info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber & 0xFFFF};
}

std::optional<Detected> fromBasicQuery() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return fromQuery(info, basicCode);
}

std::optional<Detected> fromExtendedQuery() {
    OSVERSIONINFOEXW extended{};
    extended.dwOSVersionInfoSize = sizeof extended;
    // The extended structure begins with the same fields as the basic one, so both can share one
    // path; the size set above tells the system which of the two it was handed.
    return fromQuery(reinterpret_cast<OSVERSIONINFOW&>(extended), extendedCode);
}

Detected fromPackedVersion() {
    const DWORD packed = GetVersion();
    const DWORD major = packed & 0xFF;
    const DWORD minor = packed >> 8 & 0xFF;
    // A set top bit means the system is not NT. An NT system with major version 6 gets no code
    // from either query but ends here as kNt5, with build 0.
    if (packed & 0x80000000)
        return {major == 3 ? kWin32s : kWindows, major, minor, 0};
    return {major == 4 ? kNt4 : kNt5, major, minor, 0};
}

/// Reads a value into `room` bytes; answers the bytes read or nothing.
std::optional<DWORD> readProductValue(const RegistryKey& key, const WCHAR* name, DWORD room, std::u16string& text) {
    std::u16string buffer(kProductValueRoom / 2, u'\0');
    DWORD size = room;
    if (RegQueryValueExW(key.handle(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // The size is in bytes and may count the terminating NUL: "Winnt" stored in 12 bytes gives 12
    // / 2 = 6, but the NUL sits at 5, so five characters are kept. Without a NUL, find answers
    // npos and the size decides.
    text = buffer.substr(0, std::min<size_t>(size / 2, buffer.find(u'\0')));
    return size;
}

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    return std::ranges::equal(a, b, [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

/// NT workstations and servers differ only in the product options.
std::optional<LONG> productCode() {
    const auto key = RegistryKey::open(u"SYSTEM\\CurrentControlSet\\Control\\ProductOptions");
    std::u16string type;
    const auto typeSize = key ? readProductValue(*key, u"ProductType", kProductValueRoom, type) : std::nullopt;
    if (!typeSize)
        return std::nullopt;
    if (!equalsIgnoringCase(type, u"Winnt"))
        return kNtServer;
    std::u16string suite;
    return readProductValue(*key, u"ProductSuite", *typeSize, suite) ? kNt5 : kNt4;
}

}  // namespace

int GOSVersion::detect(GOSVersion& out) {
    std::optional<Detected> found = fromBasicQuery();
    if (!found)
        found = fromExtendedQuery();
    if (!found)
        found = fromPackedVersion();
    if (found->code == kNt4 || found->code == kNt5) {
        const auto product = productCode();
        // Without a product type the whole detection fails, before anything is written to the
        // caller's record.
        if (!product)
            return 0;
        found->code = *product;
    }
    out.platformCode = found->code;
    out.version = found->major << 16 | found->minor;
    out.build = found->build;
    return 1;
}

#endif

int GOSVersion::family(LONG code) {
    switch (code) {
    case 1: return 1;
    case 2:
    case 3:
    case 4: return 2;
    case 5: return 3;
    case 9:
    case 10:
    case 11:
    case 13: return 4;
    case 12: return 6;
    default: return 0;
    }
}

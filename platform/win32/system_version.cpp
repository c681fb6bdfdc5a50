/*
 * Answers both version queries from one shared record, which pinning replaces whole and unpinning
 * sets back to the default. A single lock covers it, so a query never mixes two pinned versions.
 */
#include "platform/win32/system_version.h"

#include "platform/win32/error_codes.h"

#include <mutex>

namespace {

constexpr PinnedVersion kWindows2000{VER_PLATFORM_WIN32_NT, 5, 0, 2195, 0};

std::mutex gVersionLock;
PinnedVersion gVersion = kWindows2000;

}  // namespace

BOOL GetVersionExW(OSVERSIONINFOW* info) {
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::lock_guard guard(gVersionLock);
    // Reached only with an accepted size, so a refused record uses up no failure. With a count of
    // 2, two such calls fail and the third succeeds.
    if (gVersion.failingExtendedQueries > 0) {
        --gVersion.failingExtendedQueries;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->dwMajorVersion = gVersion.major;
    info->dwMinorVersion = gVersion.minor;
    info->dwBuildNumber = gVersion.build;
    info->dwPlatformId = gVersion.platformId;
    info->szCSDVersion[0] = u'\0';
    return TRUE;
}

DWORD GetVersion() {
    std::lock_guard guard(gVersionLock);
    const DWORD notNt = gVersion.platformId == VER_PLATFORM_WIN32_NT ? 0 : 0x80000000;
    // The default version gives 0x08930005: build 2195 is 0x893, above minor 0 and major 5.
    return (gVersion.major & 0xFF) | (gVersion.minor & 0xFF) << 8 | (gVersion.build & 0x7FFF) << 16 | notNt;
}

void pinSystemVersion(const PinnedVersion& version) {
    std::lock_guard guard(gVersionLock);
    gVersion = version;
}

void unpinSystemVersion() {
    std::lock_guard guard(gVersionLock);
    gVersion = kWindows2000;
}

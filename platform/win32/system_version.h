// The platform's version queries. The stand-in reports Windows 2000 (NT 5.0,
// build 2195) unless a test pins another version or makes the queries fail.
#pragma once

#include "platform/win32/windows_types.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};

struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};

/// Fills the record whose dwOSVersionInfoSize names one of the two layouts;
/// any other size fails (ERROR_INSUFFICIENT_BUFFER).
BOOL GetVersionExW(OSVERSIONINFOW* info);

/// The packed version: major in the low byte, minor in the next, the build
/// in the high word with its top bit set when the system is not NT.
DWORD GetVersion();

struct PinnedVersion {
    DWORD platformId;
    DWORD major;
    DWORD minor;
    DWORD build;
    /// How many of the next GetVersionExW calls fail.
    int failingExtendedQueries;
};

void pinSystemVersion(const PinnedVersion& version);
void unpinSystemVersion();

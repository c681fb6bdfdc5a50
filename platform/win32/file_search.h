// Listing a directory's files by a pattern, and file attributes. The search
// runs over the host directory the platform path names; the pattern's '*'
// and '?' match without regard to case, as on the platform. Attributes are
// recorded per path for the process: a file keeps FILE_ATTRIBUTE_NORMAL
// until one is set.
#pragma once

#include "platform/win32/files.h"
#include "platform/win32/windows_types.h"

constexpr DWORD MAX_PATH = 260;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    WCHAR cFileName[MAX_PATH];
};

/// The first file matching `pattern` ("C:\\dir\\*.pfm"), or
/// INVALID_HANDLE_VALUE (last error ERROR_FILE_NOT_FOUND) when none does.
/// Names that do not fit the buffer are passed over.
HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* found);
/// The next match; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found);
BOOL FindClose(HANDLE search);

/// The recorded attributes, INVALID_FILE_ATTRIBUTES for a missing file.
DWORD GetFileAttributesW(const WCHAR* path);
BOOL SetFileAttributesW(const WCHAR* path, DWORD attributes);

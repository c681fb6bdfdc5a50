// The platform's file creation, as far as the driver asks: whether a file
// opens, and creating one. Paths are platform paths (backslashes allowed)
// that name host files through `hostPath`.
#pragma once

#include "platform/win32/windows_types.h"

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

/// Opens or creates the file as `disposition` says; access 0 asks only
/// whether the file is there. Sharing, security and attributes are not
/// kept. Answers INVALID_HANDLE_VALUE and sets the last error on failure.
HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD shareMode, void* securityAttributes, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

/// Copies the file `existing` to `newFile`; with `failIfExists` an existing
/// target is left alone and the copy fails (ERROR_FILE_EXISTS). A missing
/// source fails with ERROR_FILE_NOT_FOUND; the target is written whole or
/// not at all.
BOOL CopyFileW(const WCHAR* existing, const WCHAR* newFile, BOOL failIfExists);

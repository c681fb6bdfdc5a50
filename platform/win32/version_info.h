// The version information of a file (version.dll's calls): the version
// block of the file's resources (resource_file.h) copied into the caller's
// buffer and queried by path. Answered paths: "\VarFileInfo\Translation"
// (one translation: language and code page, two WORDs) and
// "\StringFileInfo\LLLLCCCC\Name" (a NUL-terminated string; LLLL the
// language, CCCC the code page, four hex digits each).
#pragma once

#include "platform/win32/windows_types.h"

/// The bytes the file's version block needs, or 0 (last error
/// ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_FILE_NOT_FOUND). `handle` is
/// set to 0 when given.
DWORD GetFileVersionInfoSizeW(const WCHAR* path, DWORD* handle);
/// Copies the version block into `data` (`length` bytes); FALSE when it
/// does not fit or the file has none.
BOOL GetFileVersionInfoW(const WCHAR* path, DWORD handle, DWORD length, void* data);
/// Finds `subBlock` in a block filled by GetFileVersionInfoW: `*buffer`
/// points into the block and `*length` is the value's size (characters
/// for strings, bytes otherwise). FALSE for a path the block does not hold
/// or a block that is not one.
BOOL VerQueryValueW(const void* block, const WCHAR* subBlock, void** buffer, UINT* length);

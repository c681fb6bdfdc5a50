// Low-level files on the native Zw calls, which the layer binds from the
// engine's "ntdll.dll" image at runtime start. When the image or any of the
// thirteen calls is missing, every operation refuses: the opens answer null,
// the others -1.
//
// Paths are the platform's; a narrow path is in the ANSI code page. Flags,
// share values and the permission bit are those of file_flags.h.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstdint>
#include <functional>

/// A handle, or null.
HANDLE KMFileOpenW(const WCHAR* path, int flags, int permission);
HANDLE KMFileOpenShareW(const WCHAR* path, int flags, int share, int permission);
HANDLE KMFileOpen(const char* path, int flags, int permission);
HANDLE KMFileOpenShare(const char* path, int flags, int share, int permission);
/// 0, or -1.
int KMFileClose(HANDLE handle);
/// The bytes transferred (0 at the end of the file), or -1.
LONG KMFileRead(HANDLE handle, void* buffer, ULONG count);
LONG KMFileWrite(HANDLE handle, const void* buffer, ULONG count);
/// Moves to `offset` from the start (origin 0), the current position (1) or
/// the end (2); the new position, or -1 for a position below 0 or past
/// 0x7FFFFFFE.
LONG KMFileSeek(HANDLE handle, LONG offset, int origin);
/// The file's length or the current position; -1 past 0x7FFFFFFE.
LONG KMFileLength(HANDLE handle);
LONG KMFileTell(HANDLE handle);
/// Deletes the file: 0, or -1.
int KMFileDelete(const char* path);

// Beyond the low-level calls: what a shared directory needs. Every name is
// opened as itself, never through a link.

/// Whether anything stands at the name: a file, held or not, a link (even
/// one that leads nowhere), a directory.
bool KMFileExists(const char* path);
/// Whether the caller may delete what stands at the name (its owner may),
/// asked without opening it; the engine's last error is left as it was.
bool KMFileMayDelete(const char* path);
/// How many names the open file has, or -1.
LONG KMFileLinks(HANDLE handle);
/// The open file's number on its volume, which no other file there has
/// while it lives: 0, or -1.
int KMFileIndex(HANDLE handle, std::uint64_t& index);
/// Makes the open file `length` bytes long: 0, or -1.
int KMFileSetLength(HANDLE handle, LONG length);
/// Whether the file goes as the handle closes (the handle must have been
/// opened for deletion: the temporary flag): 0, or -1.
int KMFileSetDeleteOnClose(HANDLE handle, bool deletes);
/// Calls `each` with the name of every entry of the directory; false when
/// it cannot be listed.
bool KMFileList(const char* directory, const std::function<void(const char*)>& each);

// In a directory held open: each of these takes the directory's handle and
// a name in it (or null and a whole path), so that the name is found there
// whatever stands at the directory's own name meanwhile.

HANDLE KMFileOpenShareIn(HANDLE directory, const char* name, int flags, int share, int permission);
int KMFileDeleteIn(HANDLE directory, const char* name);
bool KMFileExistsIn(HANDLE directory, const char* name);
/// `KMFileMayDelete` of a file, or of a directory when `isDirectory`.
bool KMFileMayDeleteIn(HANDLE directory, const char* name, bool isDirectory);
/// `KMFileIndex` of what stands at the name, a directory when
/// `isDirectory`, opened as itself for its attributes alone, which no other
/// handle refuses: 0, or -1.
int KMFileIndexIn(HANDLE directory, const char* name, bool isDirectory, std::uint64_t& index);
/// The directory at the name, opened as itself for listing and deletion:
/// made here (only where nothing stands at the name) when `make`, else the
/// one there, which only its owner may open so, and only while no handle
/// holds it. It goes as the handle closes, when it is empty. Null when
/// refused, held or missing.
HANDLE KMDirectoryOpenIn(HANDLE directory, const char* name, bool make);
/// `KMFileList` of a directory open as `KMDirectoryOpenIn` opens it.
bool KMDirectoryList(HANDLE directory, const std::function<void(const char*)>& each);

/// The wide form of a narrow path, in a kernel heap block (KMFree) of
/// 4 x length + 4 bytes; null for a path too long for a counted string.
WCHAR* KMWidePath(const char* path);

/// For the runtime: binds the calls and registers their release for
/// runtime stop.
void KMFileBindingStart();

// The module loader: shared libraries loaded by name and their exports found
// by name, over dlopen. The loader keeps a use count per module, as the
// platform's does: each successful LoadLibraryW needs its own FreeLibrary,
// and the code stays mapped until the last one.
#pragma once

#include "platform/win32/windows_types.h"

using HMODULE = struct ModuleHandle*;
using FARPROC = void (*)();

/// The module at `path` (UTF-16), loaded or with its use count raised; null
/// when it cannot be loaded. A file name without an extension gets the
/// host's library extension.
HMODULE LoadLibraryW(const WCHAR* path);
/// LoadLibraryW of the path in the ANSI code page.
HMODULE LoadLibraryA(const char* path);
/// The export named `name`, or null.
FARPROC GetProcAddress(HMODULE module, const char* name);
/// Lowers the use count; answers FALSE for a null handle.
BOOL FreeLibrary(HMODULE module);

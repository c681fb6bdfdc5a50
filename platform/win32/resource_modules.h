// Modules as holders of resources. A library loaded with LoadLibraryW keeps
// its resources in the resource file of its stem beside it (libpdui5.so:
// libpdui5.rc, see resource_file.h). A resource file loaded by name, or any
// file loaded with LOAD_LIBRARY_AS_DATAFILE, is a data module: it has
// resources but no code, so GetProcAddress finds nothing in it. Data module
// handles are small numbers; FreeLibrary releases them as it releases
// libraries.
#pragma once

#include "platform/win32/module_loader.h"
#include "platform/win32/resource_file.h"

#include <memory>

constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;

/// LoadLibraryW, or with LOAD_LIBRARY_AS_DATAFILE a data module of the
/// file's resources (a library's: those of its stem's file). `file` must be
/// null. Null with ERROR_FILE_NOT_FOUND or ERROR_INVALID_DATA when there is
/// nothing to load.
HMODULE LoadLibraryExW(const WCHAR* path, HANDLE file, DWORD flags);

/// Whether `module` is of the data modules' kind, open or already released
/// (never a library's handle).
bool isDataModuleHandle(HMODULE module);
/// Lowers a data module's use count; false when `module` is none.
bool releaseDataModule(HMODULE module);
/// The host path of an open data module's file; empty for any other
/// handle.
std::string dataModuleFile(HMODULE module);
/// A data module of the resource file at the host path, or null.
HMODULE loadDataModule(const std::string& hostFile);

/// The resources of a library or data module, or null when it has none or
/// its file is malformed. The answer stays valid while it is held.
std::shared_ptr<const ResourceFile> moduleResources(HMODULE module);
/// The resources of the file at a platform path: a resource file itself, or
/// the resource file of a library's stem.
std::shared_ptr<const ResourceFile> fileResources(const WCHAR* path);

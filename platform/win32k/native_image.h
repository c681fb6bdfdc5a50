// The engine's stand-in for the native image "ntdll.dll": its exports by
// name, over the host's files. Private to the engine's image calls.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/windows_types.h"

namespace win32k {

/// The address of the native export `name` (ignoring what tests withhold),
/// or null for a name the image does not have.
void* nativeExport(std::string_view name);
/// Whether a test withholds `name` from images loaded now.
bool nativeExportWithheld(std::string_view name);
/// Whether a test has the disk refuse to grow the file at the host `path`
/// to `size` bytes (refuseModuleGrowth).
bool moduleGrowthRefused(const std::string& path, ULONG size);

}  // namespace win32k

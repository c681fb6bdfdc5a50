// The engine's stand-in for the native image "ntdll.dll": its exports by
// name, over the host's files. Private to the engine's image calls.
#pragma once

#include <string_view>

namespace win32k {

/// The address of the native export `name` (ignoring what tests withhold),
/// or null for a name the image does not have.
void* nativeExport(std::string_view name);
/// Whether a test withholds `name` from images loaded now.
bool nativeExportWithheld(std::string_view name);

}  // namespace win32k

// Loads bytes as a font spool file into a download table and lets go of
// whatever came in, so that the mutation test and the fuzz entry point drive
// the same path. Damage may make the load fail; it must never crash, read
// past the file or leak.
#pragma once

#include "platform/win32/windows_types.h"

#include <span>
#include <string>

class GDownloadTable;

/// Writes `bytes` to `path`, loads them into `table`, then drops what the
/// load brought in and removes the file.
void exerciseSpoolFile(GDownloadTable& table, const std::string& path, std::span<const BYTE> bytes);

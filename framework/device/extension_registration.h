// How the user interface installs or removes a device extension: through a
// per-printer session that the driver server opens for the printer and
// closes again when the change is made.
#pragma once

#include "platform/win32/windows_types.h"

#include <memory>
#include <string>

class GPrinterRecord;

/// Opens a session for the printer `record` names, asks its printer instance
/// to install (`remove` 0) or remove the extension in library `library`
/// (`GPrinterInstance::changeExtension`) and closes the session. Answers that
/// status, or 1 when no session opens.
WORD registerExtension(std::unique_ptr<GPrinterRecord> record, const std::string& library, int remove);

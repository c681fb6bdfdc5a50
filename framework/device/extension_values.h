// The answers to a job module's value queries: facts about the job (writer,
// paper, orientation, media type, sources, bin, finishing, resolution,
// copies, installed options), each as a small code from a range of its own,
// so that a module never sees the driver's internal setting values.
//
// Where a setting is read depends on the command the extension manager was
// last given: the command's bundle for what that command carries, the job's
// document settings for the rest.
#pragma once

#include "platform/win32/windows_types.h"

#include <string_view>

struct ExtensionContext;

/// Answers 0 with `*result` written, 1 when the value is not available (the
/// result untouched), 3 for an unknown type. The type is taken modulo 65536.
WORD queryValue(DWORD valueType, SHORT* result, const ExtensionContext* context);

/// The code of a device paper size, 59 for a size without one.
SHORT paperSizeCode(SHORT value);
/// The code of a media-type name (whole, case-sensitive), 83 for other names.
SHORT mediaTypeCode(std::string_view name);
/// The code of a device tray id; ids without one pass unchanged.
SHORT trayCode(SHORT value);

// What the printer reported of itself, copied into the document settings:
// when the printer configured itself (status 313 is 2), its memory, its
// duplex unit, its media types and its paper-handling accessories go into
// group 365 of the settings the sheets edit, where the pages show them.
// The source is group 228 of the printer stage's configuration.
#pragma once

#include "platform/win32/windows_types.h"

struct GUIData;

/// Copies the reported facts of the record's printer into the record's
/// document settings; answers 0.
WORD copyAutoConfiguration(GUIData& record);

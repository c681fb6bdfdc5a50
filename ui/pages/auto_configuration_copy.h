// What the printer reported of itself, copied into the document settings:
// when the printer configured itself (status 313 is 2), its memory, its
// duplex unit, its media types and its paper-handling accessories go into
// group 365 of the settings the sheets edit, where the pages show them.
// The source is group 228 of the printer stage's configuration.
#pragma once

#include "platform/win32/windows_types.h"

struct GUIData;

/// The accessories recognised by part number: the first sets 275, the
/// second is listed under the third's number in 315.
constexpr const char* kFeederPartNumber = "PD4401A";
constexpr const char* kTrayPartNumber = "PD4402A";
constexpr const char* kTrayListedPartNumber = "PD4402B";
/// The stacker among the output accessories (316), whose bins keep the
/// stacker's own output-bin code.
constexpr const char* kStackerPartNumber = "PD4403A";

/// Copies the reported facts of the record's printer into the record's
/// document settings; answers 0.
WORD copyAutoConfiguration(GUIData& record);

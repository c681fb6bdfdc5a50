// Setting values to the string ids of their names in the UI resource
// module, shared by several tabs. Each answers kNoNameId for a value it
// does not know.
#pragma once

#include "platform/win32/windows_types.h"

class GUIContext;

constexpr WORD kNoNameId = 0xFFFF;

/// The name of a tray: the string of the mapping with that item id in the
/// context's OS tray map.
WORD trayNameId(SHORT trayId, GUIContext& context);
WORD outputDeviceNameId(int value);
WORD resolutionNameId(int value);
WORD bookletNameId(int value);
WORD pageOrderNameId(int value);
WORD modelNameId(int value);

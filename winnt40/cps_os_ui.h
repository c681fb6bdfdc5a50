// The glue between the common property-sheet host and the UI extension
// modules that fill the pages. Until the modules exist there are no pages:
// every operation answers 0.
#pragma once

#include "platform/win32/windows_types.h"

struct GUIData;

class GCPSOSUI {
public:
    /// Builds the modules' pages and adds them to the host; non-zero when
    /// any page was added.
    WORD create(GUIData* record, WORD code);
    WORD destroy(GUIData* record);
};

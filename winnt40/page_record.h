// The record each property-sheet page entry's lParam points to: the glue
// makes one per entry, the host's answer and the page's life are kept in
// it, and the module that fills the entry leaves its page object in it.
// Pointers are native.
#pragma once

#include "platform/user/window_messages.h"

class GPropertyPage;
struct GUIData;

struct GHostPageRecord {
    DWORD size;
    /// The page's window once it is initialised, or null.
    HWND window;
    /// What the host answered when the page was added; null when refused.
    HANDLE pageHandle;
    /// The glue's copy of the call record (borrowed).
    GUIData* record;
    DWORD created;
    DWORD released;
    /// The filling module's page object (owned by that module).
    GPropertyPage* page;
};

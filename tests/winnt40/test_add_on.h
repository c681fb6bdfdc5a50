// The device-extension add-on of the extension-page tests: its
// "ZQExt_QueryInterface" fills the callback table (or refuses), its page
// callback reports the scripted number of pages and describes them as
// dialogs 300, 301, ... with the scripted flags. A test scripts it through
// "ScriptAddOn" and reads its calls through "AddOnCalls".
#pragma once

#include "platform/win32/windows_types.h"

struct AddOnScript {
    int refuse = 0;
    WORD pages = 0;
    /// The page callback's answer in the counting and the filling call.
    WORD countAnswer = 0;
    WORD fillAnswer = 0;
    /// What the filling call reports back as the count (the pages when 0).
    WORD reportedFill = 0;
    DWORD flags = 0;
    /// The release callback's answer; no release callback when negative.
    int release = 7;
};

extern "C" {
using ScriptAddOnFunction = void (*)(const AddOnScript* script);
/// "QUERY;COUNT;FILL 2;RELEASE;" since the last script.
using AddOnCallsFunction = const char* (*)();
}

// The scripted UI extension module of the glue tests: a library exporting
// the five UI_ functions, whose answers a test sets through
// "ScriptUIModule" and whose calls it reads through "ScriptedModuleCalls".
// The filling call fills entries from the given index with its own page
// (dialog 100 of its resource file), at most up to the copy's page count.
// Its pages pass every message to the glue's hook.
#pragma once

#include "platform/win32/windows_types.h"

struct ScriptedModuleScript {
    WORD version = 2;
    /// The answers of the counting and the filling call.
    WORD count = 0;
    WORD fill = 0;
    WORD configToSettings = 0;
    WORD settingsToConfig = 0;
    /// The module's own handle, for the entries' instance.
    void* module = nullptr;
};

extern "C" {
using ScriptUIModuleFunction = void (*)(const ScriptedModuleScript* script);
/// "INITIALIZE 0 of 0;INITIALIZE 5 of 8;DESTROY;" since the last script.
using ScriptedModuleCallsFunction = const char* (*)();
}

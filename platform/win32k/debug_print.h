// The engine's debug output: `prefix` then the formatted text, written to
// standard error unless a test captures it (engine_test_hooks.h).
#pragma once

#include <cstdarg>

extern "C" {

void EngDebugPrint(const char* prefix, const char* format, va_list arguments);

}  // extern "C"

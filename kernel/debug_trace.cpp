/*
 * Both functions pack their variable arguments into a va_list, since EngDebugPrint takes the list
 * rather than the arguments themselves.
 */
#include "kernel/debug_trace.h"

#include "platform/win32k/debug_print.h"

void KMDebugPrint(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    EngDebugPrint("", format, arguments);
    va_end(arguments);
}

void KMTrace(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    EngDebugPrint("", format, arguments);
    va_end(arguments);
}

// The kernel layer's text output. Trace text (the heap report, guard and
// file messages) goes to the engine's debug print; the assertion hook does
// nothing, as no runtime is there to stop.
#pragma once

/// printf-style text through EngDebugPrint with an empty prefix.
void KMDebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Where the layer's own diagnostics go: the debug print.
void KMTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// The assertion hook: does nothing.
inline void KMAssert(bool /*condition*/) {}

// The kernel layer's text output. Trace text (the heap report and guard
// messages) goes to the engine's debug print; the file layer's messages,
// one or more for every file opened or deleted, would grow the debug output
// with every page spooled and are dropped, as a delivered build drops all
// its traces; the assertion hook does nothing, as no runtime is there to
// stop.
#pragma once

/// printf-style text through EngDebugPrint with an empty prefix.
void KMDebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Where the layer's own diagnostics go: the debug print.
void KMTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// The file layer's per-file messages: dropped.
inline void KMFileTrace(const char* /*format*/, ...) __attribute__((format(printf, 1, 2)));
inline void KMFileTrace(const char*, ...) {}
/// The assertion hook: does nothing.
inline void KMAssert(bool /*condition*/) {}

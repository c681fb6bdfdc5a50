// A stdio-like file on the module-mapped back end (mapped_file.h): open by
// mode string, items read and written, seek and tell, character input, and
// end-of-file and error flags. Streams and records come from the kernel
// heap, so the runtime must be started; a stream is used by one thread at a
// time.
//
// Modes: "r", "w" (create, truncate) or "a" (create, append) first; then
// any of "+" (read and write), "b", "t", "D" (temporary), "R" or "S"
// (access hints), "T" (short-lived), "c", "n"; other characters are ignored,
// as the C library ignores them.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstddef>

struct KMStream;

/// The open stream, or null.
KMStream* KMMapFileOpen(const char* path, const char* mode);
/// Closes and frees the stream: 0, or -1 when the file could not be left
/// at its length.
int KMMapFileClose(KMStream* stream);
/// Whole items read; fewer than `count` sets the end-of-file flag.
std::size_t KMMapFileRead(void* buffer, std::size_t size, std::size_t count, KMStream* stream);
/// Whole items written.
std::size_t KMMapFileWrite(const void* buffer, std::size_t size, std::size_t count, KMStream* stream);
/// The next byte (0 to 255), or -1.
int KMMapFileGetc(KMStream* stream);
/// Steps back over the byte just read and answers `c` (the next read takes
/// the byte from the file again); -1 at the start of the file.
int KMMapFileUngetc(int c, KMStream* stream);
/// 0, or -1. A seek clears the end-of-file flag.
int KMMapFileSeek(KMStream* stream, LONG offset, int origin);
LONG KMMapFileTell(KMStream* stream);
/// 0: the data stays in the mapped file until close.
int KMMapFileFlush(KMStream* stream);
void KMMapFileClearErr(KMStream* stream);
bool KMMapFileEof(const KMStream* stream);
bool KMMapFileError(const KMStream* stream);
/// Deletes the file: 0, or -1.
int KMRemove(const char* path);

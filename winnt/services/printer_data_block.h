// A block of bytes of any length kept in printer data, in the layout the
// platform's printer data allows: a REG_DWORD value under the block's name
// holding the chunk count K = length / 248 + 1, and REG_BINARY values named
// "<name>:<i>" for i = 0 to K - 1 holding 248 bytes each, the last the rest
// (0 to 247 bytes; a length that is a multiple of 248 ends in an empty
// chunk).
//
// A write leaves the old block or the new one, never none and never a mix,
// whoever else reads or writes and wherever the writer stops. Every read and
// write holds the printer's printer-data mutex (one per printer, shared by
// all processes). A write first puts the whole new block under the staging
// name "<name>:next", its count last; from the moment that count stands,
// the staged block is the stored one: readers take it from there, and the
// write (or the next one, when a writer died first) copies it over the
// block and then removes it. Reading refuses a count that would claim more
// than 16 MiB, and any missing or mistyped chunk.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>
#include <vector>

namespace printerdatablock {

constexpr DWORD kChunkSize = 248;
constexpr DWORD kMaxBlockSize = 16 * 1024 * 1024;

/// Answers 1 when the new block is the stored one, else 0 (the old block
/// stays).
int write(HANDLE printer, const std::u16string& name, const BYTE* data, DWORD length);

/// Reads the block into `buffer` (room for `capacity` bytes): 1 and its
/// length in `*length`. With no buffer or no room: 1 and the room it needs
/// (count x 248); with too little room: 0 and the room it needs; 0 when the
/// block is missing, too large or damaged.
int read(HANDLE printer, const std::u16string& name, BYTE* buffer, DWORD capacity, DWORD* length);

/// Reads the whole block into `bytes` under one hold of the lock, so that a
/// block rewritten meanwhile is read as it was or as it became, never sized
/// by one and read as the other: 1, else 0 (missing, too large or damaged;
/// `bytes` is left as it was).
int readWhole(HANDLE printer, const std::u16string& name, std::vector<BYTE>& bytes);

}  // namespace printerdatablock

// What tests change in the kernel engine stand-in: a pool that refuses, a
// pinned clock, captured debug output, withheld exports of the native
// image and a disk that is full for some files. Every hook applies process-wide until it is undone.
#pragma once

#include "platform/win32k/engine_time.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace win32k {

/// The pool grants `granted` more blocks, then refuses every request until
/// `stopRefusingMemory`.
void refuseMemoryAfter(std::uint64_t granted);
void stopRefusingMemory();
/// From now on the pool counts its blocks; a program calls this before its
/// first allocation (a static initialiser), so that every free was counted.
void countMemoryBlocks();
/// Blocks of EngAllocMem not yet freed, while counting.
std::uint64_t liveMemoryBlocks();

/// EngLoadModuleForWrite, and a native write past a file's end, refuse to
/// grow the file to `size` bytes, as a full disk does, when `refuses`
/// answers true for the file's host path and that size; an empty function
/// lets every file grow again.
void refuseModuleGrowth(std::function<bool(std::string_view path, ULONG size)> refuses);

/// EngQueryLocalTime answers `time` until `unpinLocalTime`.
void pinLocalTime(const ENG_TIME_FIELDS& time);
void unpinLocalTime();

/// Every EngDebugPrint text (prefix included) goes to `sink` instead of
/// standard error; an empty function restores standard error.
void captureDebugPrint(std::function<void(std::string_view)> sink);

/// The native image ("ntdll.dll") answers no address for the export `name`
/// until `offerAllNativeExports` brings every one back.
void withholdNativeExport(std::string_view name);
void offerAllNativeExports();

}  // namespace win32k

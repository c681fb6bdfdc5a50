// Files opened as engine modules: the file is mapped into memory, read and
// written there, and grown by reloading it larger. The logical length is
// what close leaves in the file; the mapping may be larger (growth slack).
//
// Every operation holds the record's semaphore, so one record may be used
// from several threads. A record is built by KMMappedOpen and released by
// KMMappedClose; the caller owns its memory.
#pragma once

#include "platform/win32k/engine_semaphore.h"

#include <cstdint>

struct KMMappedFile {
    std::uint16_t mode;        ///< 0 read-only, 2 writable, 6 writable appending
    std::int32_t position;     ///< -1 when closed
    std::uint8_t* view;
    std::uint32_t length;
    std::uint32_t capacity;    ///< bytes mapped
    HSEMAPHORE lock;           ///< created by the caller before open
    HANDLE module;
    WCHAR* path;               ///< heap copy, for reloading
};

/// Opens `path` with the low-level flags into `record` (whose lock exists):
/// the record, or null (position -1, no view). The share value is not
/// checked; the permission bit makes a created file writable.
KMMappedFile* KMMappedOpen(const WCHAR* path, int flags, int share, int permission, KMMappedFile* record);
/// The bytes read (fewer at the end), or -1.
std::int32_t KMMappedRead(void* buffer, std::uint32_t count, KMMappedFile* record);
/// The bytes written, or -1 (a read-only record, no room).
std::int32_t KMMappedWrite(const void* buffer, std::uint32_t count, KMMappedFile* record);
/// The new position, or -1. A writable file grows to a target past its end;
/// a read-only one keeps its length and reads nothing there.
std::int32_t KMMappedSeek(std::int32_t offset, int origin, KMMappedFile* record);
std::int32_t KMMappedLength(KMMappedFile* record);
std::int32_t KMMappedTell(KMMappedFile* record);
/// Unmaps the file, leaving a written file exactly `length` bytes long:
/// 1, or 0 when that failed. The path copy is the caller's to free.
int KMMappedClose(KMMappedFile* record);

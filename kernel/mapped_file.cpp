/*
 * Reads and writes a file as memory, through a view the engine maps when it loads the file as a
 * module. A record keeps the module, its view, the view's size as capacity, and the length that
 * counts as file content, which may be smaller. Writes past the capacity close the file and load
 * it again larger; closing a writable record cuts the file back to its length. The public calls
 * hold the record's semaphore, which must exist before the open, and the helpers that change a
 * record rely on that hold.
 */
#include "kernel/mapped_file.h"

#include "kernel/file_flags.h"
#include "kernel/heap.h"
#include "kernel/native_file.h"
#include "kernel/semaphore.h"
#include "platform/win32k/engine_images.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint16_t kWritable = 2;
constexpr std::uint16_t kAppending = 4;
// Spare room added when a write outgrows the view, so that a run of small writes does not reload
// the file each time.
constexpr std::uint32_t kSlack = 4096;
// Positions are signed 32-bit values.
constexpr std::int64_t kLargestSize = 0x7FFFFFFF;

// Marks the record closed for isOpen. Path and mode are left alone, because mappedFileGrow reloads
// by that path and the next close still needs the mode.
void forget(KMMappedFile* record) {
    record->position = -1;
    record->view = nullptr;
    record->length = 0;
    record->capacity = 0;
    record->module = nullptr;
}

bool isOpen(const KMMappedFile* record) {
    return record->module != nullptr && record->position >= 0;
}

WCHAR* mappedFileCopyOf(const WCHAR* path) {
    std::size_t length = 0;
    while (path[length])
        ++length;
    auto* copy = static_cast<WCHAR*>(KMMalloc((length + 1) * sizeof(WCHAR)));
    if (copy)
        std::memcpy(copy, path, (length + 1) * sizeof(WCHAR));
    return copy;
}

// The view may sit at a new address after each call, so a pointer into an older one must not be
// kept across a growth.
void map(KMMappedFile* record) {
    ULONG size = 0;
    record->view = static_cast<std::uint8_t*>(EngMapModule(record->module, &size));
    record->capacity = size;
}

// Leaves the file `length` bytes long. The engine reloads a module at its
// present size when asked for 0 bytes, so an empty file is emptied through a
// truncating open instead, or it would keep the slack of its last growth.
bool cutTo(const WCHAR* path, std::uint32_t length) {
    if (length == 0) {
        HANDLE file = KMFileOpenW(path, KM_O_WRONLY | KM_O_TRUNC, KM_S_IWRITE);
        return file && KMFileClose(file) == 0;
    }
    HANDLE module = EngLoadModuleForWrite(const_cast<WCHAR*>(path), length);
    if (!module)
        return false;
    ULONG size = 0;
    // Mapped only to learn the size the engine really gave the file, which decides the answer.
    EngMapModule(module, &size);
    EngFreeModule(module);
    return size == length;
}

// The caller holds the lock. Answers 1 when the file is closed at its proper length, 0 when the
// cut failed or nothing was open. The module is released before cutTo opens the same file again,
// and forget comes last because it clears the length the cut uses.
int closeLocked(KMMappedFile* record) {
    if (!record->module) {
        forget(record);
        return 0;
    }
    EngFreeModule(record->module);
    const bool ok = !(record->mode & kWritable) || cutTo(record->path, record->length);
    forget(record);
    return ok ? 1 : 0;
}

bool mappedFileGrow(KMMappedFile* record, std::uint32_t size) {
    // Closing clears position and length, so they are saved first and put back once the larger
    // view is there. When growing fails the record stays closed, and later reads, writes and seeks
    // answer -1.
    const KMMappedFile saved = *record;
    closeLocked(record);
    record->module = EngLoadModuleForWrite(record->path, size);
    if (!record->module)
        return false;
    map(record);
    if (record->capacity != size) {
        closeLocked(record);
        return false;
    }
    record->position = saved.position;
    record->length = saved.length;
    return true;
}

// Creates a missing file for a creating open; the engine loads only files
// that exist. An exclusive open fails when the file exists.
bool createIfMissing(const WCHAR* path, int flags, int permission) {
    HANDLE file = KMFileOpenW(path, KM_O_WRONLY | KM_O_CREAT | (flags & KM_O_EXCL), permission);
    return file && KMFileClose(file) == 0;
}

}  // namespace

KMMappedFile* KMMappedOpen(const WCHAR* path, int flags, int /*share*/, int permission, KMMappedFile* record) {
    // Done before the first return, so that a failed open leaves a closed record with a null path,
    // which its owner can release.
    forget(record);
    record->path = nullptr;
    const int access = flags & KM_O_ACCESS;
    if (!path || access == KM_O_ACCESS)
        return nullptr;
    const bool create = flags & KM_O_CREAT;
    // A creating open takes its writability from the permission and ignores the access bits;
    // otherwise anything but read-only is writable.
    const bool writing = create ? (permission & KM_S_IWRITE) != 0 : access != KM_O_RDONLY;
    const bool truncate = (flags & KM_O_TRUNC) && !(create && (flags & KM_O_EXCL));
    KMSemaphoreHold hold(record->lock);
    if (create && !createIfMissing(path, flags, permission))
        return nullptr;
    // A truncating open asks for a 4096-byte view and below sets the length to 0; the close then
    // cuts the file to what was written. Size 0 keeps the file's present size.
    record->module = writing ? EngLoadModuleForWrite(const_cast<WCHAR*>(path), truncate ? kSlack : 0)
                             : EngLoadModule(const_cast<WCHAR*>(path));
    if (!record->module)
        return nullptr;
    record->path = mappedFileCopyOf(path);
    if (!record->path) {
        // Without the path the file could be neither grown nor cut later, so the open is given up.
        EngFreeModule(record->module);
        forget(record);
        return nullptr;
    }
    map(record);
    record->position = 0;
    if (!writing) {
        record->mode = 0;
        record->length = record->capacity;
    } else if (truncate) {
        record->mode = kWritable;
        record->length = 0;
    } else {
        record->mode = kWritable;
        record->length = record->capacity;
        if (flags & KM_O_APPEND) {
            record->mode |= kAppending;
            record->position = static_cast<std::int32_t>(record->capacity);
        }
    }
    return record;
}

std::int32_t KMMappedRead(void* buffer, std::uint32_t count, KMMappedFile* record) {
    KMSemaphoreHold hold(record->lock);
    if (!isOpen(record) || (!buffer && count))
        return -1;
    const auto position = static_cast<std::uint32_t>(record->position);
    // A read-only record can be positioned past its end by a seek, and then nothing is left to
    // read. With length 100 and position 90, a request for 20 bytes gets 10.
    const std::uint32_t left = record->length > position ? record->length - position : 0;
    count = std::min({count, left, static_cast<std::uint32_t>(kLargestSize)});
    if (count)
        std::memcpy(buffer, record->view + position, count);
    record->position += static_cast<std::int32_t>(count);
    return static_cast<std::int32_t>(count);
}

std::int32_t KMMappedWrite(const void* buffer, std::uint32_t count, KMMappedFile* record) {
    KMSemaphoreHold hold(record->lock);
    if (!isOpen(record) || !(record->mode & kWritable) || (!buffer && count))
        return -1;
    // Each appending write starts at the current end, wherever a seek or read left the position.
    if (record->mode & kAppending)
        record->position = static_cast<std::int32_t>(record->length);
    const std::int64_t end = std::int64_t{record->position} + count;
    // The slack is counted in, so that a grown size still fits a signed 32-bit value. This also
    // refuses a write ending within 4096 bytes of the limit when no growth is needed.
    if (end + kSlack > kLargestSize)
        return -1;
    // With capacity 4096, 200 bytes at position 4000 end at 4200, so the file is reloaded at 8296
    // bytes. The copy below must use the record's view as it is after this call.
    if (end > record->capacity && !mappedFileGrow(record, static_cast<std::uint32_t>(end + kSlack)))
        return -1;
    if (count)
        std::memcpy(record->view + record->position, buffer, count);
    record->position = static_cast<std::int32_t>(end);
    // Overwriting inside the file leaves the length alone: 20 bytes at position 10 of a 100-byte
    // file keep it at 100.
    record->length = std::max(record->length, static_cast<std::uint32_t>(end));
    return static_cast<std::int32_t>(count);
}

std::int32_t KMMappedSeek(std::int32_t offset, int origin, KMMappedFile* record) {
    KMSemaphoreHold hold(record->lock);
    if (!isOpen(record))
        return -1;
    // Worked out before any growth, which resets and restores the position and length it is based
    // on.
    std::int64_t target = offset;
    if (origin == 1)
        target += record->position;
    else if (origin == 2)
        target += record->length;
    else if (origin != 0)
        return -1;
    if (target < 0 || target > kLargestSize)
        return -1;
    const auto where = static_cast<std::uint32_t>(target);
    // In a writable file, seeking past the end lengthens it: from length 100, a seek to 500 makes
    // the length 500 even if nothing is written. The view grows to exactly that size, without
    // slack. A read-only record just takes the position.
    if (record->mode & kWritable) {
        if (where > record->capacity && !mappedFileGrow(record, where))
            return -1;
        record->length = std::max(record->length, where);
    }
    record->position = static_cast<std::int32_t>(where);
    return record->position;
}

std::int32_t KMMappedLength(KMMappedFile* record) {
    KMSemaphoreHold hold(record->lock);
    return isOpen(record) ? static_cast<std::int32_t>(record->length) : -1;
}

std::int32_t KMMappedTell(KMMappedFile* record) {
    KMSemaphoreHold hold(record->lock);
    return isOpen(record) ? record->position : -1;
}

// A second close finds no module and answers 0. The path and the semaphore stay with the record
// for its owner to release.
int KMMappedClose(KMMappedFile* record) {
    KMSemaphoreHold hold(record->lock);
    return closeLocked(record);
}

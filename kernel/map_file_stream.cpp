/*
 * Gives mapped-file records a stdio face: a mode string becomes open flags, item counts become
 * byte counts, and failures stay behind as flags on the stream. An open builds a record with its
 * semaphore, opens the file into it and wraps it in a stream. Reads, writes and seeks go through
 * that record, which locks itself for each call, and then bring the stream's own position up to
 * date; that position and the flags are not locked. Closing starts with the mapped file, which
 * still needs the record's path and lock, and frees the memory afterwards.
 */
#include "kernel/map_file_stream.h"

#include "kernel/debug_trace.h"
#include "kernel/file_flags.h"
#include "kernel/heap.h"
#include "kernel/mapped_file.h"
#include "kernel/native_file.h"
#include "kernel/semaphore.h"
#include "platform/win32k/engine_images.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr std::uint32_t kEndOfFile = 0x10;
constexpr std::uint32_t kError = 0x20;

// The first letter sets access and creation, and later letters adjust them: "r+" swaps read-only
// for read-write but still creates nothing. Of "R" and "S", and of "t" and "b", whichever comes
// first wins.
bool modeFlags(const char* mode, int& flags) {
    if (!mode)
        return false;
    switch (mode[0]) {
        case 'r': flags = KM_O_RDONLY; break;
        case 'w': flags = KM_O_WRONLY | KM_O_CREAT | KM_O_TRUNC; break;
        case 'a': flags = KM_O_WRONLY | KM_O_CREAT | KM_O_APPEND; break;
        default: return false;
    }
    for (const char* c = mode + 1; *c; ++c) {
        switch (*c) {
            case '+': flags = (flags & ~KM_O_ACCESS) | KM_O_RDWR; break;
            case 'D': flags |= KM_O_TEMPORARY; break;
            case 'R':
                if (!(flags & KM_O_SEQUENTIAL))
                    flags |= KM_O_RANDOM;
                break;
            case 'S':
                if (!(flags & KM_O_RANDOM))
                    flags |= KM_O_SEQUENTIAL;
                break;
            case 'T': flags |= KM_O_SHORT_LIVED; break;
            case 'x':
                // Exclusive applies to creating modes alone, so "rx" opens like "r".
                if (flags & KM_O_CREAT)
                    flags |= KM_O_EXCL;
                break;
            case 't':
                if (!(flags & KM_O_BINARY))
                    flags |= KM_O_TEXT;
                break;
            case 'b':
                if (!(flags & KM_O_TEXT))
                    flags |= KM_O_BINARY;
                break;
            default: break;
        }
    }
    return true;
}

template <typename T>
T* make() {
    void* memory = KMOperatorNew(sizeof(T));
    return memory ? new (memory) T{} : nullptr;
}

// The record must be closed, or never have been opened: closing takes the lock and reads the path,
// and both go here. The path is null after a failed open, which KMFree ignores.
void releaseRecord(KMMappedFile* record) {
    KMFree(record->path);
    KMSemaphoreDelete(record->lock);
    KMOperatorDelete(record);
}

KMMappedFile* openRecord(const char* path, int flags) {
    auto* record = make<KMMappedFile>();
    if (!record)
        return nullptr;
    // Comes before the open because KMMappedOpen takes this lock.
    if (!KMSemaphoreCreate(record->lock)) {
        KMOperatorDelete(record);
        return nullptr;
    }
    WCHAR* wide = KMWidePath(path);
    // The record gets its own copy of the path, so the wide string can go at once. KM_S_IWRITE
    // matters for "w" and "a": a creating open is made writable by its permission, not by its
    // access flags.
    const bool opened = wide && KMMappedOpen(wide, flags, KM_SH_DENYNO, KM_S_IWRITE, record);
    KMFree(wide);
    if (!opened) {
        releaseRecord(record);
        return nullptr;
    }
    return record;
}

// `size` must not be 0; both callers return before that. The division catches products beyond 32
// bits, and the last test keeps the result within a signed count: size 4 and count 0x20000000 give
// 0x80000000, which fits 32 bits but is refused.
bool byteCount(std::size_t size, std::size_t count, std::uint32_t& bytes) {
    if (count > std::numeric_limits<std::uint32_t>::max() / size)
        return false;
    bytes = static_cast<std::uint32_t>(size * count);
    return bytes <= 0x7FFFFFFF;
}

}  // namespace

// `position` points to a heap block of its own, which relative seeks start from. `canRead` is kept
// here because KMMappedRead does not refuse a file opened for writing only.
struct KMStream {
    KMMappedFile* record;
    std::int32_t* position;
    std::uint32_t flags;
    bool canRead;
};

KMStream* KMMapFileOpen(const char* path, const char* mode) {
    int flags = 0;
    KMMappedFile* record = path && modeFlags(mode, flags) ? openRecord(path, flags) : nullptr;
    if (!record) {
        KMFileTrace("--KMMapFileOpen: pHandle = NULL\n");
        return nullptr;
    }
    KMFileTrace("--KMMapFileOpen: %s\n", path);
    auto* stream = make<KMStream>();
    auto* position = static_cast<std::int32_t*>(KMMalloc(sizeof(std::int32_t)));
    if (!stream || !position) {
        // The file is already open at this point, so it has to be closed before its record is
        // freed.
        KMMappedClose(record);
        releaseRecord(record);
        KMFree(position);
        KMOperatorDelete(stream);
        return nullptr;
    }
    *position = record->position;
    *stream = KMStream{record, position, 0, (flags & KM_O_ACCESS) != KM_O_WRONLY};
    return stream;
}

int KMMapFileClose(KMStream* stream) {
    if (!stream)
        return -1;
    // 1 means the file was closed and, if writable, cut to its length. The memory is released
    // whatever the answer.
    const bool closed = KMMappedClose(stream->record) == 1;
    releaseRecord(stream->record);
    KMFree(stream->position);
    KMOperatorDelete(stream);
    return closed ? 0 : -1;
}

std::size_t KMMapFileRead(void* buffer, std::size_t size, std::size_t count, KMStream* stream) {
    if (!stream || size == 0 || count == 0)
        return 0;
    std::uint32_t bytes = 0;
    // With the error flag set, on a write-only stream or for an oversized request, the file is not
    // touched and the read counts as failed.
    const std::int32_t read = !(stream->flags & kError) && stream->canRead && byteCount(size, count, bytes)
                                  ? KMMappedRead(buffer, bytes, stream->record)
                                  : -1;
    if (read < 0) {
        stream->flags |= kError;
        return 0;
    }
    *stream->position += read;
    // A partial last item is not counted, yet its bytes are consumed: with 10 bytes left, 3 items
    // of 4 read 10 bytes, answer 2 and set end-of-file.
    const std::size_t items = static_cast<std::size_t>(read) / size;
    if (items < count)
        stream->flags |= kEndOfFile;
    return items;
}

std::size_t KMMapFileWrite(const void* buffer, std::size_t size, std::size_t count, KMStream* stream) {
    if (!stream || size == 0 || count == 0)
        return 0;
    std::uint32_t bytes = 0;
    // A set end-of-file flag blocks writing until a seek or KMMapFileClearErr lifts it. After
    // success the position is read back rather than added to, because an appending write first
    // moves to the end of the file.
    const std::int32_t written = !(stream->flags & kEndOfFile) && byteCount(size, count, bytes)
                                     ? KMMappedWrite(buffer, bytes, stream->record)
                                     : -1;
    if (written < 0) {
        stream->flags |= kEndOfFile | kError;
        return 0;
    }
    *stream->position = KMMappedTell(stream->record);
    stream->flags &= ~kEndOfFile;
    return static_cast<std::size_t>(written) / size;
}

// The byte is unsigned, so 0xFF comes back as 255 and cannot be taken for the -1 of a failed read.
int KMMapFileGetc(KMStream* stream) {
    unsigned char byte = 0;
    return KMMapFileRead(&byte, 1, 1, stream) == 1 ? byte : -1;
}

// Nothing is pushed back: `c` is not compared with the file, and the step is a relative seek of
// -1, which also clears end-of-file.
int KMMapFileUngetc(int c, KMStream* stream) {
    if (!stream || c == -1 || *stream->position <= 0)
        return -1;
    return KMMapFileSeek(stream, -1, 1) == 0 ? c : -1;
}

int KMMapFileSeek(KMStream* stream, LONG offset, int origin) {
    if (!stream || origin < 0 || origin > 2)
        return -1;
    // Resolved here in 64 bits, so the sum cannot overflow, and passed on as an absolute offset:
    // position 100 with offset -30 and origin 1 gives 70.
    std::int64_t target = offset;
    if (origin == 1)
        target += *stream->position;
    else if (origin == 2)
        target += KMMappedLength(stream->record);
    // Seeking does not lift the error flag; KMMapFileClearErr has to come first.
    if (stream->flags & kError)
        return -1;
    if (target < 0 || target > 0x7FFFFFFF ||
        KMMappedSeek(static_cast<std::int32_t>(target), 0, stream->record) < 0) {
        stream->flags |= kError;
        return -1;
    }
    *stream->position = static_cast<std::int32_t>(target);
    stream->flags &= ~kEndOfFile;
    return 0;
}

LONG KMMapFileTell(KMStream* stream) {
    return stream ? KMMappedTell(stream->record) : -1;
}

int KMMapFileFlush(KMStream* /*stream*/) {
    return 0;
}

void KMMapFileClearErr(KMStream* stream) {
    if (stream)
        stream->flags &= ~(kEndOfFile | kError);
}

bool KMMapFileEof(const KMStream* stream) {
    return stream && (stream->flags & kEndOfFile);
}

bool KMMapFileError(const KMStream* stream) {
    return stream && (stream->flags & kError);
}

int KMRemove(const char* path) {
    return KMFileDelete(path);
}

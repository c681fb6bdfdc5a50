#include "kernel/handle_file.h"

#include "kernel/native_file.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The native calls count in 32-bit lengths and positions.
constexpr std::size_t kLargestTransfer = 0x40000000;
constexpr std::int64_t kLargestOffset = 0x7FFFFFFE;

}  // namespace

KernelHandleFile::~KernelHandleFile() {
    sendPending();
    KMFileClose(fHandle);
}

// What is read ahead first; then a long read goes straight into the
// caller's bytes and a short one fills the buffer.
std::size_t KernelHandleFile::read(void* bytes, std::size_t count) {
    if (!sendPending())
        return 0;
    auto* out = static_cast<std::uint8_t*>(bytes);
    const std::size_t done = takeReadAhead(out, count);
    if (done == count)
        return done;
    dropReadAhead();
    const std::size_t left = count - done;
    if (left >= kBufferBytes || !hasBuffer()) {
        const std::size_t got = readNative(out + done, left);
        fStart += static_cast<std::int64_t>(got);
        return done + got;
    }
    fHeld = readNative(fBuffer.get(), kBufferBytes);
    return done + takeReadAhead(out + done, left);
}

std::size_t KernelHandleFile::write(const void* bytes, std::size_t count) {
    const auto* in = static_cast<const std::uint8_t*>(bytes);
    if (!fWriting)
        dropReadAhead();
    if (fHeld + count > kBufferBytes && !sendPending())
        return 0;
    if (count >= kBufferBytes || !hasBuffer()) {
        const std::size_t put = writeNative(in, count);
        fStart += static_cast<std::int64_t>(put);
        return put;
    }
    std::memcpy(fBuffer.get() + fHeld, in, count);
    fHeld += count;
    fAt = fHeld;
    fWriting = true;
    return count;
}

// Within what is read ahead, or where the writes stand, a seek moves
// nothing in the file: the native position is set only by the next
// transfer that needs it.
bool KernelHandleFile::seek(std::int64_t offset, int origin) {
    std::int64_t base = 0;
    if (origin == SEEK_CUR) {
        base = position();
    } else if (origin == SEEK_END) {
        const LONG length = sendPending() ? KMFileLength(fHandle) : -1;
        if (length < 0)
            return false;
        base = length;
    } else if (origin != SEEK_SET) {
        return false;
    }
    if (offset < -base || offset > kLargestOffset - base)
        return false;
    const std::int64_t target = base + offset;
    if (target == position())
        return true;
    if (!fWriting && target >= fStart && target - fStart <= static_cast<std::int64_t>(fHeld)) {
        fAt = static_cast<std::size_t>(target - fStart);
        return true;
    }
    if (!sendPending())
        return false;
    fStart = target;
    fAt = fHeld = 0;
    return true;
}

std::int64_t KernelHandleFile::tell() {
    return position();
}

bool KernelHandleFile::flush() {
    return sendPending();
}

bool KernelHandleFile::truncate(std::uint64_t length) {
    if (length > static_cast<std::uint64_t>(kLargestOffset) || !sendPending())
        return false;
    dropReadAhead();
    return KMFileSetLength(fHandle, static_cast<LONG>(length)) == 0;
}

// Without memory for a buffer every transfer is a native call.
bool KernelHandleFile::hasBuffer() {
    if (!fBuffer)
        fBuffer.reset(new (std::nothrow) std::uint8_t[kBufferBytes]);
    return fBuffer != nullptr;
}

// The buffer is empty after, whether the pending writes went or not: a
// write the file refused is not tried again.
bool KernelHandleFile::sendPending() {
    if (!fWriting)
        return true;
    const std::size_t pending = fHeld;
    fWriting = false;
    fAt = fHeld = 0;
    const bool sent = writeNative(fBuffer.get(), pending) == pending;
    fStart += static_cast<std::int64_t>(pending);
    return sent;
}

std::size_t KernelHandleFile::takeReadAhead(std::uint8_t* bytes, std::size_t count) {
    const std::size_t taken = std::min(count, fHeld - fAt);
    if (taken > 0)
        std::memcpy(bytes, fBuffer.get() + fAt, taken);
    fAt += taken;
    return taken;
}

void KernelHandleFile::dropReadAhead() {
    assert(!fWriting);
    fStart = position();
    fAt = fHeld = 0;
}

bool KernelHandleFile::placeNative(std::int64_t offset) {
    if (fNative == offset)
        return true;
    const LONG placed = KMFileSeek(fHandle, static_cast<LONG>(offset), SEEK_SET);
    fNative = placed;
    return placed >= 0;
}

// At the buffer's start, `fStart`.
std::size_t KernelHandleFile::readNative(std::uint8_t* bytes, std::size_t count) {
    if (!placeNative(fStart))
        return 0;
    const LONG got = KMFileRead(fHandle, bytes, static_cast<ULONG>(std::min(count, kLargestTransfer)));
    if (got < 0) {
        fNative = -1;
        return 0;
    }
    fNative += got;
    return static_cast<std::size_t>(got);
}

// At the buffer's start, `fStart`; the bytes written.
std::size_t KernelHandleFile::writeNative(const std::uint8_t* bytes, std::size_t count) {
    if (!placeNative(fStart))
        return 0;
    std::size_t done = 0;
    while (done < count) {
        const LONG put =
            KMFileWrite(fHandle, bytes + done, static_cast<ULONG>(std::min(count - done, kLargestTransfer)));
        if (put <= 0) {
            fNative = -1;
            break;
        }
        fNative += put;
        done += static_cast<std::size_t>(put);
    }
    return done;
}

#pragma once

// The PCL 5e writer's output buffer: a fixed-size byte buffer that hands its
// contents to a sink whenever it is full or flushed. Commands are assembled
// in it without allocation, and the output channel sees large writes.
//
// Ownership: a buffer is made by pclBufferCreate and freed by
// pclBufferDelete only; it owns its storage and borrows its sink, which must
// outlive it. Threads: a buffer belongs to one writer and is used on the
// thread that drives the job.
//
// A buffer whose error code is not 0 drops every byte written to it. The
// sink answers delivery failures itself; the buffer never sees them.

#include "platform/win32/windows_types.h"

#include <cstring>
#include <limits>

class GOutputSink;

struct PclBuffer {
    BYTE* storage = nullptr;        // owned
    LONG capacity = 0;              // fixed at creation
    LONG freeBytes = 0;             // bytes still free; capacity - freeBytes are held
    BYTE* writePosition = nullptr;  // always storage + (capacity - freeBytes)
    BYTE* end = nullptr;            // storage + capacity
    LONG total = 0;                 // bytes written since creation, flushes included; saturates
    SHORT errorCode = 0;            // 0 while the buffer is good
    SHORT errorCount = 0;           // errors recorded
    GOutputSink* sink = nullptr;    // borrowed
    LONG context = 0;               // handed back to the sink on every flush
};

constexpr SHORT kPclErrorNone = 0;
constexpr SHORT kPclErrorOutOfMemory = -4;
constexpr SHORT kPclErrorZeroCapacity = -5;
constexpr SHORT kPclErrorNoSink = -8;

/// Answers a new empty buffer of `capacity` bytes, or null when `sink` is
/// null (kPclErrorNoSink), `capacity` is 0 or below (kPclErrorZeroCapacity)
/// or memory runs out (kPclErrorOutOfMemory). `*whyNot`, when given, holds
/// the code, kPclErrorNone on success.
PclBuffer* pclBufferCreate(LONG capacity, GOutputSink* sink, LONG context,
                           SHORT* whyNot = nullptr);

/// Frees the buffer and answers its total. Held bytes are lost: the owner
/// flushes first. A null buffer answers 0.
LONG pclBufferDelete(PclBuffer* buffer);

/// Hands the held bytes (possibly none) to the sink, empties the buffer and
/// answers the sink's status.
WORD pclBufferFlush(PclBuffer* buffer);

/// The out-of-line forms of the appends below, for when the buffer is full,
/// has failed or its total is about to saturate.
PclBuffer* pclBufferPutByteSlow(PclBuffer* buffer, BYTE byte);
void pclBufferPutBytesSlow(PclBuffer* buffer, const BYTE* data, LONG length);

/// Whether `length` bytes fit the free room of a good buffer whose total
/// cannot saturate.
inline bool pclBufferHasRoom(const PclBuffer* buffer, LONG length) {
    constexpr LONG kMaxTotal = std::numeric_limits<LONG>::max();
    return length <= buffer->freeBytes && buffer->errorCode == kPclErrorNone && buffer->total <= kMaxTotal - length;
}

/// Whether `length` bytes go straight into the free room: a byte or a short
/// run that fits, on a good buffer whose total cannot saturate. Writers emit
/// mostly such pieces, so they stay inline; everything else takes the slow
/// path, which behaves the same.
inline bool pclBufferTakesInline(const PclBuffer* buffer, LONG length) {
    constexpr LONG kShortRun = 16;
    return length <= kShortRun && pclBufferHasRoom(buffer, length);
}

/// Appends one byte, first handing the whole contents to the sink when the
/// buffer is full. Answers `buffer`.
inline PclBuffer* pclBufferPutByte(PclBuffer* buffer, BYTE byte) {
    if (!pclBufferTakesInline(buffer, 1))
        return pclBufferPutByteSlow(buffer, byte);
    *buffer->writePosition++ = byte;
    --buffer->freeBytes;
    ++buffer->total;
    return buffer;
}

/// Appends `length` bytes in pieces of what is free, handing the contents
/// to the sink whenever the buffer fills. A length of 0 or below writes
/// nothing.
inline void pclBufferPutBytes(PclBuffer* buffer, const BYTE* data, LONG length) {
    if (length <= 0 || !pclBufferTakesInline(buffer, length)) {
        pclBufferPutBytesSlow(buffer, data, length);
        return;
    }
    std::memcpy(buffer->writePosition, data, static_cast<size_t>(length));
    buffer->writePosition += length;
    buffer->freeBytes -= length;
    buffer->total += length;
}

inline void pclBufferPutBytes(PclBuffer* buffer, const char* data, LONG length) {
    pclBufferPutBytes(buffer, reinterpret_cast<const BYTE*>(data), length);
}

/// Takes in `length` bytes that were written at the write position, where
/// pclBufferHasRoom said they fit.
inline void pclBufferCommit(PclBuffer* buffer, LONG length) {
    buffer->writePosition += length;
    buffer->freeBytes -= length;
    buffer->total += length;
}

/// Announces that `n` bytes are about to be written. The buffer hands out
/// its contents piece by piece, so it never needs room in advance; the font
/// code announces each character descriptor all the same.
inline void pclBufferReserve(PclBuffer* /*buffer*/, LONG /*n*/) {}

#pragma once

// The room rule every writer follows (internal to the stream library).
// Each piece of a value (a tag, one scalar, one whole element) is checked on
// its own: a dead stream takes nothing, and a piece that does not fit the
// room left makes the buffer go to the sink first. So a tag and its value
// may land in two flushes, but no scalar is ever split.
//
// A writer that knows the bytes of several pieces may ask once whether all
// of them fit (xlHasRoom) and store them unchecked: when they fit, no piece
// would have flushed, so the bytes and the flushes are those of the
// piece-by-piece rule. Only near the end of the buffer does it take the
// piece-by-piece path.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pclxl/xl_byte_order.h"
#include "pclxl/xl_stream.h"

/// Records an error: the stream is dead from now on.
void xlRecordError(XLStream* stream, int16_t code);

/// Answers whether the stream is sound and has byteCount bytes of room
/// without a flush.
inline bool xlHasRoom(const XLStream* stream, size_t byteCount) {
    return stream->error == kXLErrorNone && static_cast<size_t>(stream->room) >= byteCount;
}

/// The part of xlMakeRoom that flushes the buffer.
bool xlMakeRoomByFlushing(XLStream* stream, int32_t pieceSize);

/// Readies room for a piece of pieceSize bytes, flushing when needed.
/// Answers false, with nothing to write, when the stream is dead, the flush
/// failed, or the piece is larger than the whole buffer.
inline bool xlMakeRoom(XLStream* stream, int32_t pieceSize) {
    return xlHasRoom(stream, static_cast<size_t>(pieceSize)) || xlMakeRoomByFlushing(stream, pieceSize);
}

/// Moves the cursor past count bytes just stored in room already made.
inline void xlAdvance(XLStream* stream, size_t count) {
    const auto bytes = static_cast<int32_t>(count);
    stream->cursor += bytes;
    stream->room -= bytes;
    stream->written += bytes;
}

/// Stores one scalar in room already made.
template <class T>
void xlStoreScalar(XLStream* stream, T value, XLByteOrder order = XLByteOrder::LowFirst) {
    xlStoreValue(value, order, stream->cursor);
    xlAdvance(stream, sizeof(T));
}

/// Writes one scalar as one piece.
template <class T>
void xlPutValue(XLStream* stream, T value, XLByteOrder order = XLByteOrder::LowFirst) {
    if (xlMakeRoom(stream, sizeof(T)))
        xlStoreScalar(stream, value, order);
}

/// Stores count elements in room already made; the wire order of the host
/// goes as one copy.
template <class T>
void xlStoreElements(XLStream* stream, const T* values, size_t count, XLByteOrder order) {
    const bool hostOrder =
        sizeof(T) == 1 || (order == XLByteOrder::LowFirst && std::endian::native == std::endian::little);
    if (hostOrder)
        std::memcpy(stream->cursor, values, count * sizeof(T));
    else
        for (size_t i = 0; i < count; ++i)
            xlStoreValue(values[i], order, stream->cursor + i * sizeof(T));
    xlAdvance(stream, count * sizeof(T));
}

/// Copies as many whole elements as fit, flushes and goes on, so any count
/// goes through any buffer.
template <class T>
void xlPutElements(XLStream* stream, const T* values, size_t count,
                   XLByteOrder order = XLByteOrder::LowFirst) {
    while (count > 0 && xlMakeRoom(stream, sizeof(T))) {
        size_t take = static_cast<size_t>(stream->room) / sizeof(T);
        if (take > count)
            take = count;
        xlStoreElements(stream, values, take, order);
        values += take;
        count -= take;
    }
}

/// Keeps an array in one buffer where it can: flushes first when it does not
/// fit the room left but fits an empty buffer. An array larger than the
/// whole buffer goes in whole-element pieces rather than overrun it.
template <class T>
void xlPutWholeElements(XLStream* stream, const T* values, size_t count,
                        XLByteOrder order = XLByteOrder::LowFirst) {
    if (stream->error != kXLErrorNone)
        return;
    const size_t fitsEmpty = static_cast<size_t>(stream->size) / sizeof(T);
    const size_t fitsNow = static_cast<size_t>(stream->room) / sizeof(T);
    if (count > fitsNow && count <= fitsEmpty)
        xlFlushStream(stream);
    xlPutElements(stream, values, count, order);
}

/// Answers whether every value fits one byte (0-255); otherwise the stream
/// dies with kXLErrorValueTooLarge, so a caller sends nothing rather than a
/// truncated value.
template <class T>
bool xlFitsBytes(XLStream* stream, const T* values, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (values[i] < 0 || values[i] > 255) {
            xlRecordError(stream, kXLErrorValueTooLarge);
            return false;
        }
    return true;
}

/// Sends values checked by xlFitsBytes as one byte each, as many as fit
/// before each flush.
template <class T>
void xlPutByteValues(XLStream* stream, const T* values, size_t count) {
    while (count > 0 && xlMakeRoom(stream, 1)) {
        const size_t take = std::min(count, static_cast<size_t>(stream->room));
        for (size_t i = 0; i < take; ++i)
            stream->cursor[i] = static_cast<uint8_t>(values[i]);
        xlAdvance(stream, take);
        values += take;
        count -= take;
    }
}

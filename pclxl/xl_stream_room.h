#pragma once

// The room rule every writer follows (internal to the stream library).
// Each piece of a value (a tag, one scalar, one whole element) is checked on
// its own: a dead stream takes nothing, and a piece that does not fit the
// room left makes the buffer go to the sink first. So a tag and its value
// may land in two flushes, but no scalar is ever split.

#include <cstddef>
#include <cstdint>

#include "pclxl/xl_byte_order.h"
#include "pclxl/xl_stream.h"

/// Records an error: the stream is dead from now on.
void xlRecordError(XLStream* stream, int16_t code);

/// Readies room for a piece of pieceSize bytes, flushing when needed.
/// Answers false, with nothing to write, when the stream is dead, the flush
/// failed, or the piece is larger than the whole buffer.
bool xlMakeRoom(XLStream* stream, int32_t pieceSize);

/// Copies a piece made ready by xlMakeRoom into the buffer.
void xlStorePiece(XLStream* stream, const uint8_t* bytes, int32_t count);

/// Writes one scalar as one piece.
template <class T>
void xlPutValue(XLStream* stream, T value, XLByteOrder order = XLByteOrder::LowFirst) {
    uint8_t bytes[sizeof(T)];
    xlStoreValue(value, order, bytes);
    if (xlMakeRoom(stream, sizeof(T)))
        xlStorePiece(stream, bytes, sizeof(T));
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
        for (size_t i = 0; i < take; ++i)
            xlStoreValue(values[i], order, stream->cursor + i * sizeof(T));
        const auto bytes = static_cast<int32_t>(take * sizeof(T));
        stream->cursor += bytes;
        stream->room -= bytes;
        stream->written += bytes;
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

/// Sends values checked by xlFitsBytes as one byte each.
template <class T>
void xlPutByteValues(XLStream* stream, const T* values, size_t count) {
    for (size_t i = 0; i < count && xlMakeRoom(stream, 1); ++i) {
        const auto byte = static_cast<uint8_t>(values[i]);
        xlStorePiece(stream, &byte, 1);
    }
}

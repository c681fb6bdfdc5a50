#include "pcl5e/pcl_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "pipeline/output_sink.h"

namespace {

PclBuffer* refuseCreation(SHORT* whyNot, SHORT code) {
    if (whyNot)
        *whyNot = code;
    return nullptr;
}

void empty(PclBuffer* buffer) {
    buffer->freeBytes = buffer->capacity;
    buffer->writePosition = buffer->storage;
}

// A job larger than the field can count keeps its total at the largest
// value rather than wrapping to a negative count.
void addToTotal(PclBuffer* buffer, LONG count) {
    constexpr LONG kMaxTotal = std::numeric_limits<LONG>::max();
    buffer->total = count > kMaxTotal - buffer->total ? kMaxTotal : buffer->total + count;
}

// The sink is bound to leave the buffer empty; emptying it here as well
// means a sink that forgets can neither receive the same bytes twice nor
// make the next byte land past the end of the storage.
WORD deliver(PclBuffer* buffer) {
    const auto held = static_cast<DWORD>(buffer->capacity - buffer->freeBytes);
    const WORD status = buffer->sink->flush(buffer, buffer->context, buffer->storage, held);
    empty(buffer);
    return status;
}

void putPieces(PclBuffer* buffer, const BYTE* data, LONG length) {
    while (length > 0 && buffer->errorCode == kPclErrorNone) {
        if (buffer->freeBytes == 0)
            deliver(buffer);
        const LONG piece = std::min(length, buffer->freeBytes);
        std::memcpy(buffer->writePosition, data, static_cast<size_t>(piece));
        buffer->writePosition += piece;
        buffer->freeBytes -= piece;
        addToTotal(buffer, piece);
        data += piece;
        length -= piece;
    }
}

}  // namespace

PclBuffer* pclBufferCreate(LONG capacity, GOutputSink* sink, LONG context, SHORT* whyNot) {
    if (!sink)
        return refuseCreation(whyNot, kPclErrorNoSink);
    if (capacity <= 0)
        return refuseCreation(whyNot, kPclErrorZeroCapacity);
    auto* buffer = new (std::nothrow) PclBuffer;
    if (buffer)
        buffer->storage = new (std::nothrow) BYTE[static_cast<size_t>(capacity)];
    if (!buffer || !buffer->storage) {
        delete buffer;
        return refuseCreation(whyNot, kPclErrorOutOfMemory);
    }
    buffer->capacity = capacity;
    buffer->end = buffer->storage + capacity;
    buffer->sink = sink;
    buffer->context = context;
    empty(buffer);
    if (whyNot)
        *whyNot = kPclErrorNone;
    return buffer;
}

LONG pclBufferDelete(PclBuffer* buffer) {
    if (!buffer)
        return 0;
    const LONG total = buffer->total;
    delete[] buffer->storage;
    delete buffer;
    return total;
}

WORD pclBufferFlush(PclBuffer* buffer) {
    return deliver(buffer);
}

PclBuffer* pclBufferPutByteSlow(PclBuffer* buffer, BYTE byte) {
    putPieces(buffer, &byte, 1);
    return buffer;
}

void pclBufferPutBytesSlow(PclBuffer* buffer, const BYTE* data, LONG length) {
    putPieces(buffer, data, length);
}

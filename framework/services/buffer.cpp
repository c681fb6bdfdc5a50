/*
 * Carries a byte block whose ownership can move to a caller, to a clone or into the buffer itself;
 * the owned flag alone decides who frees it.
 */
#include "framework/services/buffer.h"

#include <cstring>
#include <new>

namespace {

BYTE* bufferCopyOf(const BYTE* data, DWORD length) {
    BYTE* copy = new (std::nothrow) BYTE[length];
    if (copy)
        std::memcpy(copy, data, length);
    return copy;
}

}  // namespace

GBuffer::~GBuffer() {
    if (fOwned)
        delete[] fData;
}

BYTE* GBuffer::detach() {
    if (fLength == 0)
        return nullptr;
    if (!fOwned)
        return bufferCopyOf(fData, fLength);
    fOwned = false;
    return fData;
}

std::unique_ptr<GBuffer> GBuffer::clone() {
    // Remembered because detach clears the flag. If the clone cannot be allocated, an owned block
    // is taken back, while a copy made of a borrowed one is freed. An empty buffer gives an empty
    // clone, not null.
    const bool wasOwned = fOwned;
    BYTE* data = detach();
    if (!data && fLength > 0)
        return nullptr;
    auto copy = std::unique_ptr<GBuffer>(new (std::nothrow) GBuffer(data, fLength, true));
    if (!copy) {
        if (wasOwned)
            fOwned = true;
        else
            delete[] data;
    }
    return copy;
}

int GBuffer::makeOwned() {
    if (fLength == 0 || fOwned)
        return 1;
    BYTE* copy = bufferCopyOf(fData, fLength);
    if (!copy)
        return 0;
    fData = copy;
    fOwned = true;
    return 1;
}

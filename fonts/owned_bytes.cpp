#include "fonts/owned_bytes.h"

#include <algorithm>
#include <cstring>
#include <new>

GOwnedBytes::GOwnedBytes(const GOwnedBytes& other) {
    *this = other;
}

GOwnedBytes& GOwnedBytes::operator=(const GOwnedBytes& other) {
    if (this == &other)
        return *this;
    std::unique_ptr<BYTE[]> copy;
    if (other.fLength > 0) {
        copy.reset(new BYTE[other.fLength]);
        std::memcpy(copy.get(), other.fData.get(), other.fLength);
    }
    fData = std::move(copy);
    fLength = other.fLength;
    return *this;
}

GOwnedBytes GOwnedBytes::takeFrom(GBuffer* buffer) {
    GOwnedBytes bytes;
    if (!buffer || buffer->length() == 0)
        return bytes;
    bytes.fData.reset(buffer->detach());
    if (bytes.fData)
        bytes.fLength = buffer->length();
    return bytes;
}

std::unique_ptr<GBuffer> GOwnedBytes::view() const {
    if (fLength == 0)
        return nullptr;
    return std::unique_ptr<GBuffer>(new (std::nothrow) GBuffer(fData.get(), fLength, false));
}

bool GOwnedBytes::operator==(const GOwnedBytes& other) const {
    return fLength == other.fLength && std::equal(fData.get(), fData.get() + fLength, other.fData.get());
}

void GOwnedBytes::save(RWvostream& out) const {
    out << fLength;
    out.put(fData.get(), fLength);
}

bool GOwnedBytes::restore(RWvistream& in) {
    DWORD length = 0;
    in >> length;
    if (in.bad() || length > in.bytesLeft()) {
        in.setBad();
        return false;
    }
    std::unique_ptr<BYTE[]> data(length > 0 ? new BYTE[length] : nullptr);
    in.get(data.get(), length);
    if (in.bad())
        return false;
    fData = std::move(data);
    fLength = length;
    return true;
}

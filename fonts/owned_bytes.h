// A block of bytes a cache owns, with its length; length 0 holds no block.
// The caches store, compare and copy their parts through it.
#pragma once

#include "framework/services/buffer.h"
#include "platform/toolsh/vstream.h"
#include "platform/win32/windows_types.h"

#include <memory>

class GOwnedBytes {
public:
    GOwnedBytes() = default;
    GOwnedBytes(const GOwnedBytes& other);
    GOwnedBytes& operator=(const GOwnedBytes& other);
    GOwnedBytes(GOwnedBytes&& other) noexcept : fData(std::move(other.fData)), fLength(other.fLength) {
        other.fLength = 0;
    }
    GOwnedBytes& operator=(GOwnedBytes&& other) noexcept {
        fData = std::move(other.fData);
        fLength = other.fLength;
        if (this != &other)
            other.fLength = 0;
        return *this;
    }

    /// Takes the bytes of `buffer` (a borrowed block is copied), or nothing
    /// for null, an empty buffer or when no copy can be made.
    static GOwnedBytes takeFrom(GBuffer* buffer);

    DWORD length() const { return fLength; }
    const BYTE* data() const { return fData.get(); }
    bool empty() const { return fLength == 0; }
    /// A new view of the bytes that does not own them; null when empty.
    std::unique_ptr<GBuffer> view() const;
    bool operator==(const GOwnedBytes& other) const;

    /// Length (uint32) and the bytes.
    void save(RWvostream& out) const;
    /// Reads what `save` wrote; a length beyond the bytes left marks the
    /// stream bad before anything is allocated. Answers whether it is good.
    bool restore(RWvistream& in);

private:
    std::unique_ptr<BYTE[]> fData;
    DWORD fLength = 0;
};

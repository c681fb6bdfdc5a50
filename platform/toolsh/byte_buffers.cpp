#include "platform/toolsh/byte_buffers.h"

#include <cstring>

bool RWMemoryBuffer::write(const std::uint8_t* bytes, std::size_t count) {
    if (count > fCapacity - fBytes.size())
        return false;
    fBytes.insert(fBytes.end(), bytes, bytes + count);
    return true;
}

// Readers take most values a few bytes at a time: copies of a fixed size
// are single moves, where a call to copy any size costs more than the copy.
bool RWMemoryReader::read(std::uint8_t* bytes, std::size_t count) {
    if (count > bytesLeft())
        return false;
    switch (count) {
    case 0: break;
    case 1: *bytes = *fWindow; break;
    case 2: std::memcpy(bytes, fWindow, 2); break;
    case 4: std::memcpy(bytes, fWindow, 4); break;
    case 8: std::memcpy(bytes, fWindow, 8); break;
    default: std::memcpy(bytes, fWindow, count); break;
    }
    fWindow += count;
    return true;
}

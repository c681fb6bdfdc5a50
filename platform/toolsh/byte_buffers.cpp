#include "platform/toolsh/byte_buffers.h"

#include <cstring>

bool RWMemoryBuffer::write(const std::uint8_t* bytes, std::size_t count) {
    if (count > fCapacity - fBytes.size())
        return false;
    fBytes.insert(fBytes.end(), bytes, bytes + count);
    return true;
}

bool RWMemoryReader::read(std::uint8_t* bytes, std::size_t count) {
    if (count > bytesLeft())
        return false;
    if (count > 0)
        std::memcpy(bytes, fWindow, count);
    fWindow += count;
    return true;
}

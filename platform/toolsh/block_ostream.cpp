#include "platform/toolsh/block_ostream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kMaxBlock = 0xFFFFFFFF;
constexpr std::size_t kFirstRoom = 4096;

/// Every write goes to the vector: a write that reached this sink would be
/// a path the stream forgot, and it fails rather than lose the bytes.
class RefusingSink final : public RWByteSink {
public:
    bool write(const std::uint8_t*, std::size_t) override { return false; }
};

RefusingSink gRefusingSink;

}  // namespace

RWBlockOStream::RWBlockOStream(std::vector<std::uint8_t>& room)
    : RWbostream(gRefusingSink), fRoom(room) {
    fPut = room.data();
    fEnd = room.data() + room.size();
}

std::uint8_t* RWBlockOStream::take(std::size_t count) {
    if (!fGood || (count > static_cast<std::size_t>(fEnd - fPut) && !grow(count)))
        return nullptr;
    std::uint8_t* at = fPut;
    fPut += count;
    return at;
}

// Doubled, so that a large object costs few moves; resize fills the new
// room once, and later objects reuse it.
bool RWBlockOStream::grow(std::size_t count) {
    const auto used = static_cast<std::size_t>(fPut - fRoom.data());
    if (count > kMaxBlock - used) {
        fGood = false;
        return false;
    }
    fRoom.resize(std::max({used + count, 2 * fRoom.size(), kFirstRoom}));
    fPut = fRoom.data() + used;
    fEnd = fRoom.data() + fRoom.size();
    return true;
}

// A value the room left cannot hold: the stream grows the room first.
void RWBlockOStream::putInt(std::uint64_t bits, int width, bool) {
    if (std::uint8_t* at = take(static_cast<std::size_t>(width)))
        storeLittleEndian(at, bits, width);
}

void RWBlockOStream::putFloat(double, std::uint64_t bits, int width) {
    putInt(bits, width, false);
}

void RWBlockOStream::putByteArray(const std::uint8_t* bytes, std::size_t count) {
    putInt(count, 4, false);
    putByteRun(bytes, count);
}

void RWBlockOStream::putByteRun(const std::uint8_t* bytes, std::size_t count) {
    if (std::uint8_t* at = take(count); at && count != 0)
        std::memcpy(at, bytes, count);
}

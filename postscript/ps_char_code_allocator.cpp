/*
 * Assigned codes sit in a two-level table, a 256-entry block per high byte made on first use,
 * where a zero entry means no code assigned yet.
 */
#include "postscript/ps_char_code_allocator.h"

namespace {

constexpr DWORD kFirstUsableLowByte = 33;

}  // namespace

WORD GPSCharCodeAllocator::mapCode(WORD code) {
    if (code < 256)
        return code;
    if (!fTable)
        fTable = std::make_unique<std::array<std::unique_ptr<Block>, 255>>();
    std::unique_ptr<Block>& block = (*fTable)[((code >> 8) - 1) & 0xFF];
    if (!block)
        block = std::make_unique<Block>(Block{});
    WORD& entry = (*block)[code & 0xFF];
    if (entry != 0)
        return entry;
    if ((fNext & 0xFF) == 0)
        fNext += kFirstUsableLowByte;
    // The counter is wider than WORD, so passing 0xFFFF shows here instead of wrapping.
    if (fNext > 0xFFFF)
        return 0;
    entry = static_cast<WORD>(fNext);
    advance();
    return entry;
}

void GPSCharCodeAllocator::reset() {
    GCharCodeAllocator::reset();
    fTable.reset();
    fNext = 256;
}

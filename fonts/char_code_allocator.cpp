#include "fonts/char_code_allocator.h"

namespace {

bool passesThrough(WORD code) {
    return code < 256 || (code >= 0x2000 && code <= 0x20FF) || code >= 0xFF00;
}

}  // namespace

WORD GCharCodeAllocator::mapCode(WORD code) {
    if (passesThrough(code))
        return code;
    if (!fTable)
        fTable = std::make_unique<std::array<std::unique_ptr<Block>, 255>>();
    std::unique_ptr<Block>& block = (*fTable)[(code - 256) / 256];
    if (!block)
        block = std::make_unique<Block>(Block{});
    WORD& entry = (*block)[code % 256];
    if (entry == 0)
        entry = takeCode();
    return entry;
}

WORD GCharCodeAllocator::takeCode() {
    if (fExhausted)
        return 0;
    const WORD code = fNextCode;
    advance();
    // A sequence that does not move forward has wrapped past 0xFFFF: the
    // next code would repeat one already handed out.
    if (fNextCode <= code)
        fExhausted = true;
    return code;
}

void GCharCodeAllocator::reset() {
    fTable.reset();
    fNextCode = kFirstCode;
    fExhausted = false;
}

/*
 * Turns character codes into a running sequence through a two-level table whose 256-entry blocks
 * are created on first use. A zero entry means unassigned.
 */
#include "pcl5e/pcl5e_char_code_allocator.h"

namespace {

constexpr DWORD kKindOneOffset = 0x7F00;
constexpr DWORD kLastCode = 0xFFFF;

}  // namespace

void GPcl5eCharCodeAllocator::setKind(int kind) {
    fKind = kind;
    fBase = kind == 1 ? 128 : 256;
}

WORD GPcl5eCharCodeAllocator::nextAssignedCode() const {
    // With fNextCode at 256, a nonzero kind gives 256 + 0x7F00 = 0x8000, and kind 0 gives 256 +
    // 256 - 256 = 256.
    const DWORD next = fKind != 0 ? DWORD{fNextCode} + kKindOneOffset : DWORD{fNextCode} + fBase - 256;
    // fNextCode itself wraps at 0xFFFF; either way the sequence is spent.
    if (next > kLastCode || fNextCode < 256)
        return 0;
    return static_cast<WORD>(next);
}

WORD GPcl5eCharCodeAllocator::mapCode(WORD code) {
    if (code < fBase)
        return code;
    const DWORD offset = DWORD{code} - fBase;
    if (!fTable)
        fTable = std::make_unique<std::array<std::unique_ptr<Block>, 256>>();
    std::unique_ptr<Block>& block = (*fTable)[(offset >> 8) & 0xFF];
    if (!block)
        block = std::make_unique<Block>(Block{});
    WORD& entry = (*block)[offset & 0xFF];
    if (entry != 0)
        return entry;
    // A spent sequence stores 0, which still reads as unassigned, and the counter stays put.
    entry = nextAssignedCode();
    if (entry != 0)
        advance();
    return entry;
}

void GPcl5eCharCodeAllocator::reset() {
    GCharCodeAllocator::reset();
    fTable.reset();
}

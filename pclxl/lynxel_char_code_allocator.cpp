#include "pclxl/lynxel_char_code_allocator.h"

namespace {

constexpr WORD kBeforePassedRange = 0x1FFF;
constexpr WORD kAfterPassedRange = 0x2100;

}  // namespace

// Stepping back to 0 tells the base that the sequence is spent.
void GLynxelCharCodeAllocator::advance() {
    if (fNextCode == kBeforePassedRange)
        fNextCode = kAfterPassedRange;
    else if (fNextCode >= kLastCode)
        fNextCode = 0;
    else
        ++fNextCode;
}

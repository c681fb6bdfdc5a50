#include "fonts/character_map.h"

GCharacterMap::~GCharacterMap() {
    for (std::atomic<Block*>& block : fBlocks)
        delete block.load(std::memory_order_relaxed);
}

void GCharacterMap::put(WORD code, WORD glyph) {
    std::atomic<Block*>& slot = fBlocks[code >> 8];
    Block* block = slot.load(std::memory_order_relaxed);
    if (!block) {
        block = new Block{};
        slot.store(block, std::memory_order_release);
    }
    (*block)[code & 0xFF].store(kKept | glyph, std::memory_order_relaxed);
}

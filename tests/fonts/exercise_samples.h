// What the reader exercises share: the glyphs and codes they draw from a
// seeded generator, a store and restore whose outcome only the sanitizers
// judge, and the seed a fuzz input picks for itself.
#pragma once

#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"
#include "platform/win32/windows_types.h"

#include <cstddef>
#include <cstdint>
#include <random>

struct GlyphSample {
    DWORD glyph;
    DWORD code;
};

/// Sample `i` of a run: every fourth glyph from the whole 16-bit range, the
/// others from the font's `glyphCount` and just past it; every other code a
/// single byte, the rest 16-bit.
inline GlyphSample drawGlyphSample(std::mt19937& random, int i, WORD glyphCount) {
    const DWORD glyph = (i % 4 == 0) ? random() % 0x10000 : random() % (DWORD{glyphCount} + 2);
    const DWORD code = (i % 2 == 0) ? random() % 0x100 : random() % 0x10000;
    return {glyph, code};
}

/// Stores `object` into memory and restores it, dropping what comes back.
inline void storeAndRestore(const RWCollectable& object) {
    RWMemoryBuffer buffer;
    {
        RWbostream out(buffer);
        rwWriteObject(out, &object);
    }
    RWMemoryReader source(buffer.bytes());
    RWbistream in(source);
    delete rwReadObject(in);
}

/// A seed from the first bytes of a fuzz input (FNV-1a), so that one input
/// always draws the same samples.
inline std::uint32_t fuzzSeed(const std::uint8_t* data, std::size_t size) {
    std::uint32_t seed = 2166136261u;
    for (std::size_t i = 0; i < size && i < 64; ++i)
        seed = (seed ^ data[i]) * 16777619u;
    return seed;
}

// A seeded, bounded mutation loop over DejaVu Sans and built fonts: bytes
// flipped; counts, offsets and lengths of the directory and the tables set
// to 0, 0xFFFF or 0xFFFFFFFF; the file cut short. Every reader operation
// runs on each mutant over sampled glyphs and codes and must return without
// a read outside the image (the sanitizers watch). Saved inputs that once
// broke the reader stay in tests/data/fonts, which the fuzz entry point
// replays on every test run.
#include "tests/fonts/freetype_face.h"
#include "tests/fonts/reader_exercise.h"
#include "tests/fonts/sfnt_builder.h"

#include "framework/services/byte_cursor.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<std::vector<BYTE>> builtSeeds() {
    auto composites = sfnt::basicTables(
        {sfnt::kSquare, sfnt::kSquare, sfnt::compositeGlyph({1}), sfnt::compositeGlyph({2, 1})});
    auto shortLoca = sfnt::basicTables({sfnt::kSquare, {}, sfnt::kSquare}, 0);
    shortLoca["cmap"] = sfnt::cmap({{3, 1, sfnt::format4({{0x41, 0x43, 0, {1, 0, 2}}})},
                                    {3, 4, sfnt::format2(0x20, {1, 2}, 0xA4, 0x40, {2, 1})}});
    shortLoca["GSUB"] = sfnt::Bytes().u32(0x00010000).u16(0).u16(10).u16(24).u16(1).u32(0x76657274).u16(8)
                            .u16(0).u16(1).u16(0).u16(1).u16(4).u16(1).u16(0).u16(1).u16(8)
                            .u16(1).u16(6).u16(1).u16(1).u16(1).u16(1).data;
    return {sfnt::buildFont(composites), sfnt::buildFont(shortLoca)};
}

/// The offsets of the directory's counts and of each record's offset and
/// length, and of the first words of each table: where a changed value
/// sends the reader furthest.
std::vector<size_t> structuralOffsets(const std::vector<BYTE>& image) {
    std::vector<size_t> offsets = {4};
    GByteCursor in(image);
    const WORD tables = in.seek(4).be16();
    for (size_t i = 0; i < tables && in.ok(); ++i) {
        const size_t record = 12 + 16 * i;
        offsets.push_back(record + 8);
        offsets.push_back(record + 12);
        const DWORD start = GByteCursor(image).seek(record + 8).be32();
        for (size_t at = start; at < size_t{start} + 80 && at + 4 <= image.size(); at += 2)
            offsets.push_back(at);
    }
    return offsets;
}

void setBigEndian(std::vector<BYTE>& image, size_t at, DWORD value, size_t width) {
    for (size_t i = 0; i < width && at + i < image.size(); ++i)
        image[at + i] = BYTE(value >> (8 * (width - 1 - i)));
}

std::vector<BYTE> mutateFont(std::vector<BYTE> image, const std::vector<size_t>& structure, std::mt19937& random) {
    const int changes = 1 + int(random() % 4);
    for (int c = 0; c < changes && !image.empty(); ++c) {
        switch (random() % 4) {
        case 0:
            image[random() % image.size()] ^= BYTE(1u << (random() % 8));
            break;
        case 1:
        case 2: {
            static constexpr DWORD kValues[] = {0, 0xFFFF, 0xFFFFFFFF, 0x8000, 0x7FFF};
            setBigEndian(image, structure[random() % structure.size()], kValues[random() % 5], random() % 2 ? 2 : 4);
            break;
        }
        default:
            image.resize(random() % image.size());
        }
    }
    return image;
}

TEST(FontMutation, EveryOperationStaysInsideMutatedFonts) {
    std::vector<std::vector<BYTE>> seeds = builtSeeds();
    seeds.push_back(readFile(dejaVuFonts().front()));
    ASSERT_FALSE(seeds.back().empty());
    std::mt19937 random(20261212);
    for (size_t s = 0; s < seeds.size(); ++s) {
        const std::vector<size_t> structure = structuralOffsets(seeds[s]);
        // Fewer rounds over the large font: each one copies and reads it.
        const int rounds = seeds[s].size() > 100000 ? 60 : 400;
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(testing::Message() << "seed font " << s << ", round " << round);
            exerciseReader(mutateFont(seeds[s], structure, random), std::uint32_t(random()), 24);
        }
    }
}

}  // namespace

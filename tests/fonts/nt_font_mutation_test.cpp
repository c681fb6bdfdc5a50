// A seeded, bounded mutation loop over DejaVu Sans and a collection of three
// DejaVu fonts, read through the Windows reader: the collection's member
// count and offsets, each member's table count and records, and the name
// tables the member search reads are set to 0, 0x7FFF, 0x8000, 0xFFFF or
// 0xFFFFFFFF, bytes flipped, the file cut short. Every reader operation
// must stay inside the image (the sanitizers watch).
#include "framework/services/byte_cursor.h"
#include "fonts/sfnt_tag.h"
#include "tests/fonts/engine_font.h"
#include "tests/fonts/nt_reader_exercise.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr size_t kBold = 1;

void addDirectory(const std::vector<BYTE>& image, size_t directory, std::vector<size_t>& offsets) {
    GByteCursor in(image);
    offsets.push_back(directory + 4);
    const WORD tables = in.seek(directory + 4).be16();
    for (size_t t = 0; t < tables && in.ok(); ++t) {
        const size_t record = directory + 12 + 16 * t;
        offsets.push_back(record + 8);
        offsets.push_back(record + 12);
        GByteCursor fields = GByteCursor(image).seek(record);
        if (fields.be32() != sfntTag("name"))
            continue;
        fields.skip(4);
        const size_t name = fields.be32();
        for (size_t at = name; at < name + 6 + 12 * 8 && at + 4 <= image.size(); at += 2)
            offsets.push_back(at);
    }
}

/// Where a changed value sends the collection search and the reader
/// furthest.
std::vector<size_t> collectionStructuralOffsets(const std::vector<BYTE>& image) {
    std::vector<size_t> offsets;
    GByteCursor in(image);
    if (in.be32() != sfntTag("ttcf")) {
        addDirectory(image, 0, offsets);
        return offsets;
    }
    offsets.push_back(8);
    const DWORD members = in.seek(8).be32();
    for (DWORD m = 0; m < members && in.ok(); ++m) {
        offsets.push_back(12 + 4 * m);
        addDirectory(image, GByteCursor(image).seek(12 + 4 * m).be32(), offsets);
    }
    return offsets;
}

void setCollectionValue(std::vector<BYTE>& image, size_t at, DWORD value, size_t width) {
    for (size_t i = 0; i < width && at + i < image.size(); ++i)
        image[at + i] = BYTE(value >> (8 * (width - 1 - i)));
}

std::vector<BYTE> mutateCollection(std::vector<BYTE> image, const std::vector<size_t>& structure, std::mt19937& random) {
    const int changes = 1 + int(random() % 3);
    for (int c = 0; c < changes && !image.empty(); ++c) {
        switch (random() % 5) {
        case 0:
            image[random() % image.size()] ^= BYTE(1u << (random() % 8));
            break;
        case 4:
            image.resize(random() % image.size());
            break;
        default: {
            static constexpr DWORD kValues[] = {0, 0xFFFF, 0xFFFFFFFF, 0x8000, 0x7FFF};
            setCollectionValue(image, structure[random() % structure.size()], kValues[random() % 5], random() % 2 ? 2 : 4);
        }
        }
    }
    return image;
}

TEST(WindowsFontMutation, EveryOperationStaysInsideDamagedImagesAndCollections) {
    struct Seed {
        std::vector<BYTE> image;
        size_t face;
        int rounds;
    };
    const Seed seeds[] = {
        {dejaVuSans(), 0, 200},
        {buildCollection({dejaVuFont(0), dejaVuFont(kBold), dejaVuFont(4)}), kBold, 100},
    };
    std::mt19937 random(20261213);
    for (const Seed& seed : seeds) {
        const std::vector<size_t> structure = collectionStructuralOffsets(seed.image);
        ASSERT_GT(structure.size(), 20u);
        exerciseWindowsReader(seed.image, seed.face, 1, 16);
        for (int round = 0; round < seed.rounds; ++round) {
            SCOPED_TRACE(round);
            exerciseWindowsReader(mutateCollection(seed.image, structure, random), seed.face, std::uint32_t(random()), 12);
        }
    }
}

}  // namespace

// The halftoning stage against a pixel-by-pixel halftone written here:
// every depth, palettes whose greys rise, fall or jump about with the
// values, widths that end inside a byte or a vector, images that start
// anywhere on the matrix, thresholds no grey reaches.
#include "raster/dither_stage.h"

#include "graphics/rgb_color.h"
#include "raster/dither_matrix.h"
#include "raster/palette_table.h"
#include "tests/raster/row_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// A source placed at a given rectangle of the page, with a palette.
class PaletteSource : public RowSource {
public:
    PaletteSource(std::vector<Bytes> rows, GRect place, BYTE bitsPerPixel, const GPaletteTable* palette)
        : RowSource(std::move(rows), static_cast<SHORT>(place.right - place.left), bitsPerPixel),
          fPlace(place),
          fPalette(palette) {}
    void bounds(GRect& out) const override { out = fPlace; }
    const GPaletteTable* palette() const override { return fPalette; }

private:
    GRect fPlace;
    const GPaletteTable* fPalette;
};

enum class Colours { kNone, kRisingGreys, kFallingGreys, kScattered };

std::unique_ptr<GPaletteTable> paletteOf(Colours colours, BYTE bitsPerPixel, std::mt19937& random) {
    if (colours == Colours::kNone)
        return nullptr;
    std::vector<GRGBColor> list;
    const int count = 1 << bitsPerPixel;
    for (int i = 0; i < count; ++i) {
        const int level = i * 255 / (count - 1);
        switch (colours) {
        case Colours::kRisingGreys: list.emplace_back(level, level, level, 255); break;
        case Colours::kFallingGreys: list.emplace_back(255 - level, 255 - level, 255 - level, 255); break;
        default: list.emplace_back(random() % 256, random() % 256, random() % 256, 255);
        }
    }
    std::vector<const GColor*> pointers;
    for (const GRGBColor& c : list)
        pointers.push_back(&c);
    return std::make_unique<GPaletteTable>(pointers);
}

// The grey the printer's halftones were tuned with: 76, 150 and 28 parts
// of red, green and blue in 256, truncated.
int greyOf(const GPaletteTable* palette, int value) {
    if (!palette || DWORD(value) >= palette->entries())
        return value;
    const GRGBColor c = palette->at(DWORD(value))->toRGBColor();
    return (76 * c.red() + 150 * c.green() + 28 * c.blue()) / 256;
}

int pixelValue(const Bytes& row, int x, int bitsPerPixel) {
    const int bit = x * bitsPerPixel;
    return (row[size_t(bit / 8)] >> (8 - bitsPerPixel - bit % 8)) & ((1 << bitsPerPixel) - 1);
}

// One halftoned row as a printer would make it: pixel x of page row y is
// white where its grey is not below the threshold at (y, x) of the matrix
// tiled over the page from its origin; the bits after the last pixel are 0.
Bytes expectedRow(const Bytes& row, int width, int bitsPerPixel, const GPaletteTable* palette, const Bytes& matrix,
                  int matrixWidth, int matrixHeight, int left, int y) {
    Bytes out(size_t(width + 7) / 8, 0);
    const int matrixRow = ((y % matrixHeight) + matrixHeight) % matrixHeight;
    for (int x = 0; x < width; ++x) {
        const int value = pixelValue(row, x, bitsPerPixel);
        const int column = (((left + x) % matrixWidth) + matrixWidth) % matrixWidth;
        const int threshold = matrix[size_t(matrixRow * matrixWidth + column)];
        if (greyOf(palette, value) >= threshold)
            out[size_t(x / 8)] |= BYTE(0x80 >> (x % 8));
    }
    return out;
}

struct Case {
    int width;
    int left;
    int top;
    BYTE bitsPerPixel;
    Colours colours;
    int matrixWidth;
    int matrixHeight;
};

TEST(DitherStage, HalftonesEveryPixelAsThePixelByPixelRuleDoes) {
    const Case cases[] = {
        {1, 0, 0, 8, Colours::kRisingGreys, 16, 16},    {7, 3, 1, 8, Colours::kRisingGreys, 16, 16},
        {8, 0, 0, 8, Colours::kFallingGreys, 3, 2},     {9, -5, -3, 8, Colours::kFallingGreys, 16, 16},
        {15, 0, 0, 8, Colours::kScattered, 5, 3},       {16, 2, 0, 8, Colours::kNone, 16, 16},
        {17, 0, 7, 8, Colours::kRisingGreys, 1, 1},     {33, 11, 0, 8, Colours::kScattered, 255, 2},
        {100, -17, 5, 8, Colours::kFallingGreys, 7, 9}, {1, 0, 0, 1, Colours::kRisingGreys, 16, 16},
        {13, 3, 2, 1, Colours::kScattered, 3, 2},       {37, -1, 0, 1, Colours::kFallingGreys, 16, 16},
        {5, 0, 0, 4, Colours::kFallingGreys, 16, 16},   {31, 6, 3, 4, Colours::kScattered, 5, 5},
        {300, 1, 1, 8, Colours::kRisingGreys, 16, 16},  {300, 1, 1, 8, Colours::kScattered, 16, 16},
        {300, -7, 2, 8, Colours::kFallingGreys, 5, 3},  {250, 4, 0, 4, Colours::kScattered, 3, 2},
        {600, 9, 4, 8, Colours::kRisingGreys, 24, 2},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + " left " + std::to_string(c.left) + " depth " +
                     std::to_string(c.bitsPerPixel) + " colours " + std::to_string(int(c.colours)) + " matrix " +
                     std::to_string(c.matrixWidth) + "x" + std::to_string(c.matrixHeight));
        // Thresholds over the whole range, 0, 254 and 255 among them: no
        // grey of a palette whose whitest grey is 253 reaches 254.
        Bytes matrixBytes(size_t(c.matrixWidth * c.matrixHeight));
        for (size_t i = 0; i < matrixBytes.size(); ++i)
            matrixBytes[i] = i % 5 == 1 ? BYTE(254 + i % 2) : i % 7 == 0 ? 0 : BYTE(random() % 256);
        GDitherMatrix matrix(BYTE(c.matrixWidth), BYTE(c.matrixHeight), matrixBytes.data(), 600, 0);
        const std::unique_ptr<GPaletteTable> palette = paletteOf(c.colours, c.bitsPerPixel, random);
        const size_t rowBytes = size_t(c.width * c.bitsPerPixel + 7) / 8;
        std::vector<Bytes> rows(5, Bytes(rowBytes));
        for (Bytes& row : rows)
            for (BYTE& b : row)
                b = BYTE(random() % 256);
        const GRect place{SHORT(c.left), SHORT(c.top), SHORT(c.left + c.width), SHORT(c.top + 5)};
        PaletteSource source(rows, place, c.bitsPerPixel, palette.get());
        GDitherStage stage(place, &matrix, greyFixed);
        stage.setSource(&source);
        ASSERT_EQ(stage.init(), 1);
        Bytes buffer(stage.rowBytes() + 16, 0xEE);
        for (int y = 0; y < 5; ++y) {
            WORD number = 0;
            DWORD count = 0;
            BYTE repeat = 1;
            WORD covered = 1;
            stage.readRow(buffer.data(), number, count, repeat, covered);
            ASSERT_EQ(count, DWORD(c.width + 7) / 8);
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + count),
                      expectedRow(rows[size_t(y)], c.width, c.bitsPerPixel, palette.get(), matrixBytes,
                                  c.matrixWidth, c.matrixHeight, c.left, c.top + y))
                << "row " << y;
            EXPECT_EQ(buffer[count], 0xEE) << "nothing is written past the row";
        }
    }
}

}  // namespace

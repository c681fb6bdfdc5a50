/*
 * Drives a reader over one font image in two passes, first built without caching and then with it.
 * Each pass goes through the tables, the drawn glyphs and codes, a preload, and a store and
 * restore. The passes share one read-only copy of the image, and the font argument is null
 * throughout because the reader is built on the image itself.
 */
#include "tests/fonts/reader_exercise.h"

#include "tests/fonts/exercise_samples.h"
#include "tests/fonts/image_font_reader.h"

#include <memory>
#include <random>

namespace {

constexpr DWORD kImageCodeTypes[] = {1, 3, 4, 16, 17, 18, 20, 22, 23};

void exerciseImageTables(ImageFontReader& reader) {
    reader.hasRequiredTables(nullptr);
    for (DWORD index = 0; index < kKnownTableCount; ++index) {
        reader.tableLengthAt(nullptr, index);
        std::unique_ptr<GBuffer> table;
        reader.readTableAt(nullptr, index, 1, table);
        BYTE part[8] = {};
        reader.readTablePartAt(nullptr, index, 2, 1, part, sizeof part);
    }
    WORD count = 0;
    SHORT value = 0;
    SHORT box[4] = {};
    reader.numGlyphs(nullptr, count);
    reader.typoDescender(nullptr, value);
    reader.headBoundingBox(nullptr, box);
}

void exerciseImageGlyph(ImageFontReader& reader, DWORD glyph, DWORD code, DWORD codeType) {
    WORD advance = 0;
    SHORT bearing = 0;
    reader.horizontalMetrics(nullptr, glyph, advance, bearing);
    reader.verticalMetrics(nullptr, glyph, advance, bearing);
    std::unique_ptr<GBuffer> data;
    reader.readGlyph(nullptr, int(code & 1), glyph, data);
    reader.glyphOffset(nullptr, glyph);
    // Pairs a drawn glyph with a code that need not map to it; the second call below takes the
    // glyph the character map gave.
    reader.prepareGlyph(nullptr, glyph, code, codeType, 16, nullptr, 0);
    const WORD mapped = reader.charToGlyph(nullptr, int(code >> 1 & 1), WORD(code), codeType);
    reader.prepareGlyph(nullptr, mapped, code, 0, 0, nullptr, 0);
}

}  // namespace

void exerciseReader(const std::vector<BYTE>& image, std::uint32_t seed, int samples) {
    auto shared = std::make_shared<const std::vector<BYTE>>(image);
    // Seeded once, outside the loop, so the caching pass goes on with the sequence instead of
    // repeating the first pass's draws.
    std::mt19937 random(seed);
    for (bool mayCache : {false, true}) {
        ImageFontReader reader(shared, mayCache);
        // An image that cannot be opened ends the whole run, so the caching pass is skipped too.
        if (!reader.opened())
            return;
        exerciseImageTables(reader);
        WORD count = 0;
        reader.numGlyphs(nullptr, count);
        for (int i = 0; i < samples; ++i) {
            const auto [glyph, code] = drawGlyphSample(random, i, count);
            exerciseImageGlyph(reader, glyph, code, kImageCodeTypes[random() % std::size(kImageCodeTypes)]);
        }
        reader.preloadTables(nullptr, 17);
        storeAndRestore(reader);
    }
}

/*
 * Puts an arbitrary byte image under an engine font object and drives the Windows reader over it:
 * tables first, then font-wide values, then drawn glyphs, then a preload and a store and restore.
 * The font's record is pointed at the copied bytes, so the reader sees the image while the names
 * still come from the intact face. One seeded generator supplies the offsets, glyphs and codes.
 */
#include "tests/fonts/nt_reader_exercise.h"

#include "fonts/sfnt_tag.h"
#include "tests/fonts/engine_font.h"
#include "tests/fonts/exercise_samples.h"
#include "winnt/fonts/tt_font_file_nt.h"

#include <cstring>
#include <memory>
#include <random>

namespace {

constexpr DWORD kCodeTypes[] = {1, 3, 4, 16, 17, 23};

void exerciseTables(GTTFontFileNT& reader, void* font, std::mt19937& random) {
    reader.hasRequiredTables(font);
    for (DWORD tag : kTableTags) {
        const DWORD length = reader.tableLength(font, tag);
        std::unique_ptr<GBuffer> table;
        reader.readTable(font, tag, table, length);
        BYTE part[16] = {};
        // The offset runs from 0 to length + 7, so some requests begin at or past the table's end;
        // the 8 also keeps the modulus above zero when the length is 0.
        const DWORD offset = random() % (length + 8);
        reader.readTablePart(font, tag, offset, part, 1 + random() % sizeof part);
        reader.copyTableBytes(font, tag, offset, nullptr, 0);
        const BYTE* view = nullptr;
        reader.mapTableBytes(font, tag, offset, view, random() % 32);
    }
    BYTE header[12] = {};
    reader.copyTableBytes(font, 0, random() % 64, header, sizeof header);
}

void exerciseGlyph(GTTFontFileNT& reader, void* font, DWORD glyph, DWORD code, DWORD codeType) {
    WORD advance = 0;
    SHORT bearing = 0;
    reader.horizontalMetrics(font, glyph, advance, bearing);
    reader.verticalMetrics(font, glyph, advance, bearing);
    std::unique_ptr<GBuffer> data;
    // Bit 0 of the code sets this call's flag and bit 1 the flag of charToGlyph below: code 6
    // gives 0 here and 1 there.
    reader.readGlyph(font, int(code & 1), glyph, data);
    reader.glyphOffset(font, glyph);
    const WORD mapped = reader.charToGlyph(font, int(code >> 1 & 1), WORD(code), codeType);
    reader.prepareGlyph(font, mapped, code, codeType, 16, nullptr, 0);
}

}  // namespace

void exerciseWindowsReader(const std::vector<BYTE>& image, std::size_t face, std::uint32_t seed, int samples) {
    EngineFont font(dejaVuFont(face), 48);
    if (!font.valid())
        return;
    // Exactly the image's bytes: a read past its end is a read past a block.
    std::unique_ptr<BYTE[]> exact(new BYTE[image.size() ? image.size() : 1]);
    // An empty vector may have a null data pointer, which memcpy must not be given; fileSize is
    // then 0 although the block has one byte.
    if (!image.empty())
        std::memcpy(exact.get(), image.data(), image.size());
    GFontRecordNT* record = fontRecordOf(font.object());
    record->fileImage = exact.get();
    record->fileSize = image.size();
    // Runs before the reader's first call, so that the reader starts from the directory offset as
    // this search leaves it.
    findFontInCollection(font.object(), std::span(exact.get(), image.size()), record->directoryOffset);

    std::mt19937 random(seed);
    GTTFontFileNT reader;
    void* f = font.platformFont();
    exerciseTables(reader, f, random);
    WORD count = 0;
    SHORT value = 0;
    SHORT box[4] = {};
    reader.numGlyphs(f, count);
    reader.typoDescender(f, value);
    reader.headBoundingBox(f, box);
    reader.underlineMetrics(f, 0, value, value);
    for (int i = 0; i < samples; ++i) {
        const auto [glyph, code] = drawGlyphSample(random, i, count);
        exerciseGlyph(reader, f, glyph, code, kCodeTypes[random() % std::size(kCodeTypes)]);
    }
    reader.preloadTables(f, 17);
    storeAndRestore(reader);
}

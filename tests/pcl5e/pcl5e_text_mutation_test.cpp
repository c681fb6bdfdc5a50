// Damaged fonts and seeded random runs through the PCL 5e text output:
// nothing is read outside a font's data, a font that cannot be sent sends
// nothing, and every stream reads to its end.

#include "tests/fonts/freetype_face.h"
#include "tests/pcl5e/text_fixture.h"

#include <cstring>
#include <random>

namespace {

// Font files store numbers with the highest byte first. Each byte is widened before its shift, so
// a top byte of 0x80 or more does not run into a sign bit. A position past the end throws from
// at().
DWORD be32(const std::vector<BYTE>& image, size_t at) {
    return DWORD(image.at(at)) << 24 | DWORD(image.at(at + 1)) << 16 | DWORD(image.at(at + 2)) << 8 |
           image.at(at + 3);
}

/// The directory entry of `tag` in a single font's image.
size_t directoryEntry(const std::vector<BYTE>& image, const char* tag) {
    const size_t tables = size_t{image.at(4)} << 8 | image.at(5);
    for (size_t i = 0; i < tables; ++i) {
        // The directory starts after a 12-byte header and has 16 bytes for each table, so the
        // third entry is at 12 + 32 = 44.
        const size_t entry = 12 + 16 * i;
        if (std::memcmp(&image.at(entry), tag, 4) == 0)
            return entry;
    }
    // Zero can stand for a missing table, because a real entry starts at 12 or later.
    return 0;
}

size_t tableOffset(const std::vector<BYTE>& image, const char* tag) {
    // An entry holds the tag, a checksum, the offset and the length, four bytes each, so the
    // offset is 8 bytes in.
    return be32(image, directoryEntry(image, tag) + 8);
}

}  // namespace

class Pcl5eTextMutation : public TextTest {};

TEST_F(Pcl5eTextMutation, AFontWithoutItsMetricsSendsNothing) {
    startTextJob(true);
    std::vector<BYTE> image = dejaVuSans();
    // Changing the last letter gives the tag hmtX, so a search for hmtx finds nothing while the
    // table's data stays where it was.
    image.at(directoryEntry(image, "hmtx") + 3) = 'X';
    GTTFont& font = dejaVuReading(image);
    EXPECT_EQ(send(run(font, unicode(u"Hello"), kUnicodeCodes)), 0);
    EXPECT_EQ(take(), "");
    // A second run checks that the first failure left no half-made font behind that would now be
    // selected or added to. Both runs answer 0: the text is missing, but the job goes on.
    EXPECT_EQ(send(run(font, unicode(u"Again"), kUnicodeCodes)), 0);
    EXPECT_EQ(take(), "");
}

TEST_F(Pcl5eTextMutation, CharacterMapsPointingAnywhereReadNothingOutside) {
    startTextJob(false);
    std::vector<BYTE> image = dejaVuSans();
    const size_t cmap = tableOffset(image, "cmap");
    const size_t subtables = size_t{image.at(cmap + 2)} << 8 | image.at(cmap + 3);
    for (size_t i = 0; i < subtables; ++i) {
        // The map's header is 4 bytes and each record 8, with the subtable's offset in its last
        // four. For the second record that is cmap + 16. The offset becomes 0xF0F0F0F0, far beyond
        // the end of the font.
        for (size_t b = 0; b < 4; ++b)
            image.at(cmap + 4 + 8 * i + 4 + b) = 0xF0;
    }
    takeRead();
    const PclReadResult read = print(run(dejaVuReading(image), unicode(u"A b"), kUnicodeCodes));
    EXPECT_TRUE(read.ok);
}

TEST_F(Pcl5eTextMutation, ACompositeWhoseComponentsRunOffItsDataStopsAtItsEnd) {
    startTextJob(true);
    std::vector<BYTE> image = dejaVuSans();
    // The glyph number comes from an undamaged copy, so the search for the glyph does not depend
    // on the image about to be changed.
    FreeTypeFace judge(dejaVuSans());
    const unsigned glyph = FT_Get_Char_Index(judge.face(), u'Á');
    const size_t loca = tableOffset(image, "loca");
    // The low byte of the head table's offset format is at 51. A value of 1 means four-byte glyph
    // offsets; otherwise they are two bytes and stored halved, so a stored 500 means 1000.
    const bool longOffsets = image.at(tableOffset(image, "head") + 51) == 1;
    const size_t start = longOffsets ? be32(image, loca + 4 * glyph)
                                     : 2 * (size_t{image.at(loca + 2 * glyph)} << 8 | image.at(loca + 2 * glyph + 1));
    const size_t entry = tableOffset(image, "glyf") + start;
    // A glyph begins with ten bytes for its contour count and bounding box, so the first
    // component's flags follow at 10. As the flags announce more components, only the end of the
    // data can stop the reader.
    image.at(entry + 10) = 0xFF;  // every flag: word arguments, a 2 x 2 matrix, more components
    image.at(entry + 11) = 0xFF;
    const PclReadResult read = print(run(dejaVuReading(image), unicode(u"Á"), kUnicodeCodes));
    EXPECT_TRUE(readSoftFonts(read).ok);
}

TEST_F(Pcl5eTextMutation, RandomlyDamagedFontsSendStreamsThatReadToTheirEnd) {
    startTextJob(true);
    // The fixed seed repeats the same damage on each run, so the trial number in a failure is
    // enough to reproduce it.
    std::mt19937 random(30);
    const size_t glyf = tableOffset(dejaVuSans(), "glyf");
    std::vector<std::vector<BYTE>> images;
    // With room for all 24 reserved, adding an image does not move the earlier ones, and
    // references to them stay valid to the end of the test.
    images.reserve(24);
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE(trial);
        images.push_back(dejaVuSans());
        std::vector<BYTE>& image = images.back();
        for (int flips = 0; flips < 16; ++flips) {
            // Odd trials damage what lies in front of the glyph table, including the directory;
            // even trials damage the glyph table and whatever follows it.
            const size_t at = trial % 2 ? random() % glyf : glyf + random() % (image.size() - glyf);
            image[at] = static_cast<BYTE>(random());
        }
        const PclReadResult read = print(run(dejaVuReading(image), unicode(u"AÁg€ "), kUnicodeCodes));
        EXPECT_TRUE(readSoftFonts(read).ok);
    }
}

TEST_F(Pcl5eTextMutation, SeededRandomRunsReadToTheirEnd) {
    for (bool capabilityZero : {true, false}) {
        SCOPED_TRACE(capabilityZero);
        // Both rounds share one fixture, so its state is reset by hand. The count of bytes taken
        // returns to 0 together with the channel's bytes, or the next read would start in the
        // wrong place.
        TearDown();
        fPrinter.clear();
        fChannel.fBytes.clear();
        fTaken = 0;
        fTakenInGl2 = false;
        startTextJob(capabilityZero, {residentFont("Courier", "#1B(s#HEIGHTV", {3, 4})}, 200000);
        std::mt19937 random(capabilityZero ? 7 : 8);
        const SHORT sizes[] = {1, 7, 83, 150};
        const float angles[] = {0, 0, 90, 45, 180};
        const WORD specials[] = {0, 1, 2, 3, 31, 0xFFFF, 0x20AC, 255, 256};
        std::vector<GFont*> fonts;
        // Each size adds five outline fonts and one bitmap font, which makes 25 with the printer
        // font added below. Angle 0 is listed twice, so upright text turns up more often.
        for (SHORT size : sizes) {
            for (float angle : angles) {
                fonts.push_back(&dejaVu(size, [&](GFontCreationRecord& r) {
                    r.rendering.baselineAngle = GAngle(angle);
                    r.description.faceName = "TT " + std::to_string(size) + " " + std::to_string(angle);
                }));
            }
            fonts.push_back(&dejaVuBitmap(size, [&](GFontCreationRecord& r) {
                // The range grows with the size, from a last character of 4 to one of 600, so many
                // of the random codes fall outside the font.
                r.description.lastChar = static_cast<WORD>(size * 4);
                r.rendering.renderedWeight = size == 7 ? 700 : 400;
            }));
        }
        fonts.push_back(&fontDouble("Courier", 83, [](GFontCreationRecord& r) { r.description.charSet = 4; }));
        for (int trial = 0; trial < 150; ++trial) {
            SCOPED_TRACE(trial);
            GFont& font = *fonts[random() % fonts.size()];
            std::vector<WORD> codes(1 + random() % 12);
            // About a third of the codes come from the list of borderline values, such as 255 and
            // 256 on both sides of a one-byte code. The others are the low 16 bits of a random
            // number.
            for (WORD& code : codes)
                code = random() % 3 == 0 ? specials[random() % std::size(specials)] : static_cast<WORD>(random());
            std::vector<GPoint> positions;
            for (size_t i = 0; i < codes.size(); ++i)
                positions.push_back(GPoint{static_cast<SHORT>(random() % 7000 - 1000),
                                           static_cast<SHORT>(random() % 9000 - 1000)});
            // Type 1 fonts are addressed by glyph number; other fonts take Unicode or code type 4
            // at random.
            const LONG codeType = font.fontType() == 1 ? kGlyphIndexCodes : (random() % 2 ? kUnicodeCodes : 4);
            print(run(font, codes, codeType, {}, 0, static_cast<LONG>(random() % 2), positions));
        }
        // The job is closed inside the loop, so its closing bytes are read as well and the next
        // round can start a job of its own.
        ASSERT_EQ(send(new GDocumentEnd(0)), 0);
        takeRead();
    }
}

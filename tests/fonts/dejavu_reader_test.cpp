// The reader over the fonts of fonts-dejavu-core, judged by FreeType: tables,
// glyph count, bounding box, descender, metrics, the Unicode mapping of the
// whole BMP, every glyph's outline data and composite structure, and the
// glyphs that preparing one puts into the glyph cache.
#include "tests/fonts/image_font_reader.h"

#include "fonts/code_types.h"
#include "tests/fonts/freetype_face.h"
#include "tests/fonts/glyf_decoder.h"

#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <set>

namespace {

// Holds one font image and the two readers judged against each other, rebuilt for each test and
// each font file. fImage is declared first and so destroyed last, after the face and the reader
// that were built from it.
class DejaVuReader : public ::testing::TestWithParam<std::string> {
protected:
    // A fatal assertion here keeps the test body from running, so the tests can use the face and
    // the reader without checking them again.
    void SetUp() override {
        fImage = std::make_shared<const std::vector<BYTE>>(readFile(GetParam()));
        ASSERT_FALSE(fImage->empty()) << "fonts-dejavu-core is missing: run scripts/setup.sh";
        fFreeType = std::make_unique<FreeTypeFace>(*fImage);
        ASSERT_NE(fFreeType->face(), nullptr);
        fReader = std::make_unique<ImageFontReader>(fImage);
        ASSERT_TRUE(fReader->opened());
    }

    FT_Face face() const { return fFreeType->face(); }

    ImageFontReader::Image fImage;
    std::unique_ptr<FreeTypeFace> fFreeType;
    std::unique_ptr<ImageFontReader> fReader;
};

TEST_P(DejaVuReader, ReadsEveryKnownTableAsFreeTypeLoadsIt) {
    EXPECT_EQ(fReader->hasRequiredTables(nullptr), 1);
    for (DWORD index = 0; index < kKnownTableCount; ++index) {
        const DWORD tag = kTableTags[index];
        // The tag keeps its first letter in the highest byte, so 0x686D7478 spells "hmtx"; the
        // fifth byte ends the string for the trace.
        const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
        SCOPED_TRACE(name);
        FT_ULong length = 0;
        // With a null buffer FreeType only reports the table's length. An error means that the
        // font lacks the table, which the reader must answer with length 0.
        if (FT_Load_Sfnt_Table(face(), tag, 0, nullptr, &length) != 0)
            length = 0;
        EXPECT_EQ(fReader->tableLengthAt(nullptr, index), length);
        std::unique_ptr<GBuffer> table;
        ASSERT_EQ(fReader->readTableAt(nullptr, index, 1, table), length);
        if (length == 0) {
            // A table the font lacks must leave the pointer empty instead of handing out a buffer
            // of no bytes.
            EXPECT_EQ(table, nullptr);
            continue;
        }
        std::vector<BYTE> expected(length);
        ASSERT_EQ(FT_Load_Sfnt_Table(face(), tag, 0, expected.data(), &length), 0);
        EXPECT_EQ(std::vector<BYTE>(table->data(), table->data() + table->length()), expected);
    }
}

TEST_P(DejaVuReader, AnswersGlyphCountBoundingBoxAndDescenderAsFreeType) {
    WORD count = 0;
    ASSERT_EQ(fReader->numGlyphs(nullptr, count), 1);
    EXPECT_EQ(count, face()->num_glyphs);
    SHORT box[4] = {};
    // The answer is the number of bytes read: four 16-bit coordinates make 8.
    ASSERT_EQ(fReader->headBoundingBox(nullptr, box), 8u);
    EXPECT_EQ(box[0], face()->bbox.xMin);
    EXPECT_EQ(box[1], face()->bbox.yMin);
    EXPECT_EQ(box[2], face()->bbox.xMax);
    EXPECT_EQ(box[3], face()->bbox.yMax);
    // The structure belongs to the face, so the test neither frees it nor uses it beyond the
    // face's life.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face(), FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    SHORT descender = 0;
    ASSERT_EQ(fReader->typoDescender(nullptr, descender), 1);
    EXPECT_EQ(descender, os2->sTypoDescender);
}

TEST_P(DejaVuReader, AnswersEveryGlyphsMetricsAsFreeType) {
    const std::vector<BYTE> hmtx = fFreeType->table("hmtx");
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face(), FT_SFNT_HHEA));
    ASSERT_NE(hhea, nullptr);
    // The first number_Of_HMetrics glyphs have 4-byte records of advance and bearing; the glyphs
    // after them have a 2-byte bearing alone and share the last advance.
    const unsigned longMetrics = hhea->number_Of_HMetrics;
    for (FT_Long glyph = 0; glyph < face()->num_glyphs; ++glyph) {
        SCOPED_TRACE(glyph);
        WORD advance = 0;
        SHORT bearing = 0;
        ASSERT_EQ(fReader->horizontalMetrics(nullptr, DWORD(glyph), advance, bearing), 1);
        FT_Fixed expected = 0;
        // FT_LOAD_NO_SCALE keeps the advance in font units, the unit in which the table stores it.
        ASSERT_EQ(FT_Get_Advance(face(), FT_UInt(glyph), FT_LOAD_NO_SCALE, &expected), 0);
        EXPECT_EQ(advance, expected);
        // With 10 long records, glyph 5 has its bearing at 4 * 5 + 2 = 22. Glyph 12 has it at 2 *
        // (10 + 12) = 44, which is the 40 bytes of long records plus two short bearings.
        const size_t at = unsigned(glyph) < longMetrics ? 4 * size_t(glyph) + 2 : 2 * (longMetrics + size_t(glyph));
        ASSERT_LE(at + 2, hmtx.size());
        // The two bytes are big-endian and signed: FF 9C becomes -100 through the cast to SHORT.
        EXPECT_EQ(bearing, SHORT(hmtx[at] << 8 | hmtx[at + 1]));
    }
}

TEST_P(DejaVuReader, MapsTheWholeBmpAsFreeTypesWindowsUnicodeCharmap) {
    // Platform 3 with encoding 1 is the Windows Unicode map. FT_Get_Char_Index below asks
    // whichever map is selected, so this must come first.
    ASSERT_TRUE(fFreeType->selectCharmap(3, 1));
    // The counter is wider than a WORD because a 16-bit one would wrap from 0xFFFF to 0 and never
    // end the loop.
    for (DWORD code = 0; code <= 0xFFFF; ++code) {
        const WORD glyph = fReader->charToGlyph(nullptr, 0, WORD(code), kUnicodeCodes);
        // Codes without a glyph are compared too, and FreeType answers 0 for them. The fatal form
        // stops at the first mismatch, which spares the log thousands of lines when the whole map
        // is off.
        ASSERT_EQ(glyph, FT_Get_Char_Index(face(), code)) << std::hex << "code 0x" << code;
    }
}

TEST_P(DejaVuReader, HandsOutEveryGlyphAsFreeTypeLoadsIt) {
    for (FT_Long glyph = 0; glyph < face()->num_glyphs; ++glyph) {
        SCOPED_TRACE(glyph);
        std::unique_ptr<GBuffer> data;
        const DWORD length = fReader->readGlyph(nullptr, 0, DWORD(glyph), data);
        ASSERT_NE(data, nullptr);
        // FT_LOAD_NO_RECURSE leaves a composite glyph as its list of components; without it
        // FreeType would merge them into one outline and there would be no structure to compare.
        ASSERT_EQ(FT_Load_Glyph(face(), FT_UInt(glyph), FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE), 0);
        FT_GlyphSlot slot = face()->glyph;
        if (slot->format == FT_GLYPH_FORMAT_COMPOSITE) {
            const DecodedGlyph decoded = decodeGlyph({data->data(), length});
            ASSERT_TRUE(decoded.ok);
            // The counts must agree before the loop, which indexes the decoded components by
            // FreeType's count.
            ASSERT_EQ(decoded.components.size(), slot->num_subglyphs);
            for (FT_UInt i = 0; i < slot->num_subglyphs; ++i) {
                FT_Int index = 0, arg1 = 0, arg2 = 0;
                FT_UInt flags = 0;
                FT_Matrix transform{};
                ASSERT_EQ(FT_Get_SubGlyph_Info(slot, i, &index, &flags, &arg1, &arg2, &transform), 0);
                EXPECT_EQ(decoded.components[i].glyph, unsigned(index));
                EXPECT_EQ(decoded.components[i].arg1, arg1);
                EXPECT_EQ(decoded.components[i].arg2, arg2);
            }
            continue;
        }
        const FT_Outline& outline = slot->outline;
        if (outline.n_points == 0) {
            // A glyph without points, such as a space, has length 0, yet the reader still hands
            // out a buffer, as the assertion above demands.
            EXPECT_EQ(length, 0u);
            continue;
        }
        const DecodedGlyph decoded = decodeGlyph({data->data(), length});
        ASSERT_TRUE(decoded.ok);
        ASSERT_EQ(decoded.contours, outline.n_contours);
        ASSERT_EQ(decoded.points.size(), size_t(outline.n_points));
        // FreeType moves the outline so that its origin lies at the side
        // bearing before xMin.
        WORD advance = 0;
        SHORT bearing = 0;
        ASSERT_EQ(fReader->horizontalMetrics(nullptr, DWORD(glyph), advance, bearing), 1);
        // With xMin 100 and bearing 80 the shift is 20, so a decoded point at x = 100 is expected
        // at 80 in FreeType's outline. The y coordinates are not moved.
        const int shift = decoded.xMin - bearing;
        for (int c = 0; c < outline.n_contours; ++c)
            EXPECT_EQ(decoded.contourEnds[c], outline.contours[c]);
        for (int p = 0; p < outline.n_points; ++p) {
            EXPECT_EQ(decoded.points[p].first - shift, outline.points[p].x);
            EXPECT_EQ(decoded.points[p].second, outline.points[p].y);
            // Bit 0 of a FreeType tag marks a point on the curve; the other bits carry different
            // information and are masked off.
            EXPECT_EQ(decoded.onCurve[p], bool(outline.tags[p] & 1));
        }
    }
}

/// The glyph and every glyph its components name, by FreeType.
void componentsByFreeType(FT_Face face, FT_UInt glyph, std::set<WORD>& into) {
    // A glyph already in the set ends the descent, so a component shared by several parents is
    // visited once and a cycle cannot recurse forever.
    if (!into.insert(WORD(glyph)).second)
        return;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_COMPOSITE)
        return;
    // The component numbers are copied out before the recursion, because each FT_Load_Glyph
    // overwrites the face's single glyph slot and with it the list being walked.
    std::vector<FT_UInt> components;
    for (FT_UInt i = 0; i < face->glyph->num_subglyphs; ++i) {
        FT_Int index = 0, arg1 = 0, arg2 = 0;
        FT_UInt flags = 0;
        FT_Matrix transform{};
        FT_Get_SubGlyph_Info(face->glyph, i, &index, &flags, &arg1, &arg2, &transform);
        components.push_back(FT_UInt(index));
    }
    for (FT_UInt component : components)
        componentsByFreeType(face, component, into);
}

TEST_P(DejaVuReader, PreparingAGlyphCachesExactlyItAndItsComponents) {
    // Each round scans all glyph numbers, so the test takes every seventh glyph to keep its time
    // down.
    for (FT_Long glyph = 0; glyph < face()->num_glyphs; glyph += 7) {
        SCOPED_TRACE(glyph);
        // A fresh reader starts with its own cache; the fixture's reader would carry glyphs over
        // from one round to the next and spoil the exact comparison.
        ImageFontReader reader(fImage);
        ASSERT_EQ(reader.prepareGlyph(nullptr, DWORD(glyph), 0, 0, 0, nullptr, 0), 1);
        std::set<WORD> expected;
        componentsByFreeType(face(), FT_UInt(glyph), expected);
        std::set<WORD> cached;
        // The whole glyph range is searched, not just the expected numbers, so that a glyph cached
        // without need also fails the test.
        for (DWORD g = 0; g < DWORD(face()->num_glyphs); ++g)
            if (reader.glyphCache()->get(WORD(g)))
                cached.insert(WORD(g));
        EXPECT_EQ(cached, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(FontsDejaVuCore, DejaVuReader, ::testing::ValuesIn(dejaVuFonts()),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the folder, the extension and the hyphens go:
                             // "/x/DejaVuSans-Bold.ttf" becomes "DejaVuSansBold". Without a slash,
                             // rfind gives npos, and adding 1 wraps to 0, which keeps the whole
                             // name.
                             std::string name = info.param.substr(info.param.rfind('/') + 1);
                             name = name.substr(0, name.find('.'));
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace

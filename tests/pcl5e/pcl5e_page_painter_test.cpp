// The test-side PCL 5e page painter on small streams written from the
// public PCL 5 references: where a bitmap character, a TrueType character,
// a raster block, a GL/2 label and GL/2 lines, rectangles and polygons land
// on a Letter page at 300 dpi, in two print directions and both
// orientations, the galley character of a code the font lacks, and what it
// refuses.
#include "tests/support/pcl5e_page_painter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kDpi = 300;

std::string word(unsigned value) {
    return {static_cast<char>(value >> 8 & 0xFF), static_cast<char>(value & 0xFF)};
}

std::string quad(unsigned value) { return word(value >> 16) + word(value & 0xFFFF); }

std::string withData(const std::string& command, const std::string& data) {
    return "\x1b" + command + std::to_string(data.size()) + "W" + data;
}

// A Letter page at 600 PCL units to the inch, no top margin.
const std::string kPageStart = "\x1b" "E\x1b&u600D\x1b&l2A\x1b&l0O\x1b&l0E";

// GL/2 from the page's start, user units of 1/600 inch from the picture
// frame's top left corner (the logical page's, half an inch down: the top
// margin of the page format the frame was set with), y down.
const std::string kGl2Start = kPageStart + "\x1b%0BIN;SC0,1.6933333,0,-1.6933333,2;IR0,100,0,100;";

/// A format 0 header of a proportional bitmap font at 300 dpi.
std::string bitmapFontHeader(unsigned id) {
    std::string header = word(64) + std::string(1, '\0') + std::string(1, '\2') + std::string(60, '\0');
    header[13] = 1;
    return "\x1b*c" + std::to_string(id) + "D" + withData(")s", header);
}

/// A 3 x 2 bitmap character: its top left pixel 1 dot right of the
/// reference point and 3 dots above it, ink in the first row's first two
/// pixels and the second row's first, an advance of 5 dots.
std::string bitmapCharacter(unsigned code) {
    const std::string descriptor = std::string{4, 0, 14, 1, 0, 0} + word(1) + word(3) + word(3) + word(2) + word(20);
    return "\x1b*c" + std::to_string(code) + "E" + withData("(s", descriptor + "\xC0\x80");
}

/// A square glyph of 500 design units from the origin up and right.
std::string squareGlyph() {
    return word(1) + word(0) + word(0) + word(500) + word(500) + word(3) + word(0) + std::string(4, '\1') + word(0) +
           word(0) + word(500) + word(0) + word(0) + word(500) + word(0) + word(static_cast<uint16_t>(-500));
}

/// A TrueType header of 1000 design units to the em whose glyphs all
/// advance 600 units, its missing characters printing the missing-character
/// glyph, in a symbol set of its own.
std::string trueTypeFontHeader(unsigned id) {
    std::string descriptor = word(72) + std::string{16, 3} + std::string(68, '\0');
    descriptor[13] = 1;
    descriptor.replace(14, 2, word(16 * 32 + 1));  // symbol set 16A
    descriptor.replace(64, 2, word(1000));
    descriptor[70] = 1;
    std::string hhea(36, '\0');
    hhea.replace(34, 2, word(1));
    const std::string hmtx = word(600) + word(0);
    const std::string tables = quad(0x00010000) + word(2) + std::string(6, '\0') + "hhea" + quad(0) + quad(44) +
                               quad(36) + "hmtx" + quad(0) + quad(80) + quad(4) + hhea + hmtx;
    const std::string galley = word(0) + word(0xFFFF) + word(0);
    const std::string segments = "GC" + quad(galley.size()) + galley + "GT" + quad(tables.size()) + tables +
                                 word(0xFFFF) + quad(0) + word(0);
    return "\x1b*c" + std::to_string(id) + "D" + withData(")s", descriptor + segments);
}

std::string trueTypeCharacter(unsigned code, unsigned glyph) {
    const std::string glyf = squareGlyph();
    std::string data = word(static_cast<unsigned>(glyf.size()) + 4) + word(glyph) + glyf + std::string(1, '\0');
    unsigned sum = 0;
    for (const char c : data)
        sum += static_cast<uint8_t>(c);
    data += static_cast<char>((256 - sum % 256) % 256);
    return "\x1b*c" + std::to_string(code) + "E" + withData("(s", std::string{15, 0, 2, 15} + data);
}

/// A rectangle of device pixels, right and bottom excluded.
struct Box {
    int left, top, right, bottom;
};

struct PainterCase {
    std::string name;
    std::string stream;
    /// The ink of the first page, exactly.
    std::vector<Box> ink;
    /// Where no fault is expected, ""; else a part of the fault.
    std::string fault;
    int pageWidth = 2550;
};

std::ostream& operator<<(std::ostream& out, const PainterCase& painterCase) { return out << painterCase.name; }

// On Letter in portrait the logical page starts a quarter inch (75 dots) in
// from the paper's left edge; 600 PCL units to the inch are half a dot.
std::vector<PainterCase> painterCases() {
    // GL/2 in 600ths of an inch from the logical page's upper left corner.
    const std::string gl2Frame =
        "\x1b*p0x0Y\x1b*c7200x7200Y\x1b*c0T\x1b%0BIN;SC0,1.6933333,0,-1.6933333,2;IR0,100,0,100;";
    const std::string bitmap = kPageStart + bitmapFontHeader(1) + bitmapCharacter(65) + "\x1b(1X";
    const std::vector<Box> letterA = {{226, 297, 228, 298}, {226, 298, 227, 299}};
    const std::string trueType = kPageStart + trueTypeFontHeader(2) + trueTypeCharacter(65, 5) +
                                 trueTypeCharacter(0xFFFF, 0) + "\x1b(s1p36V\x1b(2X";
    return {
        {"BitmapCharacterAtTheCursorAndAfterItsAdvance", bitmap + "\x1b*p300x600YAA\f",
         {{226, 297, 228, 298}, {226, 298, 227, 299}, {231, 297, 233, 298}, {231, 298, 232, 299}}, ""},
        {"CursorInDecipointsAndRelativeMoves", bitmap + "\x1b&a420h720V\x1b*p-50x+50YA\f",
         {{226, 322, 228, 323}, {226, 323, 227, 324}}, ""},
        // Turned a quarter counter-clockwise: lines run up the page from
        // its lower left corner.
        {"BitmapCharacterInPrintDirection90", bitmap + "\x1b&a90P\x1b*p300x600YA\f",
         {{372, 3147, 373, 3149}, {373, 3148, 374, 3149}}, ""},
        {"RasterBlockAtItsResolution",
         kPageStart + "\x1b*t150R\x1b*r3S\x1b*p300x600Y\x1b*r1A" + withData("*b", "\xA0") + withData("*b", "\x40") +
             "\x1b*rC\f",
         {{225, 300, 227, 302}, {229, 300, 231, 302}, {227, 302, 229, 304}}, ""},
        // In landscape the page reads across the paper's length and the
        // logical page starts a fifth of an inch in.
        {"LandscapeLogicalPage",
         "\x1b" "E\x1b&u600D\x1b&l2A\x1b&l1O\x1b&l0E\x1b*t300R\x1b*r1S\x1b*p300x600Y\x1b*r1A" +
             withData("*b", "\x80") + "\x1b*rC\f",
         {{210, 300, 211, 301}}, "", 3300},
        {"TrueTypeCharacterAtItsHeightAndAfterItsAdvance", trueType + "\x1b*p300x600YAA\f",
         {{225, 225, 300, 300}, {315, 225, 390, 300}}, ""},
        // A font characteristic after the choice by id chooses again: by
        // its symbol set the one soft font.
        {"FontChosenAgainByItsSymbolSet", trueType + "\x1b(16A\x1b(s1p36V\x1b*p300x600YA\f",
         {{225, 225, 300, 300}}, ""},
        {"MissingCodePrintsTheGalleyCharacter", trueType + "\x1b*p300x600YB\f", {{225, 225, 300, 300}}, ""},
        {"MissingCodeWithoutAGalleyIsNamed", bitmap + "\x1b*p300x600YBA\f", letterA,
         "code 0x0042 of font 1 is defined by no soft font"},
        {"LabelInASoftFontPrintsWherePclWould",
         bitmap + "\x1b*p0x0Y\x1b*c7200x7200Y\x1b*c0T\x1b%0BIN;SC0,1.6933333,0,-1.6933333,2;IR0,100,0,100;"
                  "LO21;FI1;SS;PU300,600;LBA\x03\x1b%0A\f",
         letterA, ""},
        // With transparency off the white of a label character's cell
        // whitens what lies under it: here the right column of a character
        // one dot to the right.
        {"OpaqueLabelCellWhitensThePage",
         bitmap + "\x1b*p300x600YA\x1b*p0x0Y\x1b*c7200x7200Y\x1b*c0T\x1b%0BIN;SC0,1.6933333,0,-1.6933333,2;"
                  "IR0,100,0,100;TR0;LO21;FI1;SS;PU298,600;LBA\x03\x1b%0A\f",
         {{225, 297, 227, 298}, {225, 298, 226, 299}}, ""},
        // A rectangle fill from the pen; with transparency off a fill of
        // no shading whitens what lies under it, with it on it leaves it.
        {"RectangleFillsInTheFillType",
         kPageStart + gl2Frame + "FT10,100;PU300,600;RR600,300;TR0;FT10,0;PU600,800;RR100,100;\x1b%0A\f",
         {{225, 300, 525, 400}, {225, 400, 375, 450}, {425, 400, 525, 450}}, ""},
        {"TransparentWhiteFillLeavesThePage",
         kPageStart + gl2Frame + "FT10,100;PU300,600;RR600,300;FT10,0;PU600,800;RR100,100;\x1b%0A\f",
         {{225, 300, 525, 450}}, ""},
        // GL/2 drawings in units of 1/600 inch from the picture frame's top
        // left corner, y down: a line 0.5 mm wide (5.9 dots) with butt ends,
        // a rectangle and a polygon filled solid, and a line dashed half and
        // half over an inch.
        {"GL2LineAtThePensWidth", kGl2Start + "PW0.5;PU100,200;PD500,200;\x1b%0A\f", {{125, 247, 325, 253}}, ""},
        {"GL2RectangleFilled", kGl2Start + "PU100,100;RR200,100;\x1b%0A\f", {{125, 200, 225, 250}}, ""},
        {"GL2PolygonFilled", kGl2Start + "PU100,100;PM0;PD300,100,300,300,100,300;PM2;FP;\x1b%0A\f",
         {{125, 200, 225, 300}}, ""},
        {"GL2LineOfAUserDefinedType",
         kGl2Start + "PW0.1;UL1,50,50;LT1,25.4,1;PU0,200;PD2400,200;\x1b%0A\f",
         {{75, 249, 225, 251}, {375, 249, 525, 251}, {675, 249, 825, 251}, {975, 249, 1125, 251}}, ""},
        // A fixed line type's pattern runs on into the next line, the pen
        // lifted between them, until the pen's width is chosen again.
        {"GL2LineTypeCarriesWhatALineLeavesToTheNext",
         kGl2Start + "PW0.1;UL1,50,50;LT1,25.4,1;PU0,200;PD900,200;PU0,400;PD1200,400;PW0.1;PU0,600;PD300,600;"
                     "\x1b%0A\f",
         {{75, 249, 225, 251}, {375, 249, 525, 251}, {225, 349, 375, 351}, {525, 349, 675, 351},
          {75, 449, 225, 451}},
         ""},
        // An 8 x 8 user pattern, its upper left and lower right quarters
        // ink, tiled from the anchor corner (the frame's lower left, a whole
        // number of tiles below the rectangle's corner).
        {"GL2RectangleFilledWithAUserPattern",
         kPageStart + "\x1b*c1G" +
             withData("*c", std::string{0, 0, 1, 0, 0, 8, 0, 8} + std::string(4, '\xF0') + std::string(4, '\x0F')) +
             "\x1b%0BIN;SC0,1.6933333,0,-1.6933333,2;IR0,100,0,100;FT22,1;PU0,0;RR16,16;\x1b%0A\f",
         {{75, 150, 79, 154}, {79, 154, 83, 158}}, ""},
        // An anchor given while the scaling is on counts in user units:
        // (4, 4) lies two dots right of and below the frame's corner.
        {"GL2UserPatternAnchoredInUserUnits",
         kPageStart + "\x1b*c1G" +
             withData("*c", std::string{0, 0, 1, 0, 0, 8, 0, 8} + std::string(4, '\xF0') + std::string(4, '\x0F')) +
             "\x1b%0BIN;SC0,1.6933333,0,-1.6933333,2;IR0,100,0,100;AC4,4;FT22,1;PU0,0;RR16,16;\x1b%0A\f",
         {{75, 150, 77, 152}, {81, 150, 83, 152}, {77, 152, 81, 156}, {75, 156, 77, 158}, {81, 156, 83, 158}}, ""},
        {"GL2HatchFillIsRefused", kGl2Start + "FT3,10;PU0,0;RR100,100;\x1b%0A\f", {}, "fill type 3 is not painted"},
        {"FontChosenByCharacteristicsIsRefused", bitmap + "\x1b(s3B\x1b*p300x600YA\f", {},
         "font chosen by its characteristics"},
    };
}

class Pcl5ePagePainter : public ::testing::TestWithParam<PainterCase> {};

TEST_P(Pcl5ePagePainter, PaintsTheInkTheReferencesPlace) {
    const PainterCase& painterCase = GetParam();
    std::string fault;
    const std::vector<GreyPage> pages = paintPcl5ePages(painterCase.stream, kDpi, fault);
    if (painterCase.fault.empty())
        EXPECT_EQ(fault, "");
    else
        EXPECT_NE(fault.find(painterCase.fault), std::string::npos) << fault;
    if (painterCase.ink.empty())
        return;
    ASSERT_EQ(pages.size(), 1u);
    const GreyPage& page = pages.front();
    EXPECT_EQ(page.width, painterCase.pageWidth);
    size_t expected = 0;
    for (const Box& box : painterCase.ink) {
        expected += static_cast<size_t>((box.right - box.left) * (box.bottom - box.top));
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                ASSERT_EQ(page.at(x, y), 0) << x << "," << y;
    }
    size_t ink = 0;
    for (const BYTE pixel : page.pixels)
        ink += pixel == 0 ? 1 : 0;
    EXPECT_EQ(ink, expected);
}

INSTANTIATE_TEST_SUITE_P(Streams, Pcl5ePagePainter, ::testing::ValuesIn(painterCases()),
                         [](const testing::TestParamInfo<PainterCase>& info) { return info.param.name; });

}  // namespace

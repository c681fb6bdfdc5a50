// Text output's device-free arithmetic: directions and lengths of vectors,
// the character-set codes and code pages, the code page a naming table
// implies, and the printer fonts' code tables.
#include "winnt/device/text_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Font files are big-endian, so the high byte goes first whatever the host's order: 0x0409 becomes
// 04 09.
void put16(std::vector<BYTE>& out, WORD value) {
    out.push_back(static_cast<BYTE>(value >> 8));
    out.push_back(static_cast<BYTE>(value));
}

void put32(std::vector<BYTE>& out, DWORD value) {
    put16(out, static_cast<WORD>(value >> 16));
    put16(out, static_cast<WORD>(value));
}

/// A naming table with one record per (platform, language), and a string
/// offset `stringOffset` (the sound one when 0).
std::vector<BYTE> nameTable(const std::vector<std::pair<WORD, WORD>>& records, WORD stringOffset = 0) {
    std::vector<BYTE> table;
    put16(table, 0);
    put16(table, static_cast<WORD>(records.size()));
    // Six header bytes and twelve per record put the sound offset at the table's end: 18 for one
    // record, 6 for none. No strings follow, as the records give length 0.
    put16(table, stringOffset ? stringOffset : static_cast<WORD>(6 + 12 * records.size()));
    for (const auto& [platform, language] : records) {
        put16(table, platform);
        put16(table, 1);
        put16(table, language);
        put16(table, 4);
        put16(table, 0);
        put16(table, 0);
    }
    return table;
}

/// A font file holding only `name`.
std::vector<BYTE> fontWithNames(const std::vector<BYTE>& name) {
    std::vector<BYTE> font;
    put32(font, 0x00010000);
    put16(font, 1);
    put16(font, 16);
    put16(font, 0);
    put16(font, 0);
    put32(font, 0x6E616D65);  // 'name'
    put32(font, 0);
    // Twelve header bytes and one 16-byte directory entry put the table at byte 28. The offset
    // itself sits in bytes 20 to 23 of the font, where the collection test overwrites it.
    put32(font, 12 + 16);
    put32(font, static_cast<DWORD>(name.size()));
    font.insert(font.end(), name.begin(), name.end());
    // Pads the file, not the length recorded above: an 18-byte table ends at 46 and the file grows
    // to 48.
    while (font.size() % 4)
        font.push_back(0);
    return font;
}

}  // namespace

TEST(TextOutputTables, AngleOfCountsDegreesFromTheSecondAxisByQuadrant) {
    // The angle grows from the b axis towards the a axis, so {0, 5} is 0 and {5, 0} is 90.
    // 1000/17455 is the tangent of about 3.28 degrees and gives 3. The smallest LONG is written as
    // a subtraction because its magnitude does not fit a LONG.
    const struct {
        LONG a, b;
        int degrees;
    } cases[] = {{1, 1, 45},        {1, -1, 135},      {-1, -1, 225},  {-1, 1, 315},      {0, 5, 0},
                 {0, -5, 180},      {5, 0, 90},        {-5, 0, 270},   {0, 0, 0},         {1000, 17455, 3},
                 {5760, 0, 90},     {0x7FFFFFFF, 0x7FFFFFFF, 45},     {-0x7FFFFFFF - 1, 1, 270}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(angleOf(c.a, c.b), c.degrees);
    }
}

TEST(TextOutputTables, VectorLengthIsTheExactCeilingOfTheRootWithoutOverflow) {
    // The root is rounded up: {1, 1} has 1.41 and gives 2. For 46341 the squares sum to
    // 4294976562, past 32 bits, and the root 65536.07 becomes 65537. Lengths beyond a LONG stop at
    // 0x7FFFFFFF.
    const struct {
        LONG x, y, length;
    } cases[] = {{3, 4, 5},         {1, 1, 2},       {0, -7, 7},      {-9, 0, 9},
                 {46341, 46341, 65537},              {50000, 50000, 70711},
                 {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}, {-0x7FFFFFFF - 1, 0, 0x7FFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(vectorLength(c.x, c.y), c.length);
    }
}

TEST(TextOutputTables, CharacterSetCodesTellTheGB2312FamiliesApart) {
    EXPECT_EQ(characterSetCode(0, "Arial"), 4);
    EXPECT_EQ(characterSetCode(2, "Symbol"), 3);
    EXPECT_EQ(characterSetCode(134, "MS GB2312 Song"), 18);
    // The name spells GB in two-byte full-width letters and 2312 in ASCII. The literal is split
    // because a hex escape runs on through the hex digits after it and would swallow 2312.
    EXPECT_EQ(characterSetCode(134, "@\xA3\xC7\xA3\xC2" "2312"), 18);
    EXPECT_EQ(characterSetCode(134, "\xA3\xC7\xA3\xC2\xA3\xB2\xA3\xB3\xA3\xB1\xA3\xB2"), 18);
    EXPECT_EQ(characterSetCode(134, "SimSun"), 19);
    EXPECT_EQ(characterSetCode(204, "Arial"), 14);
    EXPECT_EQ(characterSetCode(161, ""), 7);
    EXPECT_EQ(characterSetCode(99, ""), 0);
}

TEST(TextOutputTables, CodePagesMapToCharacterSets) {
    // Code page 1252 maps to 0, so 0 cannot mean unknown; 437 and 0 both give 255 instead.
    const std::pair<DWORD, BYTE> cases[] = {{874, 222}, {932, 128}, {936, 134}, {949, 129}, {950, 136},
                                            {1250, 238}, {1251, 204}, {1252, 0},  {1253, 161}, {1254, 162},
                                            {1255, 177}, {1256, 178}, {1257, 186}, {1361, 130}, {437, 255},
                                            {0, 255}};
    for (const auto& [codePage, charSet] : cases)
        EXPECT_EQ(charsetForCodePage(codePage), charSet) << codePage;
}

TEST(TextOutputTables, NamingTablesImplyTheirFirstEastAsianLanguage) {
    EXPECT_EQ(codePageFromNames(fontWithNames(nameTable({{1, 0x0411}, {3, 0x0409}, {3, 0x0411}}))), 932u);
    EXPECT_EQ(codePageFromNames(fontWithNames(nameTable({{3, 0x0C04}}))), 950u);
    // Order decides: the Chinese record comes before the Korean one, so the answer is 936 and not
    // 949.
    EXPECT_EQ(codePageFromNames(fontWithNames(nameTable({{3, 0x1004}, {3, 0x0412}}))), 936u);
    EXPECT_EQ(codePageFromNames(fontWithNames(nameTable({{3, 0x0412}}))), 949u);
    EXPECT_EQ(codePageFromNames(fontWithNames(nameTable({{3, 0x0409}}))), 0u);
    EXPECT_EQ(codePageFromNames(fontWithNames(nameTable({}))), 0u);
    // A string offset inside the records or past the table: not used.
    EXPECT_EQ(codePageFromNames(fontWithNames(nameTable({{3, 0x0411}}, 10))), 0u);
    // One record makes the table 18 bytes long: offset 10 falls within that record, which fills
    // bytes 6 to 17, and 400 lies beyond even the 48-byte file.
    EXPECT_EQ(codePageFromNames(fontWithNames(nameTable({{3, 0x0411}}, 400))), 0u);
}

TEST(TextOutputTables, ACollectionAsksItsMembersInOrder) {
    const std::vector<BYTE> plain = fontWithNames(nameTable({{3, 0x0409}}));
    const std::vector<BYTE> korean = fontWithNames(nameTable({{3, 0x0412}}));
    std::vector<BYTE> collection;
    put32(collection, 0x74746366);  // 'ttcf'
    put32(collection, 0x00010000);
    put32(collection, 2);
    // The header takes 20 bytes: tag, version, member count and two offsets. The first member
    // therefore starts at 20 and the second at 20 + 48 = 68.
    put32(collection, 20);
    put32(collection, static_cast<DWORD>(20 + plain.size()));
    // Each member's table offsets are from the file's start.
    auto member = [&](std::vector<BYTE> font) {
        const DWORD base = static_cast<DWORD>(collection.size());
        // The name table lies 28 bytes into its font, so the offsets become 48 and 96. `font` is
        // taken by value, so the patch leaves `plain` and `korean` as they were.
        const DWORD offset = base + 28;
        font[20] = static_cast<BYTE>(offset >> 24);
        font[21] = static_cast<BYTE>(offset >> 16);
        font[22] = static_cast<BYTE>(offset >> 8);
        font[23] = static_cast<BYTE>(offset);
        collection.insert(collection.end(), font.begin(), font.end());
    };
    member(plain);
    member(korean);
    EXPECT_EQ(codePageFromNames(collection), 949u);
    // Byte 11 is the low byte of the member count. 200 offsets would need a header of 812 bytes,
    // and the file has 116.
    collection[11] = 200;  // more members than the file can list
    EXPECT_EQ(codePageFromNames(collection), 0u);
    EXPECT_EQ(codePageFromNames({}), 0u);
}

TEST(TextOutputTables, CodeTablesCoverTheirRangesAndADamagedOneNothing) {
    // Segments 0x20-0x7E, 0xA0-0xFF, 0xFFFF.
    const std::vector<WORD> table{14, 6, 4, 1, 2, 0x7E, 0xFF, 0xFFFF, 0, 0x20, 0xA0, 0xFFFF, 0, 0};
    // Word 0 is the length in words and word 1 twice the number of segments, here 3. The segment
    // ends start at word 5 and, after one padding word, the starts at word 9.
    ASSERT_TRUE(isCodeTableSound(table));
    // Both ends of a range count as covered. The next list takes the codes just outside and two
    // from the gap before 0xFFFF.
    for (WORD code : {0x20, 0x41, 0x7E, 0xA0, 0xE9, 0xFF})
        EXPECT_EQ(rangeCovers(code, table), 1) << code;
    for (WORD code : {0x1F, 0x7F, 0x9F, 0x391, 0x416})
        EXPECT_EQ(rangeCovers(code, table), 0) << code;
    std::vector<WORD> longer = table;
    longer[0] = 40;  // its length word passes the words given
    EXPECT_FALSE(isCodeTableSound(longer));
    std::vector<WORD> many = table;
    // 60 stands for 30 segments, whose ends and starts need 5 + 30 + 1 + 30 = 66 words against 14.
    // Such a table covers nothing, not even 0x41, which the sound one holds.
    many[1] = 60;  // segments beyond its length
    EXPECT_FALSE(isCodeTableSound(many));
    EXPECT_EQ(rangeCovers(0x41, many), 0);
    EXPECT_FALSE(isCodeTableSound(std::vector<WORD>{3}));
}

TEST(TextOutputTables, ACodeTableFromTheWritersTextIsCutToItsLengthOrRefusedWhole) {
    // Little-endian words: 12 words of table, then two words beyond it and
    // an odd byte.
    const std::vector<WORD> words{12, 6, 4, 1, 2, 0x7E, 0xFF, 0xFFFF, 0, 0x20, 0xA0, 0xFFFF, 0x1234, 0x5678};
    std::string text;
    for (const WORD word : words) {
        text.push_back(static_cast<char>(word & 0xFF));
        text.push_back(static_cast<char>(word >> 8));
    }
    text.push_back('\x01');
    const std::vector<WORD> table = codeTableFromText(text);
    EXPECT_EQ(table, std::vector<WORD>(words.begin(), words.begin() + 12));
    EXPECT_EQ(rangeCovers(0xE9, table), 1);
    // 23 bytes make 11 whole words, one short of the 12 the length word claims.
    EXPECT_TRUE(codeTableFromText(text.substr(0, 23)).empty()) << "the length word passes the words given";
    // The first two characters form the word 0x3931, a length far beyond the single word present.
    EXPECT_TRUE(codeTableFromText("19U").empty());
    EXPECT_TRUE(codeTableFromText("").empty());
}

// Text runs and font downloads of the display list: positions turned into
// advances, byte strings into codes of their code sets, the user-defined
// areas, and the stored forms with a test font.
#include "fonts/text_string_graphic.h"

#include "fonts/code_types.h"
#include "fonts/download_face.h"
#include "framework/services/advance_stepper.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/fonts/stored_checks.h"
#include "tests/fonts/test_fonts.h"
#include "tests/support/served_devices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives each test a served device and a way to make fonts on it. The members depend on their
// order: the served devices need the factory's data file, and the device reference comes from the
// served devices.
class TextGraphics : public ::testing::Test {
protected:
    /// A new bitmap font of the test device, along the baseline (angle 0);
    /// every code 32 wide, the break character (32) 10.
    TestFont* newFont() {
        GFontCreationRecord record = sampleCreationRecord();
        // At angle 0 the measured widths land unchanged in the x advances.
        record.rendering.angle = GAngle(0.0f);
        // Kept so that a test can read the body's counters; a later call replaces the pointer, and
        // the fixture itself never deletes the body.
        fBody = new TestFontImp(record);
        for (WORD code = 0; code < 256; ++code)
            fBody->testMetrics()->fWidths[code] = code == 32 ? 10 : 32;
        return new TestFont(fBody, &fDevice);
    }

    // Makes a heap copy that is passed straight to a graphic's constructor; the tests do not
    // delete it themselves.
    static WORD* ownedCodes(std::vector<WORD> codes) {
        auto* data = new WORD[codes.size()];
        std::copy(codes.begin(), codes.end(), data);
        return data;
    }

    // A null array gives an empty list, so an expected `{}` for a non-empty run means that the
    // axis has no array.
    static std::vector<SHORT> advancesOf(const SHORT* array, WORD count) {
        return array ? std::vector<SHORT>(array, array + count) : std::vector<SHORT>{};
    }

    // Reads through `codeAt`, so runs with one-byte and two-byte codes can be compared with the
    // same kind of list.
    static std::vector<WORD> codesOf(const GTextString& text) {
        std::vector<WORD> codes;
        for (DWORD i = 0; i < text.length(); ++i)
            codes.push_back(text.codeAt(i));
        return codes;
    }

    FontTestFactory& fFactory = FontTestFactory::make();
    ServedDevices fServed{fFactory.fDataFile};
    GRenderDevice& fDevice = *fServed.open();
    TestFontImp* fBody = nullptr;
};

struct PositionCase {
    const char* name;
    std::vector<GPoint> positions;
    GPoint origin;
    std::vector<SHORT> x;
    std::vector<SHORT> y;
};

TEST_F(TextGraphics, PositionsBecomeAnOriginAndTheAdvancesThatChange) {
    // Each advance is the distance to the next position: 18 - 10 = 8, then 27 - 18 = 9, and 0 for
    // the last character, which has no successor. An axis whose coordinate never changes gets no
    // array, and a run without positions starts at 0, 0.
    const PositionCase cases[] = {
        {"along x", {{10, 50}, {18, 50}, {27, 50}}, {10, 50}, {8, 9, 0}, {}},
        {"in place", {{5, 5}, {5, 5}, {5, 5}}, {5, 5}, {}, {}},
        {"down a column", {{0, 0}, {0, 12}}, {0, 0}, {}, {12, 0}},
        {"one character", {{3, 4}}, {3, 4}, {}, {}},
        {"none", {}, {0, 0}, {}, {}},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto count = static_cast<WORD>(c.positions.size());
        std::vector<WORD> codes(count, 65);
        // The 0 makes the holder borrow the points, which still belong to the case's vector.
        GArrayHolder<GPoint> positions(const_cast<GPoint*>(c.positions.data()), count, 0);
        GTextStringGraphic graphic(nullptr, ownedCodes(codes), 1, kUnicodeCodes, positions, 1, count, nullptr);
        EXPECT_EQ(graphic.origin(), c.origin);
        EXPECT_EQ(graphic.text()->length(), count);
        // The code 65 would fit in one byte, yet codes handed over this way keep their 16 bits.
        EXPECT_EQ(graphic.text()->codeWidth(), 2);
        EXPECT_EQ(graphic.escapements()->count(), count);
        EXPECT_EQ(advancesOf(graphic.escapements()->xAdvances(), count), c.x);
        EXPECT_EQ(advancesOf(graphic.escapements()->yAdvances(), count), c.y);
        // Advances worked out from positions are not added up: the total stays 0 even for the run
        // that moves by 17.
        EXPECT_EQ(graphic.totalAdvance(), 0);
        EXPECT_EQ(graphic.defaultPlacement(), 1);
    }
}

struct ByteCase {
    const char* name;
    LONG codeType;
    std::vector<BYTE> bytes;
    std::vector<WORD> codes;
    LONG codeWidth;
};

TEST_F(TextGraphics, ByteStringsSplitIntoTheCharactersOfTheirCodeSet) {
    // In Shift-JIS 0x82 is a lead byte and joins with 0xA0 to 0x82A0, while 0x41 stands alone. A
    // lead byte with nothing after it stays a code of its own. Type 4 has no pairs, so the same
    // three bytes remain three codes. The width is 2 as soon as one pair is formed.
    const ByteCase cases[] = {
        {"Shift-JIS pair and a single byte", kShiftJisCodes, {0x82, 0xA0, 0x41}, {0x82A0, 0x41}, 2},
        {"a lone lead byte at the end", kShiftJisCodes, {0x41, 0x82}, {0x41, 0x82}, 1},
        {"single bytes", 4, {0x82, 0xA0, 0x41}, {0x82, 0xA0, 0x41}, 1},
        {"Johab lead byte", kJohabCodes, {0x84, 0x41, 0x83}, {0x8441, 0x83}, 2},
    };
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SHORT> advances(c.bytes.size(), 0);
        // Advances are given per byte, not per character: 10, 20, 30.
        for (size_t i = 0; i < advances.size(); ++i)
            advances[i] = static_cast<SHORT>(10 * (i + 1));
        GTextStringGraphic graphic(nullptr, c.codeType, c.bytes.data(), advances.data(), 0,
                                   static_cast<WORD>(c.bytes.size()), {1, 2}, nullptr, nullptr);
        EXPECT_EQ(codesOf(*graphic.text()), c.codes);
        EXPECT_EQ(graphic.text()->codeWidth(), c.codeWidth);
        // Joining bytes must not lose any advance, so the total covers every byte: 60 for three
        // bytes and 30 for two.
        EXPECT_EQ(graphic.totalAdvance(), 10 + 20 + (c.bytes.size() > 2 ? 30 : 0));
        EXPECT_EQ(graphic.origin(), (GPoint{1, 2}));
    }
    // A pair takes the advances of both its bytes.
    const BYTE bytes[] = {0x82, 0xA0, 0x41};
    const SHORT advances[] = {5, 6, 7};
    GTextStringGraphic graphic(nullptr, kShiftJisCodes, bytes, advances, 0, 3, {}, nullptr, nullptr);
    // The pair gets 5 + 6 = 11 and the single byte keeps its 7.
    EXPECT_EQ(advancesOf(graphic.escapements()->xAdvances(), 2), (std::vector<SHORT>{11, 7}));
}

TEST_F(TextGraphics, SixteenBitCodesKeepOneByteWhenTheyFit) {
    const WORD small[] = {65, 255};
    GTextStringGraphic narrow(nullptr, kUnicodeCodes, small, nullptr, 0, 2, {}, nullptr, nullptr);
    // Both codes are at most 255, so the run stores them as bytes, though they came in as 16-bit
    // values.
    EXPECT_EQ(narrow.text()->codeWidth(), 1);
    EXPECT_EQ(codesOf(*narrow.text()), (std::vector<WORD>{65, 255}));
    // One code above 255 is enough to keep the whole run at two bytes. The graphic then points
    // into this array, which therefore has to outlive it.
    const WORD wide[] = {65, 0x3042};
    GTextStringGraphic kept(nullptr, kUnicodeCodes, wide, nullptr, 0, 2, {}, nullptr, nullptr);
    EXPECT_EQ(kept.text()->codeWidth(), 2);
    EXPECT_EQ(kept.text()->codes(), wide);  // still the caller's codes
}

/// Gives every character 1 and every break 5, for as many calls as asked.
class FixedStepper : public GAdvanceStepper {
public:
    // With 0 the stepper reports itself inactive, and its extras must not reach the run.
    explicit FixedStepper(int active) : fActive(active) {}
    int isActive() const override { return fActive; }
    SHORT nextCharacterExtra() override { return 1; }
    SHORT nextBreakExtra() override { return 5; }

private:
    int fActive;
};

TEST_F(TextGraphics, AMeasuredRunTakesTheStepperSpacingIntoItsTotal) {
    const BYTE bytes[] = {'A', ' ', 'B'};
    // No advances are passed, so the widths come from the font's metrics: 32 + 10 + 32 = 74.
    GTextStringGraphic plain(newFont(), 4, bytes, nullptr, 0, 3, {}, nullptr, nullptr);
    EXPECT_EQ(advancesOf(plain.escapements()->xAdvances(), 3), (std::vector<SHORT>{32, 10, 32}));
    EXPECT_EQ(plain.totalAdvance(), 74);

    FixedStepper stepper(1);
    GTextStringGraphic spaced(newFont(), 4, bytes, nullptr, 0, 3, {}, &stepper, nullptr);
    // Each letter gains 1 and the space, as the break character, gains 5: 33 + 15 + 33 = 81.
    EXPECT_EQ(advancesOf(spaced.escapements()->xAdvances(), 3), (std::vector<SHORT>{33, 15, 33}));
    EXPECT_EQ(spaced.totalAdvance(), 81);

    // A stepper that is present but inactive gives the same total as none at all.
    FixedStepper idle(0);
    GTextStringGraphic unspaced(newFont(), 4, bytes, nullptr, 0, 3, {}, &idle, nullptr);
    EXPECT_EQ(unspaced.totalAdvance(), 74);
}

TEST_F(TextGraphics, CodeSetsKnowTheirWidthsAndLeadBytes) {
    // Types 1 and 16 answer 1, the double-byte sets are checked at their ends 17 and 23 and answer
    // 2, and types that are neither, such as 4 and 24, answer 0.
    const std::vector<std::pair<LONG, int>> widths{{1, 1}, {16, 1}, {17, 2}, {23, 2}, {2, 0}, {4, 0}, {24, 0}};
    for (auto [codeType, kind] : widths)
        EXPECT_EQ(GTextStringGraphic::codeWidthKind(codeType), kind) << codeType;
    struct Lead {
        LONG codeType;
        BYTE byte;
        bool lead;
    };
    // The bytes sit on both sides of the range limits. Type 17 has two ranges, 0x81 to 0x9F and
    // 0xE0 to 0xFC, with 0xA0 in the gap; type 22 runs from 0x84 to 0xF9. Type 16 has no lead
    // bytes, so 0x81 is refused there.
    const Lead leads[] = {{17, 0x80, false}, {17, 0x81, true},  {17, 0x9F, true},  {17, 0xA0, false},
                          {17, 0xE0, true},  {17, 0xFC, true},  {17, 0xFD, false}, {18, 0xA0, false},
                          {18, 0xA1, true},  {20, 0xFE, true},  {19, 0x81, true},  {21, 0x80, false},
                          {23, 0xFE, true},  {22, 0x83, false}, {22, 0x84, true},  {22, 0xF9, true},
                          {22, 0xFA, false}, {16, 0x81, false}};
    for (const Lead& l : leads)
        EXPECT_EQ(GTextStringGraphic::isLeadByte(l.codeType, l.byte), l.lead) << l.codeType << " " << int(l.byte);
}

TEST_F(TextGraphics, UserDefinedAreasCountAtTheirBoundsAndNotPast) {
    struct Case {
        LONG codeType;
        WORD code;
        int answer;
    };
    // The code type decides as much as the code: 0xC9A1 counts in type 21 but not in 20, and
    // 0xE000 in 16 but not in 1. An area need not be one unbroken range either: in type 19 both
    // 0xA140 and 0xA7A0 count, but 0xA1A1 and 0xA77F between them do not.
    const Case cases[] = {
        {16, 0xE000, 1}, {16, 0xEDE7, 1}, {16, 0xDFFF, 0}, {16, 0xEDE8, 0}, {17, 0xF040, 1}, {17, 0xF03F, 0},
        {17, 0xF9FC, 1}, {17, 0xF9FD, 0}, {18, 0x9A41, 1}, {18, 0xA0FE, 1}, {18, 0xAA40, 0}, {18, 0xF8A1, 1},
        {19, 0xA140, 1}, {19, 0xA77F, 0}, {19, 0xA7A0, 1}, {19, 0xA1A1, 0}, {19, 0xAAA1, 1}, {19, 0xF8FE, 1},
        {19, 0xF8A0, 0}, {21, 0xC9A1, 1}, {21, 0xC9A0, 0}, {21, 0xFEFE, 1}, {23, 0x8140, 1}, {23, 0x8DFE, 1},
        {23, 0x8E3F, 0}, {23, 0xC6A1, 1}, {23, 0xFA40, 1}, {20, 0xC9A1, 0}, {1, 0xE000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.codeType) + " " + std::to_string(c.code));
        // The plain 0x41 comes first, so the search has to go on past a character that does not
        // count. On the next line the cast gives the null a type, which selects the constructor
        // that takes a plain pointer to positions.
        GTextStringGraphic graphic(nullptr, ownedCodes({0x41, c.code}), 1, c.codeType,
                                   static_cast<const GPoint*>(nullptr), 0, 2, nullptr);
        EXPECT_EQ(graphic.hasUserDefinedCharacters(), c.answer);
    }
}

TEST_F(TextGraphics, ContainsAnyCodeWalksTheAscendingList) {
    GTextStringGraphic graphic(nullptr, ownedCodes({0x30, 0x50}), 1, 16, static_cast<const GPoint*>(nullptr), 0, 2,
                               nullptr);
    // The first element is the number of codes that follow, in ascending order. Here 0x10 lies
    // below both codes of the run and has to be skipped before 0x50 matches.
    const WORD hit[] = {3, 0x10, 0x50, 0x60};
    // Each of these lies one above a code of the run, so the walk passes the run's codes without a
    // match.
    const WORD miss[] = {2, 0x31, 0x51};
    // The count is 0, so the 0x30 after it must not be looked at, although the run contains it.
    const WORD empty[] = {0, 0x30};
    EXPECT_EQ(graphic.containsAnyCode(hit), 1);
    EXPECT_EQ(graphic.containsAnyCode(miss), 0);
    EXPECT_EQ(graphic.containsAnyCode(empty), 0);
    EXPECT_EQ(graphic.containsAnyCode(nullptr), 0);
}

TEST_F(TextGraphics, ATextRunStoresAndRestoresEqual) {
    const GPoint positions[] = {{10, 50}, {18, 50}, {27, 50}};
    GTextStringGraphic graphic(newFont(), ownedCodes({65, 66, 67}), 1, 4, positions, 1, 3, nullptr);
    graphic.setObjectId(5);
    // Taken after the run is built, so that the comparison below sees just the requests made by
    // storing.
    const int requestsBefore = fBody->fTextRequests;
    const std::vector<std::uint8_t> bytes = storeToBytes(&graphic);
    EXPECT_GT(fBody->fTextRequests, requestsBefore);  // the glyphs were kept first
    expectSizeIsBytesWritten(graphic);
    const auto restored = restoreFromBytes<GTextStringGraphic>(bytes);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->equalContents(&graphic));
    EXPECT_EQ(restored->origin(), (GPoint{10, 50}));
    EXPECT_EQ(restored->defaultPlacement(), 1);
    expectEveryCutFails<GTextStringGraphic>(bytes);

    std::unique_ptr<GTextStringGraphic> copy(graphic.copy());
    // The copy has a text object of its own, so neither run depends on the other's lifetime.
    EXPECT_NE(copy->text(), graphic.text());
    // The object id is not copied; it is set to 5 again before the contents are compared.
    EXPECT_EQ(copy->objectId(), 0u);
    copy->setObjectId(5);
    EXPECT_TRUE(copy->equalContents(&graphic));

    // Without font and text the run stores null references.
    GTextStringGraphic bare;
    const auto restoredBare = restoreFromBytes<GTextStringGraphic>(storeToBytes(&bare));
    ASSERT_NE(restoredBare, nullptr);
    EXPECT_EQ(restoredBare->font(), nullptr);
    EXPECT_TRUE(restoredBare->equalContents(&bare));
}

TEST_F(TextGraphics, ADownloadFaceStoresItsFontAndCodeType) {
    GDownloadFace face(newFont(), 17);
    face.setFontValue(9);
    // The name is cut from 200 characters to 128. The buffer has room for one more, the
    // terminating null that the conversion to a string relies on.
    face.setFaceName(std::string(200, 'x').c_str());
    char name[GDownloadFace::kMaxFaceName + 1];
    face.faceName(name);
    EXPECT_EQ(std::string(name), std::string(128, 'x'));
    const std::vector<std::uint8_t> bytes = storeToBytes(&face);
    expectSizeIsBytesWritten(face);
    const auto restored = restoreFromBytes<GDownloadFace>(bytes);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->codeType(), 17);
    EXPECT_TRUE(restored->equalContents(&face));
    expectEveryCutFails<GDownloadFace>(bytes);

    std::unique_ptr<GDownloadFace> copy(face.copy());
    // The copy gets its own font, equal in contents but not the same object.
    EXPECT_NE(copy->font(), face.font());
    EXPECT_TRUE(copy->equalContents(&face));

    // setFont hands the old font back instead of deleting it.
    std::unique_ptr<GFont> old(face.font());
    EXPECT_EQ(face.setFont(nullptr), 1);
    EXPECT_EQ(old->referenceCount(), -1);
    GDownloadFace none;
    // Neither face has a font by now, so the remaining fields have to tell them apart.
    EXPECT_FALSE(none.equalContents(&face));
    const auto restoredNone = restoreFromBytes<GDownloadFace>(storeToBytes(&none));
    ASSERT_NE(restoredNone, nullptr);
    EXPECT_TRUE(restoredNone->equalContents(&none));
}

}  // namespace

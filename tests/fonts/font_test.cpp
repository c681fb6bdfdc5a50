/*
 * Drives font handles that share one counted body: how handles copy and let go of it, how text is
 * measured with a default width standing in for missing ones, and how bodies and handles are
 * stored, restored and refused. A stored handle carries no body, only numbers by which the
 * device's download table finds it, so tests that restore a working handle first store one on the
 * same device. The body scripts the glyph and metrics answers and records what it was asked, which
 * lets a test check the requests as well as the results.
 */
#include "fonts/font.h"

#include "fonts/download_table.h"
#include "fonts/downloaded_font.h"
#include "fonts/text_string.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/fonts/stored_checks.h"
#include "tests/fonts/test_fonts.h"
#include "tests/support/round_trip.h"
#include "tests/support/served_devices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace stored;

// Gives each test its own factory, device and last made body. A test that makes a second font
// through newFont() loses fBody's link to the first, so checks on the first body must come before
// that.
class Fonts : public ::testing::Test {
protected:
    /// A new body and its first handle, owned by the test's device.
    std::unique_ptr<TestFont> newFont() {
        // The handle takes the body over: the use count is 1 afterwards, and the body goes when
        // its last handle does. fBody is only a view into it.
        fBody = new TestFontImp(sampleCreationRecord());
        return std::make_unique<TestFont>(fBody, &fDevice);
    }

    // The order of these members matters, since they are initialised from top to bottom: the
    // factory supplies the data file for the served devices, and those open the device.
    FontTestFactory& fFactory = FontTestFactory::make();
    ServedDevices fServed{fFactory.fDataFile};
    GRenderDevice& fDevice = *fServed.open();
    TestFontImp* fBody = nullptr;  // the last body made; its handles own it
};

// The holder adopts a heap copy of the codes, so the text does not depend on the vector passed in.
// The count is narrowed to a WORD, which limits a text to 65535 codes.
GTextString wideText(std::vector<WORD> codes) {
    auto* data = new WORD[codes.size()];
    std::copy(codes.begin(), codes.end(), data);
    GArrayHolder<WORD> holder;
    holder.adopt(data, static_cast<DWORD>(codes.size()));
    return GTextString(holder, static_cast<WORD>(codes.size()), 4);
}

// The parentheses after the array size zero the widths, so an entry that measuring leaves alone
// reads 0. The failing rows of the range test rely on this.
GArrayHolder<SHORT> widthsFor(DWORD count) {
    GArrayHolder<SHORT> holder;
    holder.adopt(new SHORT[count](), count);
    return holder;
}

// Copies exactly fCount entries, so comparing the result also checks the array's length.
std::vector<SHORT> valuesOf(const GArrayHolder<SHORT>& holder) {
    return std::vector<SHORT>(holder.fData, holder.fData + holder.fCount);
}

// Live bodies are compared with the number at the start rather than with 0, so a body held
// elsewhere would not upset the check.
TEST_F(Fonts, HandlesShareOneBodyAndTheLastDeletesIt) {
    const int alive = TestFontImp::gAlive;
    auto first = newFont();
    EXPECT_EQ(fBody->useCount(), 1);
    auto second = std::make_unique<TestFont>(*first);
    EXPECT_EQ(second->implementation(), fBody);
    EXPECT_EQ(fBody->useCount(), 2);
    EXPECT_EQ(second->sourceHandle(), reinterpret_cast<void*>(0x1234));

    first.reset();
    EXPECT_EQ(fBody->useCount(), 1);
    EXPECT_EQ(second->sourceHandle(), nullptr);  // the call that made it is over
    second.reset();
    EXPECT_EQ(TestFontImp::gAlive, alive);
}

TEST_F(Fonts, AHandleWithoutBodyAnswersNothingAndFreesNothing) {
    const int alive = TestFontImp::gAlive;
    {
        TestFont empty;
        EXPECT_EQ(empty.emHeight(), 0);
        EXPECT_EQ(empty.faceName().length(), 0u);
        EXPECT_EQ(empty.renderedWeight(), 0);
        EXPECT_EQ(empty.downloadedFont(), nullptr);
        EXPECT_EQ(empty.cacheGlyphsOfText(wideText({65}), 1), 0);
        GArrayHolder<SHORT> widths = widthsFor(1);
        EXPECT_EQ(empty.measureText(wideText({65}), widths), 0);
        widths.release();
    }
    EXPECT_EQ(TestFontImp::gAlive, alive);
}

TEST_F(Fonts, HandleAnswersTheBodysRecords) {
    auto font = newFont();
    EXPECT_EQ(font->emHeight(), 100);
    EXPECT_EQ(font->faceName(), RWCString("Arial"));
    EXPECT_EQ(font->renderedWeight(), 700);
    EXPECT_FLOAT_EQ(font->baselineAngle().degrees(), 12.7f);
    EXPECT_FALSE(font->isTrueType());
    EXPECT_EQ(font->fontType(), 1);
    font->setUnitsPerEm(1000);
    EXPECT_EQ(font->metrics().unitsPerEm, 1000);
    SHORT position = 0;
    SHORT thickness = 0;
    // This call is what passes the cell height to the metrics service, so the check on the next
    // line has to follow it: 100 for the em height plus 15 gives 115.
    EXPECT_EQ(font->underlineMetrics(position, thickness), 1);
    EXPECT_EQ(fBody->testMetrics()->fLastCellHeight, 115);  // em height and internal leading
}

// Wrapping to 0 would make the newest body look older than the stored handles that refer to it,
// and those would then find no match. The value therefore stays at 0xFFFFFFFF once it gets there.
TEST_F(Fonts, GenerationStopsAtItsLastValue) {
    auto font = newFont();
    EXPECT_EQ(fBody->raiseGeneration(), 1u);
    fBody->setGeneration(0xFFFFFFFE);
    EXPECT_EQ(fBody->raiseGeneration(), 0xFFFFFFFFu);
    EXPECT_EQ(fBody->raiseGeneration(), 0xFFFFFFFFu);
}

// Success without a single text request shows that the handle answers by itself when the flag is
// set.
TEST_F(Fonts, AResidentStandInNeedsNoGlyphs) {
    GFontCreationRecord record = sampleCreationRecord();
    record.rendering.kindFlags = GFontRenderingRecord::kResidentStandsIn;
    auto* body = new TestFontImp(record);
    TestFont font(body, &fDevice);
    EXPECT_EQ(font.cacheGlyphsOfText(wideText({65}), 1), 1);
    EXPECT_EQ(font.cacheGlyphRange(1, 4), 1);
    EXPECT_EQ(body->fTextRequests, 0);

    // The counterpart without the flag: the same call reaches the body once, so the zero above is
    // not just a counter that never moves.
    auto other = newFont();
    EXPECT_EQ(other->cacheGlyphsOfText(wideText({65}), 1), 1);
    EXPECT_EQ(fBody->fTextRequests, 1);
}

TEST_F(Fonts, ReproducingUsedGlyphsFailsWhenAnyGlyphIsMissing) {
    auto font = newFont();
    // The answer counts codes as they come, 3 with the repeated 70, while the reproduction below
    // asks for each glyph once and in ascending order: 65, then 70.
    EXPECT_EQ(font->markUsedCodes(wideText({70, 65, 70})), 3);
    EXPECT_EQ(font->reproduceUsedGlyphs(), 1);
    EXPECT_EQ(fBody->fGlyphsAsked, (std::vector<WORD>{65, 70}));
    // An answer taken from the last glyph alone would be 1 here, so the earlier failure has to be
    // remembered through the loop.
    fBody->fMissing = {65};  // the first asked fails, the last succeeds
    EXPECT_EQ(font->reproduceUsedGlyphs(), 0);
}

// A reference whose copies keep its own type; the inherited constructor takes the record to refer
// to.
class CountedRef : public GDownloadedFontRef {
public:
    using GDownloadedFontRef::GDownloadedFontRef;
    GDownloadedFontRef* clone() const override { return new CountedRef(*this); }
};

TEST_F(Fonts, AttachingADownloadLetsGoOfThePreviousOne) {
    auto font = newFont();
    auto* record = new GDownloadedFont(nullptr);
    // This extra reference lets the record's count still be read after the font drops its own: 2
    // while attached, 1 once replaced.
    CountedRef keep(record);
    font->setDownloadedFont(new CountedRef(record));
    EXPECT_EQ(record->useCount(), 2);
    font->setDownloadedFont(new CountedRef(new GDownloadedFont(nullptr)));
    EXPECT_EQ(record->useCount(), 1);
    // Taking the download passes ownership to the caller, so the test deletes it and the font is
    // left with none.
    std::unique_ptr<GDownloadedFontRef> taken(font->takeDownloadedFont());
    EXPECT_NE(taken, nullptr);
    EXPECT_EQ(font->downloadedFont(), nullptr);
}

// One row of the range test: `failing` lists codes that get no width, `rangeWorks` says whether
// the metrics service answers a whole range at once, and `first` to `last` includes both ends.
struct MeasureCase {
    const char* name;
    std::vector<WORD> failing;
    bool rangeWorks;
    WORD first;
    WORD last;
    int answer;
    std::vector<SHORT> widths;
};

TEST_F(Fonts, MeasureRangeFallsBackToTheDefaultWidth) {
    // The font covers codes 32 to 126 and its default character is 63, of width 9. For 30 to 33,
    // codes 30 and 31 lie below the range and get 9, while 32 and 33 get their own widths. When
    // the default is needed but has no width, the answer is 0 and the whole array stays 0, even
    // for 125 and 126, which do have widths.
    const MeasureCase cases[] = {
        {"wholly below the first character", {}, true, 10, 12, 1, {9, 9, 9}},
        {"below the first character", {}, true, 30, 33, 1, {9, 9, 32, 33}},
        {"straddling the last character", {}, true, 125, 128, 1, {125, 126, 9, 9}},
        {"range query fails: per code", {34}, false, 33, 35, 1, {33, 9, 35}},
        {"outside, without a default width", {63}, true, 125, 128, 0, {0, 0, 0, 0}},
        {"inside, range and default fail", {63}, false, 40, 41, 0, {0, 0}},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = newFont();
        TestMetrics* metrics = fBody->testMetrics();
        for (WORD code = 32; code <= 126; ++code)
            metrics->fWidths[code] = static_cast<SHORT>(code);
        metrics->fWidths[63] = 9;
        // Erasing comes after all widths are set, because a row may list 63 itself; the other
        // order would put the default width back.
        for (WORD code : c.failing)
            metrics->fWidths.erase(code);
        metrics->fRangeWorks = c.rangeWorks;
        GArrayHolder<SHORT> widths = widthsFor(c.last - c.first + 1);
        EXPECT_EQ(font->measureRange(c.first, c.last, widths), c.answer);
        EXPECT_EQ(valuesOf(widths), c.widths);
        widths.release();
    }
}

// The trace of requests shows the rule: 1 has no width, so 63 is asked; 2 is still asked for
// itself, but its miss reuses the 9 already found.
TEST_F(Fonts, MeasureTextAsksForTheDefaultWidthOnce) {
    auto font = newFont();
    TestMetrics* metrics = fBody->testMetrics();
    metrics->fWidths = {{65, 50}, {63, 9}};
    GArrayHolder<SHORT> widths = widthsFor(4);
    EXPECT_EQ(font->measureText(wideText({65, 1, 2, 65}), widths), 1);
    EXPECT_EQ(valuesOf(widths), (std::vector<SHORT>{50, 9, 9, 50}));
    EXPECT_EQ(metrics->fAsked, (std::vector<WORD>{65, 1, 63, 2, 65}));

    metrics->fWidths.erase(63);
    EXPECT_EQ(font->measureText(wideText({1}), widths), 0);
    widths.release();

    // A borrowed array is copied before it is written.
    SHORT callers[1] = {0};
    // After measuring, the holder points at its own array with 50 in it, while the caller's entry
    // is still 0.
    GArrayHolder<SHORT> borrowed(callers, 1, 0);
    metrics->fWidths[63] = 9;
    EXPECT_EQ(font->measureText(wideText({65}), borrowed), 1);
    EXPECT_EQ(callers[0], 0);
    EXPECT_EQ(borrowed.fData[0], 50);
    borrowed.release();
}

// The first store adds the table's reference, taking the count from 1 to 2, and sets the mark; the
// second store finds the body already entered and adds nothing.
TEST_F(Fonts, PersistingEntersTheBodyInTheDownloadTableOnce) {
    auto font = newFont();
    GDownloadTable& table = *fDevice.downloadTable();
    const auto image = storeToBytes(font.get());
    EXPECT_EQ(fBody->useCount(), 2);
    EXPECT_EQ(fBody->storedMark(), 1);
    EXPECT_TRUE(table.contains(fBody->fontId()));
    storeToBytes(font.get());
    EXPECT_EQ(fBody->useCount(), 2);

    // Restoring makes a new handle on the very same body, hence the third use.
    const auto restored = restoreFromBytes<TestFont>(image);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->implementation(), fBody);
    EXPECT_EQ(restored->owner(), &fDevice);
    EXPECT_EQ(fBody->useCount(), 3);
    EXPECT_TRUE(restored->equalContents(font.get()));
    expectSizeIsBytesWritten(*font);
}

// Device and font id must match exactly, and the body's generation must be at least the one
// stored: with the body at 5, a request for 4 is met and one for 6 is not. A miss still yields a
// handle, only one without a body.
TEST_F(Fonts, RestoredHandleWithoutAMatchHasNoBody) {
    auto font = newFont();
    fBody->setGeneration(5);
    storeToBytes(font.get());
    const DWORD id = fBody->fontId();
    const auto device = static_cast<DWORD>(fDevice.deviceId());
    struct Case {
        const char* name;
        DWORD device;
        DWORD fontId;
        DWORD generation;
        bool found;
    } cases[] = {
        {"match", device, id, 5, true},
        {"older copy asked for", device, id, 4, true},
        {"unknown device", device + 1, id, 5, false},
        {"unknown font", device, id + 1000, 5, false},
        {"newer copy asked for", device, id, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = objectHead(30403, 0) + bytesOf(DWORD{1}, c.device, c.fontId, c.generation);
        const auto restored = restoreFromBytes<TestFont>(image);
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->implementation() != nullptr, c.found);
        EXPECT_FALSE(!c.found && restored->equalContents(font.get()));
    }
}

TEST_F(Fonts, BodyRoundTripsEqualWithWholeDegrees) {
    auto font = newFont();
    fBody->setGeneration(3);
    expectSizeIsBytesWritten(*fBody);
    for (const Medium& medium : kMedia) {
        SCOPED_TRACE(medium.name);
        const auto restored = medium.roundTrip(fBody);
        ASSERT_NE(restored, nullptr);
        const auto* body = dynamic_cast<const TestFontImp*>(restored.get());
        ASSERT_NE(body, nullptr);
        // Angles are stored as whole degrees, so the fraction is lost and the bodies differ.
        EXPECT_FALSE(body->equalContents(fBody));  // 12.7 degrees came back 12
        EXPECT_FLOAT_EQ(body->renderingValues().angle.degrees(), 12.0f);
        EXPECT_FLOAT_EQ(body->renderingValues().baselineAngle.degrees(), 12.0f);
        EXPECT_EQ(body->fontId(), fBody->fontId());
        EXPECT_EQ(body->generation(), 3u);
        EXPECT_EQ(body->sourceHandle(), nullptr);
        EXPECT_EQ(body->metrics(), fBody->metrics());
        EXPECT_NE(body->metricsService(), nullptr);
    }
    GFontCreationRecord whole = sampleCreationRecord();
    // With whole angles nothing is lost, and the restored body compares equal.
    whole.rendering.angle = whole.rendering.glyphAngle = GAngle(90);
    TestFontImp exact(whole);
    const auto back = throughMemory<RWbostream, RWbistream>(&exact);
    EXPECT_TRUE(back->equalContents(&exact));
}

TEST_F(Fonts, DamagedStoredFontsFailCleanly) {
    auto font = newFont();
    const int alive = TestFontImp::gAlive;
    expectEveryCutFails<TestFontImp>(storeToBytes(fBody));
    EXPECT_EQ(TestFontImp::gAlive, alive);
    expectEveryCutFails<TestFont>(storeToBytes(font.get()));
    // The leading 2 stands where a valid image has version 1, so the handle is refused outright
    // instead of coming back without a body.
    EXPECT_EQ(restoreFromBytes<TestFont>(objectHead(30403, 0) + bytesOf(DWORD{2}, DWORD{7}, DWORD{0}, DWORD{0})),
              nullptr);
    // A body whose metrics service is some other object.
    auto image = storeToBytes(fBody);
    // The metrics object lies behind fields of varying length, such as the face name, so it is
    // found by its head and not by a fixed offset.
    const std::vector<std::uint8_t> metricsHead = bytesOf(kNew, std::uint16_t{30401});
    const auto at = std::search(image.begin(), image.end(), metricsHead.begin(), metricsHead.end());
    ASSERT_NE(at, image.end());
    // The class number follows the one-byte mark, low byte first: 802 is 0x0322, so 0x22 and then
    // 0x03.
    at[1] = 0x22;  // class 802, a text string
    at[2] = 0x03;
    EXPECT_EQ(restoreFromBytes<TestFontImp>(image), nullptr);
}

}  // namespace

namespace {

using namespace stored;

// The stored forms written out field by field, so that a change made alike
// to store and restore still shows.
TEST_F(Fonts, StoredFormsAreFieldByField) {
    auto font = newFont();
    fBody->setStamp(77);
    fBody->testMetrics()->setStamp(77);
    fBody->setGeneration(2);
    const DWORD id = fBody->fontId();
    // Each value's type sets how many bytes are expected, so changing a SHORT to a LONG here
    // changes the format being checked.
    const auto description =
        bytesOf(SHORT{600}, SHORT{600}, SHORT{80}, SHORT{15}, SHORT{3}, LONG{0}, LONG{0}, LONG{0}, WORD{400},
                LONG{4}, 1.0f, 1.0f, SHORT{100}, LONG{0}, LONG{32}, SHORT{45}, SHORT{120}, WORD{32}, WORD{126},
                WORD{63}, WORD{32}, RWCString("Arial"), LONG{0}, SHORT{2048});
    const auto rendering = bytesOf(LONG{12}, LONG{12}, WORD{700}, LONG{0}, LONG{0}, LONG{0}, DWORD{1}, LONG{12},
                                   LONG{16}, DWORD{4});
    const auto metrics = objectHead(30401, 0) + bytesOf(DWORD{1});
    EXPECT_EQ(storeToBytes(fBody), objectHead(30402, 0) + bytesOf(DWORD{1}) + description + rendering + metrics +
                                       bytesOf(id, DWORD{2}));

    // The handle's form is short: version, device, font id and generation, with nothing of the
    // body.
    font->setStamp(77);
    EXPECT_EQ(storeToBytes(font.get()), objectHead(30403, 0) +
                                           bytesOf(DWORD{1}, static_cast<DWORD>(fDevice.deviceId()), id, DWORD{2}));
}

TEST_F(Fonts, ABodyOfAnotherVersionIsRefused) {
    auto font = newFont();
    auto image = storeToBytes(fBody);
    // Three bytes of mark and class number precede the root's part, so this is the low byte of the
    // version that follows it.
    image[kPersistentPart + 3] = 2;  // the class version after the root
    EXPECT_EQ(restoreFromBytes<TestFontImp>(image), nullptr);
}

}  // namespace

namespace {

// The fixed seed repeats the same damage on every run: 500 rounds for each of the two images,
// changing one, two or three bytes in turn.
TEST_F(Fonts, RandomlyDamagedFontsNeverCrashOrLeak) {
    auto font = newFont();
    storeToBytes(font.get());  // the body is in the device's table
    const int alive = TestFontImp::gAlive;
    std::mt19937 random(24);
    for (const auto& image : {storeToBytes(fBody), storeToBytes(font.get())}) {
        for (int round = 0; round < 500; ++round) {
            std::vector<std::uint8_t> damaged = image;
            for (int changes = 1 + round % 3; changes > 0; --changes)
                damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
            // Restored as the root class, because damage may turn the class number into another
            // class. The result is dropped at once, so whatever it held must be released before
            // the counts below are read.
            restoreFromBytes<MPersistent>(damaged);
        }
    }
    EXPECT_EQ(TestFontImp::gAlive, alive);
    EXPECT_EQ(fBody->useCount(), 2);  // the handle and the table, whatever was restored
}

}  // namespace

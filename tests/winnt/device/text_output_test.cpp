// Text output on the device surface: the text graphic that reaches the
// writer (opaque rectangle, string, extra rectangles), the glyph positions
// given or enumerated, the font object that stands for the engine's font
// and its description, the dictionary that keeps it, and refusals.
#include "winnt/device/render_device_nt.h"

#include "fonts/bitmap_font.h"
#include "fonts/download_face.h"
#include "fonts/font_records.h"
#include "fonts/resource_dictionary.h"
#include "fonts/text_escapements.h"
#include "fonts/text_string.h"
#include "fonts/text_string_graphic.h"
#include "fonts/tt_font.h"
#include "framework/core/persistent.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/raster_operation.h"
#include "graphics/text_graphic.h"
#include "pipeline/printer.h"
#include "platform/gdi/brush_objects.h"
#include "platform/gdi/font_objects.h"
#include "platform/gdi/string_objects.h"
#include "tests/fonts/engine_font.h"
#include "tests/winnt/device/render_device_nt_fixture.h"
#include "tests/support/engine_objects.h"
#include "tests/winnt/device/driver_text_objects.h"
#include "winnt/ddi/ddi_functions.h"
#include "winnt/fonts/font_record_nt.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/// Stands in for the writer: keeps the parts of every text graphic, which
/// the chain hands on one by one.
class TextCatcher : public RecordingStage {
public:
    explicit TextCatcher(DWORD id) : RecordingStage(id) {}
    WORD handleRectangleGraphic(GRectangleGraphic* graphic) override { return keep(graphic); }
    WORD handleTextStringGraphic(GTextStringGraphic* graphic) override { return keep(graphic); }
    WORD handleDownloadFace(GDownloadFace* download) override {
        // Downloads go into a list of their own and are accepted whatever `fRefusal` says, so
        // tests can count them apart from the graphics.
        fDownloads.emplace_back(download);
        return 0;
    }

    std::vector<GCountedRef> fDownloads;
    std::vector<GCountedRef> fGraphics;
    // What `keep` answers: 0 accepts the graphic, and a test sets 3 to see how the device takes a
    // refusal.
    WORD fRefusal = 0;

private:
    WORD keep(GGraphic* graphic) {
        // The graphic is stored before the answer, so a refused one is in the list too. Tests look
        // at it after textOut has returned, hence the counted reference.
        fGraphics.emplace_back(graphic);
        return fRefusal;
    }
};

/// DejaVu Sans at `points` at 600 dpi, turned by `shape`.
DriverFont dejaVu(LONG points, XFORML shape = {1, 0, 0, 1, 0, 0}, FLONG simulations = 0) {
    FontRealization realization;
    realization.image = dejaVuSans();
    // Multiplying first keeps the precision: 12 points give 7200 / 72 = 100 and 9 points give 75,
    // while 600 / 72 alone would be cut to 8.
    realization.emHeight = points * 600 / 72;
    realization.shape = shape;
    realization.simulations = simulations;
    return DriverFont(realizeFontObject(realization));
}

DriverString layOut(FONTOBJ* font, std::u16string text, bool positionsGiven = true, POINTL origin = {100, 200}) {
    StringRealization realization;
    realization.text = std::move(text);
    realization.origin = origin;
    realization.accel = SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL;
    // When false, the string carries no position array and the device has to enumerate the glyphs,
    // in batches of at most 3 as set below.
    realization.positionsGiven = positionsGiven;
    realization.batch = 3;
    return DriverString(realizeStringObject(font, realization));
}

/// Where each character of a string graphic stands.
std::vector<GPoint> placed(const GTextStringGraphic& text) {
    std::vector<GPoint> points;
    // Each point is the origin plus the advances of the characters before it; the last character's
    // own advance is added but not reported. From x = 100 with advances of 60, four characters
    // stand at 100, 160, 220 and 280.
    GPoint at = text.origin();
    for (WORD i = 0; i < text.text()->length(); ++i) {
        points.push_back(at);
        at.x = static_cast<SHORT>(at.x + text.escapements()->xAdvanceAt(i));
        at.y = static_cast<SHORT>(at.y + text.escapements()->yAdvanceAt(i));
    }
    return points;
}

// Brings up a device and puts a TextCatcher in the writer's place, so a test can call textOut and
// then read what arrived through `sent` and `sentText`. Derived fixtures change the job through
// `configure`, which has to run before `begin`.
class TextOutput : public RenderDeviceNTTest {
protected:
    void SetUp() override {
        RenderDeviceNTTest::SetUp();
        configure();
        begin();
    }
    /// Settings of the job, before the device is enabled.
    virtual void configure() {}
    void begin() {
        // A failed assertion leaves only `begin`, but that is the last step of SetUp, and
        // GoogleTest then skips the test body.
        ASSERT_TRUE(ready(fMain));
        ASSERT_NE(writerId(device()), 0u);
        // The fixture keeps just a plain pointer to the catcher and does not delete it; `fWriter`
        // owns the stage it displaced.
        fCatcher = new TextCatcher(writerId(device()));
        fWriter = replaceWriter(device(), fCatcher);
        ASSERT_TRUE(startJobPage(fJob));
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed, so `fJob` may still be 0 here. The page is ended
        // before the base class undoes its own setup.
        endJobPage(fJob);
        RenderDeviceNTTest::TearDown();
    }
    GRenderDeviceNT& device() { return *fMain.device; }
    // `at` throws when fewer graphics arrived than the test expects. The static cast holds because
    // `keep` stores nothing but GGraphic objects.
    GGraphic* sent(size_t index) { return static_cast<GGraphic*>(fCatcher->fGraphics.at(index).get()); }
    GTextStringGraphic* sentText(size_t index) { return dynamic_cast<GTextStringGraphic*>(sent(index)); }

    TextCatcher* fCatcher = nullptr;
    std::unique_ptr<MPersistent> fWriter;  // the model's writer, kept for the font questions
    DWORD fJob = 0;
    EngineBrush fBlack{EngCreateSolidBrush(0)};
    EngineBrush fWhite{EngCreateSolidBrush(0xFFFFFF)};
};

}  // namespace

TEST_F(TextOutput, OpaqueRectangleStringAndUnderlinesGoOutInOrder) {
    DriverFont font = dejaVu(12);
    ASSERT_NE(font, nullptr);
    DriverString string = layOut(font.get(), u"Hello");
    ASSERT_NE(string, nullptr);
    // Left is greater than right here; the graphic has to come out ordered, as {90, 120, 150,
    // 220}.
    RECTL opaque{150, 120, 90, 220};
    // The all-zero rectangle ends the list, so two rectangles are drawn and the call sends 1 + 1 +
    // 2 = 4 graphics.
    RECTL extra[] = {{100, 205, 180, 208}, {100, 180, 180, 182}, {0, 0, 0, 0}};
    EXPECT_EQ(device().textOut(string.get(), font.get(), nullptr, extra, &opaque, fBlack.get(), fWhite.get(),
                               nullptr, 0x0D0D),
              TRUE);
    ASSERT_EQ(fCatcher->fGraphics.size(), 4u);
    const std::vector<GGraphic*> parts{sent(0), sent(1), sent(2), sent(3)};
    auto* background = dynamic_cast<GRectangleGraphic*>(parts[0]);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->boundingBox(), (GRect{90, 120, 150, 220}));
    auto* text = dynamic_cast<GTextStringGraphic*>(parts[1]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text()->length(), 5);
    EXPECT_EQ(text->text()->codeAt(0), u'H');
    for (size_t i : {2u, 3u}) {
        auto* rule = dynamic_cast<GRectangleGraphic*>(parts[i]);
        ASSERT_NE(rule, nullptr);
        auto* rop = dynamic_cast<GRasterOperation*>(static_cast<GGraphicBundle*>(rule->peekAttributes())->rasterOperation());
        ASSERT_NE(rop, nullptr);
        EXPECT_EQ(rop->rop(), 0xFC);
    }
    EXPECT_EQ(static_cast<GRectangleGraphic*>(parts[2])->boundingBox(), (GRect{100, 205, 180, 208}));
}

TEST_F(TextOutput, EnumeratedPositionsEqualGivenOnes) {
    DriverFont font = dejaVu(12);
    std::vector<std::vector<GPoint>> runs;
    // The same text is sent with its position array and then without. The 13 characters of the
    // second run come in five batches, 3 + 3 + 3 + 3 + 1, so a slip at a batch border would show
    // as a shifted point.
    for (bool given : {true, false}) {
        DriverString string = layOut(font.get(), u"Typewriter AV", given);
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(string->pgp != nullptr, given);
        ASSERT_EQ(device().textOut(string.get(), font.get(), nullptr, nullptr, nullptr, fBlack.get(), nullptr,
                                   nullptr, 0x0D0D),
                  TRUE);
        auto* text = sentText(runs.size());
        ASSERT_NE(text, nullptr);
        runs.push_back(placed(*text));
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0].front(), (GPoint{100, 200}));
    // Equality alone would also hold if both runs piled up at the origin. Twelve advances come
    // before the last character, so this asks for more than 50 on average.
    EXPECT_GT(runs[0].back().x, 100 + 12 * 50);
}

TEST_F(TextOutput, GlyphIndexTextCarriesTheGlyphHandlesAndUnicodeTextItsCharacters) {
    DriverFont font = dejaVu(12);
    DriverString unicode = layOut(font.get(), u"Aé");
    StringRealization indices;
    indices.text = u"Aé";
    // Same characters, but the flag asks for glyph indices. The expected codes come from the
    // string's own `hg` handles, so no glyph numbers of the font are written into the test.
    indices.accel = SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL | SO_GLYPHINDEX_TEXTOUT;
    DriverString glyphs(realizeStringObject(font.get(), indices));
    for (STROBJ* string : {unicode.get(), glyphs.get()})
        ASSERT_EQ(device().textOut(string, font.get(), nullptr, nullptr, nullptr, fBlack.get(), nullptr, nullptr,
                                   0x0D0D),
                  TRUE);
    ASSERT_TRUE(sentText(0) && sentText(1));
    EXPECT_EQ(sentText(0)->text()->codeType(), 16);
    EXPECT_EQ(sentText(0)->text()->codeAt(1), u'é');
    EXPECT_EQ(sentText(1)->text()->codeType(), 1);
    EXPECT_EQ(sentText(1)->text()->codeAt(0), glyphs->pgp[0].hg);
    EXPECT_EQ(sentText(1)->text()->codeAt(1), glyphs->pgp[1].hg);
}

TEST_F(TextOutput, AFixedCharacterIncrementSpacesEveryGlyph) {
    DriverFont font = dejaVu(12);
    DriverString string = layOut(font.get(), u"iiii");
    // The string keeps the positions it was laid out with, so the result shows that a non-zero
    // increment overrides them.
    string->ulCharInc = 60;
    ASSERT_EQ(device().textOut(string.get(), font.get(), nullptr, nullptr, nullptr, fBlack.get(), nullptr, nullptr,
                               0x0D0D),
              TRUE);
    auto* text = sentText(0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(placed(*text), (std::vector<GPoint>{{100, 200}, {160, 200}, {220, 200}, {280, 200}}));
}

TEST_F(TextOutput, ASecondCallFindsTheFontInTheDictionaryAndDestroyingTheFontFreesIt) {
    DriverFont font = dejaVu(12);
    DriverString first = layOut(font.get(), u"abc");
    DriverString second = layOut(font.get(), u"def");
    ASSERT_EQ(device().textOut(first.get(), font.get(), nullptr, nullptr, nullptr, fBlack.get(), nullptr, nullptr,
                               0x0D0D),
              TRUE);
    GResourceDictionary* dictionary = device().resourceDictionary();
    const size_t entries = dictionary->fontEntries();
    EXPECT_GE(entries, 1u);
    ASSERT_EQ(device().textOut(second.get(), font.get(), nullptr, nullptr, nullptr, fBlack.get(), nullptr, nullptr,
                               0x0D0D),
              TRUE);
    EXPECT_EQ(dictionary->fontEntries(), entries);
    auto* a = sentText(0);
    auto* b = sentText(1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->font()->implementation(), b->font()->implementation());
    EXPECT_NE(fontRecordOf(font.get()), nullptr);
    // Called directly while the device is still up, so the test can see both effects: the font's
    // `pvConsumer` becomes null and the dictionary loses its entries.
    DrvDestroyFont(font.get());
    EXPECT_EQ(font->pvConsumer, nullptr);
    EXPECT_EQ(dictionary->fontEntries(), 0u);
}

TEST_F(TextOutput, SmallTextAndTurnedOrMirroredFontsChooseTheirFontKind) {
    DriverFont twelve = dejaVu(12);
    // The sine and cosine of 45 degrees are both 0.7071, a pure turn without scaling. The
    // description must therefore still give a height near 100; the tolerance of 1 below absorbs
    // rounding.
    DriverFont turned = dejaVu(12, XFORML{0.70710678f, -0.70710678f, 0.70710678f, 0.70710678f, 0, 0});
    DriverFont mirrored = dejaVu(12, XFORML{-1, 0, 0, 1, 0, 0});
    for (FONTOBJ* font : {twelve.get(), turned.get(), mirrored.get()}) {
        ASSERT_NE(font, nullptr);
        // The calls below go straight to the device's description and font makers and not through
        // textOut, so the font's record is set up here first.
        ASSERT_NE(refreshFontRecord(font), nullptr);
    }
    const GFontDescriptionRecord plain = device().describeFont(twelve.get(), 16);
    EXPECT_EQ(plain.emHeight, 100);
    EXPECT_EQ(plain.unitsPerEm, 2048);
    EXPECT_EQ(plain.faceName, RWCString("DejaVu Sans"));
    EXPECT_EQ(plain.weight, 400);
    EXPECT_EQ(plain.widthScale, 1.0f);
    EXPECT_EQ(plain.yResolution, 600);
    EXPECT_EQ(plain.charSet, 16);
    EXPECT_EQ(GRenderDeviceNT::textAngle(twelve.get()).degrees, 0);
    EXPECT_EQ(GRenderDeviceNT::textAngle(turned.get()).degrees, 45);
    EXPECT_TRUE(GRenderDeviceNT::textAngle(mirrored.get()).mirrorX);
    EXPECT_NEAR(device().describeFont(turned.get(), 16).emHeight, 100, 1);

    // The last argument affects the kind: with 0 this plain font becomes a TrueType font, with 1
    // it does not. The caller owns the result.
    std::unique_ptr<GFont> outline(device().fontForText(twelve.get(), 16, 0));
    ASSERT_NE(outline, nullptr);
    EXPECT_NE(dynamic_cast<GTTFont*>(outline.get()), nullptr);
    std::unique_ptr<GFont> asked(device().fontForText(twelve.get(), 16, 1));
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(dynamic_cast<GTTFont*>(asked.get()), nullptr);
    std::unique_ptr<GFont> flipped(device().fontForText(mirrored.get(), 16, 0));
    ASSERT_NE(flipped, nullptr);
    EXPECT_LT(flipped->widthScale(), 0);
}

TEST_F(TextOutput, StringsAndFontsThatCannotBeDrawnAreRefused) {
    DriverFont font = dejaVu(12);
    DriverString empty = layOut(font.get(), u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(device().textOut(empty.get(), font.get(), nullptr, nullptr, nullptr, fBlack.get(), nullptr, nullptr,
                               0x0D0D),
              FALSE);
    StringRealization failing;
    failing.text = u"abc";
    // `failEnumeration` matters only if the device has to enumerate, so the positions are
    // withheld.
    failing.positionsGiven = false;
    failing.failEnumeration = true;
    DriverString broken(realizeStringObject(font.get(), failing));
    EXPECT_EQ(device().textOut(broken.get(), font.get(), nullptr, nullptr, nullptr, fBlack.get(), nullptr, nullptr,
                               0x0D0D),
              FALSE);
    DriverString words = layOut(font.get(), u"abc");
    words->pwszOrg = nullptr;
    EXPECT_EQ(device().textOut(words.get(), font.get(), nullptr, nullptr, nullptr, fBlack.get(), nullptr, nullptr,
                               0x0D0D),
              FALSE);
    // This object never went through realizeFontObject, and its type has only the device flag.
    FONTOBJ neither{};
    neither.flFontType = FO_TYPE_DEVICE;
    DriverString fine = layOut(font.get(), u"abc");
    EXPECT_EQ(device().textOut(fine.get(), &neither, nullptr, nullptr, nullptr, fBlack.get(), nullptr, nullptr,
                               0x0D0D),
              FALSE);
    // None of the four calls may leave a graphic behind, so a refusal has to be decided before the
    // first part is sent.
    EXPECT_TRUE(fCatcher->fGraphics.empty());
}

TEST_F(TextOutput, ARefusedCommandFailsTheDevice) {
    DriverFont font = dejaVu(12);
    DriverString string = layOut(font.get(), u"abc");
    fCatcher->fRefusal = 3;
    // A refusal by the writer is told apart from input that cannot be drawn: the result is -1 and
    // not FALSE, and the device moves to its failed state. The cast is needed because the literal
    // is unsigned.
    EXPECT_EQ(device().textOut(string.get(), font.get(), nullptr, nullptr, nullptr, fBlack.get(), nullptr, nullptr,
                               0x0D0D),
              static_cast<BOOL>(0xFFFFFFFF));
    EXPECT_EQ(device().callOrderState(), GRenderDeviceNT::kFailed);
}

TEST_F(TextOutput, FontManagementNumbersEachFontOnceAndDownloadsItOnce) {
    DriverFont first = dejaVu(12);
    DriverFont second = dejaVu(10);
    char name[16] = {};
    EXPECT_EQ(device().getFaceName(first.get(), sizeof name, name), 1);
    EXPECT_STREQ(name, "F001000");
    EXPECT_EQ(device().getFaceName(second.get(), sizeof name, name), 1);
    EXPECT_STREQ(name, "F002000");
    EXPECT_EQ(device().getFaceName(first.get(), sizeof name, name), 1);
    EXPECT_STREQ(name, "F001000") << "the dictionary keeps the number";
    // Filled with x so that the closing zero has to come from the call. Four bytes leave room for
    // three characters, hence F00.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(device().getFaceName(first.get(), sizeof small, small), 1);
    EXPECT_STREQ(small, "F00") << "cut to the buffer";

    for (FONTOBJ* font : {first.get(), second.get(), first.get()})
        EXPECT_EQ(device().downloadFace(font, 0, 0), 1);
    ASSERT_EQ(fCatcher->fDownloads.size(), 2u);
    auto* download = static_cast<GDownloadFace*>(fCatcher->fDownloads[0].get());
    ASSERT_NE(download->font(), nullptr);
    EXPECT_EQ(download->font()->fontNumber(), 1);
    // A font object with no type flags: both calls still return 1. `name` held F001000 until then,
    // so the empty string shows that the call wrote it.
    FONTOBJ neither{};
    EXPECT_EQ(device().downloadFace(&neither, 0, 0), 1);
    EXPECT_EQ(device().getFaceName(&neither, sizeof name, name), 1);
    EXPECT_STREQ(name, "");
}

// The model's writer knows no printer DejaVu font: text stays Unicode in
// the font's own form, glyph-index text keeps its indices, and each code
// index is asked about once.
TEST_F(TextOutput, CodeIndicesFollowTheStringAndAskTheWriterOnce) {
    DriverFont font = dejaVu(12);
    ASSERT_NE(refreshFontRecord(font.get()), nullptr);
    DriverString latin = layOut(font.get(), u"abc");
    EXPECT_EQ(device().codeIndexForText(font.get(), latin.get()), 16);
    StringRealization greek;
    greek.text = u"αβγ";
    // Code page 1253 is Greek, which brings a second entry of the record into play; the answer
    // stays 16, as for the Latin text.
    greek.codePage = 1253;
    DriverString greekText(realizeStringObject(font.get(), greek));
    EXPECT_EQ(device().codeIndexForText(font.get(), greekText.get()), 16);
    const GFontRecordNT* record = fontRecordOf(font.get());
    ASSERT_NE(record, nullptr);
    int asked = 0;
    for (const GFontRecordNT::Entry& entry : record->entries)
        asked += entry.asked;
    EXPECT_EQ(asked, 2) << "Unicode and the Greek set";
    EXPECT_EQ(record->entries[3].asked, 1) << "Greek is the fourth of DejaVu's code-page ranges";
    StringRealization indices;
    indices.text = u"abc";
    indices.accel = SO_FLAG_DEFAULT_PLACEMENT | SO_GLYPHINDEX_TEXTOUT;
    DriverString glyphText(realizeStringObject(font.get(), indices));
    EXPECT_EQ(device().codeIndexForText(font.get(), glyphText.get()), 18);
    // With code index 18 the codes are glyph indices, so the range runs from 0 to the last glyph
    // and not over characters. 5000 is a loose lower bound, not the font's exact count.
    const GFontDescriptionRecord glyphs = device().describeFont(font.get(), 18);
    EXPECT_EQ(glyphs.firstChar, 0);
    EXPECT_GT(glyphs.lastChar, 5000) << "the maxp glyph count less one";
    EXPECT_EQ(glyphs.charSet, 1);
}

TEST_F(TextOutput, SmallTrueTypeTextGoesAsBitmapsWhereTheWriterAsksForIt) {
    DriverFont nine = dejaVu(9);
    DriverFont twelve = dejaVu(12);
    ASSERT_NE(refreshFontRecord(nine.get()), nullptr);
    ASSERT_NE(refreshFontRecord(twelve.get()), nullptr);
    MPersistent* group = device().configuration()->findById(setting::capabilitiesGroup);
    ASSERT_NE(group, nullptr);
    auto* writerSet = dynamic_cast<GCapabilities*>(group->findById(setting::bitmapTextCapabilities));
    ASSERT_NE(writerSet, nullptr);
    writerSet->set(21);
    std::unique_ptr<GFont> small(device().fontForText(nine.get(), 16, 0));
    std::unique_ptr<GFont> large(device().fontForText(twelve.get(), 16, 0));
    ASSERT_TRUE(small && large);
    // 9 * 600 / 72 = 75 falls within the threshold, while 12 points with 100 does not. Font type 1
    // is bitmaps and 3 is TrueType.
    EXPECT_EQ(small->emHeight(), 75);
    EXPECT_EQ(small->fontType(), 1) << "9 points at 600 dpi are within the bitmap threshold";
    EXPECT_EQ(large->fontType(), 3);

    FontRealization upright;
    upright.image = dejaVuSans();
    // The same 100 as the 12-point font that stayed TrueType above, so size cannot be why this one
    // becomes bitmaps; the vertical flag is.
    upright.emHeight = 100;
    upright.vertical = true;
    DriverFont vertical(realizeFontObject(upright));
    ASSERT_NE(refreshFontRecord(vertical.get()), nullptr);
    std::unique_ptr<GFont> sideways(device().fontForText(vertical.get(), 16, 0));
    ASSERT_NE(sideways, nullptr);
    EXPECT_EQ(sideways->fontType(), 1) << "an \"@\" family goes as bitmaps";
    EXPECT_EQ(sideways->isVertical(), 1);
    EXPECT_EQ(sideways->faceName(), RWCString("DejaVu Sans"));
}

// A printer whose configuration has no capability group (112) is granted no
// turning, no scaling and no simulated bold or italic: each such font goes
// as bitmaps, while a plain upright one stays TrueType.
TEST_F(TextOutput, APrinterWithoutTheCapabilityGroupGetsTurnedMirroredAndSimulatedTextAsBitmaps) {
    // The removed group is handed back, and the test has to dispose of it unless something still
    // holds it.
    deleteIfUnheld(device().configuration()->removeById(setting::capabilitiesGroup));
    ASSERT_EQ(device().configuration()->findById(setting::capabilitiesGroup), nullptr);
    const XFORML upright{1, 0, 0, 1, 0, 0};
    // The first case is the yardstick; each other one changes just the shape or just one
    // simulation, so a wrong font type points at that property. 3 is TrueType, 1 bitmaps.
    const struct {
        const char* input;
        XFORML shape;
        FLONG simulations;
        LONG fontType;
    } cases[] = {
        {"upright", upright, 0, 3},
        {"turned by 45 degrees", {0.70710678f, -0.70710678f, 0.70710678f, 0.70710678f, 0, 0}, 0, 1},
        {"mirrored", {-1, 0, 0, 1, 0, 0}, 0, 1},
        {"simulated bold", upright, FO_SIM_BOLD, 1},
        {"simulated italic", upright, FO_SIM_ITALIC, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        DriverFont font = dejaVu(12, c.shape, c.simulations);
        ASSERT_NE(font, nullptr);
        ASSERT_NE(refreshFontRecord(font.get()), nullptr);
        std::unique_ptr<GFont> made(device().fontForText(font.get(), 16, 0));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->fontType(), c.fontType);
    }
}

class TextOutputWithGraphicsInBands : public TextOutput {
protected:
    // `SetUp` calls this ahead of `begin`, so the mode is in place when the device is enabled; the
    // test first checks that it took hold.
    void configure() override { setJobDefault(setting::renderingMode, GRenderDevice::kGraphicsRasterMode); }
};

// The bands draw the rectangles themselves: only the string reaches the
// chain, in the brush's colour.
TEST_F(TextOutputWithGraphicsInBands, OnlyTheStringGoesToTheDevice) {
    ASSERT_EQ(device().renderingMode(), GRenderDevice::kGraphicsRasterMode);
    DriverFont font = dejaVu(12);
    DriverString string = layOut(font.get(), u"Bands");
    RECTL opaque{90, 120, 150, 220};
    RECTL extra[] = {{100, 205, 180, 208}, {0, 0, 0, 0}};
    EXPECT_EQ(DrvTextOut(fMain.surfaceObject, string.get(), font.get(), nullptr, extra, &opaque, fBlack.get(),
                         fWhite.get(), nullptr, 0x0D0D),
              TRUE);
    // Outside this mode the same call would send three graphics: the opaque rectangle, the string
    // and the one extra rectangle.
    ASSERT_EQ(fCatcher->fGraphics.size(), 1u);
    EXPECT_NE(sentText(0), nullptr);
}

TEST(StringObjects, EnumerationComesInBatchesAndFailsForStrangers) {
    DriverFont font = dejaVu(12);
    DriverString string = layOut(font.get(), u"abcdefg", false);
    ASSERT_NE(string, nullptr);
    STROBJ_vEnumStart(string.get());
    std::vector<ULONG> batches;
    BOOL more = TRUE;
    // The last batch comes with a result other than TRUE but still holds glyphs, so its count is
    // stored before the condition is tested again. DDI_ERROR would end the loop too, hence the
    // assertion.
    while (more == TRUE) {
        ULONG count = 0;
        GLYPHPOS* first = nullptr;
        more = STROBJ_bEnum(string.get(), &count, &first);
        ASSERT_NE(more, DDI_ERROR);
        batches.push_back(count);
    }
    EXPECT_EQ(batches, (std::vector<ULONG>{3, 3, 1}));
    STROBJ stranger{};
    // Starts at 5 so that the 0 checked below has to come from the call.
    ULONG count = 5;
    GLYPHPOS* first = nullptr;
    EXPECT_EQ(STROBJ_bEnum(&stranger, &count, &first), DDI_ERROR);
    EXPECT_EQ(count, 0u);
}

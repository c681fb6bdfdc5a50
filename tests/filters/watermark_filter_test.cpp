/*
 * Feeds document starts, page starts and page ends through one watermark filter and checks which
 * page ends come back with a mark and what the filter asked of the device. The path is the same
 * throughout: startDocument puts a watermark group into the document's state, page sends one page
 * and lists what its end became, and the recording device keeps the font descriptions, colours,
 * texts and paper ids it was given. These records run on through every document of a test, because
 * nothing clears them between two calls of startDocument.
 */
#include "filters/watermark_filter.h"

#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "pipeline/document_commands.h"
#include "pipeline/null_command.h"
#include "pipeline/state_commands.h"
#include "tests/filters/content_filter_support.h"
#include "tests/filters/page_media_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kMarkId = 4242;

/// A device that makes a font and a mark (a null command numbered 4242),
/// noting what it was asked.
class MarkingDevice : public PlainRenderDevice {
public:
    // The font data is set even when no font is made, so the returned 0 alone tells of the
    // failure. The pair 7 and 99 is checked again in createMarkGraphic, which shows that the
    // filter hands both on unchanged.
    DWORD createMarkFont(const LOGFONTW& description, const SHORT paperSize[2], DWORD& fontData) override {
        fDescriptions.push_back(description);
        fPaperWidths.push_back(paperSize[0]);
        fontData = 99;
        return fMakesFonts ? 7 : 0;
    }
    // Counts real fonts only and zeroes the caller's variable, so a second release through the
    // same variable would not count twice.
    void releaseMarkFont(DWORD& font) override {
        if (font)
            ++fReleased;
        font = 0;
    }
    // A missing medium is noted as -1, which keeps fMediaIds in step with fTexts and fColours: one
    // entry in each per mark.
    std::unique_ptr<GCommand> createMarkGraphic(std::u16string text, DWORD font, DWORD fontData,
                                                const GRGBColor& colour, const GMedia* media, int) override {
        EXPECT_EQ(font, 7u);
        EXPECT_EQ(fontData, 99u);
        fTexts.push_back(text);
        fColours.push_back({colour.red(), colour.green(), colour.blue()});
        fMediaIds.push_back(media ? media->mediaId() : -1);
        return std::make_unique<GNullCommand>(kMarkId);
    }

    bool fMakesFonts = true;
    int fReleased = 0;
    std::vector<LOGFONTW> fDescriptions;
    std::vector<SHORT> fPaperWidths;
    std::vector<std::u16string> fTexts;
    std::vector<std::array<BYTE, 3>> fColours;
    std::vector<SHORT> fMediaIds;
};

/// The watermark group of a document: mode 382, selection flag 381 (-1
/// leaves it out), "DRAFT" in bold italic Arial, 36 points, red at shade 128.
GAttributeComposite* watermarkGroup(SHORT mode, SHORT selected = 0) {
    auto* group = new GAttributeComposite(setting::watermarkGroup);
    group->add(new GValueAttribute(mode, 382));
    // The flag reads the other way round from its parameter's name: 0 asks for the mark, while 1
    // or a missing flag leaves the filter off.
    if (selected >= 0)
        group->add(new GValueAttribute(selected, 381));
    group->add(new GStringAttribute("DRAFT", 385));
    group->add(new GStringAttribute("Arial", 386));
    const std::pair<DWORD, SHORT> values[] = {
        {setting::watermarkCharSet, 0},
        {setting::watermarkStyle, 0x03},
        {setting::watermarkFontSize, 36},
        {setting::watermarkFontWidth, 0},
        {setting::watermarkAngleMode, 1},
        {setting::watermarkAngle, 45},
        {setting::watermarkSpare396, 3},
        {setting::watermarkSpare397, 4},
        {setting::watermarkRed, 200},
        {setting::watermarkGreen, 0},
        {setting::watermarkBlue, 0},
        {setting::watermarkShade, 128}
    };
    // The table pairs put the id first, but the attribute's constructor takes the value first.
    for (const auto& [id, value] : values)
        group->add(new GValueAttribute(value, id));
    return group;
}

class Watermark : public ::testing::Test {
protected:
    // The reset lets one test run several documents through the same filter. A null group gives a
    // document with no watermark settings at all.
    void startDocument(GAttributeComposite* group, GRenderDevice* device) {
        fFilter.reset();
        GState* document = stateWith(setting::documentState, {});
        if (group)
            document->add(group);
        runThrough(fFilter, new GDocumentStart(u"doc", u"LPT1:", device, document, 0));
    }

    /// Sends a page of paper `mediaId` (none: its state has no medium) and
    /// answers what its page end became.
    std::vector<RWClassID> page(std::optional<SHORT> mediaId) {
        runThrough(fFilter, new GPageStart(mediaId ? pageState(*mediaId, "Plain", 1) : stateWith(setting::pageState, {}), 0));
        const GCountedRef end = runThrough(fFilter, new GPageEnd(0));
        std::vector<RWClassID> out;
        // The mark is told by its object id, not its class, and listed as 0. The answer is
        // flattened because a marked page end comes back as more than one command.
        for (GCommand* command : flatten(end.get()))
            out.push_back(command->objectId() == kMarkId ? 0 : command->isA());
        return out;
    }

    // The order counts: the mark has to come out ahead of the page end, while the page is still
    // open.
    const std::vector<RWClassID> kMarked{0, GPageEnd::kClassNumber};
    const std::vector<RWClassID> kUnmarked{GPageEnd::kClassNumber};
    MarkingDevice fDevice;
    GWatermarkFilter fFilter{"Watermark", nullptr, nullptr, 1102};
};

TEST_F(Watermark, FirstPageOnlyMarksTheFirstPageOfTheJob) {
    startDocument(watermarkGroup(1), &fDevice);
    EXPECT_EQ(fFilter.mode(), GWatermarkFilter::kFirstPageOnly);
    EXPECT_EQ(page(1), kMarked);
    EXPECT_EQ(page(1), kUnmarked);
    EXPECT_EQ(page(1), kUnmarked);
    // The single entry shows that the device is not even asked for a mark on the second and third
    // pages.
    EXPECT_EQ(fDevice.fTexts, std::vector<std::u16string>{u"DRAFT"});
}

TEST_F(Watermark, EveryPageIsMarkedForItsOwnPaper) {
    startDocument(watermarkGroup(0), &fDevice);
    EXPECT_EQ(page(1), kMarked);
    EXPECT_EQ(page(5), kMarked);
    EXPECT_EQ(fDevice.fMediaIds, (std::vector<SHORT>{1, 5}));
    EXPECT_EQ(fDevice.fReleased, 2) << "each font goes back once its mark is made";
    // The group's colour is 200, 0, 0 at shade 128: the channel that is not zero goes to 255 and
    // the two zero channels take the shade.
    const std::array<BYTE, 3> red{255, 128, 128};
    EXPECT_EQ(fDevice.fColours, (std::vector<std::array<BYTE, 3>>{red, red}));
}

TEST_F(Watermark, TheFontIsAskedForAsTheRecordDescribesIt) {
    startDocument(watermarkGroup(0), &fDevice);
    page(1);
    ASSERT_EQ(fDevice.fDescriptions.size(), 1u);
    const LOGFONTW& font = fDevice.fDescriptions[0];
    // 36 points at 72 to the inch are half an inch, so 300 dots; in a LOGFONT a negative height
    // asks for the character height rather than the cell height.
    EXPECT_EQ(font.lfHeight, -300) << "36 points at 600 dpi";
    // Style 0x03 of the group supplies both the bold weight and the italic flag, and leaves the
    // underline off.
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfUnderline, 0);
    EXPECT_EQ(font.lfOutPrecision, 4);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"Arial");
    // 5100 dots are 8.5 inches at 600 dpi, the width of paper 1.
    EXPECT_EQ(fDevice.fPaperWidths, std::vector<SHORT>{5100});
}

// This system's own device makes no font, so no page is marked, yet the
// filter stays in the chain and every page end passes.
TEST_F(Watermark, ADeviceThatMakesNoFontOrNoMarkLeavesThePagesUnmarked) {
    PlainRenderDevice plain;
    startDocument(watermarkGroup(0), &plain);
    EXPECT_TRUE(fFilter.isActive());
    EXPECT_EQ(page(1), kUnmarked);
    EXPECT_EQ(page(1), kUnmarked);
    fDevice.fMakesFonts = false;
    startDocument(watermarkGroup(0), &fDevice);
    EXPECT_EQ(page(1), kUnmarked);
    // A font of 0 ends the attempt before createMarkGraphic is reached, so no text is noted.
    EXPECT_TRUE(fDevice.fTexts.empty());
}

// A page without a medium leaves nothing to make the mark for: no mark, and
// the device is not asked.
TEST_F(Watermark, APageWithoutMediaGetsNoMark) {
    startDocument(watermarkGroup(0), &fDevice);
    EXPECT_EQ(page(std::nullopt), kUnmarked);
    EXPECT_TRUE(fDevice.fDescriptions.empty());
    EXPECT_EQ(page(3), kMarked) << "the next page with paper is marked again";
    EXPECT_EQ(fDevice.fMediaIds, std::vector<SHORT>{3});
}

// The first four cases differ from a working group in one setting only, and the last one pairs a
// working group with a null device. In each case mode() has to answer kOff rather than the number
// in the record.
TEST_F(Watermark, WithoutAWantedMarkTheFilterStaysOutOfTheJob) {
    struct Case {
        const char* name;
        GAttributeComposite* group;
        bool withDevice;
    } cases[] = {
        {"mode none", watermarkGroup(2), true},
        {"unknown mode", watermarkGroup(7), true},
        {"not selected", watermarkGroup(0, 1), true},
        {"no selection flag", watermarkGroup(0, -1), true},
        {"no watermark group", nullptr, true},
        {"no device", watermarkGroup(0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startDocument(c.group, c.withDevice ? &fDevice : nullptr);
        EXPECT_FALSE(fFilter.isActive());
        EXPECT_EQ(fFilter.mode(), GWatermarkFilter::kOff);
    }
}

struct ShadeCase {
    SHORT red, green, blue, shade;
    bool forcedBlack;
    SHORT expectedRed, expectedGreen, expectedBlue;
};

// In a mixed colour, channels above zero become 255 and zero channels take the shade: 200, 10, 0
// at 128 gives 255, 255, 128. When all three are zero or none is, there is nothing to tell apart
// and the result is a grey of the shade. Shade 255 comes out as 232. Text forced to black gives
// the plain grey whatever the colour: 0, 10, 10 at 40 gives 40, 40, 40.
TEST_F(Watermark, ShadeColourKeepsAColoursOwnChannelsAndShadesTheOthers) {
    const ShadeCase cases[] = {
        {200, 0, 0, 128, false, 255, 128, 128},     {200, 10, 0, 128, false, 255, 255, 128},
        {0, 10, 0, 128, false, 128, 255, 128},      {0, 10, 10, 128, false, 128, 255, 255},
        {0, 0, 10, 128, false, 128, 128, 255},      {10, 0, 10, 128, false, 255, 128, 255},
        {0, 0, 0, 128, false, 128, 128, 128},       {10, 10, 10, 128, false, 128, 128, 128},
        {200, 0, 0, 255, false, 255, 232, 232},     {0, 0, 0, 255, false, 232, 232, 232},
        {200, 0, 0, 128, true, 128, 128, 128},      {0, 10, 10, 40, true, 40, 40, 40},
    };
    for (const ShadeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.red << " " << c.green << " " << c.blue << " shade " << c.shade
                                        << (c.forcedBlack ? " forced black" : ""));
        // The setting stays on the device from one case to the next, so it is written each time,
        // for 0 as well as for 1.
        fDevice.setTextForcedBlack(c.forcedBlack ? 1 : 0);
        startDocument(watermarkGroup(0), &fDevice);
        // shadeColour changes the channels in place, so it works on copies of the constant case.
        SHORT red = c.red, green = c.green, blue = c.blue;
        EXPECT_EQ(fFilter.shadeColour(c.shade, red, green, blue), 1);
        EXPECT_EQ(red, c.expectedRed);
        EXPECT_EQ(green, c.expectedGreen);
        EXPECT_EQ(blue, c.expectedBlue);
    }
}

TEST_F(Watermark, TheDocumentEndLetsGoOfTheMarkAndItsMedia) {
    startDocument(watermarkGroup(0), &fDevice);
    // No page end follows, so the document ends with a page on paper 1 still under way.
    runThrough(fFilter, new GPageStart(pageState(1, "Plain", 1), 0));
    const GCountedRef end = runThrough(fFilter, new GDocumentEnd(u"doc", u"LPT1:", 0));
    // The document end has to come back as itself, not wrapped together with a mark for the
    // unfinished page.
    EXPECT_EQ(static_cast<GCommand*>(end.get())->isA(), GDocumentEnd::kClassNumber);
    startDocument(watermarkGroup(0), &fDevice);
    EXPECT_EQ(fFilter.pageCount(), 0);
    EXPECT_EQ(page(std::nullopt), kUnmarked) << "nothing kept from the last document";
}

}  // namespace

// The value queries of job modules, over a context whose current command
// and settings each case chooses.
#include "framework/device/extension_context.h"
#include "framework/device/extension_values.h"
#include "framework/device/media.h"
#include "framework/core/framework_classes.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/state.h"
#include "pcl5e/pcl5e.h"
#include "pipeline/document_commands.h"
#include "pipeline/pipeline_classes.h"
#include "pipeline/state_commands.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The items are fresh heap objects that pass to the composite, so a whole tree can be written as
// one expression and nobody else deletes them.
GAttributeComposite* group(DWORD id, std::initializer_list<MPersistent*> items) {
    auto* composite = new GAttributeComposite(id);
    for (MPersistent* item : items)
        composite->add(item);
    return composite;
}

// Takes the id first, unlike the constructor, so that lists of settings read as id and value.
GValueAttribute* extensionValue(DWORD id, SHORT v) {
    return new GValueAttribute(v, id);
}

// The sizes are fixed because the cases count on them: type 65 expects 80, which is 5100 - 4900 -
// 120. Only the media id, orientation and type name vary between the two papers.
GMedia* paper(SHORT mediaId, LONG orientation, const char* type) {
    auto* media = new GMedia("Letter", {5100, 6600}, {4900, 6400}, {100, 120}, orientation, mediaId, 600, 600, 259, 0,
                             "", type);
    return media;
}

/// The bundle of a job command: what the command carries.
GState* bundle() {
    // The values differ from those in settings(), so a result shows which of the two was read:
    // output bin 27 here against 7 there, horizontal resolution 600 against 1200.
    auto* state = new GState(setting::documentState);
    state->add(paper(1, 90, "Glossy"));
    state->add(extensionValue(setting::paperSource, 19));
    state->add(extensionValue(setting::outputBin, 27));
    state->add(extensionValue(setting::duplex, 1));
    state->add(group(setting::resolutionGroup, {extensionValue(setting::xResolution, 600), extensionValue(setting::yResolution, 600), extensionValue(setting::bitsPerPixel, 3)}));
    state->add(group(setting::pageLayoutGroup, {extensionValue(setting::pagesPerSheet, 3), extensionValue(setting::nupPageOrder, 2)}));
    return state;
}

/// The document settings: what the job was set up with.
MPersistent* settings() {
    // There is no duplex value here, only in bundle(), which is why type 150 succeeds at a page
    // start and gives status 1 at a page end.
    return group(0, {paper(6, 0, "28 lb Type2"), extensionValue(setting::paperSize, 2), extensionValue(setting::orientation, 270), new GStringAttribute("Bond", setting::mediaType),
                     new GStringAttribute("glossy", setting::otherPagesMediaType), extensionValue(setting::otherPagesPaperSource, 30), extensionValue(setting::printerCopies, 3), extensionValue(setting::outputBin, 7),
                     extensionValue(setting::fitPaperSize, 55), extensionValue(setting::paperSource, 6),
                     group(setting::installableGroup, {extensionValue(setting::hardDiskInstalled, 1), extensionValue(setting::duplexUnitInstalled, 2), extensionValue(setting::printerMemory, 8), extensionValue(setting::installedMemory, 100), extensionValue(setting::collationUnitInstalled, 1),
                                 extensionValue(setting::edgeToEdgeAvailable, -1)}),
                     group(setting::resolutionGroup, {extensionValue(setting::xResolution, 1200), extensionValue(setting::yResolution, 1200), extensionValue(setting::bitsPerPixel, 9)}),
                     group(setting::pageLayoutGroup, {extensionValue(setting::pagesPerSheet, 16), extensionValue(setting::nupPageOrder, 7)})});
}

enum class Current { documentStart, pageStart, pageEnd, documentEnd, none };

// Where status is not 0, result is -1, the value the test puts in beforehand: a failed query must
// not write.
struct Case {
    DWORD type;
    Current command;
    WORD status;
    SHORT result;
};

}  // namespace

// The context refers to a writer and a command that the fixture owns. Tests switch the command
// with setCommand() and may take away the settings or the writer to see which queries still work.
class ExtensionValues : public ::testing::Test {
protected:
    void SetUp() override {
        registerFrameworkClasses();
        registerPipelineClasses();
        fContext.documentSettings.reset(settings());
        fContext.writerStage = &fWriter;
    }
    void TearDown() override {
        // Undone in the reverse order of registration.
        unregisterPipelineClasses();
        unregisterFrameworkClasses();
    }

    // Every command except none carries its own bundle(), so a query that falls back to the
    // document settings does so because of its type and the kind of command, not because the
    // bundle is absent.
    void setCommand(Current current) {
        switch (current) {
        case Current::documentStart:
            fCommand = std::make_unique<GDocumentStart>(u"", u"", nullptr, bundle(), 0);
            break;
        case Current::pageStart:
            fCommand = std::make_unique<GPageStart>(bundle(), 0);
            break;
        case Current::pageEnd:
            fCommand = std::make_unique<GPageEnd>(bundle(), 0);
            break;
        case Current::documentEnd:
            fCommand = std::make_unique<GDocumentEnd>(u"", u"", bundle(), 0);
            break;
        case Current::none:
            fCommand.reset();
            break;
        }
        // Needed after each change: the assignment above deleted the previous command, and the
        // context holds only a plain pointer to it.
        fContext.currentCommand = fCommand.get();
    }

    GPcl5e fWriter;
    ExtensionContext fContext;
    std::unique_ptr<MPersistent> fCommand;
};

TEST_F(ExtensionValues, EveryTypeReadsItsScope) {
    using C = Current;
    // Type 65546 is 65536 + 10 and answers like 10, so only the low 16 bits count. Type 30 reads
    // media id 1 from the bundle at document start, giving 31, but gives 59 at a page end, the
    // code for paper size 2 in the settings. Type 80 gives 97 for "Glossy" at a page start, while
    // type 81 gives 83 for the "glossy" in the settings.
    const Case cases[] = {
        {10, C::none, 0, 11},           {65546, C::none, 0, 11},          {11, C::documentStart, 3, -1},
        {30, C::documentStart, 0, 31},  {30, C::pageEnd, 0, 59},          {30, C::documentEnd, 1, -1},
        {60, C::pageStart, 0, 5100},    {63, C::pageStart, 0, 6400},      {64, C::pageStart, 0, 120},
        {65, C::pageStart, 0, 80},      {66, C::pageStart, 0, 100},       {67, C::pageEnd, 0, 100},
        {70, C::documentStart, 0, 72},  {70, C::pageEnd, 0, 74},          {80, C::pageStart, 0, 97},
        {80, C::pageEnd, 0, 84},        {81, C::pageStart, 0, 83},        {82, C::pageStart, 1, -1},
        {110, C::pageStart, 0, 113},    {110, C::documentStart, 0, 115},  {111, C::pageEnd, 0, 30},
        {130, C::documentStart, 0, 148}, {130, C::pageStart, 0, 7},       {150, C::pageStart, 0, 152},
        {150, C::pageEnd, 1, -1},       {170, C::documentStart, 0, 3},    {170, C::pageEnd, 0, 176},
        {180, C::documentStart, 0, 183}, {200, C::documentStart, 0, 600}, {200, C::pageEnd, 0, 203},
        {210, C::documentStart, 0, 211}, {210, C::documentEnd, 1, -1},    {250, C::pageEnd, 0, 46},
        {245, C::documentStart, 0, 1},  {245, C::documentEnd, 0, 0},      {245, C::none, 0, 0},
        {260, C::documentEnd, 0, 1},    {261, C::none, 0, 0},             {262, C::documentEnd, 0, 8},
        {263, C::documentEnd, 0, 100},  {264, C::documentEnd, 0, 1},      {10, C::documentEnd, 0, 11},
        {265, C::documentStart, 1, -1}, {230, C::pageStart, 1, -1},
    };
    for (const Case& c : cases) {
        // The command is cast to int because a scoped enumeration has no conversion to a number of
        // its own.
        SCOPED_TRACE(testing::Message() << "type " << c.type << " command " << static_cast<int>(c.command));
        setCommand(c.command);
        // Set afresh for each case, so that a value left by the case before cannot pass for an
        // answer.
        SHORT result = -1;
        EXPECT_EQ(queryValue(c.type, &result, &fContext), c.status);
        EXPECT_EQ(result, c.result);
    }
}

// The steps build on each other: the settings stay away once reset, and the writer is removed
// last.
TEST_F(ExtensionValues, WithoutSettingsOrContextNothingIsAvailable) {
    SHORT result = -1;
    EXPECT_EQ(queryValue(10, &result, nullptr), 1);
    fContext.documentSettings.reset();
    // These types read the installable group of the settings, so without settings each gives
    // status 1.
    for (const DWORD type : {260u, 261u, 262u, 263u, 264u})
        EXPECT_EQ(queryValue(type, &result, &fContext), 1) << type;
    setCommand(Current::none);
    // Still status 0, with the value 0: this type needs neither settings nor a command.
    EXPECT_EQ(queryValue(245, &result, &fContext), 0);
    EXPECT_EQ(result, 0);
    // Type 10 depends on the writer stage, so without one it fails although the context is there.
    fContext.writerStage = nullptr;
    EXPECT_EQ(queryValue(10, &result, &fContext), 1);
}

TEST(ExtensionCodes, SharedMapsGiveTheirCodes) {
    EXPECT_EQ(paperSizeCode(1), 31);
    EXPECT_EQ(paperSizeCode(43), 50);
    // Sizes without a code of their own share 59.
    for (const SHORT other : {2, 18, 19, 20, 16384})
        EXPECT_EQ(paperSizeCode(other), 59) << other;
    // The match is exact in case and length: "glossy" has the code 83, while "Gloss" gets 97, as
    // "Glossy" does in the value cases.
    EXPECT_EQ(mediaTypeCode("glossy"), 83);
    EXPECT_EQ(mediaTypeCode("Gloss"), 97);
    EXPECT_EQ(mediaTypeCode("28 lb Type2"), 99);
    EXPECT_EQ(mediaTypeCode("Envelope"), 100);
    // Tray 30 keeps its number, while the others here are translated, such as 19 to 113.
    EXPECT_EQ(trayCode(30), 30);
    EXPECT_EQ(trayCode(19), 113);
    EXPECT_EQ(trayCode(21), 120);
    EXPECT_EQ(trayCode(26), 125);
}

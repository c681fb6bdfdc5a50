// The escapes of the printer device object on the model's three printers:
// what each query answers, the copy count, the technology and capability
// queries, the pass-through data and the order it keeps, the job strings
// that reach the PJL header, the colour forcing around a watermark and the
// PostScript escapes.
#include "tests/winnt/device/escape_fixture.h"
#include "tests/support/engine_objects.h"

#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "graphics/brush.h"
#include "graphics/color_paint.h"
#include "graphics/graphic_bundle.h"
#include "graphics/raster_paint.h"
#include "pipeline/null_command.h"
#include "platform/gdi/brush_objects.h"
#include "winnt/ddi/ddi_functions.h"
#include "platform/gdi/surfaces.h"
#include "platform/win32/error_codes.h"
#include "winnt/device/raw_data_buffer.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using Log = std::vector<std::string>;

// Codes the tests use more than once; the remaining codes stand as literals where they are sent.
// Several differ in the last hex digit only: 0x303EB8ED takes the colour-forcing record,
// 0x303EB8EE the end of a manual-duplex pass.
constexpr ULONG kQuery = 8;
constexpr ULONG kSetCopyCount = 17;
constexpr ULONG kPassThrough = 19;
constexpr ULONG kGetTechnology = 20;
constexpr ULONG kExtDeviceCaps = 4099;
constexpr ULONG kRawPclXl = 0x4A51;
constexpr ULONG kPrivateValues = 0x303EB8ED;
constexpr ULONG kEndOfPass = 0x303EB8EE;
// First DWORD of a kPrivateValues record, followed by an on/off DWORD and the colour, 12 bytes in
// all. The end-of-pass record starts with 0xCFC14711, one less, so the two tags must not be mixed
// up.
constexpr DWORD kValuesTag = 0xCFC14712;

// Base of the TEST_P cases: the parameter picks the writer while the fixture is constructed. It
// leaves pass-through mode off, which the expected answers for code 19 depend on.
class EveryWriter : public EscapeTest, public testing::WithParamInterface<Writer> {
protected:
    EveryWriter() : EscapeTest(GetParam()) {}
};

// The mode is set from the beforeEnable hook as a job default, so a test finds isPassThroughMode()
// true from its first line.
class PclXlEscapes : public EscapeTest {
protected:
    PclXlEscapes() : EscapeTest(Writer::kPclXl) {}
    // Pass-through mode: the job asks for it and the printer data does not
    // forbid it.
    void beforeEnable() override { setJobDefault(setting::passThroughMode, 1); }
};

class PostScriptEscapes : public EscapeTest {
protected:
    PostScriptEscapes() : EscapeTest(Writer::kPostScript) {}
};

class Pcl5eEscapes : public EscapeTest {
protected:
    Pcl5eEscapes() : EscapeTest(Writer::kPcl5e) {}
};

// ---- QUERYESCSUPPORT ----

struct SupportCase {
    // One row of the support table: the code asked about, then the expected answer under each of
    // the three writers.
    ULONG code;
    ULONG pcl5e;
    ULONG pclxl;
    ULONG postScript;
};

// The input of the query is the code itself as one DWORD. Rows whose answer depends on settings
// hold the value for this fixture's defaults: 19 is 0 for PCL XL because pass-through mode is off,
// and 0x303EB8EE is 0 because manual duplex is not allowed. Code 17 is left out since its answer
// is a count, not 0 or 1.
TEST_P(EveryWriter, QueryAnswersWhatTheWriterHandles) {
    const SupportCase cases[] = {
        {8, 1, 1, 1},           {20, 1, 1, 1},          {4099, 1, 1, 1},       {0x4A51, 1, 1, 1},
        {0x10014, 1, 1, 1},     {0x303EB8ED, 1, 1, 1},  {0x303EB8EF, 1, 1, 1}, {0x303EB8EB, 1, 1, 1},
        {0x303EB8EC, 1, 1, 1},  {0x303EB8EE, 0, 0, 0},  {19, 0, 0, 1},         {33, 0, 0, 1},
        {37, 0, 0, 1},          {38, 0, 0, 1},          {513, 0, 0, 1},        {4096, 0, 0, 1},
        {4106, 0, 0, 0},        {4110, 0, 0, 1},        {4115, 0, 0, 1},       {20552, 0, 0, 1},
        {20555, 0, 0, 0},       {20557, 0, 0, 1},       {9999, 0, 0, 0},       {0x303EB8FF, 0, 0, 0},
        // Handled job strings that the list does not name once answered 1.
        {0x303EB8E8, 0, 0, 0},  {0x303EB8E9, 0, 0, 0},  {0x303EB8F0, 0, 0, 0}, {0x303EB8F9, 0, 0, 0},
    };
    for (const SupportCase& c : cases) {
        SCOPED_TRACE(c.code);
        const ULONG expected = fWriter == Writer::kPcl5e ? c.pcl5e : fWriter == Writer::kPclXl ? c.pclxl : c.postScript;
        EXPECT_EQ(escape(kQuery, words({c.code})), expected);
    }
}

TEST_P(EveryWriter, QueryOfTheCopyCountAnswersTheLargestCountTheRangeAllows) {
    // The limit is read from the device's own configuration, so the test holds for whatever range
    // the model has. The null check proves only that the item exists; the cast relies on this id
    // naming a range attribute.
    const auto* range = static_cast<const GRangeAttribute*>(device().configuration()->findById(setting::copiesRange));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(escape(kQuery, words({kSetCopyCount})), static_cast<ULONG>(range->maximum()));
}

// Both values are tried on one device, so the answer has to follow the document setting at the
// time of the query and cannot be fixed by the first one.
TEST_P(EveryWriter, QueryOfTheEndOfPassFollowsManualDuplex) {
    setDocumentSetting(setting::manualDuplexAllowed, 1);
    EXPECT_EQ(escape(kQuery, words({kEndOfPass})), 1u);
    setDocumentSetting(setting::manualDuplexAllowed, 0);
    EXPECT_EQ(escape(kQuery, words({kEndOfPass})), 0u);
}

TEST_F(PostScriptEscapes, PostScriptDataIsNotOfferedWhenThePrinterForbidsIt) {
    // The bit is ORed in so that the other device flags stay as they were. It withdraws code 37
    // only; 4115, which also carries PostScript data, is still offered.
    device().setFlags(device().flags() | 0x10000000);
    EXPECT_EQ(escape(kQuery, words({37})), 0u);
    EXPECT_EQ(escape(kQuery, words({4115})), 1u);
}

TEST_F(PclXlEscapes, PassThroughIsOfferedInPassThroughModeUnlessPagesAreLaidOut) {
    EXPECT_EQ(escape(kQuery, words({kPassThrough})), 1u);
    // A stage that only reports feature flags stands in for a real layout stage: bit 0x2 means
    // n-up, bit 0x4 page reordering. Either bit alone must withdraw the offer, although the mode
    // is still on.
    auto* layout = new RecordingStage(0);
    layout->fFeatureFlags = 0x2;
    auto* printer = static_cast<GPrinter*>(device().printerPeripheral());
    printer->add(layout);
    EXPECT_EQ(escape(kQuery, words({kPassThrough})), 0u) << "an n-up stage is active";
    layout->fFeatureFlags = 0x4;
    EXPECT_EQ(escape(kQuery, words({kPassThrough})), 0u) << "a page-reordering stage is active";
    // remove() takes the stage out of the printer and hands it back, so the test deletes it here.
    delete printer->remove(layout);
}

class PclXlFourUpEscapes : public EscapeTest {
protected:
    PclXlFourUpEscapes() : EscapeTest(Writer::kPclXl) {}
    // Four pages per sheet put a real n-up stage into the chain, where the test above adds a
    // recording one by hand.
    void beforeEnable() override {
        setJobDefault(setting::passThroughMode, 1);
        setJobDefault(setting::pagesPerSheet, 4, 246);
    }
};

// The query and the escape itself must agree: with the mode on but pages laid out, the query
// answers 0, and the data is refused with 0 and sends no command.
TEST_F(PclXlFourUpEscapes, PassThroughIsNeitherOfferedNorTakenWhileTheChainLaysOutPages) {
    ASSERT_TRUE(device().isPassThroughMode());
    startJob();
    EXPECT_NE(device().chainFeatureFlags() & 0x2, 0u) << "the n-up stage lays out the pages";
    EXPECT_EQ(escape(kQuery, words({kPassThrough})), 0u);
    fRecorder->fLog.clear();
    EXPECT_EQ(escape(kPassThrough, counted("DATA")), 0u);
    EXPECT_TRUE(fRecorder->commands().empty());
    endJob();
}

// ---- copies, technology, capabilities ----

TEST_P(EveryWriter, SetCopyCountWritesTheGrantedCount) {
    const auto* range = static_cast<const GRangeAttribute*>(device().configuration()->findById(setting::copiesRange));
    ASSERT_NE(range, nullptr);
    struct Case {
        DWORD asked;
        DWORD granted;
    };
    // 0 and 0xFFFF both come back as 1, so 0xFFFF is not cut down to the maximum as 30000 is. The
    // escape answers 1 in each case, even when it changes the count, so a caller has to read the
    // output to learn what was granted.
    const Case cases[] = {{3, 3}, {0, 1}, {0xFFFF, 1}, {30000, static_cast<DWORD>(range->maximum())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        std::vector<BYTE> out;
        EXPECT_EQ(escape(kSetCopyCount, words({c.asked}), 4, &out), 1u);
        EXPECT_EQ(out, words({c.granted}));
    }
}

TEST_P(EveryWriter, TechnologyIsTheModelsLanguageName) {
    const std::string name = GetParam() == Writer::kPcl5e   ? "PCL 5e"
                             : GetParam() == Writer::kPclXl ? "PCL XL"
                                                            : "PostScript";
    // The name is written only if its NUL fits too. "PCL 5e" has 6 characters: 6 bytes of output
    // give the answer 6 and stay untouched, 7 bytes give 1 and the text. 0xEE is the filler that
    // an unwritten output buffer holds in these tests.
    std::vector<BYTE> out;
    EXPECT_EQ(escape(kGetTechnology, {}, static_cast<ULONG>(name.size()), &out), name.size())
        << "too small for the NUL: the length";
    EXPECT_EQ(out, std::vector<BYTE>(name.size(), 0xEE)) << "and nothing written";
    EXPECT_EQ(escape(kGetTechnology, {}), name.size());
    EXPECT_EQ(escape(kGetTechnology, {}, static_cast<ULONG>(name.size() + 1), &out), 1u);
    EXPECT_EQ(out, narrow(name));
}

TEST_P(EveryWriter, DeviceCapabilitiesComeFromCapabilitySet133) {
    // Index 1 turns each member v of the set into bit v + 1: 0, 1, 3 and 15 become 0x2, 0x4, 0x10
    // and 0x10000, which is the first expected value below.
    setCapabilities(133, {0, 1, 3, 15});
    struct Case {
        WORD index;
        ULONG answer;
        DWORD value;
    };
    // An index that is not supported, here 6 and 8, answers 0 but still writes a zero DWORD to the
    // output.
    const Case cases[] = {{1, 1, 0x2 | 0x4 | 0x10 | 0x10000}, {2, 1, 0x80008}, {3, 1, 0}, {4, 1, 0xFFFF},
                          {5, 1, 1},  {6, 0, 0},  {7, 1, 7},  {8, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::vector<BYTE> out;
        EXPECT_EQ(escape(kExtDeviceCaps, {static_cast<BYTE>(c.index), 0}, 4, &out), c.answer);
        EXPECT_EQ(out, words({c.value}));
    }
    // removeById() hands the attribute back and the test deletes it. With the set gone, index 1
    // falls back to 0xFFFF and still answers 1.
    delete device().configuration()->findById(setting::capabilitiesGroup)->removeById(setting::extDeviceCapabilities);
    std::vector<BYTE> out;
    EXPECT_EQ(escape(kExtDeviceCaps, {1, 0}, 4, &out), 1u);
    EXPECT_EQ(out, words({0xFFFF})) << "without the set";
}

class RasterEscapes : public EscapeTest {
protected:
    RasterEscapes() : EscapeTest(Writer::kPcl5e) {}
    void beforeEnable() override { setJobDefault(setting::renderingMode, 3); }
};

// This refusal leaves the output untouched, unlike an unsupported index, which answers 0 too but
// writes a zero.
TEST_F(RasterEscapes, DeviceCapabilitiesAreRefusedWhileTheJobIsRasterised) {
    ASSERT_TRUE(device().isRasterMode(0));
    std::vector<BYTE> out;
    EXPECT_EQ(escape(kExtDeviceCaps, {2, 0}, 4, &out), 0u);
    EXPECT_EQ(out, std::vector<BYTE>(4, 0xEE));
}

// ---- pass-through ----

TEST_F(PclXlEscapes, PassThroughIsCollectedAndKeepsItsPlaceBeforeDrawingsAndPageEnds) {
    // Small chunks are joined and held, and whatever is held goes out ahead of the next command,
    // so the data keeps its place among the drawings. Here 100 + 100 bytes leave as one command of
    // 200 when the null command is sent, 6000 bytes leave at once, and the last 4 wait for the end
    // of the page.
    ASSERT_TRUE(device().isPassThroughMode());
    startJob();
    // Starting the job has already logged entries such as the document start; clearing them leaves
    // only what the escapes cause.
    fRecorder->fLog.clear();
    const std::string hundred(100, 'a');
    EXPECT_EQ(escape(kPassThrough, counted(hundred)), 100u);
    EXPECT_EQ(escape(kPassThrough, counted(std::string(100, 'b'))), 100u);
    EXPECT_TRUE(fRecorder->commands().empty()) << "held until the next command";
    ASSERT_EQ(device().sendDrawingCommand(std::make_unique<GNullCommand>(0)), 0);
    EXPECT_EQ(escape(kPassThrough, counted(std::string(6000, 'c'))), 6000u);
    EXPECT_EQ(fRecorder->commands(), (Log{"pass-through 767 200", "pass-through 767 6000"}))
        << "a chunk of 6000 bytes goes alone";
    // The log shows lengths only, so the bytes are compared as well: the two chunks must be joined
    // in the order they were given.
    EXPECT_EQ(fRecorder->fBytes[0], hundred + std::string(100, 'b'));
    EXPECT_EQ(escape(kPassThrough, counted("tail")), 4u);
    const std::string bytes = endJob();
    EXPECT_EQ(fRecorder->commands(),
              (Log{"pass-through 767 200", "pass-through 767 6000", "pass-through 767 4", "page end", "document end"}));
    EXPECT_NE(bytes.find(hundred + std::string(100, 'b')), std::string::npos) << "the bytes reach the printer";
}

// Held bytes grow only while both the command number and the extra value stay the same. The two
// writes with 767 and 0 join to 20 bytes; 768 sends them, and the change of the extra value from 0
// to 1 sends the next 10.
TEST_F(PclXlEscapes, BytesForAnotherWriterOrWithAnotherExtraValueSendWhatIsHeldFirst) {
    startJob();
    fRecorder->fLog.clear();
    GRawDataBuffer buffer(device());
    const std::string bytes(10, 'x');
    const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
    ASSERT_EQ(buffer.write(data, 10, 767, 0), 0);
    ASSERT_EQ(buffer.write(data, 10, 767, 0), 0);
    ASSERT_EQ(buffer.write(data, 10, 768, 0), 0);
    ASSERT_EQ(buffer.write(data, 10, 768, 1), 0);
    // The last 10 bytes have nothing after them to push them out, so they stay held until this
    // call.
    EXPECT_EQ(buffer.flush(), 0);
    EXPECT_FALSE(buffer.hasData());
    EXPECT_EQ(fRecorder->commands(), (Log{"pass-through 767 20", "pass-through 768 10", "pass-through 768 10"}));
    endJob();
}

// Two chunks of 5000 bytes are held together; the third does not fit, so 10000 bytes go first and
// the new 5000 are held in their place until the job ends. No chunk is split over two commands.
TEST_F(PclXlEscapes, AFullBufferSendsItsBytesBeforeTakingMore) {
    startJob();
    fRecorder->fLog.clear();
    const std::string chunk(5000, 'y');
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(escape(kPassThrough, counted(chunk)), 5000u);
    EXPECT_EQ(fRecorder->commands(), (Log{"pass-through 767 10000"}));
    endJob();
    EXPECT_EQ(fRecorder->commands().at(1), "pass-through 767 5000");
}

// Data given between startDoc and startPage must not come before the PJL header, where the printer
// has not yet been switched to the page language.
TEST_F(PclXlEscapes, PassThroughBeforeTheFirstPageFollowsTheJobHeader) {
    fJob = startSpoolerJob();
    ASSERT_TRUE(device().startDoc(nullptr, fJob));
    EXPECT_EQ(escape(kPassThrough, counted("EARLY")), 5u);
    ASSERT_TRUE(device().startPage(fMain.surfaceObject));
    const std::string bytes = endJob();
    const size_t header = bytes.find("@PJL ENTER LANGUAGE");
    ASSERT_NE(header, std::string::npos);
    EXPECT_GT(bytes.find("EARLY"), header);
    // The early data and the first page must not each start the document.
    EXPECT_EQ(std::count(fRecorder->fLog.begin(), fRecorder->fLog.end(), "document start"), 1);
}

// With the mode off, PCL 5e and PCL XL answer 0 and none of the data reaches the job. PostScript
// takes it without the mode and answers 4, the length of the text.
TEST_P(EveryWriter, PassThroughIsRefusedWithoutPassThroughMode) {
    startJob();
    fRecorder->fLog.clear();
    const ULONG expected = fWriter == Writer::kPostScript ? 4 : 0;
    EXPECT_EQ(escape(kPassThrough, counted("DATA")), expected);
    const std::string bytes = endJob();
    EXPECT_EQ(bytes.find("DATA") != std::string::npos, fWriter == Writer::kPostScript);
}

// This input is bare bytes with no count in front, and it is sent at once instead of being held.
// The command goes out under each writer and the answer is the full 9, but only the PCL XL job
// contains the text, so the answer does not tell a caller whether the data was used.
TEST_P(EveryWriter, RawPclXlDataReachesOnlyThePclXlWriter) {
    startJob();
    fRecorder->fLog.clear();
    const std::string marker = "XLRAWDATA";
    EXPECT_EQ(escape(kRawPclXl, std::vector<BYTE>(marker.begin(), marker.end())), marker.size());
    EXPECT_EQ(fRecorder->commands(), (Log{"pass-through 767 9"}));
    const std::string bytes = endJob();
    EXPECT_EQ(bytes.find(marker) != std::string::npos, fWriter == Writer::kPclXl);
}

// One command carries at most 65535 bytes, so 70000 become 65535 + 4465, and the answer still
// counts them all.
TEST_F(PclXlEscapes, RawDataLongerThanOneCommandIsSplitNotTruncated) {
    startJob();
    fRecorder->fLog.clear();
    EXPECT_EQ(escape(kRawPclXl, std::vector<BYTE>(70000, 0x41)), 70000u);
    EXPECT_EQ(fRecorder->commands(), (Log{"pass-through 767 65535", "pass-through 767 4465"}));
    endJob();
}

// ---- job strings ----

struct JobString {
    ULONG code;
    DWORD setting;
    const char* text;
};

// 0x303EB8E8 is not listed because its string becomes the device's fourth name and not a document
// setting; it has a test of its own.
constexpr JobString kJobStrings[] = {
    {0x303EB8EF, 975, "alice"},      {0x303EB8EC, 1000, "DESK-7"},       {0x303EB8EB, 999, "OFFICE"},
    {0x303EB8F0, 1007, "OS Info: "}, {0x303EB8E9, 1008, "Application"}, {0x303EB8F9, 1022, "WRITE.EXE"},
};

// Gives "(none)" when the setting is missing or is not a string, which keeps that apart from a
// stored empty string. The result is a copy, so it stays valid after a later escape replaces the
// attribute.
std::string documentText(GRenderDeviceNT& device, DWORD id) {
    const MPersistent* item = device.documentSettings()->findById(setting::documentSettingsGroup)->findById(id);
    return item && item->isKindOf(GStringAttribute::kClassNumber)
               ? static_cast<const GStringAttribute*>(item)->value().data()
               : "(none)";
}

// The strings are sent after startDoc and before the first page, in time for the job header. These
// escapes answer 0 on success as well, so the stored setting is what proves that they worked. The
// first three texts are then looked for in the header as JobAcct1 to JobAcct3.
TEST_P(EveryWriter, JobStringsBecomeDocumentSettingsAndReachTheJobHeader) {
    fJob = startSpoolerJob();
    ASSERT_TRUE(device().startDoc(nullptr, fJob));
    for (const JobString& s : kJobStrings) {
        SCOPED_TRACE(s.setting);
        EXPECT_EQ(escape(s.code, narrow(s.text)), 0u);
        EXPECT_EQ(documentText(device(), s.setting), s.text);
    }
    ASSERT_TRUE(device().startPage(fMain.surfaceObject));
    const std::string bytes = endJob();
    EXPECT_NE(bytes.find("@PJL SET JOBATTR=\"JobAcct1=alice\""), std::string::npos);
    EXPECT_NE(bytes.find("@PJL SET JOBATTR=\"JobAcct2=DESK-7\""), std::string::npos);
    EXPECT_NE(bytes.find("@PJL SET JOBATTR=\"JobAcct3=OFFICE\""), std::string::npos);
}

TEST_F(Pcl5eEscapes, ASecondJobStringReplacesTheFirst) {
    EXPECT_EQ(escape(0x303EB8EF, narrow("first")), 0u);
    EXPECT_EQ(escape(0x303EB8EF, narrow("second")), 0u);
    EXPECT_EQ(documentText(device(), 975), "second");
    MPersistent* group = device().documentSettings()->findById(setting::documentSettingsGroup);
    // If the second escape had added an attribute beside the first, one would still be found after
    // this removal.
    delete group->removeById(setting::accountingUserName);
    EXPECT_EQ(group->findById(setting::accountingUserName), nullptr) << "one attribute per id";
}

TEST_F(Pcl5eEscapes, AnEmptyStringIsStoredAndOneWithoutItsNulIsRefused) {
    EXPECT_EQ(escape(0x303EB8EC, narrow("")), 0u);
    EXPECT_EQ(documentText(device(), 1000), "");
    // A refused string and a stored one both answer 0; only the last error tells them apart, so it
    // is cleared first to keep an old value from passing the check.
    SetLastError(0);
    EXPECT_EQ(escape(0x303EB8EF, {'b', 'o', 'b'}), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(documentText(device(), 975), "(none)");
}

TEST_F(Pcl5eEscapes, TheClientPortNameIsTheInstancesFourthName) {
    EXPECT_EQ(escape(0x303EB8E8, narrow("LPT3:")), 0u);
    EXPECT_EQ(device().fourthName(), u"LPT3:");
}

// Two jobs run one after the other on the same device, and the second has to print "ben". The
// closing quote in the searched text makes the whole value match, not just its beginning.
TEST_F(Pcl5eEscapes, EachDocumentOnADeviceCarriesItsOwnJobStrings) {
    for (const char* user : {"ann", "ben"}) {
        fJob = startSpoolerJob();
        ASSERT_TRUE(device().startDoc(nullptr, fJob));
        escape(0x303EB8EF, narrow(user));
        ASSERT_TRUE(device().startPage(fMain.surfaceObject));
        const std::string bytes = endJob();
        EXPECT_NE(bytes.find(std::string("JobAcct1=") + user + "\""), std::string::npos) << user;
    }
}

TEST_F(Pcl5eEscapes, AResetBetweenPagesKeepsTheJobStrings) {
    startJob();
    escape(0x303EB8EF, narrow("carol"));
    escape(0x303EB8EB, narrow("LAB"));
    ASSERT_TRUE(device().sendPage());
    // A second device is opened for the reset while the job is running. No job string is sent
    // after it, so both values read below must have come through the reset.
    Pdev& next = open();
    ASSERT_TRUE(ready(next));
    ASSERT_TRUE(device().resetPDEV(next.device));
    EXPECT_EQ(documentText(device(), 975), "carol");
    EXPECT_EQ(documentText(device(), 999), "LAB");
}

// ---- colour forcing ----

/// Whether a solid fill drawn now is the forced colour's dither pattern.
bool fillsWithPattern(GRenderDeviceNT& device) {
    EngineBrush blue(EngCreateSolidBrush(0x000000FF));
    const std::unique_ptr<GGraphicBundle> bundle =
        device.buildDrawingBundle(nullptr, blue.get(), nullptr, nullptr, nullptr, nullptr, 0x0D0D);
    auto* brush = bundle ? dynamic_cast<GBrush*>(bundle->brush()) : nullptr;
    return brush && dynamic_cast<GRasterPaint*>(brush->paint()) != nullptr;
}

TEST_P(EveryWriter, DrawingBetweenTheForcingRecordsFillsWithTheColoursPattern) {
    startJob();
    EXPECT_FALSE(fillsWithPattern(device()));
    // The second DWORD switches forcing on with 1 and off with 0, and the third is the colour. The
    // answer is 0 although the record is taken, so the effect is checked on the device.
    EXPECT_EQ(escape(kPrivateValues, words({kValuesTag, 1, 0x0000FF})), 0u);
    EXPECT_EQ(device().forcedColour(), 0x0000FFu);
    EXPECT_TRUE(fillsWithPattern(device()));
    EXPECT_EQ(escape(kPrivateValues, words({kValuesTag, 0, 0x0000FF})), 0u);
    EXPECT_FALSE(fillsWithPattern(device()));
    endJob();
}

// A record counts only with the right tag and exactly 12 bytes: 11 bytes, a tag one higher and 16
// bytes are all ignored.
TEST_F(Pcl5eEscapes, AForcingRecordOfAnotherSizeOrTagChangesNothing) {
    std::vector<BYTE> eleven = words({kValuesTag, 1, 0x0000FF});
    eleven.pop_back();
    const std::vector<std::vector<BYTE>> records = {eleven, words({kValuesTag + 1, 1, 0xFF}),
                                                    words({kValuesTag, 1, 0xFF, 0})};
    for (const auto& record : records) {
        EXPECT_EQ(escape(kPrivateValues, record), 0u);
        EXPECT_EQ(device().isColourForced(), 0);
    }
    // The same values in a correct record do switch forcing on, which shows that the size and the
    // tag were what stopped the others.
    std::vector<BYTE> input = words({kValuesTag, 1, 0xFF});
    EXPECT_EQ(device().drawEscape(kPrivateValues, nullptr, nullptr, 12, input.data()), 0u);
    EXPECT_EQ(device().isColourForced(), 1) << "the draw escape takes the record too";
}

// ---- refusals ----

TEST_P(EveryWriter, UnknownCodesAndModesAnswerZeroWithInvalidParameter) {
    std::vector<BYTE> input = words({0});
    SetLastError(0);
    EXPECT_EQ(device().escape(0x303EB8FE, 4, input.data(), 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(device().escape(12345, 4, input.data(), 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(device().drawEscape(19, nullptr, nullptr, 4, input.data()), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(device().fontManagement(nullptr, 4, 4, input.data(), 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A plain engine bitmap has no printer device behind it, so all three entry points must answer 0
// for it. The last check sends the same query with the device's surface and gets 1, so the zeros
// come from the surface and not from the input.
TEST_P(EveryWriter, EscapesOnAnEngineBitmapAnswerZero) {
    HBITMAP bitmap = EngCreateBitmap(SIZEL{8, 8}, 8, BMF_8BPP, 0, nullptr);
    SURFOBJ* surface = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    ASSERT_NE(surface, nullptr);
    std::vector<BYTE> input = words({8});
    EXPECT_EQ(DrvEscape(surface, kQuery, 4, input.data(), 0, nullptr), 0u);
    EXPECT_EQ(DrvDrawEscape(surface, kRawPclXl, nullptr, nullptr, 4, input.data()), 0u);
    EXPECT_EQ(DrvFontManagement(surface, nullptr, kQuery, 4, input.data(), 0, nullptr), 0u);
    EngUnlockSurface(surface);
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
    EXPECT_EQ(DrvEscape(fMain.surfaceObject, kQuery, 4, input.data(), 0, nullptr), 1u) << "the device answers";
}

// Font management has its own list of codes, asked through the same query code. The 0x10000000
// flag withdraws 37 here as it does for the ordinary query, and 513 is refused when no font object
// is given.
TEST_P(EveryWriter, FontManagementIsOfferedWithThePostScriptWriterOnly) {
    const ULONG offered = fWriter == Writer::kPostScript ? 1 : 0;
    for (const DWORD code : {33u, 513u, 514u, 4116u, 20557u}) {
        SCOPED_TRACE(code);
        std::vector<BYTE> input = words({code});
        EXPECT_EQ(device().fontManagement(nullptr, kQuery, 4, input.data(), 0, nullptr), offered);
    }
    std::vector<BYTE> input = words({37});
    device().setFlags(device().flags() | 0x10000000);
    EXPECT_EQ(device().fontManagement(nullptr, kQuery, 4, input.data(), 0, nullptr), 0u);
    SetLastError(0);
    EXPECT_EQ(device().fontManagement(nullptr, 513, 0, nullptr, 0, nullptr), 0u) << "a face name needs a font";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// ---- the PostScript escapes ----

TEST_F(PostScriptEscapes, EscapesSetTheDeviceStateTheWriterReads) {
    struct Case {
        const char* what;
        ULONG code;
        std::vector<BYTE> in;
        ULONG answer;
        // Checks the device state after the escape. Rows whose check just returns true test the
        // answer alone.
        std::function<bool(GRenderDeviceNT&)> holds;
    };
    const Case cases[] = {
        {"EPS on", 33, {1, 0}, 1, [](GRenderDeviceNT& d) { return d.epsValue() == 1; }},
        {"EPS off", 4113, {}, 1, [](GRenderDeviceNT& d) { return d.epsValue() == 0; }},
        {"ignore", 38, {1, 0}, 1, [](GRenderDeviceNT& d) { return d.ignoreFlag() == 1; }},
        {"heed", 38, {0, 0}, 1, [](GRenderDeviceNT& d) { return d.ignoreFlag() == 0; }},
        {"open channel", 4110, {}, 1, [](GRenderDeviceNT& d) { return d.outputMode() == 2; }},
        {"close channel", 4112, {}, 1, [](GRenderDeviceNT& d) { return d.outputMode() == 0; }},
        {"begin path", 4096, {}, 1, [](GRenderDeviceNT& d) { return d.pathBracketDepth() == 1; }},
        {"end path", 4098, {0, 0}, 1, [](GRenderDeviceNT& d) { return d.pathBracketDepth() == 0; }},
        {"save clip", 4097, {0, 0}, 1, [](GRenderDeviceNT&) { return true; }},
        {"restore clip", 4097, {1, 0}, 1, [](GRenderDeviceNT&) { return true; }},
        {"screen angle", 4105, {}, 1, [](GRenderDeviceNT&) { return true; }},
        {"unknown", 4106, {}, 0, [](GRenderDeviceNT&) { return true; }},
    };
    startJob();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(escape(c.code, c.in), c.answer);
        EXPECT_TRUE(c.holds(device()));
    }
    endJob();
}

// PostScript data goes out as command 768 with the current EPS value as its extra value. The 9
// bytes are held with value 1; the 7 bytes that follow come with 0, so they cannot join and push
// the first ones out, then stay held themselves until the job ends.
TEST_F(PostScriptEscapes, PostScriptPassThroughCarriesTheEpsValueAndReachesTheJob) {
    startJob();
    fRecorder->fLog.clear();
    escape(33, {1, 0});
    EXPECT_EQ(escape(4115, counted("%%EPSDATA")), 9u);
    escape(33, {0, 0});
    EXPECT_EQ(escape(37, counted("%%PLAIN")), 7u);
    EXPECT_EQ(fRecorder->commands(), (Log{"pass-through 768 9"})) << "a new extra value sends what is held";
    const std::string bytes = endJob();
    EXPECT_LT(bytes.find("%%EPSDATA"), bytes.find("%%PLAIN"));
}

TEST_F(PostScriptEscapes, DownloadHeaderSendsTheHeaderAndNamesItWhereTheNameFits) {
    startJob();
    fRecorder->fLog.clear();
    std::vector<BYTE> out;
    EXPECT_EQ(escape(4111, {0, 0}, 64, &out), 1u);
    EXPECT_EQ(fRecorder->commands(), (Log{"header 0"}));
    const std::string name(reinterpret_cast<const char*>(out.data()));
    EXPECT_FALSE(name.empty());
    // The buffer is now one byte short, as the NUL no longer fits. The escape still answers 1 but
    // stores only an empty string: for a 5-character name, one zero byte and four untouched 0xEE.
    EXPECT_EQ(escape(4111, {0, 0}, static_cast<ULONG>(name.size()), &out), 1u);
    EXPECT_EQ(out[0], 0) << "a name that does not fit is left empty";
    EXPECT_EQ(std::count(out.begin() + 1, out.end(), 0xEE), static_cast<long>(name.size() - 1));
    endJob();
}

// A refusal must leave no trace: the output keeps its filler, and neither the EPS value nor the
// output mode changes.
TEST_F(Pcl5eEscapes, PostScriptEscapesAreRefusedByOtherWriters) {
    for (const ULONG code : {33u, 37u, 38u, 4096u, 4110u, 4111u, 4115u, 20557u}) {
        SCOPED_TRACE(code);
        std::vector<BYTE> out;
        EXPECT_EQ(escape(code, counted("xx"), 8, &out), 0u);
        EXPECT_EQ(out, std::vector<BYTE>(8, 0xEE));
    }
    EXPECT_EQ(device().epsValue(), 0);
    EXPECT_EQ(device().outputMode(), 0);
}

// ---- the end of a manual-duplex pass ----

TEST_P(EveryWriter, TheEndOfPassWithoutAnActiveManualDuplexStageAnswersZeroAndSendsNothing) {
    setDocumentSetting(setting::duplex, 1);
    setDocumentSetting(setting::manualDuplexAllowed, 1);
    startJob();
    fRecorder->fLog.clear();
    EXPECT_EQ(escape(kEndOfPass, words({0xCFC14711, 1, 0})), 0u);
    EXPECT_TRUE(fRecorder->commands().empty());
    endJob();
}

/// A printer that cannot turn its sheets, printing a two-sided document:
/// the manual-duplex stage takes the job over at its start.
class ManualDuplexEscapes : public EscapeTest {
protected:
    ManualDuplexEscapes() : EscapeTest(Writer::kPcl5e) {}

    // The values are changed once the base fixture has set up the device, whose configuration they
    // live in, and before a test starts its job, since the stage takes over at that point.
    void SetUp() override {
        EscapeTest::SetUp();
        setPrinterValue(245, 1);
        setPrinterValue(204, 0);
        setDocumentSetting(setting::duplex, 1);
        // A value the document already holds is overwritten in place; only if there is none is the
        // setting made through the fixture.
        if (!setValueInDocument(245, 1))
            setDocumentSetting(setting::manualDuplexAllowed, 1);
    }

    // A failed ASSERT leaves only this helper, not its caller, but a fatal failure during SetUp
    // still keeps the test body from running.
    void setPrinterValue(DWORD id, SHORT value) {
        auto* item = dynamic_cast<GValueAttribute*>(device().configuration()->findById(id));
        ASSERT_NE(item, nullptr) << id;
        item->setValue(value);
    }
    bool setValueInDocument(DWORD id, SHORT value) {
        auto* item = dynamic_cast<GValueAttribute*>(device().documentSettings()->findById(id));
        if (item)
            item->setValue(value);
        return item != nullptr;
    }
    // Null when the chain has no stage of this class, so a test checks the result before using it.
    GPeripheral* manualDuplexStage() {
        return dynamic_cast<GPeripheral*>(device().printerPeripheral()->findByClass(1110));
    }

    /// Two pages of the document; the stage holds them.
    void twoPages() {
        startJob();
        ASSERT_TRUE(device().sendPage());
        ASSERT_TRUE(device().startPage(fMain.surfaceObject));
        fRecorder->fLog.clear();
    }
};

// "document start" appears only after the escape, which shows that the stage had let nothing
// through before, not even the start of the document.
TEST_F(ManualDuplexEscapes, TheEndOfTheFirstPassGoesDownAnActiveManualDuplexStage) {
    twoPages();
    ASSERT_NE(manualDuplexStage(), nullptr);
    ASSERT_TRUE(manualDuplexStage()->isActive());
    EXPECT_EQ(escape(kQuery, words({kEndOfPass})), 1u);
    EXPECT_TRUE(fRecorder->commands().empty()) << "the stage holds the pages";
    EXPECT_EQ(escape(kEndOfPass, words({0xCFC14711, 1, 0})), 1u);
    // The stage answers the first half with the first pass's pages.
    EXPECT_EQ(fRecorder->commands(), (Log{"document start", "page end"}));
    endJob();
}

// The device is called directly with size 0 and no input, and the result matches that of a full
// record whose pass flag is 1.
TEST_F(ManualDuplexEscapes, ANullRecordCountsAsTheEndOfTheFirstPass) {
    twoPages();
    EXPECT_EQ(device().escape(kEndOfPass, 0, nullptr, 0, nullptr), 1u);
    EXPECT_EQ(fRecorder->commands(), (Log{"document start", "page end"}));
    endJob();
}

// An 8-byte record is refused even with the right tag and flag, although no record at all is
// accepted.
TEST_F(ManualDuplexEscapes, ThePassFlagZeroOrOneSidedPrintingAnswersZeroAndSendsNothing) {
    twoPages();
    EXPECT_EQ(escape(kEndOfPass, words({0xCFC14711, 0, 0})), 0u) << "pass flag 0";
    EXPECT_EQ(escape(kEndOfPass, words({0xCFC14711, 1})), 0u) << "an 8-byte record";
    setValueInDocument(253, 0);
    EXPECT_EQ(escape(kEndOfPass, words({0xCFC14711, 1, 0})), 0u) << "one-sided";
    EXPECT_TRUE(fRecorder->commands().empty());
    // Two-sided printing is restored so that the job ends with the setting it was started with.
    setValueInDocument(253, 1);
    endJob();
}

}  // namespace

// Runs each EveryWriter test once per writer. A further writer would need a column in SupportCase
// and its own branch in the tests that choose by writer, because several of them treat whatever is
// neither PCL 5e nor PCL XL as PostScript.
INSTANTIATE_TEST_SUITE_P(Writers, EveryWriter, testing::Values(Writer::kPcl5e, Writer::kPclXl, Writer::kPostScript),
                         writerName);

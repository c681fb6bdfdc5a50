// The rendering front end: a device opened through the driver server on the
// model's PCL 5e data file plays jobs into a memory channel; its settings
// tables (copies, ports, rendering mode, page media, pass-through) and its
// error handling are checked against what reaches the stages.
#include "pipeline/render_device.h"

#include "framework/device/driver_server.h"
#include "framework/device/media.h"
#include "framework/services/grey_conversion.h"
#include "framework/services/provider.h"
#include "framework/services/provider_registry.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/clip.h"
#include "graphics/path_graphic.h"
#include "graphics/rgb_color.h"
#include "graphics/state.h"
#include "graphics/transform_attribute.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/printer.h"
#include "pipeline/state_commands.h"
#include "platform/gdi/logfont.h"
#include "recording_stage.h"
#include "tests/support/build_paths.h"
#include "tests/support/pjl_checker.h"
#include "tests/support/plain_render_device.h"
#include "tests/support/printer_class_sets.h"
#include "tests/winnt/test_os_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Initialised before the tests below are registered, since objects at namespace scope in one
// source file are set up in order; the classes are therefore known before a test opens a device.
const auto* const gRegistration = registerClassesForTheProgram(pcl5ePrinterClassSets());

using Log = std::vector<std::string>;

/// Appends what is written to the test's string, and fails every write with
/// status 5 (as the spooler's channel does) once `failing` is set.
class SinkChannel : public GOutputChannel {
public:
    // Both arguments are kept by reference. The flag is read again at each write, so a test can
    // make a channel fail in the middle of a job.
    SinkChannel(std::string& sink, const bool& failing) : GOutputChannel(u"sink"), fSink(sink), fFailing(failing) {}

    WORD write(const BYTE* data, DWORD length, DWORD* written) override {
        // The count is optional for the caller. A refused write reports 0 bytes and leaves the
        // sink as it was.
        if (written)
            *written = fFailing ? 0 : length;
        if (fFailing)
            return 5;
        // Appending with an explicit length keeps zero bytes, which printer data may contain and
        // which would end a plain C string.
        fSink.append(reinterpret_cast<const char*>(data), length);
        return 0;
    }
    bool isUsable() const override { return true; }

private:
    std::string& fSink;
    const bool& fFailing;
};

class SinkProvider : public GProvider {
public:
    SinkProvider(std::string& sink, const bool& failing) : fSink(sink), fFailing(failing) {}
    GProvider* newSpecies() const override { return nullptr; }
    GProvider* copy() const override { return nullptr; }
    DWORD capabilities() const override { return 1; }
    // Device, port and the other arguments are ignored. Every channel made here writes to the same
    // string, so the output of successive jobs adds up until a test clears it.
    std::unique_ptr<GOutputChannel> createChannel(GRenderDevice*, const std::string&, DWORD,
                                                  const std::u16string&) override {
        return std::make_unique<SinkChannel>(fSink, fFailing);
    }

private:
    std::string& fSink;
    const bool& fFailing;
};

/// The 16-bit value of a value attribute, or none.
std::optional<SHORT> valueOf(const MPersistent* item) {
    // The class check has to come before the `static_cast`. An empty optional is unequal to any
    // number, so comparing a missing attribute with an expected value fails the expectation
    // instead of crashing the test.
    if (!item || !item->isKindOf(GValueAttribute::kClassNumber))
        return std::nullopt;
    return static_cast<const GValueAttribute*>(item)->value();
}

/// The job's document settings as the platform device makes them from the
/// printer's defaults (359): the document state becomes group 362 with a
/// paper code (260) in place of its paper, the page state group 363.
MPersistent* documentSettingsOf(const GPrinterInstance& printer) {
    // Works on a deep copy, because the renumbering and the removal below would otherwise change
    // the printer's own defaults.
    MPersistent* settings = printer.configuration()->findById(setting::defaultSettingsSourceGroup)->deepCopy();
    settings->setObjectId(setting::defaultSettingsGroup);
    MPersistent* document = settings->findById(setting::documentState);
    document->setObjectId(setting::documentSettingsGroup);
    // The removed paper belongs to the caller from here on; the `unique_ptr` frees it at the end
    // of the function, after its `mediaId` has been read for the new attribute.
    const std::unique_ptr<MPersistent> paper(document->removeById(setting::media));
    document->add(new GValueAttribute(static_cast<const GMedia*>(paper.get())->mediaId(), 260));
    settings->findById(setting::pageState)->setObjectId(setting::pageSettingsGroup);
    return settings;
}

class RenderDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock and the system version are pinned so that the job header can be compared
        // literally: the time 9:05:07 ends the JobAcct4 value as 090507, and 0x50000 with 2195
        // appears as "5.0;0.2195".
        fFactory.fPinnedTime = GDateTime{2026, 12, 12, 9, 5, 7, 0, 6};
        fFactory.fPinnedVersion = GOSVersion{13, 0x50000, 2195};
        const std::string file = kModelFile;
        fFactory.fDataFile.assign(file.begin(), file.end());
        ASSERT_EQ(GProviderRegistry::instance().add(&fProvider, "Test Sink"), 0);
        fServer = new GDriverServer;
        DWORD handle = 0;
        // The cast gives null when the server opens no device or one of another type. The ASSERT
        // after it then ends the setup, and the test body is skipped.
        fDevice = dynamic_cast<PlainRenderDevice*>(
            fServer->openDevice(std::make_unique<PlainPrinterRecord>(u"Office Laser"), handle));
        ASSERT_NE(fDevice, nullptr);
        fDevice->setPortName(u"USB001");
        fDevice->setDocumentSettings(documentSettingsOf(*fDevice));
        // Comes after the port and the settings are in place, since the job is prepared from them.
        // A test that changes the scaling, the rendering mode or the flags has to call it again.
        fDevice->setupJob();
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT has ended SetUp early; `fServer` starts as null, so
        // the delete is valid then too. The server goes first, while the provider is still
        // registered.
        delete fServer;
        GProviderRegistry::instance().remove("Test Sink");
    }

    /// A stage under the writer that logs what the writer sees.
    RecordingStage& watchWriter() {
        auto* printer = static_cast<GPrinter*>(fDevice->printerPeripheral());
        // The writer stage is handed the raw pointer and the test keeps a plain reference, so
        // tests must not delete the watcher.
        auto* watcher = new RecordingStage(0);
        watcher->setName("watch");
        printer->writerStage()->add(watcher);
        return *watcher;
    }

    /// The platform's start of page: the pending document first.
    WORD startPage() {
        // The document start goes out with the first page. If it fails, its status is returned at
        // once and no page start is made; on later pages nothing is pending and this step is
        // skipped.
        if (fDevice->isDocumentPending()) {
            if (const WORD status = fDevice->startDocument())
                return status;
        }
        return fDevice->sendCommand(fDevice->createPageStart());
    }
    WORD endPage() { return fDevice->sendCommand(fDevice->createPageEnd()); }
    WORD endDocument() { return fDevice->sendCommand(fDevice->createDocumentEnd()); }

    // The group must exist, as it is dereferenced without a check. The item itself may be absent,
    // which `valueOf` turns into an empty optional.
    MPersistent* setting(DWORD group, DWORD id) { return fDevice->documentSettings()->findById(group)->findById(id); }
    void setValue(DWORD group, DWORD id, SHORT value) {
        MPersistent* holder = fDevice->documentSettings()->findById(group);
        // Replaces the value if the group already has the id and adds it otherwise. The
        // replacement lives just until the condition has been evaluated, whereas the added
        // attribute is allocated and left to the holder.
        if (!holder->replaceById(id, std::make_unique<GValueAttribute>(value, id).get()))
            holder->add(new GValueAttribute(value, id));
    }

    void setText(DWORD group, DWORD id, const char* text) {
        const GStringAttribute replacement(text, id);
        // Unlike `setValue`, nothing is added when the id is missing, so this suits texts that the
        // group already holds.
        fDevice->documentSettings()->findById(group)->replaceById(id, &replacement);
    }

    TestOSFactory& fFactory = TestOSFactory::make();
    std::string fOutput;
    bool fFailing = false;
    // Declared after the string and the flag it refers to. Members are destroyed in reverse order,
    // so the provider goes before both of them.
    SinkProvider fProvider{fOutput, fFailing};
    GDriverServer* fServer = nullptr;
    PlainRenderDevice* fDevice = nullptr;
};

// Plays two empty pages and compares the framing byte for byte. The pending document gives the
// name in both the header and the footer, and the pinned clock and version give the job's time and
// system lines.
TEST_F(RenderDeviceTest, ATwoPageJobComesOutFramedByTheJobHeaderAndFooter) {
    fDevice->setPendingDocument(u"doc", u"USB001");
    EXPECT_EQ(fOutput, "") << "nothing goes out at the start of document";
    for (int page = 0; page < 2; ++page) {
        ASSERT_EQ(startPage(), 0);
        ASSERT_EQ(endPage(), 0);
    }
    ASSERT_EQ(endDocument(), 0);

    const std::string header =
        "\x1B%-12345X@PJL JOB NAME=\"doc\"\r\n"
        "@PJL COMMENT \"OS Info:Win2k;5.0;0.2195;\"\r\n"
        "@PJL SET JOBATTR=\"JobAcct4=20261212090507\"\r\n"
        "@PJL SET CRISPEL=ON\r\n"
        "@PJL SET DUPLEX=OFF\r\n"
        "@PJL SET OUTBIN=UPPER\r\n"
        "@PJL SET FINISH=NONE\r\n"
        "@PJL SET PAGEPROTECT=AUTO\r\n"
        "@PJL SET PAPER=LETTER\r\n"
        "@PJL SET HOLD=OFF\r\n"
        "@PJL SET RESOLUTION=600\r\n"
        "@PJL SET EDGETOEDGE=NO\r\n"
        "@PJL ENTER LANGUAGE=PCL\r\n";
    const std::string footer = "\x1B%-12345X@PJL EOJ NAME=\"doc\"\r\n\x1B%-12345X";
    // This checks the expected texts themselves for well-formed framing; the two assertions after
    // it then tie the real output to them.
    EXPECT_EQ(pjlFramingFault(header, footer), "");
    ASSERT_TRUE(fOutput.starts_with(header));
    ASSERT_TRUE(fOutput.ends_with(footer));
    // Each page opens with its page start's orientation and closes with the
    // page end's copy count and form feed.
    std::string pages = fOutput.substr(header.size(), fOutput.size() - header.size() - footer.size());
    const std::string pageEnd = "\x1B&l1X\f";
    // Each round finds the first page end and erases everything up to and including it, so the
    // next round sees the following page. After two rounds nothing may be left, which rules out a
    // third page or stray bytes before the footer.
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        const size_t opening = pages.find("\x1B&l0O");
        const size_t end = pages.find(pageEnd);
        ASSERT_NE(end, std::string::npos);
        // A missing orientation gives `npos`, the largest `size_t`, so this comparison fails in
        // that case as well.
        EXPECT_LT(opening, end);
        pages.erase(0, end + pageEnd.size());
    }
    EXPECT_EQ(pages, "");
}

TEST_F(RenderDeviceTest, APageStartWithoutAPendingDocumentAnswers403AndStopsTheJob) {
    RecordingStage& watcher = watchWriter();
    // `setPendingDocument` was not called, so there is nothing to start. The error stays with the
    // device: the document end below gets the same answer, and neither the watcher nor the sink
    // sees anything of the job.
    EXPECT_EQ(fDevice->startDocument(), GRenderDevice::kNoPendingDocument);
    EXPECT_EQ(fDevice->deviceState(), GRenderDevice::kErrorState);
    EXPECT_EQ(endDocument(), GRenderDevice::kNoPendingDocument);
    EXPECT_TRUE(watcher.fLog.empty());
    EXPECT_EQ(fOutput, "");
}

// The writer's channel refuses the page's bytes: the chain answers 5 once,
// one job abort goes down, and the document end that the platform still
// sends goes nowhere.
TEST_F(RenderDeviceTest, AWriterAnsweringFiveAbortsTheJobOnceAndEndsOutput) {
    RecordingStage& watcher = watchWriter();
    fDevice->setPendingDocument(u"doc", u"USB001");
    ASSERT_EQ(startPage(), 0);
    // Set after the page start has succeeded, so that the failure comes up at the page end, with a
    // document and a page already open.
    fFailing = true;
    EXPECT_EQ(endPage(), 5);
    EXPECT_EQ(fDevice->deviceState(), GRenderDevice::kErrorState);
    EXPECT_EQ(endDocument(), 5);
    // An abort sent from outside is answered with the remembered 5 and does not travel down the
    // chain. The single "job abort" counted below is thus the one the device sent itself when the
    // write failed.
    EXPECT_EQ(fDevice->sendCommand(std::make_unique<GJobAbort>(0)), 5);
    EXPECT_EQ(std::count(watcher.fLog.begin(), watcher.fLog.end(), "job abort"), 1);
    EXPECT_EQ(std::count(watcher.fLog.begin(), watcher.fLog.end(), "document end"), 0);
}

TEST_F(RenderDeviceTest, ASecondDocumentResetsTheRootStageBeforeItsStart) {
    fDevice->setPendingDocument(u"first", u"USB001");
    ASSERT_EQ(startPage(), 0);
    ASSERT_EQ(endPage(), 0);
    ASSERT_EQ(endDocument(), 0);
    // A stage left inactive by the first document is active again only
    // when the chain is reset.
    static_cast<GPrinter*>(fDevice->printerPeripheral())->pjlStage()->deactivate();
    // Both documents write to the same string, so the first one's bytes have to go before
    // `starts_with` can speak for the second.
    fOutput.clear();
    fDevice->setPendingDocument(u"second", u"USB001");
    ASSERT_EQ(startPage(), 0);
    ASSERT_EQ(endPage(), 0);
    ASSERT_EQ(endDocument(), 0);
    // The job lines are the proof that the stage deactivated above works again: the header and the
    // closing EOJ line must both carry the second name.
    EXPECT_TRUE(fOutput.starts_with("\x1B%-12345X@PJL JOB NAME=\"second\"\r\n"));
    EXPECT_NE(fOutput.find("@PJL EOJ NAME=\"second\""), std::string::npos);
}

/// Keeps the scale of each page start's transform that leaves the filters.
class PageScaleWatcher : public RecordingStage {
public:
    using RecordingStage::RecordingStage;
    WORD handlePageStart(GPageStart* page) override {
        const MPersistent* state = page->peekAttributes();
        const auto* transform = state ? dynamic_cast<const GTransformAttribute*>(
                                            state->findByClass(GTransformAttribute::kClassNumber))
                                      : nullptr;
        // Stays 0 when the page has no attributes or no transform. Such a page still adds an
        // entry, and 0 matches neither expected scale, so a lost transform shows up as a wrong
        // value and not as a missing one.
        GScaleFactors scale{0.0F, 0.0F};
        if (transform)
            transform->scale(scale);
        fScales.push_back(scale.x);
        // Hands the page on to the recording handler, which runs the base handling, logs the entry
        // and supplies the status.
        return RecordingStage::handlePageStart(page);
    }
    std::vector<float> fScales;
};

TEST_F(RenderDeviceTest, APercentageOfNormalSizeScalesThePagesItSends) {
    auto* watcher = new PageScaleWatcher(0);
    GPeripheral* filters = static_cast<GPrinter*>(fDevice->printerPeripheral())->filterChain();
    ASSERT_NE(filters, nullptr);
    // The watcher is added once and serves both cases, which is why its list is cleared at the
    // start of each.
    filters->add(watcher);
    const struct {
        SHORT percentage;
        float scale;
        // 75 percent gives 75 / 100 = 0.75, which a float holds exactly, so comparing for equality
        // is sound. The case of 100 runs second on the same device and so also shows that the
        // earlier scale does not linger.
        bool scaled;
    } cases[] = {{75, 0.75F, true}, {100, 1.0F, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percentage);
        watcher->fScales.clear();
        setValue(setting::documentSettingsGroup, setting::scalingPercent, c.percentage);
        fDevice->setupJob();
        fDevice->setPendingDocument(u"doc", u"USB001");
        for (int page = 0; page < 2; ++page) {
            ASSERT_EQ(startPage(), 0);
            // The device asked the chain before the page and keeps the answer.
            EXPECT_EQ(fDevice->pageScaleX(), c.scale);
            EXPECT_EQ(fDevice->isPageScaled(), c.scaled);
            ASSERT_EQ(endPage(), 0);
        }
        ASSERT_EQ(endDocument(), 0);
        // One entry per page: two pages at 75 percent must give {0.75, 0.75}.
        EXPECT_EQ(watcher->fScales, std::vector<float>(2, c.scale));
    }
}

TEST_F(RenderDeviceTest, TheDeviceMakesNoWatermarkFontOrGraphic) {
    LOGFONTW description{};
    description.lfHeight = -300;
    const SHORT paper[2] = {5100, 6600};
    // An arbitrary non-zero start value, so that a write to the output argument would be noticed.
    DWORD fontData = 0x1234;
    EXPECT_EQ(fDevice->createMarkFont(description, paper, fontData), 0u);
    EXPECT_EQ(fontData, 0x1234u) << "left alone";
    DWORD font = 0;
    fDevice->releaseMarkFont(font);
    EXPECT_EQ(font, 0u);
    const GMedia media;
    // Tried with a medium and with null, as the answer must not depend on having one.
    for (const GMedia* on : {&media, static_cast<const GMedia*>(nullptr)})
        EXPECT_EQ(fDevice->createMarkGraphic(u"DRAFT", 7, 0, GRGBColor(128, 128, 128, 255), on, 1), nullptr);
}

// The request is limited to 1 through 999, so -3 becomes 1 and 1200 becomes 999. The printer makes
// the copies when there is both a copy unit and collation; otherwise the driver does. One of the
// two counts is 1 in each row, so their product is the number granted: 4 × 1 or 1 × 4.
TEST_F(RenderDeviceTest, CopiesAreClampedAndSplitBetweenPrinterAndDriver) {
    struct Case {
        const char* name;
        SHORT requested;
        SHORT unit;     // 310 of group 365
        SHORT collate;  // 292 of group 364
        SHORT granted;
        SHORT printerCopies;
        SHORT driverCopies;
    } cases[] = {
        {"negative", -3, 0, 0, 1, 1, 1},
        {"within the range", 500, 0, 0, 500, 1, 500},
        {"beyond the range", 1200, 0, 0, 999, 1, 999},
        {"collated on a printer with a copy unit", 4, 1, 1, 4, 4, 1},
        {"a copy unit without collation", 4, 1, 0, 4, 1, 4},
        {"collation without a copy unit", 4, 0, 1, 4, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setValue(setting::installableGroup, setting::collationUnitInstalled, c.unit);
        setValue(setting::jobSettingsGroup, setting::collate, c.collate);
        SHORT granted = 0;
        // Read before the call, because `setCopies` answers the count it replaces. The rows share
        // one device, so the second row finds the 1 granted by the first. `value()` throws if the
        // setting is missing.
        const SHORT previous = valueOf(setting(setting::jobSettingsGroup, setting::copiesAsked)).value();
        EXPECT_EQ(fDevice->setCopies(c.requested, granted), previous);
        EXPECT_EQ(granted, c.granted);
        EXPECT_EQ(valueOf(setting(setting::jobSettingsGroup, setting::copiesAsked)), c.granted);
        // The granted count goes into the document settings as well as the job settings, and the
        // split follows it: the printer's share into the document group and the driver's share
        // into the page group.
        EXPECT_EQ(valueOf(setting(setting::documentSettingsGroup, setting::copiesAsked)), c.granted);
        EXPECT_EQ(valueOf(setting(setting::documentSettingsGroup, setting::printerCopies)), c.printerCopies);
        EXPECT_EQ(valueOf(setting(setting::pageSettingsGroup, setting::driverCopies)), c.driverCopies);
        // The page end must carry the driver's share too. The temporary `unique_ptr` lives until
        // the whole expression is done, after `valueOf` has copied the number out.
        EXPECT_EQ(valueOf(std::unique_ptr<GPageEnd>(fDevice->createPageEnd())->peekAttributes()->findById(setting::driverCopies)),
                  c.driverCopies);
    }
}

// SETCOPYCOUNT 3 once put the count into the document state under the
// number the PostScript writer reads as form output: the job lost its
// header and Ghostscript showed no page.
TEST_F(RenderDeviceTest, ACopyCountOfThreeFromTheApplicationIsNoFormOutput) {
    SHORT granted = 0;
    // Three copies are within the range, so the count must arrive unchanged under its own number.
    fDevice->setCopies(3, granted);
    const std::unique_ptr<GState> document = fDevice->collectDocumentAttributes();
    EXPECT_EQ(document->findById(setting::postScriptFormOutput), nullptr);
    EXPECT_EQ(valueOf(document->findById(setting::copiesAsked)), 3);
}

// Names beginning with USB, LPT or DOT4 in capitals give 1 and the others 3. The lower-case
// "usb001" shows that case matters, and "LP" and the empty name cover names shorter than a prefix.
TEST_F(RenderDeviceTest, ThePortNameTellsWhetherThePrinterAnswersBack) {
    const std::pair<const char16_t*, SHORT> cases[] = {
        {u"USB001", 1}, {u"LPT1:", 1}, {u"DOT4_001", 1}, {u"usb001", 3}, {u"FILE:", 3}, {u"LP", 3}, {u"", 3},
    };
    for (const auto& [port, kind] : cases) {
        // Narrows the name character by character for the trace message, which works because these
        // names are plain ASCII.
        SCOPED_TRACE(std::string(port, port + std::char_traits<char16_t>::length(port)));
        fDevice->setPortName(port);
        EXPECT_EQ(valueOf(fDevice->collectDocumentAttributes()->findById(setting::portKind)), kind);
    }
}

// A setting of 1 to 3 names the mode itself, subject to the two high bits in the last column
// pairs. With 0, or with 4, which is no mode, the word decides: 0x200000 gives 3, 0x400000 gives 2
// and neither gives 1. The row {2, 0x200000} shows the setting winning over the word.
TEST_F(RenderDeviceTest, TheRenderingModeComesFromTheSettingOrTheCapabilityWord) {
    struct Case {
        SHORT setting;  // 255 of group 364
        DWORD word;
        WORD mode;
    } cases[] = {
        {3, 0, 3},         {2, 0, 2},         {1, 0, 1},        {0, 0x200000, 3},
        {0, 0x400000, 2},  {0, 0, 1},         {4, 0x400000, 2}, {1, 0x4000000, 3},
        {2, 0x8000000, 2}, {2, 0x200000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << " " << std::hex << c.word);
        setValue(setting::jobSettingsGroup, setting::renderingMode, c.setting);
        fDevice->setFlags(c.word);
        // `setupJob` works the mode out, so the setting and the flags both have to be stored
        // before it.
        fDevice->setupJob();
        EXPECT_EQ(fDevice->renderingMode(), c.mode);
        // With argument 1 the question is met by mode 3 alone; with 0 it is met by modes 2 and 3.
        EXPECT_EQ(fDevice->isRasterMode(1), c.mode == 3);
        EXPECT_EQ(fDevice->isRasterMode(0), c.mode >= 2);
    }
    // What the capability set 136 lacks (the model's has bit 2, not bit 1)
    // the printer gets rasterised.
    auto* capabilities = static_cast<GCapabilities*>(fDevice->configuration()->findById(setting::capabilitiesGroup)->findById(setting::writerCapabilities));
    // Swaps the two bits after the first table has run with the model's own set. The outcome turns
    // round: setting 1 with 0x4000000 gave 3 above and now stays 1, while 0x8000000 now leads to
    // 3.
    capabilities->clear(2);
    capabilities->set(1);
    const std::pair<DWORD, WORD> turned[] = {{0x4000000, 1}, {0x8000000, 3}};
    for (const auto& [word, mode] : turned) {
        setValue(setting::jobSettingsGroup, setting::renderingMode, 1);
        fDevice->setFlags(word);
        fDevice->setupJob();
        EXPECT_EQ(fDevice->renderingMode(), mode) << std::hex << word;
    }
}

// The first page's type is 261 (as the Paper page's First Page tab writes
// it), the later pages' 262; two-sided, the first sheet's two pages are the
// first ones.
TEST_F(RenderDeviceTest, ThePageCarriesItsMediaNumbered259WithTypeAndPrintableOrigin) {
    setText(setting::jobSettingsGroup, setting::mediaType, "Bond");
    setText(setting::jobSettingsGroup, setting::otherPagesMediaType, "Plain");
    struct Case {
        SHORT duplex;
        std::vector<std::string> types;  // of pages 1 to 3
    } cases[] = {{0, {"Bond", "Plain", "Plain"}}, {1, {"Bond", "Bond", "Plain"}}};
    // One-sided, page 1 is "Bond" and pages 2 and 3 are "Plain". Two-sided, pages 1 and 2 share
    // the first sheet, so "Plain" begins with page 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duplex);
        setValue(setting::documentSettingsGroup, setting::duplex, c.duplex);
        // Called for its effect on the device: the second case expects its first page to count as
        // page 1 again, although three pages were made before it.
        fDevice->createDocumentStart(u"doc", u"USB001");
        for (const std::string& type : c.types) {
            const std::unique_ptr<GPageStart> start = fDevice->createPageStart();
            GAttributeComposite* state = start->peekAttributes();
            // The paper code must have been exchanged for a full medium, so the two do not appear
            // side by side in the page state.
            ASSERT_EQ(state->findById(setting::paperSize), nullptr);
            const auto* media = dynamic_cast<GMedia*>(state->findById(setting::media));
            ASSERT_NE(media, nullptr);
            EXPECT_EQ(media->mediaId(), 1);
            EXPECT_EQ(media->mediaType(), RWCString(type.c_str()));
            const auto* transform =
                dynamic_cast<GTransformAttribute*>(state->findByClass(GTransformAttribute::kClassNumber));
            ASSERT_NE(transform, nullptr);
            GPoint offset;
            transform->offset(offset);
            // The page's transform must be shifted by exactly the medium's printable origin, in
            // both directions.
            EXPECT_EQ(offset.x, media->printableOrigin().x);
            EXPECT_EQ(offset.y, media->printableOrigin().y);
        }
    }
}

TEST_F(RenderDeviceTest, AnUnknownPaperCodeStaysInThePageState) {
    // No medium belongs to 999, so the exchange seen in the test above cannot take place: the code
    // stays as a plain value and no medium is added.
    setValue(setting::documentSettingsGroup, setting::paperSize, 999);
    const std::unique_ptr<GPageStart> start = fDevice->createPageStart();
    EXPECT_EQ(valueOf(start->peekAttributes()->findById(setting::paperSize)), 999);
    EXPECT_EQ(start->peekAttributes()->findById(setting::media), nullptr);
}

TEST_F(RenderDeviceTest, NamedItemsAreOffUnlessOneIsChosenByName) {
    EXPECT_EQ(fDevice->isNamedItemOn(), 0);
    EXPECT_EQ(fDevice->selectedNamedItem(), nullptr);
    // A group is returned even when nothing is chosen, with mode 2 in it. The caller owns the
    // returned group.
    std::unique_ptr<GAttributeComposite> off = fDevice->namedItemGroup();
    EXPECT_EQ(off->objectId(), 379u);
    EXPECT_EQ(valueOf(off->findById(setting::watermarkMode)), 2);

    // A list entry pairs a name with its properties, here an angle of 45. The name is what the
    // selection is compared with.
    auto* entry = new GAttributeComposite(0);
    entry->add(new GStringAttribute("Draft", 384));
    entry->add(new GValueAttribute(45, 394));
    fDevice->documentSettings()->findById(setting::printerOptionsGroup)->findById(setting::watermarkList)->add(entry);
    setValue(setting::watermarkGroup, setting::watermarkMode, 1);
    setText(setting::watermarkGroup, setting::watermarkSelection, "Other");
    // Being on and having an item are separate answers: mode 1 is enough for the first, even while
    // the selection "Other" matches no entry.
    EXPECT_EQ(fDevice->isNamedItemOn(), 1);
    EXPECT_EQ(fDevice->selectedNamedItem(), nullptr) << "no entry of that name";
    setText(setting::watermarkGroup, setting::watermarkSelection, "Draft");
    // The result joins two sources: the angle comes from the list entry, the mode and the
    // selection from the job's own group.
    std::unique_ptr<GAttributeComposite> chosen = fDevice->namedItemGroup();
    EXPECT_EQ(chosen->objectId(), 379u);
    EXPECT_EQ(valueOf(chosen->findById(setting::watermarkAngle)), 45);
    EXPECT_EQ(valueOf(chosen->findById(setting::watermarkMode)), 1);
    EXPECT_NE(chosen->findById(setting::watermarkSelection), nullptr);
    setValue(setting::watermarkGroup, setting::watermarkDrawFlag, 0);
    EXPECT_EQ(valueOf(fDevice->namedItemGroup()->findById(setting::watermarkDrawFlag)), 0) << "the job's flag travels with the record";
    // The collected document state must contain the chosen item's properties too, which is how
    // they travel with the job.
    EXPECT_NE(fDevice->collectDocumentAttributes()->findById(setting::watermarkAngle), nullptr);
}

TEST_F(RenderDeviceTest, PathEscapesClipToTheCollectedPathAndRestoreTheSavedClip) {
    EXPECT_EQ(fDevice->currentClip(), nullptr);
    EXPECT_EQ(fDevice->clipToPath(2), 0) << "no path collected yet";
    EXPECT_EQ(fDevice->endPath(0), 0) << "no path open";
    // Two opens in a row nest. The first `endPath` closes the inner group and leaves the outer one
    // open; the second closes that one, after which no group is open and the path can be used for
    // clipping.
    fDevice->beginPath();
    fDevice->beginPath();
    GPathGraphic* inner = fDevice->openPathGroup();
    ASSERT_NE(inner, nullptr);
    fDevice->endPath(0);
    EXPECT_NE(fDevice->openPathGroup(), inner) << "the inner group joined the outer one";
    fDevice->endPath(0);
    EXPECT_EQ(fDevice->openPathGroup(), nullptr);

    EXPECT_EQ(fDevice->clipToPath(2), 1);
    ASSERT_NE(fDevice->currentClip(), nullptr);
    EXPECT_EQ(fDevice->currentClip()->isA(), GClipToPath::kClassNumber);
    EXPECT_EQ(fDevice->currentClip()->region(), 0);
    // The sequence shows what the arguments do: 2 set a clip with region 0, 0 saves it, 3 replaces
    // it with one of region 1, and 1 brings the saved one back, so the region is 0 again.
    fDevice->clipToPath(0);
    fDevice->clipToPath(3);
    EXPECT_EQ(fDevice->currentClip()->region(), 1);
    fDevice->clipToPath(1);
    EXPECT_EQ(fDevice->currentClip()->region(), 0) << "the saved clip is back";

    // Starts again without a clip, so the save that follows has none to keep. Restoring that state
    // gives a clip to the page and not null; a further restore finds nothing saved and leaves the
    // clip as it is.
    fDevice->setupJob();
    fDevice->saveClipState();
    fDevice->restoreClipState();
    ASSERT_NE(fDevice->currentClip(), nullptr);
    EXPECT_EQ(fDevice->currentClip()->isA(), GClipToPage::kClassNumber) << "none was saved: the whole page";
    fDevice->restoreClipState();
    EXPECT_EQ(fDevice->currentClip()->isA(), GClipToPage::kClassNumber) << "nothing saved: nothing changes";
}

// Type 2 needs the four weights in 971 and type 1 the 1280 bytes in 972. Other types, and types
// whose data is missing or too short, fall back to `greyFixed`.
TEST_F(RenderDeviceTest, TheGreyConversionIsTheOneItsDataAllows) {
    auto* group = new GAttributeComposite(setting::greyConversionGroup);
    // The lengths are passed explicitly, so the strings are taken as raw bytes and not as text
    // that ends at a zero.
    group->add(new GStringAttribute(RWCString("\x08\x4C\x97\x1C", 4), 971));
    group->add(new GStringAttribute(RWCString(std::string(1280, '\x01').c_str(), 1280), 972));
    fDevice->configuration()->add(group);
    const std::pair<int, GGreyFunction> cases[] = {
        {2, greyWeighted}, {1, greyFromTables}, {0, greyFixed}, {3, greyFixed}};
    for (const auto& [type, conversion] : cases) {
        fDevice->selectGrayConversion(type);
        EXPECT_EQ(fDevice->grayConversion(), conversion) << type;
    }
    // Three bytes where four are needed: type 2 was weighted a moment ago and must now fall back.
    group->replaceById(setting::greyWeights, std::make_unique<GStringAttribute>(RWCString("\x08\x4C\x97", 3), setting::greyWeights).get());
    fDevice->selectGrayConversion(2);
    EXPECT_EQ(fDevice->grayConversion(), greyFixed) << "too few weights";
    // `removeById` hands the attribute to the caller, who has to delete it.
    delete group->removeById(setting::greyTables);
    fDevice->selectGrayConversion(1);
    EXPECT_EQ(fDevice->grayConversion(), greyFixed) << "no tables";
}

// Built without the driver server and without a settings root, so there is no chain to send to.
// Each step of a job must still answer 0, a copy count is still granted, and looking up a medium
// gives null.
TEST(RenderDeviceWithoutSettings, PlaysAJobWithoutAChainAndSendsNothing) {
    TestOSFactory::make();
    PlainRenderDevice device;
    device.setupJob();
    device.setPendingDocument(u"doc", u"FILE:");
    EXPECT_EQ(device.startDocument(), 0);
    EXPECT_EQ(device.sendCommand(device.createPageStart()), 0);
    EXPECT_EQ(device.sendDrawingCommand(std::make_unique<GNoCommand>(0)), 0);
    EXPECT_EQ(device.sendCommand(device.createPageEnd()), 0);
    EXPECT_EQ(device.sendCommand(device.createDocumentEnd()), 0);
    SHORT granted = 0;
    device.setCopies(3, granted);
    EXPECT_EQ(granted, 3);
    EXPECT_EQ(device.mediaForId(1), nullptr);
}

// A page-description writer that passes raw data through when the printer
// allows it, standing in for the PCL XL writer.
class PassThroughWriter : public RecordingStage {
public:
    using RecordingStage::RecordingStage;
    // Claims two further class numbers besides its own, so code that asks a stage for its class by
    // number accepts this one as such a writer.
    bool isKindOf(RWClassID id) const override { return id == 767 || id == 765 || RecordingStage::isKindOf(id); }
};

// With the choice on, language 2 becomes 3 with mode 0 and the name "PCL XL". Language 5, or the
// choice off, ends at language 2 with mode 1 and "PCL 5e".
TEST(RenderDevicePassThrough, TheLanguageSettingsFollowThePassThroughChoice) {
    TestOSFactory::make();
    struct Case {
        const char* name;
        SHORT choice;    // 1115
        SHORT language;  // 561
        SHORT expectedLanguage;
        SHORT expectedMode;  // 562
        const char* expectedName;  // 560
    } cases[] = {
        // Without printer data the number is 255: allowed unless the choice is 0.
        {"on, language 2", 1, 2, 3, 0, "PCL XL"},
        {"on, language 5", 1, 5, 2, 1, "PCL 5e"},
        {"off", 0, 2, 2, 1, "PCL 5e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainRenderDevice device;
        // The smallest chain that will do: a root holding a printer that holds one writer. It and
        // the document settings are attached before `setupJob`, which makes the adjustments under
        // test.
        auto* root = new GConfiguration(setting::settingsRoot);
        auto* printer = new GPrinter(setting::printerStage);
        printer->add(new PassThroughWriter(setting::writerStage));
        root->add(printer);
        device.setSettingsRoot(root);
        auto* settings = new GAttributeComposite(setting::defaultSettingsGroup);
        auto* job = new GAttributeComposite(setting::jobSettingsGroup);
        job->add(new GValueAttribute(c.choice, 1115));
        job->add(new GValueAttribute(c.language, 561));
        // The 9 is neither of the expected modes, so the check on 562 passes only if `setupJob`
        // has really written it.
        job->add(new GValueAttribute(9, 562));
        job->add(new GStringAttribute("PCL 5e", 560));
        settings->add(job);
        device.setDocumentSettings(settings);
        device.setupJob();
        // Follows the choice and not the language: the row with language 5 counts as pass-through
        // although its settings end up like those of the "off" row.
        EXPECT_EQ(device.isPassThroughMode(), c.choice == 1);
        // `setupJob` changes the settings in place, so the `job` pointer kept from above shows the
        // result.
        EXPECT_EQ(valueOf(job->findById(setting::protocolClass)), c.expectedLanguage);
        EXPECT_EQ(valueOf(job->findById(setting::protocolRevision)), c.expectedMode);
        EXPECT_EQ(static_cast<GStringAttribute*>(job->findById(setting::personalityName))->value(), RWCString(c.expectedName));
    }
}

/// Holds every command back while its status is non-zero.
class HoldingDelegate : public GSendHookDelegate {
public:
    explicit HoldingDelegate(Log& log) : fLog(log) {}
    void attach(GSendHook&, void*) override { fLog.push_back("attach"); }
    WORD status() override { return fStatus; }
    // Accepts just its own address. A test can thus have it kept by passing the delegate, or
    // refused by passing something else.
    int accepts(void* argument) override { return argument == this; }
    void stop() override { fLog.push_back("stop"); }

    WORD fStatus = 0;
    Log& fLog;
};

TEST(SendHook, ADelegateHoldsCommandsBackUnlessAPassThroughIsMarked) {
    // Declared before the hook, so it is destroyed after it and the delegate's reference to the
    // log stays valid for as long as the hook holds the delegate.
    Log log;
    GSendHook hook;
    EXPECT_EQ(hook.beforeSend(nullptr), 0);
    EXPECT_EQ(hook.checkDelegate(nullptr), 2);
    auto owned = std::make_unique<HoldingDelegate>(log);
    // The plain pointer is taken before ownership moves into the hook, so that the test can still
    // change the status. It may be dereferenced until the hook lets the delegate go.
    HoldingDelegate* delegate = owned.get();
    hook.attachDelegate(std::move(owned), nullptr);
    delegate->fStatus = 7;
    GNoCommand marked(0), other(0);
    EXPECT_EQ(hook.beforeSend(&other), 7);
    // While a marked command is awaited, the status 7 is not applied to other commands. The marked
    // one passes and clears the mark, after which `other` is held back with 7 again.
    hook.setMarker(&marked);
    EXPECT_EQ(hook.beforeSend(&other), 0) << "a marked command lets others pass until it comes";
    EXPECT_TRUE(hook.isMarked());
    EXPECT_EQ(hook.beforeSend(&marked), 0);
    EXPECT_FALSE(hook.isMarked());
    EXPECT_EQ(hook.beforeSend(&other), 7);
    EXPECT_EQ(hook.delegateFor(delegate), delegate);
    EXPECT_EQ(hook.delegateFor(nullptr), nullptr);
    // Passing the delegate makes it accept, so it stays and the answer is 1. Null makes it refuse:
    // it is stopped and dropped, the answer is 2 as with no delegate at all, and its status no
    // longer holds anything back.
    EXPECT_EQ(hook.checkDelegate(delegate), 1);
    EXPECT_EQ(hook.checkDelegate(nullptr), 2) << "a delegate that refuses is let go";
    EXPECT_EQ(hook.beforeSend(&other), 0);
    EXPECT_EQ(log, (Log{"attach", "stop"}));
}

}  // namespace

// The extension-data stages with the extension tests' modules, loaded by
// the framework library for a render device's printer: their PJL lines in
// the job's header and footer, their page bytes around page starts and
// ends, also inside a page spooled to disk.
#include "filters/extension_data_filters.h"

#include "framework/device/extension_manager.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "graphics/state.h"
#include "model/printer_model.h"
#include "pipeline/command_composite.h"
#include "pipeline/command_composite_on_disk.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/null_command.h"
#include "pipeline/printer.h"
#include "pipeline/state_commands.h"
#include "filters/reducing_filter.h"
#include "framework/services/provider_registry.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/pen.h"
#include "graphics/raster_operation.h"
#include "graphics/rgb_color.h"
#include "pjl/pjl.h"
#include "tests/filters/content_filter_support.h"
#include "tests/framework/device/extension_fixture.h"
#include "tests/support/memory_channel.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

/// Each command laid flat: "start", "end", "document end", "null" or the
/// bytes of a pass-through command.
std::vector<std::string> namesOf(MPersistent* answer) {
    // Flattens nested answers first, so the names come in the order in which a later stage would
    // meet the commands.
    std::vector<std::string> names;
    for (GCommand* command : flatten(answer)) {
        switch (command->isA()) {
        case GPageStart::kClassNumber: names.emplace_back("start"); break;
        case GPageEnd::kClassNumber: names.emplace_back("end"); break;
        case GDocumentEnd::kClassNumber: names.emplace_back("document end"); break;
        case GPassThroughCommand::kClassNumber: {
            const auto* bytes = static_cast<GPassThroughCommand*>(command);
            // The length is passed along because the bytes need not end in a zero.
            names.emplace_back(reinterpret_cast<const char*>(bytes->data()), bytes->length());
            break;
        }
        // Any other class ends up here, so "null" does not by itself prove a GNullCommand.
        default: names.emplace_back("null"); break;
        }
    }
    return names;
}

// Sets up a printer with two scripted extension modules and a device that uses its settings.
// Commands go through the first filter, then the second; starts and ends of documents also go to
// the PJL stage, which writes to a channel in memory. Module A answers at the first filter's page
// positions and module B at the second's, so the letter at the end of a text shows which filter
// added it.
class ExtensionFilters : public ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        // A is installed before B, and the header test expects their lines in that order.
        install(kModuleA, "a");
        install(kModuleB, "b");
        ExtensionScript& a = script(kModuleA);
        // The flags name the requests a module wants, and each has an answer under the same
        // number. Both take 32, for the header; only A takes 64, for the footer.
        a.requestFlags = 32 | 64 | 512 | 1024;
        a.answers = {{32, "@PJL SET A=1"}, {64, "@PJL SET A=0"}, {512, "page start a"}, {1024, "page end a"}};
        ExtensionScript& b = script(kModuleB);
        b.requestFlags = 32 | 2048 | 4096;
        b.answers = {{32, "@PJL SET B=1"}, {2048, "page start b"}, {4096, "page end b"}};
        // The device's printer is the fixture's printer with its extensions.
        fDevice.setSettingsRoot(buildSettingsRoot());
        fDevice.setOSTrayMap(buildTrayMap());
        fDevice.setDocumentSettings(fPrinter.documentSettings()->deepCopy());
        // This name is what appears later in the line that enters the printer language.
        fPjl.workingAttributes()->add(new GStringAttribute("PCL", setting::stageName));
        fChannel.open(u"job");
    }

    void TearDown() override {
        // The device is a member and outlives this method, so it lets go of its settings while the
        // base fixture is still up.
        fDevice.setSettingsRoot(nullptr);
        fDevice.setDocumentSettings(nullptr);
        ExtensionTest::TearDown();
    }

    void install(const char* module, const std::string& key) {
        ExtensionScript& s = script(module);
        // The script must hold its description before the printer is told to take the module in,
        // on the last line.
        s.description = description(key, ExtensionDescription::kJobModule);
        std::strcpy(s.description.jobModule, module);
        ASSERT_EQ(fPrinter.changeExtension(module, 0), 0);
    }

    /// Runs the command through both filters and then the PJL stage.
    GCountedRef run(GCommand* command) {
        // Keeps the command alive even when a filter answers with something else.
        const GCountedRef entered(command);
        const GCountedRef first(fFirst.processOrKeep(command));
        const GCountedRef second(fSecond.processOrKeep(static_cast<GCommand*>(first.get())));
        auto* out = static_cast<GCommand*>(second.get());
        // Page commands stop here and write nothing to the channel; tests look at them through the
        // returned answer.
        if (out->isA() == GDocumentStart::kClassNumber || out->isA() == GDocumentEnd::kClassNumber) {
            // An error command of its own when the stage cannot write.
            const GCountedRef written(fPjl.processOrKeep(out));
        }
        // Returns the second filter's answer, not that of the PJL stage.
        return second;
    }

    void startJob() {
        auto* start = new GDocumentStart(u"job", u"LPT1:", &fDevice, 0);
        // Must be set before the start is run, since the PJL stage writes the header at that
        // moment.
        start->setOutputChannel(&fChannel);
        run(start);
    }

    std::u16string spoolFile(const char* name) const {
        const std::string path = (fRoot.path() / name).string();
        // Widens the path char by char, which holds for ASCII names.
        return std::u16string(path.begin(), path.end());
    }

    PlainRenderDevice fDevice;
    GAAFilter1 fFirst;
    GAAFilter2 fSecond;
    GPJL fPjl{106};
    MemoryChannel fChannel;
};

TEST_F(ExtensionFilters, TheModulesLinesReachTheJobsHeaderAndFooter) {
    startJob();
    EXPECT_EQ(fFirst.extensionHost(), fDevice.extensionHost());
    EXPECT_EQ(fSecond.renderDevice(), &fDevice);
    // A copy, because the channel's bytes go on growing; its length later marks where the footer
    // begins.
    const std::string header = fChannel.fBytes;
    // One search for both lines also checks that nothing stands between them.
    const size_t lines = header.find("@PJL SET A=1\r\n@PJL SET B=1\r\n");
    ASSERT_NE(lines, std::string::npos) << header;
    EXPECT_LT(lines, header.find("@PJL ENTER LANGUAGE=PCL\r\n"));
    run(new GDocumentEnd(u"job", u"LPT1:", 0));
    const std::string footer = fChannel.fBytes.substr(header.size());
    const size_t end = footer.find("@PJL SET A=0\r\n");
    ASSERT_NE(end, std::string::npos) << footer;
    EXPECT_LT(end, footer.find("@PJL EOJ"));
    // The document end finishes the module, and does so once.
    EXPECT_EQ(script(kModuleA).finishCalls, 1);
}

TEST_F(ExtensionFilters, PageStartsAndEndsCarryTheBytesOfBothPositions) {
    startJob();
    // The first filter puts its bytes after the start, and the second then puts its own directly
    // after the start too. So b comes before a.
    EXPECT_EQ(namesOf(run(new GPageStart(0)).get()), (std::vector<std::string>{"start", "page start b", "page start a"}));
    EXPECT_EQ(namesOf(run(new GNullCommand(0)).get()), std::vector<std::string>{"null"});
    // Here both insert directly before the end, so the second filter's bytes land nearest to it:
    // a, then b.
    EXPECT_EQ(namesOf(run(new GPageEnd(0)).get()), (std::vector<std::string>{"page end a", "page end b", "end"}));
    run(new GDocumentEnd(u"job", u"LPT1:", 0));
}

TEST_F(ExtensionFilters, WithoutAnExtensionManagerEveryCommandPassesItself) {
    auto* start = new GDocumentStart(u"job", u"LPT1:", nullptr, 0);
    const GCountedRef held(start);
    // The same pointer coming back means that the command was neither replaced nor wrapped.
    EXPECT_EQ(fFirst.processOrKeep(start), start);
    EXPECT_EQ(fSecond.processOrKeep(start), start);
    for (GCommand* page : std::initializer_list<GCommand*>{new GPageStart(0), new GPageEnd(0)}) {
        const GCountedRef pageHeld(page);
        EXPECT_EQ(fFirst.processOrKeep(page), page);
        EXPECT_EQ(fSecond.processOrKeep(page), page);
    }
}

// The manager of an earlier document's device may be gone with it.
TEST_F(ExtensionFilters, ADocumentWithoutADeviceKeepsNoExtensionManagerFromAnEarlierOne) {
    startJob();
    run(new GDocumentEnd(u"job", u"LPT1:", 0));
    // The manager is still set after the document's end; it is the next start that clears it.
    ASSERT_NE(fFirst.extensionHost(), nullptr);
    run(new GDocumentStart(u"job", u"LPT1:", nullptr, 0));
    EXPECT_EQ(fFirst.extensionHost(), nullptr);
    EXPECT_EQ(fSecond.extensionHost(), nullptr);
    // With no manager the page start gets no bytes from either module.
    EXPECT_EQ(namesOf(run(new GPageStart(0)).get()), std::vector<std::string>{"start"});
}

TEST_F(ExtensionFilters, ASpooledPageIsRewrittenInItsFile) {
    startJob();
    auto* page = new GCommandCompositeOnDisk(spoolFile("page.spl"), 1, 0);
    const GCountedRef held(page);
    page->addCounted(GCountedRef(new GPageStart(0)));
    page->addCounted(GCountedRef(new GNullCommand(0)));
    page->addCounted(GCountedRef(new GPageEnd(0)));
    ASSERT_EQ(page->ioError(), 0);
    // Only the second filter runs, so just the texts of module B are expected in the file.
    const GCountedRef out(fSecond.processOrKeep(page));
    // The answer is the same page object, with its contents changed in place.
    ASSERT_EQ(out.get(), page);
    EXPECT_EQ(page->modified(), 1);
    std::vector<std::string> stored;
    const auto children = page->createIterator();
    // The iterator starts before the first child, so advance() comes before each current().
    while (children->advance()) {
        for (const std::string& name : namesOf(children->current()))
            stored.push_back(name);
    }
    EXPECT_EQ(stored, (std::vector<std::string>{"start", "page start b", "null", "page end b", "end"}));
    run(new GDocumentEnd(u"job", u"LPT1:", 0));
}

// A page whose file cannot be written cannot be read back whole: the job
// stops with an error in its place instead of printing part of the page.
TEST_F(ExtensionFilters, ASpooledPageWhoseStoreFailedBecomesAnError) {
    startJob();
    // The folder does not exist, so the page's file cannot be made.
    auto* page = new GCommandCompositeOnDisk(spoolFile("missing/folder/page.spl"), 1, 0);
    const GCountedRef held(page);
    page->addCounted(GCountedRef(new GPageStart(0)));
    // Makes sure that the page is really broken before the filter is given it.
    ASSERT_NE(page->ioError(), 0);
    const GCountedRef out(fSecond.processOrKeep(page));
    auto* error = static_cast<GCommand*>(out.get());
    // The casts below are valid only for this class, so a different answer stops the test.
    ASSERT_EQ(error->isA(), GErrorCommand::kClassNumber);
    EXPECT_EQ(static_cast<GErrorCommand*>(error)->errorCode(), GAAFilter2::kPageStoreFailed);
    // The error carries the page it stands for.
    EXPECT_EQ(static_cast<GErrorCommand*>(error)->failedCommand(), page);
    run(new GDocumentEnd(u"job", u"LPT1:", 0));
}

/// Keeps what the writer of a job sends.
class SinkProvider : public GProvider {
public:
    explicit SinkProvider(std::string& sink) : fSink(sink) {}
    GProvider* newSpecies() const override { return nullptr; }
    GProvider* copy() const override { return nullptr; }
    DWORD capabilities() const override { return 1; }
    std::unique_ptr<GOutputChannel> createChannel(GRenderDevice*, const std::string&, DWORD,
                                                  const std::u16string&) override {
        // Each channel is a new object, but all of them append to the one string of the provider.
        return std::make_unique<Sink>(fSink);
    }

private:
    class Sink : public GOutputChannel {
    public:
        explicit Sink(std::string& sink) : GOutputChannel(u"sink"), fSink(sink) {}
        WORD write(const BYTE* data, DWORD length, DWORD* written) override {
            fSink.append(reinterpret_cast<const char*>(data), length);
            // The count is optional; a caller may pass null.
            if (written)
                *written = length;
            return 0;
        }
        bool isUsable() const override { return true; }

    private:
        std::string& fSink;
    };

    // Held by reference, so the string must outlive the provider and its channels.
    std::string& fSink;
};

GCommand* solidRectangle(GRect area) {
    auto* bundle = new GGraphicBundle();
    // Without a pen there is no outline, so each piece that is left of the rectangle gives one
    // fill to count.
    bundle->setPen(new GNoPen());
    bundle->setBrush(new GBrush(new GColorPaint(new GRGBColor(0, 0, 0, 255)), 0));
    bundle->setRasterOperation(new GRasterOperation(0xF0, 0, 0));
    bundle->setClip(new GClipToPage(setting::clip));
    return new GRectangleGraphic(area, bundle, 0);
}

// The printer's own chain, as the printer model builds it, with the
// extension-data filters at its ends and the reducing filter before the
// last: a job the render device prints carries the extensions' lines and
// page bytes, and its rectangles.
TEST_F(ExtensionFilters, AJobThroughThePrintersChainCarriesTheExtensionsData) {
    std::string output;
    SinkProvider provider(output);
    ASSERT_EQ(GProviderRegistry::instance().add(&provider, "Filter Sink"), 0);
    MPersistent* chain = fDevice.printerPeripheral()->findById(setting::filterChain);
    ASSERT_NE(chain, nullptr);
    // Goes to the front, ahead of what the printer model put in the chain.
    chain->prepend(new GAAFilter1());
    // The reducing filter is added before the second extension filter, which has to stay last to
    // see what the others let out.
    chain->add(new GReducingFilter(GReducingFilter::kClassNumber));
    chain->add(new GAAFilter2());
    fDevice.setPortName(u"USB001");
    fDevice.setupJob();
    fDevice.setPendingDocument(u"job", u"USB001");
    // The port, the job setup and the pending document above have to be in place before this call.
    ASSERT_EQ(fDevice.startDocument(), 0);
    ASSERT_EQ(fDevice.sendCommand(fDevice.createPageStart()), 0);
    // The device takes over the rectangle. The next one lies inside it and is sent later, so it is
    // on top.
    ASSERT_EQ(fDevice.sendDrawingCommand(std::unique_ptr<GCommand>(solidRectangle({0, 0, 300, 300}))), 0);
    ASSERT_EQ(fDevice.sendDrawingCommand(std::unique_ptr<GCommand>(solidRectangle({100, 100, 200, 200}))), 0);
    ASSERT_EQ(fDevice.sendCommand(fDevice.createPageEnd()), 0);
    ASSERT_EQ(fDevice.sendCommand(fDevice.createDocumentEnd()), 0);
    // The provider is a local object, so it leaves the registry before the test returns.
    GProviderRegistry::instance().remove("Filter Sink");

    const size_t language = output.find("@PJL ENTER LANGUAGE=");
    ASSERT_NE(language, std::string::npos) << output;
    const size_t lines = output.find("@PJL SET A=1\r\n@PJL SET B=1\r\n");
    // A text that was not found gives npos, the largest size_t, which fails whenever it stands on
    // the left. Each extension text is on the left of some comparison here, so these checks also
    // prove that it is present.
    EXPECT_LT(lines, language);
    const size_t pageStartA = output.find("page start a"), pageStartB = output.find("page start b");
    const size_t pageEndA = output.find("page end a"), pageEndB = output.find("page end b");
    EXPECT_LT(language, pageStartA);
    EXPECT_LT(pageStartB, pageEndA);
    EXPECT_LT(pageStartA, pageEndA);
    EXPECT_LT(pageEndA, pageEndB);
    const size_t footer = output.find("@PJL SET A=0\r\n");
    EXPECT_LT(pageEndB, footer);
    EXPECT_LT(footer, output.find("@PJL EOJ"));
    // The covered rectangle goes out as the four pieces around the one on
    // top: five filled rectangles in all.
    size_t fills = 0;
    // The search goes on two characters after each hit, so no match is counted twice.
    for (size_t at = output.find("RR"); at != std::string::npos; at = output.find("RR", at + 2))
        ++fills;
    EXPECT_EQ(fills, 5u);
}

}  // namespace

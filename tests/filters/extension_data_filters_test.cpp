// The extension-data stages with the extension tests' modules, loaded by
// the framework library for a render device's printer: their PJL lines in
// the job's header and footer, their page bytes around page starts and
// ends, also inside a page spooled to disk.
#include "filters/extension_data_filters.h"

#include "framework/device/extension_manager.h"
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
    std::vector<std::string> names;
    for (GCommand* command : flatten(answer)) {
        switch (command->isA()) {
        case GPageStart::kClassNumber: names.emplace_back("start"); break;
        case GPageEnd::kClassNumber: names.emplace_back("end"); break;
        case GDocumentEnd::kClassNumber: names.emplace_back("document end"); break;
        case GPassThroughCommand::kClassNumber: {
            const auto* bytes = static_cast<GPassThroughCommand*>(command);
            names.emplace_back(reinterpret_cast<const char*>(bytes->data()), bytes->length());
            break;
        }
        default: names.emplace_back("null"); break;
        }
    }
    return names;
}

class ExtensionFilters : public ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        install(kModuleA, "a");
        install(kModuleB, "b");
        ExtensionScript& a = script(kModuleA);
        a.requestFlags = 32 | 64 | 512 | 1024;
        a.answers = {{32, "@PJL SET A=1"}, {64, "@PJL SET A=0"}, {512, "page start a"}, {1024, "page end a"}};
        ExtensionScript& b = script(kModuleB);
        b.requestFlags = 32 | 2048 | 4096;
        b.answers = {{32, "@PJL SET B=1"}, {2048, "page start b"}, {4096, "page end b"}};
        // The device's printer is the fixture's printer with its extensions.
        fDevice.setSettingsRoot(buildSettingsRoot());
        fDevice.setOSTrayMap(buildTrayMap());
        fDevice.setDocumentSettings(fPrinter.documentSettings()->deepCopy());
        fPjl.workingAttributes()->add(new GStringAttribute("PCL", GPrinter::kLanguageNameId));
        fChannel.open(u"job");
    }

    void TearDown() override {
        fDevice.setSettingsRoot(nullptr);
        fDevice.setDocumentSettings(nullptr);
        ExtensionTest::TearDown();
    }

    void install(const char* module, const std::string& key) {
        ExtensionScript& s = script(module);
        s.description = description(key, ExtensionDescription::kJobModule);
        std::strcpy(s.description.jobModule, module);
        ASSERT_EQ(fPrinter.changeExtension(module, 0), 0);
    }

    /// Runs the command through both filters and then the PJL stage.
    GCountedRef run(GCommand* command) {
        const GCountedRef entered(command);
        const GCountedRef first(fFirst.processOrKeep(command));
        const GCountedRef second(fSecond.processOrKeep(static_cast<GCommand*>(first.get())));
        auto* out = static_cast<GCommand*>(second.get());
        if (out->isA() == GDocumentStart::kClassNumber || out->isA() == GDocumentEnd::kClassNumber)
            fPjl.processOrKeep(out);
        return second;
    }

    void startJob() {
        auto* start = new GDocumentStart(u"job", u"LPT1:", &fDevice, 0);
        start->setOutputChannel(&fChannel);
        run(start);
    }

    std::u16string spoolFile(const char* name) const {
        const std::string path = (fRoot.path() / name).string();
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
    const std::string header = fChannel.fBytes;
    const size_t lines = header.find("@PJL SET A=1\r\n@PJL SET B=1\r\n");
    ASSERT_NE(lines, std::string::npos) << header;
    EXPECT_LT(lines, header.find("@PJL ENTER LANGUAGE=PCL\r\n"));
    run(new GDocumentEnd(u"job", u"LPT1:", 0));
    const std::string footer = fChannel.fBytes.substr(header.size());
    const size_t end = footer.find("@PJL SET A=0\r\n");
    ASSERT_NE(end, std::string::npos) << footer;
    EXPECT_LT(end, footer.find("@PJL EOJ"));
    EXPECT_EQ(script(kModuleA).finishCalls, 1);
}

TEST_F(ExtensionFilters, PageStartsAndEndsCarryTheBytesOfBothPositions) {
    startJob();
    EXPECT_EQ(namesOf(run(new GPageStart(0)).get()), (std::vector<std::string>{"start", "page start b", "page start a"}));
    EXPECT_EQ(namesOf(run(new GNullCommand(0)).get()), std::vector<std::string>{"null"});
    EXPECT_EQ(namesOf(run(new GPageEnd(0)).get()), (std::vector<std::string>{"page end a", "page end b", "end"}));
    run(new GDocumentEnd(u"job", u"LPT1:", 0));
}

TEST_F(ExtensionFilters, WithoutAnExtensionManagerEveryCommandPassesItself) {
    auto* start = new GDocumentStart(u"job", u"LPT1:", nullptr, 0);
    const GCountedRef held(start);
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
    ASSERT_NE(fFirst.extensionHost(), nullptr);
    run(new GDocumentStart(u"job", u"LPT1:", nullptr, 0));
    EXPECT_EQ(fFirst.extensionHost(), nullptr);
    EXPECT_EQ(fSecond.extensionHost(), nullptr);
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
    const GCountedRef out(fSecond.processOrKeep(page));
    ASSERT_EQ(out.get(), page);
    EXPECT_EQ(page->modified(), 1);
    std::vector<std::string> stored;
    const auto children = page->createIterator();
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
    auto* page = new GCommandCompositeOnDisk(spoolFile("missing/folder/page.spl"), 1, 0);
    const GCountedRef held(page);
    page->addCounted(GCountedRef(new GPageStart(0)));
    ASSERT_NE(page->ioError(), 0);
    const GCountedRef out(fSecond.processOrKeep(page));
    auto* error = static_cast<GCommand*>(out.get());
    ASSERT_EQ(error->isA(), GErrorCommand::kClassNumber);
    EXPECT_EQ(static_cast<GErrorCommand*>(error)->errorCode(), GAAFilter2::kPageStoreFailed);
    EXPECT_EQ(static_cast<GErrorCommand*>(error)->failedCommand(), page);
    run(new GDocumentEnd(u"job", u"LPT1:", 0));
}

}  // namespace

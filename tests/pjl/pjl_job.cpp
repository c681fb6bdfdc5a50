/*
 * Drives a PJL stage through document starts and ends and turns the bytes that reach a memory
 * channel into lines the tests can compare. A test first fills the printer's or the stage's
 * settings; startJob() and endJob() then build a command and hand it to run(), which answers just
 * the bytes that command added. Stage and channel live as long as the fixture, so an end continues
 * the job its start began. extraLines() removes the default lines, and the shared HeaderItems test
 * compares the rest with a table row.
 */
#include "tests/pjl/pjl_job.h"

#include "framework/settings/association.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/printer.h"
#include "tests/support/pjl_checker.h"

#include <algorithm>
#include <cctype>

TestDevice::TestDevice() : PlainRenderDevice(7) {
    auto* root = new GConfiguration(setting::settingsRoot);
    auto* printer = new GPrinter(setting::printerStage);
    fPrinter = new GConfiguration(setting::stageConfiguration);
    printer->setConfiguration(fPrinter);
    root->add(printer);
    setSettingsRoot(root);
}

PjlJobTest::PjlJobTest() : fFactory(TestOSFactory::make()) {
    // The default header depends on these pinned values: the time becomes 20261212090507 in
    // JobAcct4, and 0x50000 with 2195 becomes "5.0;0.2195".
    fFactory.fPinnedTime = GDateTime{2026, 12, 12, 9, 5, 7, 0, 6};
    fFactory.fPinnedVersion = GOSVersion{13, 0x50000, 2195};
    fStage.workingAttributes()->add(new GStringAttribute("PCL", setting::stageName));
    fChannel.open(u"doc");
}

std::string PjlJobTest::run(GCommand* command) {
    const size_t before = fChannel.fBytes.size();
    GCommand* result = fStage.process(command);
    // Cleared on each run, so fError speaks of the latest command only.
    fError = 0;
    if (result != command) {
        if (result && result->isA() == GErrorCommand::kClassNumber)
            fError = static_cast<GErrorCommand*>(result)->errorCode();
        delete result;  // the error owns the command it carries
    } else {
        delete command;
    }
    return fChannel.fBytes.substr(before);
}

std::string PjlJobTest::startJob(GState* document, const std::u16string& name) {
    auto* start = new GDocumentStart(name, u"USB001", fWithDevice ? &fDevice : nullptr, document, 0);
    start->setOutputChannel(&fChannel);
    return run(start);
}

std::string PjlJobTest::endJob(GState* document) {
    return run(new GDocumentEnd(u"doc", u"USB001", document, 0));
}

void PjlJobTest::configure(std::initializer_list<MPersistent*> items) {
    // Each call hands over a fresh configuration, so items meant for one job belong in one call.
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    for (MPersistent* item : items)
        configuration->add(item);
    fStage.setConfiguration(configuration);
}

GState* documentWith(std::initializer_list<GAttribute*> items) {
    auto* state = new GState(setting::documentState);
    for (GAttribute* item : items)
        state->add(item);
    return state;
}

MPersistent* textMap(DWORD id, std::initializer_list<std::pair<SHORT, const char*>> entries) {
    auto* map = new MAssociationList(id);
    for (const auto& [key, text] : entries)
        map->insert(new MPersistentAssociation(new GValueAttribute(key, 0), new GStringAttribute(text, 0), 0));
    return map;
}

GValueAttribute* value(DWORD id, SHORT v) {
    return new GValueAttribute(v, id);
}

GStringAttribute* text(DWORD id, const char* t) {
    return new GStringAttribute(t, id);
}

Lines extraLines(const std::string& header) {
    Lines defaults, lines;
    const auto split = [](std::string text, Lines& into) {
        if (text.starts_with("\x1B%-12345X"))
            text.erase(0, 9);
        // Takes the text by value and eats it line by line; a tail without CR LF is not counted as
        // a line.
        for (size_t end; (end = text.find("\r\n")) != std::string::npos; text.erase(0, end + 2))
            into.push_back(text.substr(0, end));
    };
    split(kDefaultHeader, defaults);
    split(header, lines);
    // Compares by content, not position: RESOLUTION=600 is removed as a default, RESOLUTION=300
    // stays.
    std::erase_if(lines, [&](const std::string& line) { return std::ranges::count(defaults, line) > 0; });
    return lines;
}

TEST_P(HeaderItems, SendTheirLines) {
    const HeaderCase& item = GetParam();
    // Must come before startJob(), whose header depends on these settings.
    if (item.setUp)
        item.setUp(*this, fDevice);
    const std::string header = startJob(item.document());
    EXPECT_EQ(fError, 0);
    EXPECT_EQ(extraLines(header), item.lines);
    EXPECT_EQ(pjlFramingFault(header, endJob()), "");
}

std::string headerCaseName(const ::testing::TestParamInfo<HeaderCase>& info) {
    std::string name = info.param.name;
    std::ranges::replace_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

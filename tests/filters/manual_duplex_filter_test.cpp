// The manual duplex filter: when it takes over two-sided printing, which
// pages each pass prints and in which order, the turned pages and the
// trays the passes come from, and what it leaves behind.
#include "filters/filter_settings.h"
#include "filters/filters_classes.h"
#include "filters/manual_duplex_filter.h"
#include "fonts/download_table.h"
#include "framework/core/framework_classes.h"
#include "framework/device/bin.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/settings/setting_ids.h"
#include "graphics/graphics_classes.h"
#include "pipeline/pipeline_classes.h"
#include "pipeline/spooling_lock.h"
#include "spooling_filter_support.h"
#include "tests/support/class_registration.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace spooltest;

// The filter writes pages to disk and the replay reads them back as objects, so their classes must
// be registered first. Initialising a namespace-scope constant does that before the tests run.
const auto* const gManualDuplexFilterRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerFiltersClasses, unregisterFiltersClasses},
});

// Same numbers as the Windows codes DMPAPER_LETTER and DMPAPER_A4. A list 188 with the first lets
// the duplex unit turn the test paper; a list with only the second does not.
constexpr SHORT kLetterCode = 1;
constexpr SHORT kA4Code = 9;

/// A bin pool: one input device with tray `trayId` (capacity `capacity`),
/// one output device with bin 1 stacking by `stackMode`.
MPersistent* binPool(SHORT trayId, LONG capacity, LONG stackMode) {
    auto* input = new GPaperHandlingDevice("In", GPaperHandlingDevice::kInputDevice, 0, 1, 0, 0, 0);
    auto* trays = new GAttributeComposite(0);
    trays->add(new GTray("Tray", trayId, 0, 0, capacity, -1, nullptr, 0));
    input->addPart(1, trays);
    auto* output = new GPaperHandlingDevice("Out", GPaperHandlingDevice::kOutputDevice, 0, 1, 0, 0, 0);
    auto* bins = new GAttributeComposite(0);
    bins->add(new GBin("Bin", 1, 0, 0, 250, -1, stackMode, 0, 0));
    output->addPart(1, bins);
    auto* pool = new GAttributeComposite(setting::paperHandlingPool);
    pool->add(input);
    pool->add(output);
    return pool;
}

/// Five pages through `filter` with the device's first half before the
/// end (or without it).
std::string fivePages(GManualDuplexFilter& filter, GRenderDevice& device, const Values& settings, bool firstHalf,
                      int pages = 5) {
    // The job's last command is the document end, so the first-half command goes in one place
    // before the end of the vector, after the pages.
    auto commands = job(documentStart(device, settings), pages, {{setting::paperSource, 1}});
    if (firstHalf)
        commands.insert(commands.end() - 1, new GManualDuplexFirstHalf(0));
    return replayOf(feed(filter, commands));
}

// One printer configuration and document, with the expected decision. An empty optional leaves the
// setting out of the configuration altogether, which differs from a value of 0; for papers, no
// list and a list without codes are likewise separate cases. duplexAfter is 253 as the document
// start carries it after the filter has seen it.
struct DecisionCase {
    const char* name;
    std::optional<SHORT> mode;  // 245
    std::optional<SHORT> unit;  // 204
    std::optional<std::vector<SHORT>> papers;  // list 188
    const char* mediaType;
    Values document;
    bool active;
    SHORT duplexAfter;
};

// The rows pair up. With 204 = 0 an active filter leaves 253 at 2, but with 204 = 1, or with no
// 204 at all, it clears 253 to 0 as it takes over. A missing or empty list 188 counts as a unit
// that can turn the paper. Labels lose two-sided printing when the unit is there, whatever 245
// says, yet keep 253 when it is not. With 245 = 0 the filter stays out, and 253 goes to 0 where
// the unit is absent or cannot turn the paper.
const DecisionCase kDecisions[] = {
    {"labels on a duplexing printer", 3, 1, std::vector<SHORT>{kLetterCode}, "Labels", {{setting::duplex, 2}}, false, 0},
    {"labels whatever 245 says", 0, 1, std::vector<SHORT>{kLetterCode}, "Labels", {{setting::duplex, 2}}, false, 0},
    {"no duplex unit, plain paper", 3, 0, std::nullopt, "Plain", {{setting::duplex, 2}}, true, 2},
    {"no duplex unit, heavy paper", 1, 0, std::vector<SHORT>{kLetterCode}, "Heavy", {{setting::duplex, 2}}, true, 2},
    {"no duplex unit, transparency", 3, 0, std::nullopt, "Transparency", {{setting::duplex, 2}}, false, 2},
    {"no duplex unit, labels", 3, 0, std::nullopt, "Labels", {{setting::duplex, 2}}, false, 2},
    {"unit turns the paper", 3, 1, std::vector<SHORT>{kLetterCode}, "Plain", {{setting::duplex, 2}}, false, 2},
    {"unit turns the paper, 905 asks for manual", 3, 1, std::vector<SHORT>{kLetterCode}, "Plain",
     {{setting::duplex, 2}, {setting::straightPaperPath, 1}}, true, 0},
    {"unit cannot turn the paper", 3, 1, std::vector<SHORT>{kA4Code}, "Plain", {{setting::duplex, 2}}, true, 0},
    {"unit absent from the configuration", 3, std::nullopt, std::vector<SHORT>{kA4Code}, "Plain",
     {{setting::duplex, 2}}, true, 0},
    {"unit without list 188", 3, 1, std::nullopt, "Plain", {{setting::duplex, 2}}, false, 2},
    {"empty list 188", 3, 1, std::vector<SHORT>{}, "Plain", {{setting::duplex, 2}}, false, 2},
    {"no manual duplex, unit turns the paper", 0, 1, std::vector<SHORT>{kLetterCode}, "Plain", {{setting::duplex, 2}},
     false, 2},
    {"no manual duplex, unit cannot turn it", 0, 1, std::vector<SHORT>{kA4Code}, "Plain", {{setting::duplex, 2}},
     false, 0},
    {"no manual duplex, no list", 0, 1, std::nullopt, "Plain", {{setting::duplex, 2}}, false, 2},
    {"no manual duplex, no unit", 0, 0, std::nullopt, "Plain", {{setting::duplex, 2}}, false, 0},
    {"one-sided document", 3, 0, std::nullopt, "Plain", {{setting::duplex, 0}}, false, 0},
    {"253 outside 0 to 4", 3, 0, std::nullopt, "Plain", {{setting::duplex, 9}}, true, 9},
};

class ManualDuplexDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(ManualDuplexDecision, TakesOverOnlyWherePrinterAndPaperNeedIt) {
    const DecisionCase& sample = GetParam();
    SpoolDirectory directory;
    std::vector<MPersistent*> printer;
    if (sample.mode)
        printer.push_back(new GValueAttribute(*sample.mode, setting::manualDuplexAllowed));
    if (sample.unit)
        printer.push_back(new GValueAttribute(*sample.unit, setting::duplexUnitAvailable));
    if (sample.papers) {
        auto* list = new GAttributeComposite(setting::duplexPaperList);
        for (const SHORT code : *sample.papers)
            list->add(new GValueAttribute(code, 0));
        printer.push_back(list);
    }
    SpoolDevice device(1, printer);
    GManualDuplexFilter filter(0, 1110);
    GDocumentStart* start = documentStart(device, sample.document, sample.mediaType);
    // Keeps the document start alive past the call, because its attributes are read again below,
    // whatever command the filter answers with.
    const GCountedRef held(start);
    const GCountedRef answer(filter.processOrKeep(start));
    EXPECT_EQ(filter.featureFlags(), sample.active ? 4u : 0u);
    EXPECT_EQ(filter.isActive(), sample.active);
    EXPECT_EQ(settingValue(start->peekAttributes(), setting::duplex), sample.duplexAfter);
    // No document end is sent, so an abort closes the job. Otherwise an active case would leave
    // its spool files and the spooling lock behind for the next one.
    feed(filter, {new GJobAbort(0)});
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so "one-sided
// document" becomes one_sided_document. Two case names that differ only in punctuation would
// collide. The cast to unsigned char is needed because isalnum is undefined for negative values.
std::string caseName(const std::string& text) {
    std::string name = text;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ManualDuplexDecision, ::testing::ValuesIn(kDecisions),
                         [](const auto& info) { return caseName(info.param.name); });

// The list holds 10000 codes, and the one entry that would be the letter code is replaced by
// 30000. The paper is therefore missing from the list, which can be known only after the last
// entry, and the filter takes over although the unit is present. Without a bin pool the passes run
// in orders 2 and 0: five pages fill six sides, so the first pass takes 2, 4 and the blank 6, and
// the second 1, 3, 5.
TEST(ManualDuplexFilter, ATenThousandCodeListIsWalkedWhole) {
    SpoolDirectory directory;
    auto* list = new GAttributeComposite(setting::duplexPaperList);
    for (int code = 0; code < 10000; ++code)
        list->add(new GValueAttribute(static_cast<SHORT>(code == kLetterCode ? 30000 : code), 0));
    SpoolDevice device(1, {new GValueAttribute(3, setting::manualDuplexAllowed), new GValueAttribute(1, setting::duplexUnitAvailable), list});
    GManualDuplexFilter filter(0, 1110);
    EXPECT_EQ(fivePages(filter, device, {{setting::duplex, 2}}, true), "S p2 p4 blank H p1 p3 p5 E");
}

// The pool is a function rather than an object, so that each run builds a new one for its device
// and the static table owns nothing. first and second are order numbers as passPositions takes
// them: 0 and 1 are the odd sides going up and down, 2 and 3 the even sides going up and down.
struct OrderCase {
    const char* name;
    SHORT mode;
    MPersistent* (*pool)();
    Values document;
    LONG first;
    LONG second;
};

// The page asks for tray 1, so a pool with tray 1 counts as found and one with tray 5 as missing;
// output bin 9 matches nothing, as the pool has only bin 1. In mode 3 a face-down bin (stacking 1)
// gives orders 3 and 1, a face-up bin 3 and 0. Without a matching bin the first pass depends on
// the tray: 3 if found, 2 if missing. A pool without devices ends like the case where neither
// matches.
const OrderCase kOrders[] = {
    {"follow a face-down bin, tray found", 3, [] { return binPool(1, 100, 1); }, {{setting::outputBin, 1}}, 3, 1},
    {"follow a face-up bin, tray found", 3, [] { return binPool(1, 100, 0); }, {{setting::outputBin, 1}}, 3, 0},
    {"follow a face-up bin, tray missing", 3, [] { return binPool(5, 100, 0); }, {{setting::outputBin, 1}}, 3, 0},
    {"follow no matching bin, tray found", 3, [] { return binPool(1, 100, 1); }, {{setting::outputBin, 9}}, 3, 0},
    {"follow no matching bin, tray missing", 3, [] { return binPool(5, 100, 1); }, {{setting::outputBin, 9}}, 2, 0},
    {"mode 1 on a face-down bin", 1, [] { return binPool(1, 100, 1); }, {{setting::outputBin, 1}}, 3, 1},
    {"mode 2 on a face-down bin, tray found", 2, [] { return binPool(1, 100, 1); }, {{setting::outputBin, 1}}, 0, 2},
    {"mode 1 without a bin, tray missing", 1, [] { return binPool(5, 100, 1); }, {{setting::outputBin, 9}}, 1, 3},
    {"a pool without devices", 3, [] { return static_cast<MPersistent*>(new GAttributeComposite(setting::paperHandlingPool)); },
     {{setting::outputBin, 1}}, 2, 0},
};

class ManualDuplexOrders : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ManualDuplexOrders, FollowTheBinsStackingAndTheSecondPassTray) {
    const OrderCase& sample = GetParam();
    SpoolDirectory directory;
    SpoolDevice device(1, {new GValueAttribute(sample.mode, setting::manualDuplexAllowed), new GValueAttribute(0, setting::duplexUnitAvailable), sample.pool()});
    GManualDuplexFilter filter(0, 1110);
    Values document = sample.document;
    document.emplace_back(setting::duplex, 2);
    auto commands = job(documentStart(device, document), 1, {{setting::paperSource, 1}});
    // The document end is held back so that the orders are read while the job is still open. This
    // reference takes it over and frees it, since the filter will not receive it.
    const GCountedRef unused(commands.back());
    commands.pop_back();
    auto answers = feed(filter, commands);
    EXPECT_EQ(filter.firstPassOrder(), sample.first);
    EXPECT_EQ(filter.secondPassOrder(), sample.second);
    feed(filter, {new GJobAbort(0)});
}

INSTANTIATE_TEST_SUITE_P(Cases, ManualDuplexOrders, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return caseName(info.param.name); });

// Positions count from 1, and a descending pass starts at the highest side of its parity: with 5
// sides, order 1 starts at 5 but order 3 at 4. A count of 0 must give an empty list; the positions
// are unsigned, so stepping below 0 would wrap to a huge number.
TEST(ManualDuplexFilter, PassPositionsTakeEveryOtherEntryInTheirDirection) {
    using Positions = std::vector<DWORD>;
    EXPECT_EQ(GManualDuplexFilter::passPositions(0, 6), (Positions{1, 3, 5}));
    EXPECT_EQ(GManualDuplexFilter::passPositions(1, 6), (Positions{5, 3, 1}));
    EXPECT_EQ(GManualDuplexFilter::passPositions(2, 6), (Positions{2, 4, 6}));
    EXPECT_EQ(GManualDuplexFilter::passPositions(3, 6), (Positions{6, 4, 2}));
    EXPECT_EQ(GManualDuplexFilter::passPositions(1, 5), (Positions{5, 3, 1}));
    EXPECT_EQ(GManualDuplexFilter::passPositions(3, 5), (Positions{4, 2}));
    EXPECT_EQ(GManualDuplexFilter::passPositions(3, 0), Positions{});
    EXPECT_EQ(GManualDuplexFilter::passPositions(1, 0), Positions{});
}

// In the replay S and E are the document's start and end, H the break between the passes, pN the
// page with mark N. An odd count is filled up with a blank, so three pages in orders 1 and 3 give
// 3, 1, then blank, 2. A single page gets neither blank nor break, whatever the orders. Where
// firstHalf is false the break still appears, because the document end then runs both passes.
struct PassCase {
    const char* name;
    SHORT mode;
    SHORT trayId;
    SHORT outputBin;
    bool firstHalf;
    int pages;
    const char* replay;
};

// Mode 2 on a face-down bin with the tray found gives orders (0, 2); mode 1
// without a bin and the tray missing gives (1, 3).
const PassCase kPasses[] = {
    {"five pages, orders 0 and 2", 2, 1, 1, true, 5, "S p1 p3 p5 H p2 p4 blank E"},
    {"five pages, orders 1 and 3", 1, 5, 9, true, 5, "S p5 p3 p1 H blank p4 p2 E"},
    {"four pages, orders 1 and 3", 1, 5, 9, true, 4, "S p3 p1 H p4 p2 E"},
    {"one page, orders 0 and 2", 2, 1, 1, true, 1, "S p1 E"},
    {"one page, orders 1 and 3", 1, 5, 9, true, 1, "S p1 E"},
    {"one page, orders 3 and 0", 3, 1, 9, true, 1, "S p1 E"},
    {"one page, orders 2 and 0", 3, 5, 9, true, 1, "S p1 E"},
    {"no page", 2, 1, 1, true, 0, "S E"},
    // A document end without a first half once replaced the replay that
    // held the document start and the first pass.
    {"no first half, orders 0 and 2", 2, 1, 1, false, 5, "S p1 p3 p5 H p2 p4 blank E"},
    {"no first half, orders 1 and 3", 1, 5, 9, false, 3, "S p3 p1 H blank p2 E"},
    {"no first half, one page", 2, 1, 1, false, 1, "S p1 E"},
};

class ManualDuplexPasses : public ::testing::TestWithParam<PassCase> {};

TEST_P(ManualDuplexPasses, PrintEverySheetOnceOnEachSide) {
    const PassCase& sample = GetParam();
    SpoolDirectory directory;
    SpoolDevice device(1, {new GValueAttribute(sample.mode, setting::manualDuplexAllowed), new GValueAttribute(0, setting::duplexUnitAvailable),
                           binPool(sample.trayId, 100, 1)});
    GManualDuplexFilter filter(0, 1110);
    EXPECT_EQ(fivePages(filter, device, {{setting::duplex, 2}, {setting::outputBin, sample.outputBin}}, sample.firstHalf,
                        sample.pages),
              sample.replay);
    EXPECT_EQ(filter.featureFlags(), 0u);
    // The device's download table has to let go of its entries before the directory can be
    // expected to be empty.
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ManualDuplexPasses, ::testing::ValuesIn(kPasses),
                         [](const auto& info) { return caseName(info.param.name); });

/// Each page of the replay as "mark:tray:orientation", read back from disk.
class PageSettings {
public:
    void walk(const GCommand* command) {
        // An answer may be a command that contains others, so the walk goes down to the leaves, in
        // order.
        forEachLeaf(command, [this](const GCommand* leaf) { take(leaf); });
    }
    const std::string& line() const { return fLine; }

private:
    // Collects one page at a time: the page start gives tray and orientation, a null command with
    // a nonzero id gives the mark, and the page end writes the entry.
    void take(const GCommand* command) {
        if (command->isA() == GPageStart::kClassNumber) {
            // Cleared at each page start so that a blank page, which has no mark, shows as 0 and
            // not as the page before it.
            fMark = 0;
            fTray = settingValue(command->peekAttributes(), setting::paperSource).value_or(-1);
            fOrientation = settingValue(command->peekAttributes(), setting::orientation).value_or(-1);
        } else if (command->isA() == GNullCommand::kClassNumber && command->objectId() != 0) {
            fMark = command->objectId();
        } else if (command->isA() == GPageEnd::kClassNumber) {
            fLine += (fLine.empty() ? "" : " ") + std::to_string(fMark) + ":" + std::to_string(fTray) + ":" +
                     std::to_string(fOrientation);
        }
    }

    std::string fLine;
    DWORD fMark = 0;
    SHORT fTray = 0;
    SHORT fOrientation = 0;
};

// An override of 0 means none. In the first row pages 2 and 4 move to tray 1, where page 1 came
// from, while the blank keeps tray 4 from the third page's state. With override 4 and a capacity
// of 1, page 2 uses up the single sheet, so page 4 and the blank go to tray 1. Only the first pass
// is turned by 180, and only with 253 = 2.
struct TrayCase {
    const char* name;
    WORD override;
    SHORT duplex;
    LONG capacity;
    const char* pages;
};

// Orders (0, 2); page 1 from tray 1, the later pages from tray 4; the
// blank page is made from the third page's state.
const TrayCase kTrays[] = {
    {"turned, second pass from the first page's tray", 0, 2, 100, "1:1:180 3:4:180 5:4:180 2:1:0 4:1:0 0:4:0"},
    {"not turned with 253 = 1", 0, 1, 100, "1:1:0 3:4:0 5:4:0 2:1:0 4:1:0 0:4:0"},
    {"second pass from the override", 4, 2, 100, "1:1:180 3:4:180 5:4:180 2:4:0 4:4:0 0:4:0"},
    {"a one-sheet tray takes only the first back side", 4, 2, 1, "1:1:180 3:4:180 5:4:180 2:4:0 4:1:0 0:1:0"},
};

class ManualDuplexTrays : public ::testing::TestWithParam<TrayCase> {};

TEST_P(ManualDuplexTrays, TurnTheFirstPassAndFeedTheSecondFromItsTray) {
    const TrayCase& sample = GetParam();
    SpoolDirectory directory;
    // The pool's tray is the one the second pass starts from: the override if there is one, else
    // page 1's tray 1. The tray is therefore found in each row and the orders stay 0 and 2.
    SpoolDevice device(1, {new GValueAttribute(2, setting::manualDuplexAllowed), new GValueAttribute(0, setting::duplexUnitAvailable),
                           binPool(sample.override ? static_cast<SHORT>(sample.override) : SHORT{1},
                                   sample.capacity, 1)});
    GManualDuplexFilter filter(sample.override, 1110);
    std::vector<GCommand*> commands{documentStart(device, {{setting::duplex, sample.duplex}, {setting::outputBin, 1}})};
    for (SHORT mark = 1; mark <= 5; ++mark) {
        for (GCommand* command : page(mark, {{setting::paperSource, mark == 1 ? SHORT{1} : SHORT{4}}, {setting::orientation, 0}}))
            commands.push_back(command);
    }
    commands.push_back(new GManualDuplexFirstHalf(0));
    commands.push_back(new GDocumentEnd(0));
    const auto answers = feed(filter, commands);
    PageSettings pages;
    for (const GCountedRef& answer : answers)
        pages.walk(static_cast<const GCommand*>(answer.get()));
    EXPECT_EQ(pages.line(), sample.pages);
}

INSTANTIATE_TEST_SUITE_P(Cases, ManualDuplexTrays, ::testing::ValuesIn(kTrays),
                         [](const auto& info) { return caseName(info.param.name); });

// The header flag cleared for a one-page document once stayed cleared in
// the printer's shared configuration for every later job.
TEST(ManualDuplexFilter, AOnePageDocumentGivesTheHeaderFlagBackAtItsEndOrAbort) {
    SpoolDirectory directory;
    SpoolDevice device(1, {new GValueAttribute(3, setting::manualDuplexAllowed), new GValueAttribute(0, setting::duplexUnitAvailable),
                           new GValueAttribute(1, setting::manualDuplexHeaderFlag)});
    GManualDuplexFilter filter(0, 1110);
    auto commands = job(documentStart(device, {{setting::duplex, 2}}), 1);
    commands.insert(commands.end() - 1, new GManualDuplexFirstHalf(0));
    // The document end is kept aside so that the shared configuration can be read while the job is
    // open: the flag must be 0 there and 1 again once the end has passed.
    GCommand* end = commands.back();
    commands.pop_back();
    auto answers = feed(filter, commands);
    EXPECT_EQ(settingValue(device.configuration(), setting::manualDuplexHeaderFlag), SHORT{0});
    answers.push_back(feed(filter, {end}).front());
    EXPECT_EQ(replayOf(answers), "S p1 E");
    EXPECT_EQ(settingValue(device.configuration(), setting::manualDuplexHeaderFlag), SHORT{1});

    commands = job(documentStart(device, {{setting::duplex, 2}}), 1);
    commands.insert(commands.end() - 1, new GManualDuplexFirstHalf(0));
    // Takes over the document end before its slot is overwritten with the abort; the vector holds
    // bare pointers and would lose it.
    const GCountedRef unused(commands.back());
    commands.back() = new GJobAbort(0);
    feed(filter, commands);
    EXPECT_EQ(settingValue(device.configuration(), setting::manualDuplexHeaderFlag), SHORT{1});
}

// Checks the directory between the passes, with the document end held back. Both pages must still
// have their two files next to the job's own file and the lock file, because page 1 is printed
// only in the second pass.
TEST(ManualDuplexFilter, PageFilesStayUntilTheSecondPassAndGoAfterIt) {
    SpoolDirectory directory;
    SpoolDevice device(0x2A, {new GValueAttribute(3, setting::manualDuplexAllowed), new GValueAttribute(0, setting::duplexUnitAvailable)});
    GManualDuplexFilter filter(0, 1110);
    auto commands = job(documentStart(device, {{setting::duplex, 2}}), 2);
    commands.insert(commands.end() - 1, new GManualDuplexFirstHalf(0));
    GCommand* end = commands.back();
    commands.pop_back();
    auto answers = feed(filter, commands);
    EXPECT_EQ(directory.files(),
              (std::vector<std::string>{jobStem(0x2a) + ".ddr", spoolStem(".ddr", 0x2a, 0) + ".dft",
                                        spoolStem(".ddr", 0x2a, 0) + ".dpg", spoolStem(".ddr", 0x2a, 1) + ".dft",
                                        spoolStem(".ddr", 0x2a, 1) + ".dpg", jobStem(0x2a) + ".dlk"}));
    answers.push_back(feed(filter, {end}).front());
    EXPECT_EQ(replayOf(answers), "S p2 H p1 E");
    // The answers are dropped and the download table released before the files are expected to be
    // gone.
    answers.clear();
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

TEST(ManualDuplexFilter, AJobAbortMidPageFreesTheLockAndTheFiles) {
    SpoolDirectory directory;
    SpoolDevice device(1, {new GValueAttribute(3, setting::manualDuplexAllowed), new GValueAttribute(0, setting::duplexUnitAvailable)});
    GManualDuplexFilter filter(0, 1110);
    auto commands = job(documentStart(device, {{setting::duplex, 2}}), 2);
    auto answers = feed(filter, {commands.begin(), commands.begin() + 5});
    answers.push_back(feed(filter, {new GJobAbort(0)}).front());
    EXPECT_EQ(replayOf(answers), "A");
    // These commands never reached the filter, so a temporary reference frees each one.
    for (GCommand* rest : std::vector<GCommand*>(commands.begin() + 5, commands.end()))
        GCountedRef dropped(rest);
    // Another thread takes the lock to prove that it is free. If the abort left it held by this
    // thread, join would not return.
    std::thread other([] { GSpoolingLockGuard held; });
    other.join();
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

}  // namespace

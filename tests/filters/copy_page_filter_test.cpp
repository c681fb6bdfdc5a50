// The copy filter: when the driver makes the copies, the pages it repeats
// from one page file each, and how it takes another spooling filter's
// replay.
#include "filters/copy_page_filter.h"
#include "filters/reverse_filter.h"
#include "fonts/download_table.h"
#include "framework/settings/association.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/setting_ids.h"
#include "pipeline/peripheral_composite.h"
#include "platform/toolsh/file_system.h"
#include "spooling_filter_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace spooltest;

// Feeds spooled print jobs to the copy filter, alone and behind the reverse filter, and compares
// the replay with a short text. The filter holds the pages back in files and answers the document
// end with all of them, each repeated as often as the settings ask. In the replay text S and E are
// the document's start and end, pN is the page marked N, H the end of the first half and A an
// abort. Several tests then let go of the answers and the download table, in that order, and
// require an empty spool directory.
GPageEnd* pageEndWithCopies(SHORT copies) {
    auto* state = new GState(setting::pageState);
    state->add(new GValueAttribute(copies, setting::driverCopies));
    return new GPageEnd(state, 0);
}

struct CopyCase {
    const char* name;
    Values settings;
    int pages;
    const char* replay;
};

// Pages are repeated only when the memory is low and more copies are asked for than the printer
// makes. Three asked and one from the printer gives p1 three times; three from the printer gives
// it once. A missing key, or a memory code without a table entry, also leaves the pages single.
const CopyCase kCopyCases[] = {
    {"low memory", {{setting::mediaTypeCode, kLowMemory}, {setting::copiesAsked, 3}, {setting::printerCopies, 1}}, 3,
     "S p1 p1 p1 p2 p2 p2 p3 p3 p3 E"},
    {"no page", {{setting::mediaTypeCode, kLowMemory}, {setting::copiesAsked, 3}, {setting::printerCopies, 1}}, 0, "S E"},
    {"printer makes the copies", {{setting::mediaTypeCode, kLowMemory}, {setting::copiesAsked, 3}, {setting::printerCopies, 3}}, 2, "S p1 p2 E"},
    {"high memory", {{setting::mediaTypeCode, kHighMemory}, {setting::copiesAsked, 3}, {setting::printerCopies, 1}}, 2, "S p1 p2 E"},
    {"no table entry", {{setting::mediaTypeCode, 9}, {setting::copiesAsked, 3}, {setting::printerCopies, 1}}, 2, "S p1 p2 E"},
    {"no memory key", {{setting::copiesAsked, 3}, {setting::printerCopies, 1}}, 2, "S p1 p2 E"},
    {"one copy", {{setting::mediaTypeCode, kLowMemory}, {setting::copiesAsked, 1}, {setting::printerCopies, 0}}, 2, "S p1 p2 E"},
    {"no printer copies", {{setting::mediaTypeCode, kLowMemory}, {setting::copiesAsked, 3}}, 2, "S p1 p2 E"},
};

// Empty because the parameter is all that the cases need.
class CopyReplay : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyReplay, LaterStagesSeeEachCopyAsAPage) {
    SpoolDirectory directory;
    SpoolDevice device(1, {memoryTable()});
    GCopyPageFilter filter;
    {
        const auto answers = feed(filter, job(documentStart(device, GetParam().settings), GetParam().pages));
        EXPECT_EQ(replayOf(answers), GetParam().replay);
    }
    device.downloadTable()->releaseAll();
    // The filter is still alive here, so this also shows that it keeps no file itself.
    EXPECT_TRUE(directory.files().empty());
}

// GoogleTest accepts only letters, digits and underscores in a case name, so "low memory" becomes
// "low_memory". Names must still differ after that change.
INSTANTIATE_TEST_SUITE_P(Cases, CopyReplay, ::testing::ValuesIn(kCopyCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// Unlike the cases above it also sets the driver's copies, so that a test can watch that value
// change.
const Values kThreeLowCopies{{setting::mediaTypeCode, kLowMemory}, {setting::copiesAsked, 3}, {setting::printerCopies, 1}, {setting::driverCopies, 3}};

TEST(CopyPageFilter, CopiesShareOnePageFileAndLaterStagesSeeOneCopy) {
    SpoolDirectory directory;
    SpoolDevice device(0x2A, {memoryTable()});
    GCopyPageFilter filter;
    auto commands = job(documentStart(device, kThreeLowCopies), 3);
    GCommand* start = commands.front();
    GCommand* end = commands.back();
    // The end is kept back so that the files can be listed while the spool is still waiting.
    commands.pop_back();
    auto answers = feed(filter, commands);
    // Eight names in all: one for the job, two for each of the three pages, and the lock-step last
    // one. Three copies add no files.
    std::vector<std::string> files{jobStem(0x2a) + ".cdr"};
    for (unsigned count = 1; count <= 3; ++count) {
        files.push_back(spoolStem(".cdr", 0x2a, count) + ".cft");
        files.push_back(spoolStem(".cdr", 0x2a, count) + ".cpg");
    }
    files.push_back(jobStem(0x2a) + ".clk");
    EXPECT_EQ(directory.files(), files);
    // The filter changes the document start itself, from 3 to 1 in both settings, so a later stage
    // does not multiply the copies again.
    EXPECT_EQ(valueIn(start, setting::copiesAsked), 1);
    EXPECT_EQ(valueIn(start, setting::driverCopies), 1);
    // Feeding one command gives one answer, which here holds the whole replay.
    answers.push_back(feed(filter, {end}).front());
    EXPECT_EQ(replayOf(answers), "S p1 p1 p1 p2 p2 p2 p3 p3 p3 E");
}

TEST(CopyPageFilter, APageEndAskingTwoCopiesPrintsThatPageTwice) {
    SpoolDirectory directory;
    SpoolDevice device(1, {memoryTable()});
    GCopyPageFilter filter;
    std::vector<GCommand*> commands{documentStart(device, kThreeLowCopies)};
    for (GCommand* command : page(1))
        commands.push_back(command);
    auto second = page(2);
    // Makes a counted reference and drops it at once, which frees the page end before its place is
    // taken by another.
    GCountedRef(second.back());
    // The count at a page's end holds for that page alone: page 2 comes twice and page 3 is back
    // at three.
    second.back() = pageEndWithCopies(2);
    commands.insert(commands.end(), second.begin(), second.end());
    for (GCommand* command : page(3))
        commands.push_back(command);
    commands.push_back(new GDocumentEnd(0));
    EXPECT_EQ(replayOf(feed(filter, commands)), "S p1 p1 p1 p2 p2 p3 p3 p3 E");
}

TEST(CopyPageFilter, APageStartAskingCopiesSetsTheCountForTheRestOfTheDocument) {
    SpoolDirectory directory;
    SpoolDevice device(1, {memoryTable()});
    GCopyPageFilter filter;
    std::vector<GCommand*> commands{documentStart(device, kThreeLowCopies)};
    for (GCommand* command : page(1))
        commands.push_back(command);
    // A count at the page's start stays in force, so page 3, which asks for nothing, also comes
    // twice.
    for (GCommand* command : page(2, {{setting::driverCopies, 2}}))
        commands.push_back(command);
    for (GCommand* command : page(3))
        commands.push_back(command);
    commands.push_back(new GDocumentEnd(0));
    EXPECT_EQ(replayOf(feed(filter, commands)), "S p1 p1 p1 p2 p2 p3 p3 E");
}

// The host's files, except that the font state of one page cannot be
// written (its name is claimed as usual).
class FontSaveRefused final : public RWFileSystem {
public:
    // The current file system is taken before this one is installed; the other way round, each
    // call would be passed back to this object.
    explicit FontSaveRefused(std::string refused) : fFiles(RWCurrentFileSystem()), fRefused(std::move(refused)) {
        RWInstallFileSystem(this);
    }
    // Installs null instead of the file system it found, so such objects are not meant to be
    // nested.
    ~FontSaveRefused() override { RWInstallFileSystem(nullptr); }

    std::unique_ptr<RWFileHandle> open(const char* path, const char* mode) override { return fFiles.open(path, mode); }
    std::unique_ptr<RWFileHandle> openOwn(const char* path, RWOwnOpen how) override {
        // Claiming a new name goes through, and only a later opening of that file is refused. The
        // page therefore has its name but no saved font state.
        const bool save = how != RWOwnOpen::kNew;
        return save && std::string(path).ends_with(fRefused) ? nullptr : fFiles.openOwn(path, how);
    }
    bool exists(const char* path) override { return fFiles.exists(path); }
    bool remove(const char* path) override { return fFiles.remove(path); }
    bool rename(const char* from, const char* to) override { return fFiles.rename(from, to); }
    std::unique_ptr<RWFileLock> claimLock(const char* path, RWLockClaim& claim) override {
        return fFiles.claimLock(path, claim);
    }
    bool isOwnFile(const char* path) override { return fFiles.isOwnFile(path); }
    bool removeUnheld(const char* path) override { return fFiles.removeUnheld(path); }
    std::unique_ptr<RWHeldDirectory> holdDirectory(const char* path, RWDirectoryHold how) override {
        return fFiles.holdDirectory(path, how);
    }
    bool isOwnDirectory(const char* path) override { return fFiles.isOwnDirectory(path); }
    RWOpenFailure lastOpenFailure() const override { return fFiles.lastOpenFailure(); }
    std::vector<std::string> names(const char* directory) override { return fFiles.names(directory); }
    RWDirectoryState directoryState(const char* directory) override { return fFiles.directoryState(directory); }

private:
    // Not owned: the file system found at construction must outlive this object.
    RWFileSystem& fFiles;
    std::string fRefused;
};

TEST(CopyPageFilter, AFailedFontSaveFailsThePageAndKeepsItOnceInTheSpool) {
    SpoolDirectory directory;
    // The slash makes the match cover a whole file name, here the font state of page 2. Declared
    // before the device and the filter, the object is destroyed after them, so it still serves
    // their last file calls.
    const FontSaveRefused files("/" + spoolStem(".cdr", 1, 2) + ".cft");
    SpoolDevice device(1, {memoryTable()});
    GCopyPageFilter filter;
    // The failed answer comes first, during the job. Page 2 is then replayed once and its
    // neighbours three times.
    EXPECT_EQ(replayOf(feed(filter, job(documentStart(device, kThreeLowCopies), 3))),
              "!2 S p1 p1 p1 p2 p3 p3 p3 E");
}

// Copies made page by page once put one copy's front on another's back in
// a document printed on both sides by hand: the first half's pass takes
// every other page. Each copy is made of whole sheets, front and back, an
// odd last page with a blank back; the pages after the first half follow
// at the end.
TEST(CopyPageFilter, AroundAFirstHalfEachCopyIsMadeOfWholeSheets) {
    SpoolDirectory directory;
    SpoolDevice device(1, {memoryTable()});
    GCopyPageFilter filter;
    std::vector<GCommand*> commands{documentStart(device, kThreeLowCopies)};
    for (SHORT mark : {1, 2, 3})
        for (GCommand* command : page(mark))
            commands.push_back(command);
    // Marks where the first half ends; the filter must finish the copies of pages 1 to 3 before
    // it.
    commands.push_back(new GManualDuplexFirstHalf(0));
    for (SHORT mark : {4, 5})
        for (GCommand* command : page(mark))
            commands.push_back(command);
    commands.push_back(new GDocumentEnd(0));
    {
        const auto answers = feed(filter, commands);
        EXPECT_EQ(replayOf(answers),
                  "S p1 p2 p1 p2 p1 p2 p3 blank p3 blank p3 blank H p4 p5 p4 p5 p4 p5 E");
    }
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

TEST(CopyPageFilter, AJobAbortDropsTheSpoolAndPassesOn) {
    SpoolDirectory directory;
    SpoolDevice device(1, {memoryTable()});
    GCopyPageFilter filter;
    auto commands = job(documentStart(device, kThreeLowCopies), 2);
    // The job is cut off after its first five commands, with the spool begun and no document end
    // seen.
    auto answers = feed(filter, {commands.begin(), commands.begin() + 5});
    answers.push_back(feed(filter, {new GJobAbort(0)}).front());
    // These commands were never fed, so nobody else would free them; each is held and dropped
    // here.
    for (GCommand* rest : std::vector<GCommand*>(commands.begin() + 5, commands.end()))
        GCountedRef dropped(rest);
    EXPECT_EQ(replayOf(answers), "A");
    EXPECT_FALSE(filter.isActive());
    // The answers go first, as the block does in the other tests.
    answers.clear();
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

/// Each command through the reverse filter, then its answer through the
/// copy filter; as in the filter chain, the copy filter also sees the
/// document start itself when the reverse filter swallows it.
std::vector<GCountedRef> feedBoth(GReverseFilter& reverse, GCopyPageFilter& copies,
                                  const std::vector<GCommand*>& commands) {
    std::vector<GCountedRef> answers;
    for (GCommand* command : commands) {
        // Holds the command until both filters have seen it.
        const GCountedRef entered(command);
        // When the reverse filter leaves a command alone, the answer is that same command.
        const GCountedRef between(reverse.processOrKeep(command));
        // A GNoCommand in place of the start means that the reverse filter is spooling. The copy
        // filter still needs the start for its settings, so it is given the original; its own
        // answer is dropped and the empty one recorded.
        if (command->isA() == GDocumentStart::kClassNumber && between->isA() == GNoCommand::kClassNumber) {
            const GCountedRef seen(copies.processOrKeep(command));
            answers.push_back(between);
            continue;
        }
        // At the document end this passes the whole reversed replay to the copy filter as one
        // command.
        answers.emplace_back(copies.processOrKeep(static_cast<GCommand*>(between.get())));
    }
    return answers;
}

struct ChainCase {
    const char* name;
    Values settings;
    const char* replay;
};

// Five pages each. With both filters on, the reversed order is made first and each page repeated
// after that: p5 three times, then p4. With one of them off, the other works as it does alone.
const ChainCase kChainCases[] = {
    {"copies collect the reversed pages", {{setting::pageOrder, 1}, {setting::mediaTypeCode, kLowMemory}, {setting::copiesAsked, 3}, {setting::printerCopies, 1}},
     "S p5 p5 p5 p4 p4 p4 p3 p3 p3 p2 p2 p2 p1 p1 p1 E"},
    {"copies off", {{setting::pageOrder, 1}, {setting::mediaTypeCode, kHighMemory}, {setting::copiesAsked, 3}, {setting::printerCopies, 1}},
     "S p5 p4 p3 p2 p1 E"},
    {"reverse off", {{setting::pageOrder, 0}, {setting::mediaTypeCode, kLowMemory}, {setting::copiesAsked, 2}, {setting::printerCopies, 1}},
     "S p1 p1 p2 p2 p3 p3 p4 p4 p5 p5 E"},
};

class TwoSpoolingFilters : public ::testing::TestWithParam<ChainCase> {};

TEST_P(TwoSpoolingFilters, TheSecondTakesTheFirstsReplay) {
    SpoolDirectory directory;
    SpoolDevice device(1, {memoryTable()});
    GReverseFilter reverse;
    GCopyPageFilter copies;
    {
        // The start reaches both filters through feedBoth, so one set of settings decides for each
        // whether it spools.
        const auto answers = feedBoth(reverse, copies, job(documentStart(device, GetParam().settings), 5));
        EXPECT_EQ(replayOf(answers), GetParam().replay);
    }
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

// The names are cleaned as for the CopyReplay cases.
INSTANTIATE_TEST_SUITE_P(Cases, TwoSpoolingFilters, ::testing::ValuesIn(kChainCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

}  // namespace

namespace {

// In a chain the reverse filter's replay is held by nobody once the copy
// filter answers its own; it once kept every reversed page file alive
// after the job.
TEST(CopyPageFilter, InAChainTheReversedPagesAreCopiedAndNoFileOutlivesTheJob) {
    SpoolDirectory directory;
    SpoolDevice device(1, {memoryTable()});
    GPeripheralComposite chain("Filters", nullptr, nullptr, 109, 0, 6, 2);
    // Both filters are handed to the chain as bare pointers, in the order in which they are to
    // work.
    auto* reverse = new GReverseFilter(setting::reverseFilter);
    auto* copies = new GCopyPageFilter(setting::copyPageFilter);
    chain.add(reverse);
    // Only the answers end with this block. The chain and its filters live on, so a page still
    // held by one of them would leave its file in the directory.
    chain.add(copies);
    {
        const auto answers = feed(chain, job(documentStart(device, {{setting::pageOrder, 1}, {setting::mediaTypeCode, kLowMemory}, {setting::copiesAsked, 2},
                                                                   {setting::printerCopies, 1}}),
                                             3));
        EXPECT_EQ(replayOf(answers), "S p3 p3 p2 p2 p1 p1 E");
    }
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

}  // namespace

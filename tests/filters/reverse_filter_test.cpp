// The reverse filter: which documents it reverses, the blank pages that
// keep letterhead sides right, and the page files it keeps on disk.
#include "filters/booklet_filter.h"
#include "filters/copy_page_filter.h"
#include "filters/filters_classes.h"
#include "filters/manual_duplex_filter.h"
#include "filters/page_spool.h"
#include "filters/reducing_filter.h"
#include "filters/reverse_filter.h"
#include "fonts/download_table.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "graphics/clip.h"
#include "graphics/figure_graphics.h"
#include "graphics/fill_mode.h"
#include "graphics/graphic_bundle.h"
#include "framework/core/framework_classes.h"
#include "graphics/graphics_classes.h"
#include "pipeline/pipeline_classes.h"
#include "pipeline/spooling_lock.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printers.h"
#include "platform/toolsh/file_manager.h"
#include "platform/toolsh/file_system.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/registry.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "spooling_filter_support.h"
#include "tests/support/class_registration.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

namespace {

using namespace spooltest;

const auto* const gReverseFilterRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerFiltersClasses, unregisterFiltersClasses},
});

struct ReverseCase {
    const char* name;
    Values settings;
    const char* mediaType;
    std::vector<Values> pages;
    const char* replay;
};

const ReverseCase kReverseCases[] = {
    {"no page", {{setting::pageOrder, 1}}, "Plain", {}, "S E"},
    {"five pages", {{setting::pageOrder, 1}}, "Plain", {{}, {}, {}, {}, {}}, "S p5 p4 p3 p2 p1 E"},
    {"order off", {{setting::pageOrder, 0}}, "Plain", {{}, {}}, "S p1 p2 E"},
    {"no order", {}, "Plain", {{}, {}}, "S p1 p2 E"},
    {"duplex inverts order 0", {{setting::pageOrder, 0}, {setting::duplexInvertsPageOrder, 1}, {setting::duplex, 1}}, "Plain", {{}, {}}, "S p2 p1 E"},
    {"duplex inverts order 1", {{setting::pageOrder, 1}, {setting::duplexInvertsPageOrder, 1}, {setting::duplex, 1}}, "Plain", {{}, {}}, "S p1 p2 E"},
    {"simplex with inversion on", {{setting::pageOrder, 1}, {setting::duplexInvertsPageOrder, 1}}, "Plain", {{}, {}}, "S p2 p1 E"},
    {"letterhead, three pages", {{setting::pageOrder, 1}, {setting::duplex, 1}}, "Letterhead", {{}, {}, {}}, "S blank p3 p2 p1 E"},
    {"letterhead, page 2 on another tray", {{setting::pageOrder, 1}, {setting::duplex, 1}}, "Letterhead",
     {{{setting::paperSource, 1}}, {{setting::paperSource, 2}}}, "S blank p2 blank p1 E"},
    {"letterhead the printer handles", {{setting::pageOrder, 1}, {setting::duplex, 1}, {setting::straightPaperPath, 1}}, "Letterhead", {{}, {}, {}},
     "S p3 p2 p1 E"},
    {"letterhead, one side", {{setting::pageOrder, 1}}, "Letterhead", {{}, {}, {}}, "S p3 p2 p1 E"},
    // Reversed after the booklet, each sheet's back once came before its
    // front.
    {"a booklet", {{setting::pageOrder, 1}, {setting::booklet, 1}}, "Plain", {{}, {}}, "S p1 p2 E"},
};

class ReverseReplay : public ::testing::TestWithParam<ReverseCase> {};

TEST_P(ReverseReplay, LaterStagesSeeThePagesInTheFiltersOrder) {
    SpoolDirectory directory;
    SpoolDevice device(1, {new GValueAttribute(1, 308)});
    GReverseFilter filter;
    const ReverseCase& sample = GetParam();
    std::vector<GCommand*> commands{documentStart(device, sample.settings, sample.mediaType)};
    SHORT mark = 0;
    for (const auto& values : sample.pages) {
        for (GCommand* command : page(++mark, values, sample.mediaType))
            commands.push_back(command);
    }
    commands.push_back(new GDocumentEnd(0));
    {
        const auto answers = feed(filter, commands);
        EXPECT_EQ(replayOf(answers), sample.replay);
    }
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReverseReplay, ::testing::ValuesIn(kReverseCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(ReverseFilter, PageFilesNameTheDeviceAndThePageAndLiveUntilTheReplayGoes) {
    SpoolDirectory directory;
    SpoolDevice device(0x2A);
    GReverseFilter filter;
    auto commands = job(documentStart(device, {{setting::pageOrder, 1}}), 2);
    GCommand* end = commands.back();
    commands.pop_back();
    auto answers = feed(filter, commands);
    EXPECT_EQ(filter.featureFlags(), 4u);
    const std::string folder = jobStem(0x2a) + ".rdr";
    const std::string lock = jobStem(0x2a) + ".rlk";
    EXPECT_EQ(directory.files(),
              (std::vector<std::string>{folder, spoolStem(".rdr", 0x2a, 1) + ".rft",
                                        spoolStem(".rdr", 0x2a, 1) + ".rpg", spoolStem(".rdr", 0x2a, 2) + ".rft",
                                        spoolStem(".rdr", 0x2a, 2) + ".rpg", lock}));
    answers.push_back(feed(filter, {end}).front());
    EXPECT_EQ(replayOf(answers), "S p2 p1 E");
    EXPECT_EQ(filter.featureFlags(), 0u);
    answers.clear();
    EXPECT_EQ(directory.files(), (std::vector<std::string>{folder, spoolStem(".rdr", 0x2a, 1) + ".rft",
                                                           spoolStem(".rdr", 0x2a, 2) + ".rft", lock}))
        << "the font files stay to the job's end, and the job's folder and lock with them";
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

// Two devices printing at once, device 1's page 2 and device 2's page 1,
// once made the same name, and one job deleted the other's live page.
TEST(ReverseFilter, TwoDevicesNeverShareAPageFile) {
    SpoolDirectory directory;
    SpoolDevice first(1);
    SpoolDevice second(2);
    GReverseFilter one;
    GReverseFilter two;
    auto firstJob = job(documentStart(first, {{setting::pageOrder, 1}}), 2);
    auto secondJob = job(documentStart(second, {{setting::pageOrder, 1}}), 2);
    std::vector<GCountedRef> firstAnswers;
    std::vector<GCountedRef> secondAnswers;
    for (size_t i = 0; i < firstJob.size(); ++i) {
        firstAnswers.push_back(feed(one, {firstJob[i]}).front());
        secondAnswers.push_back(feed(two, {secondJob[i]}).front());
    }
    EXPECT_EQ(replayOf(firstAnswers), "S p2 p1 E");
    EXPECT_EQ(replayOf(secondAnswers), "S p2 p1 E");
}

// The files of a job that runs (its lock held: a job of another process
// whose device has the same handle) stay as they are, and the job takes
// the next free stem; so it does where what stands at its folder's name is
// not the user's own directory. The folders of the spool's kind under a
// stem whose lock no one holds, or that has none, were left by a job that
// is gone: the document start removes them with what they hold, and
// nothing else in the directory.
TEST(ReverseFilter, AHeldFileOfThePagesNameStaysAndLeftoversGo) {
    SpoolDirectory directory;
    const std::filesystem::path& at = directory.path();
    const std::string runningLock = jobStem(1) + ".rlk";
    const std::string runningFolder = jobStem(1) + ".rdr";
    const std::string held = spoolStem(".rdr", 1, 1) + ".rpg";
    RWLockClaim claim = RWLockClaim::kFailed;
    const std::unique_ptr<RWFileLock> running = RWCurrentFileSystem().claimLock((at / runningLock).c_str(), claim);
    ASSERT_TRUE(running);
    // Each folder as a job makes it: its user's alone.
    for (const std::string& folder : {runningFolder, jobStem(1, 5) + ".rdr", jobStem(7, 3) + ".rdr"}) {
        std::filesystem::create_directory(at / folder);
        std::filesystem::permissions(at / folder, std::filesystem::perms::owner_all);
    }
    std::ofstream(at / held) << "another job's page";
    std::ofstream(at / (jobStem(1, 5) + ".rlk"));
    for (const std::string& leftover : {spoolStem(".rdr", 1, 1, 0, 5) + ".rpg", spoolStem(".rdr", 1, 2, 0, 5) + ".rft",
                                        spoolStem(".rdr", 7, 1, 0, 3) + ".rpg", spoolStem(".rdr", 7, 1, 0, 3) + ".rft"})
        std::ofstream(at / leftover) << "a gone job's file";
    const std::string planted = jobStem(1, 1) + ".rdr";
    std::ofstream(at / planted) << "not a folder";
    std::vector<std::string> others{"notes.rpg", "7-1.rft"};
    for (const std::string& other : others)
        std::ofstream(at / other) << "someone's notes";
    others.insert(others.end(), {runningLock, runningFolder, held, planted});
    SpoolDevice device(1);
    GReverseFilter filter;
    auto commands = job(documentStart(device, {{setting::pageOrder, 1}}), 2);
    GCommand* end = commands.back();
    commands.pop_back();
    auto answers = feed(filter, commands);
    std::vector<std::string> spooling = others;
    spooling.insert(spooling.end(), {jobStem(1, 2) + ".rlk", jobStem(1, 2) + ".rdr",
                                     spoolStem(".rdr", 1, 1, 0, 2) + ".rpg", spoolStem(".rdr", 1, 1, 0, 2) + ".rft",
                                     spoolStem(".rdr", 1, 2, 0, 2) + ".rpg", spoolStem(".rdr", 1, 2, 0, 2) + ".rft"});
    std::sort(spooling.begin(), spooling.end());
    EXPECT_EQ(directory.files(), spooling);
    answers.push_back(feed(filter, {end}).front());
    EXPECT_EQ(replayOf(answers), "S p2 p1 E");
    answers.clear();
    device.downloadTable()->releaseAll();
    std::sort(others.begin(), others.end());
    EXPECT_EQ(directory.files(), others);
    std::ifstream kept(at / held);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "another job's page");
}

// A document start without a bundle once left an active filter swallowing
// the whole document.
// Counts the looks at names in the spool directory.
class LookCounting final : public ForwardingFiles {
public:
    bool isOwnFile(const char* path) override {
        ++looks;
        return ForwardingFiles::isOwnFile(path);
    }
    bool isOwnDirectory(const char* path) override {
        ++looks;
        return ForwardingFiles::isOwnDirectory(path);
    }

    size_t looks = 0;
};

// Anyone may make names of the spool's forms by the hundred thousand, and
// each cost every job start a look: the start lists and looks at a bounded
// number of them (here second names of one file, which are not the user's
// own), leaves them all, and spools as before.
TEST(ReverseFilter, AJobStartLooksAtABoundedNumberOfStrangersNames) {
    SpoolDirectory directory;
    const std::filesystem::path& at = directory.path();
    std::ofstream(at / "victim") << "someone's file";
    constexpr unsigned kStrangers = 3000;
    for (unsigned stem = 0; stem < kStrangers; ++stem)
        std::filesystem::create_hard_link(at / "victim", at / (jobStem(0x100 + stem, 1) + (stem % 2 ? ".rlk" : ".cdr")));
    LookCounting files;
    SpoolDevice device(1);
    GReverseFilter filter;
    EXPECT_EQ(replayOf(feed(filter, job(documentStart(device, {{setting::pageOrder, 1}}), 2))), "S p2 p1 E");
    EXPECT_GT(files.looks, 0u);
    EXPECT_LE(files.looks, 1024u);
    EXPECT_EQ(std::filesystem::hard_link_count(at / "victim"), kStrangers + 1) << "every stranger's name stays";
}

TEST(ReverseFilter, ADocumentWithoutSettingsPassesWhole) {
    SpoolDirectory directory;
    SpoolDevice device(1);
    GReverseFilter filter;
    EXPECT_EQ(replayOf(feed(filter, job(documentStart(device, {{setting::pageOrder, 1}}), 1))), "S p1 E");
    auto* bare = new GDocumentStart(u"doc", u"FILE:", &device, 0);
    std::unique_ptr<MPersistent>(bare->takeAttributes()).reset();
    ASSERT_EQ(bare->peekAttributes(), nullptr);
    EXPECT_EQ(replayOf(feed(filter, job(bare, 2))), "S p1 p2 E");
    EXPECT_TRUE(directory.files().empty() ||
                directory.files() == (std::vector<std::string>{jobStem(1) + ".rdr", spoolStem(".rdr", 1, 1) + ".rft",
                                                               jobStem(1) + ".rlk"}));
}

// A drawing that arrives between two pages belongs to neither: it is
// swallowed. A second document end, after the replay went, passes on.
TEST(ReverseFilter, ADrawingBetweenPagesJoinsNoPageAndALateEndPassesOn) {
    SpoolDirectory directory;
    SpoolDevice device(1);
    GReverseFilter filter;
    auto commands = job(documentStart(device, {{setting::pageOrder, 1}}), 2);
    commands.insert(commands.begin() + 4, new GNullCommand(7));
    commands.push_back(new GDocumentEnd(0));
    {
        const auto answers = feed(filter, commands);
        EXPECT_EQ(static_cast<const GCommand*>(answers[4].get())->isA(), GNoCommand::kClassNumber);
        EXPECT_EQ(replayOf(answers), "S p2 p1 E E");
    }
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

struct BadDirectory {
    const char* name;
    std::string (*make)(const std::filesystem::path& scratch);
    /// Why the start fails when no other directory serves.
    WORD cause;
};

const BadDirectory kBadDirectories[] = {
    {"missing", [](const std::filesystem::path& scratch) { return (scratch / "gone").string(); },
     GPageSpool::kNoDirectory},
    {"a file", [](const std::filesystem::path& scratch) {
         std::ofstream(scratch / "file") << "x";
         return (scratch / "file").string();
     }, GPageSpool::kNoDirectory},
    {"past the path limit", [](const std::filesystem::path& scratch) {
         std::filesystem::path deep = scratch;
         for (int i = 0; i < 30; ++i)
             deep /= "directory";
         std::filesystem::create_directories(deep);
         return deep.string();
     }, GPageSpool::kNoDirectory},
    {"read-only", [](const std::filesystem::path& scratch) {
         std::filesystem::create_directory(scratch / "read-only");
         std::filesystem::permissions(scratch / "read-only", std::filesystem::perms::owner_read |
                                                                 std::filesystem::perms::owner_exec);
         return (scratch / "read-only").string();
     }, GPageSpool::kDirectoryRefused},
};

size_t fileCount(const std::filesystem::path& directory) {
    std::error_code error;
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator(directory, error), std::filesystem::directory_iterator()));
}

class UnusableDirectory : public ::testing::TestWithParam<BadDirectory> {};

// An unusable TMP once failed the document as a full disk, and TEMP and the
// spooler's directory were never tried. The next directory serves; when
// none does, the start fails with why the first cannot. A super-user writes
// into a read-only directory, so there it serves as it is.
TEST_P(UnusableDirectory, LeavesTheNextDirectoryToServeOrFailsWithItsCause) {
    TemporaryRoot root;
    SpoolDirectory directory;
    const std::string tmp = GetParam().make(directory.path());
    SpoolDirectory::point(tmp);
    const bool serves = ::faccessat(AT_FDCWD, tmp.c_str(), W_OK | X_OK, AT_EACCESS) == 0 &&
                        std::filesystem::is_directory(tmp) && tmp.size() < 200;
    const std::filesystem::path temp = directory.path() / "temp";
    std::filesystem::create_directory(temp);
    ::setenv("TEMP", temp.c_str(), 1);
    SpoolDevice device(1);
    {
        GReverseFilter filter;
        auto commands = job(documentStart(device, {{setting::pageOrder, 1}}), 2);
        GCommand* end = commands.back();
        commands.pop_back();
        auto answers = feed(filter, commands);
        EXPECT_EQ(fileCount(serves ? std::filesystem::path(tmp) : temp), 2u) << "the job's folder and lock";
        answers.push_back(feed(filter, {end}).front());
        EXPECT_EQ(replayOf(answers), "S p2 p1 E");
    }
    device.downloadTable()->releaseAll();
    // Nothing else serves: no TEMP, and a file where the spooler's
    // directory would be.
    ::unsetenv("TEMP");
    const std::filesystem::path spooler = hostPath(u"\\SystemRoot\\System32\\Spool\\Printers");
    std::filesystem::remove_all(spooler);
    std::ofstream(spooler) << "x";
    GReverseFilter filter;
    const auto files = directory.files();
    const std::string failed = "!" + std::to_string(GetParam().cause) + " p1 p2 E";
    EXPECT_EQ(replayOf(feed(filter, job(documentStart(device, {{setting::pageOrder, 1}}), 2))),
              serves ? "S p2 p1 E" : failed);
    EXPECT_EQ(filter.isActive(), serves);
    device.downloadTable()->releaseAll();
    EXPECT_EQ(directory.files(), files);
    std::error_code ignored;
    std::filesystem::permissions(tmp, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableDirectory, ::testing::ValuesIn(kBadDirectories),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The spool directory goes away after the first page: the second page's
// file cannot be made.
TEST(ReverseFilter, APageFileThatCannotBeMadeFailsThePageAndDropsTheSpool) {
    SpoolDirectory directory;
    SpoolDevice device(1);
    GReverseFilter filter;
    auto commands = job(documentStart(device, {{setting::pageOrder, 1}}), 3);
    const auto secondPage = commands.begin() + 4;
    auto answers = feed(filter, std::vector<GCommand*>(commands.begin(), secondPage));
    std::filesystem::remove_all(directory.path());
    const auto rest = feed(filter, std::vector<GCommand*>(secondPage, commands.end()));
    answers.insert(answers.end(), rest.begin(), rest.end());
    EXPECT_EQ(replayOf(answers), "!2 p2 p3 E");
    EXPECT_FALSE(filter.isActive());
    answers.clear();
    EXPECT_EQ(replayOf(feed(filter, {new GJobAbort(0)})), "A");
    device.downloadTable()->releaseAll();
    EXPECT_FALSE(std::filesystem::exists(directory.path())) << "no file made anywhere else";
}

TEST(ReverseFilter, AWriteFailingMidPageAnswersErrorAndDeletesEveryPageFile) {
    SpoolDirectory directory;
    SpoolDevice device(1);
    GReverseFilter filter;
    auto commands = job(documentStart(device, {{setting::pageOrder, 1}}), 3);
    std::vector<GCountedRef> answers = feed(filter, {commands.begin(), commands.begin() + 5});
    RWFileManager::setWriteBudgetForTesting(16);
    answers.push_back(feed(filter, {commands[5]}).front());
    RWFileManager::setWriteBudgetForTesting(std::nullopt);
    EXPECT_EQ(replayOf(answers), "!2");
    EXPECT_FALSE(filter.isActive());
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
    for (GCommand* rest : std::vector<GCommand*>(commands.begin() + 6, commands.end()))
        GCountedRef dropped(rest);
}

TEST(ReverseFilter, AJobAbortMidPageFreesTheLockAndTheFiles) {
    SpoolDirectory directory;
    SpoolDevice device(1);
    GReverseFilter filter;
    auto commands = job(documentStart(device, {{setting::pageOrder, 1}}), 2);
    auto answers = feed(filter, {commands.begin(), commands.begin() + 5});
    answers.push_back(feed(filter, {new GJobAbort(0)}).front());
    EXPECT_EQ(replayOf(answers), "A");
    for (GCommand* rest : std::vector<GCommand*>(commands.begin() + 5, commands.end()))
        GCountedRef dropped(rest);
    // The lock is free: another thread takes it at once.
    std::thread other([] { GSpoolingLockGuard held; });
    other.join();
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

/// Sends a command through `stage` and drops what comes out.
GCountedRef sendOne(GPeripheral& stage, GCommand* command) {
    const GCountedRef entered(command);
    return GCountedRef(stage.processOrKeep(command));
}

/// Page `mark` of `commands` commands of about a kilobyte each (a bundle
/// with a text), the answers dropped.
void sendPage(GPeripheral& stage, SHORT mark, int commands) {
    sendOne(stage, pageStart(mediaOf(kLetter, 0)));
    for (int i = 0; i < commands; ++i) {
        auto* bundle = new GGraphicBundle;
        bundle->add(new GStringAttribute(RWCString(std::string(1000, 'x').c_str()), 0));
        sendOne(stage, new GNullCommand(bundle, static_cast<DWORD>(mark)));
    }
    sendOne(stage, new GPageEnd(0));
}

size_t heapInUse() {
    return ::mallinfo2().uordblks;
}

// A long job keeps its pages on disk: the heap at the last page is about
// what it was early on (held in memory, the pages after the fiftieth would
// take some 9 MB), and no page or font file outlives the job, whether
// it ends or is aborted halfway.
TEST(ReverseFilter, FiveHundredPagesKeepTheHeapFlatAndLeaveNoFile) {
    constexpr int kPages = 500;
    constexpr int kCommands = 20;
    constexpr size_t kSlack = 1 << 20;
    SpoolDirectory directory;
    SpoolDevice device(1);
    GReverseFilter filter;
    sendOne(filter, documentStart(device, {{setting::pageOrder, 1}}));
    size_t early = 0;
    for (int mark = 1; mark <= kPages; ++mark) {
        sendPage(filter, static_cast<SHORT>(mark), kCommands);
        if (mark == 50)
            early = heapInUse();
    }
    EXPECT_LE(heapInUse(), early + kSlack);
    EXPECT_EQ(directory.files().size(), 2u * kPages + 2)
        << "every page's two files, the job's folder and its one lock";
    sendOne(filter, new GDocumentEnd(0));
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());

    sendOne(filter, documentStart(device, {{setting::pageOrder, 1}}));
    for (int mark = 1; mark < kPages / 2; ++mark)
        sendPage(filter, static_cast<SHORT>(mark), kCommands);
    sendOne(filter, pageStart(mediaOf(kLetter, 0)));
    sendOne(filter, new GNullCommand(250));
    sendOne(filter, new GJobAbort(0));
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

struct PrinterDataDirectory {
    const char* name;
    /// The printer's "TempDirectoryLocation" below the test's directory
    /// (null: not set); whether it exists.
    const char* location;
    bool made;
    const char* replay;
    /// Where the page files lie while the job spools.
    const char* spoolsIn;
};

const PrinterDataDirectory kPrinterDataDirectories[] = {
    {"set", "chosen", true, "S p2 p1 E", "chosen"},
    {"missing", "gone", false, "S p2 p1 E", ""},
    {"not set", nullptr, false, "S p2 p1 E", ""},
};

class TemporaryDirectoryFromPrinterData : public ::testing::TestWithParam<PrinterDataDirectory> {};

// The printer's own setting comes before the environment's TMP, which
// serves when the printer's directory is missing.
TEST_P(TemporaryDirectoryFromPrinterData, NamesWhereThePagesAreSpooled) {
    const PrinterDataDirectory& sample = GetParam();
    TemporaryRoot root;
    ASSERT_TRUE(installPrinter());
    SpoolDirectory directory;
    // The device's printer as the engine hands it to the driver.
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &printer, &defaults));
    static_cast<TestOSFactory*>(GOSFactory::instance())->fHandle = printer;
    if (sample.location) {
        const std::filesystem::path chosen = directory.path() / sample.location;
        if (sample.made)
            std::filesystem::create_directory(chosen);
        std::u16string value;
        for (const char c : chosen.string())
            value.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        EXPECT_EQ(SetPrinterDataW(printer, u"TempDirectoryLocation", REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))),
                  ERROR_SUCCESS);
    }
    SpoolDevice device(1);
    GReverseFilter filter;
    auto commands = job(documentStart(device, {{setting::pageOrder, 1}}), 2);
    GCommand* end = commands.back();
    commands.pop_back();
    auto answers = feed(filter, commands);
    if (sample.spoolsIn) {
        std::error_code error;
        const auto pages =
            std::distance(std::filesystem::recursive_directory_iterator(directory.path() / sample.spoolsIn, error),
                          std::filesystem::recursive_directory_iterator());
        EXPECT_EQ(pages, 6) << "two pages, their font files, the job's folder and its lock";
    }
    answers.push_back(feed(filter, {end}).front());
    EXPECT_EQ(replayOf(answers), sample.replay);
    static_cast<TestOSFactory*>(GOSFactory::instance())->fHandle = nullptr;
    ClosePrinter(printer);
}

INSTANTIATE_TEST_SUITE_P(Cases, TemporaryDirectoryFromPrinterData, ::testing::ValuesIn(kPrinterDataDirectories),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

struct DamagedSpool {
    const char* name;
    /// The filter, the device's configuration and the document's settings
    /// that make it spool.
    std::unique_ptr<GPeripheral> (*filter)();
    std::vector<MPersistent*> (*printer)();
    Values document;
    unsigned pageCount;  // of the page file damaged
    const char* pageExtension;
    const char* folderExtension;
};

const DamagedSpool kDamagedSpools[] = {
    {"reverse", [] { return std::unique_ptr<GPeripheral>(new GReverseFilter(setting::reverseFilter)); },
     [] { return std::vector<MPersistent*>{}; }, {{setting::pageOrder, 1}}, 2, ".rpg", ".rdr"},
    {"copies", [] { return std::unique_ptr<GPeripheral>(new GCopyPageFilter(setting::copyPageFilter)); },
     [] { return std::vector<MPersistent*>{memoryTable()}; }, {{setting::copiesAsked, 3}, {setting::printerCopies, 1}, {setting::mediaTypeCode, kLowMemory}}, 2, ".cpg", ".cdr"},
    {"manual duplex", [] { return std::unique_ptr<GPeripheral>(new GManualDuplexFilter(0, 1110)); },
     [] { return std::vector<MPersistent*>{new GValueAttribute(3, 245), new GValueAttribute(0, 204)}; },
     {{setting::duplex, 2}}, 1, ".dpg", ".ddr"},
    {"booklet", [] { return std::unique_ptr<GPeripheral>(new GBookletFilter(setting::bookletFilter)); },
     [] { return std::vector<MPersistent*>{}; }, {{setting::booklet, 1}}, 2, ".pg", ".bdr"},
};

struct Damage {
    const char* name;
    void (*apply)(const std::filesystem::path& file);
};

const Damage kDamages[] = {
    {"cut", [](const std::filesystem::path& file) {
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
     }},
    {"flipped", [](const std::filesystem::path& file) {
         std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
         const auto at = static_cast<std::streamoff>(std::filesystem::file_size(file) * 3 / 4);
         bytes.seekg(at);
         const char old = static_cast<char>(bytes.get());
         bytes.seekp(at);
         bytes.put(static_cast<char>(old ^ 0x40));
     }},
    {"deleted", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
};

class DamagedPageFile : public ::testing::TestWithParam<std::tuple<DamagedSpool, Damage>> {};

// A page file damaged before the replay once read back as an empty page and
// the job went on without it; later, a check read every page before the
// replay and ended the job with a job abort that reported no failure. The
// pages are read once, by the later stages, which fail the job.
TEST_P(DamagedPageFile, FailsTheJobWhereTheLaterStagesReadItAndLeavesNoFile) {
    const auto& [spool, damage] = GetParam();
    SpoolDirectory directory;
    FilterTestDevice device(0, {});
    for (MPersistent* item : spool.printer())
        device.configuration()->add(item);
    const std::unique_ptr<GPeripheral> filter = spool.filter();
    auto* start = new GDocumentStart(u"doc", u"FILE:", &device, documentState(mediaOf(kLetter, 0)), 0);
    addValues(start, spool.document);
    auto commands = job(start, 3);
    GCommand* end = commands.back();
    commands.pop_back();
    auto answers = feed(*filter, commands);
    const auto file =
        directory.path() / (spoolStem(spool.folderExtension, 1, spool.pageCount) + spool.pageExtension);
    ASSERT_TRUE(std::filesystem::exists(file));
    damage.apply(file);
    {
        const GCountedRef replay = feed(*filter, {end}).front();
        GReducingFilter later(0);
        const GCountedRef read(later.processOrKeep(static_cast<GCommand*>(replay.get())));
        ASSERT_EQ(read->isA(), GErrorCommand::kClassNumber);
        EXPECT_EQ(static_cast<const GErrorCommand*>(read.get())->errorCode(), 2);
    }
    // The device answers the failure with a job abort.
    feed(*filter, {new GJobAbort(0)});
    answers.clear();
    device.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedPageFile, ::testing::Combine(::testing::ValuesIn(kDamagedSpools),
                                                                     ::testing::ValuesIn(kDamages)),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + " " +
                                                std::get<1>(info.param).name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace

namespace {

using namespace spooltest;

/// The fill rules a replay draws with, page by page as the later stages
/// read them: "0 1 | 1" for a page of two rectangles and one of one.
class FillRules {
public:
    void walk(const GCommand* command) {
        forEachLeaf(command, [this](const GCommand* leaf) { take(leaf); });
    }
    const std::string& line() const { return fLine; }

private:
    void take(const GCommand* command) {
        if (command->isA() == GPageEnd::kClassNumber)
            fLine += "|";
        if (!command->isKindOf(GGraphic::kClassNumber))
            return;
        const auto* bundle = static_cast<const GGraphicBundle*>(command->peekAttributes());
        const auto* fill = bundle ? dynamic_cast<const GFillMode*>(bundle->fillMode()) : nullptr;
        fLine += fill ? std::to_string(fill->fillRule()) : "?";
    }

    std::string fLine;
};

struct OrderedSpool {
    const char* name;
    std::unique_ptr<GPeripheral> (*filter)();
    Values document;
    const char* expected;
};

const OrderedSpool kOrderedSpools[] = {
    {"reverse", [] { return std::unique_ptr<GPeripheral>(new GReverseFilter(setting::reverseFilter)); }, {{setting::pageOrder, 1}}, "1|1|1|01|"},
    {"booklet", [] { return std::unique_ptr<GPeripheral>(new GBookletFilter(setting::bookletFilter)); }, {{setting::booklet, 1}}, "101|11|"},
};

class OrderedSpooling : public ::testing::TestWithParam<OrderedSpool> {};

// Page 1 draws with fill rule 0 and then 1; pages 2 to 4 draw on with rule
// 1, their bundles sharing page 1's last part as the device's do, so each
// is stored as "state unchanged". Replayed in another order, every page
// still draws with the rule it was spooled with.
TEST_P(OrderedSpooling, EachPageDrawsWithTheStateItWasSpooledWith) {
    SpoolDirectory directory;
    FilterTestDevice device(0, {});
    const std::unique_ptr<GPeripheral> filter = GetParam().filter();
    auto* start = new GDocumentStart(u"doc", u"FILE:", &device, documentState(mediaOf(kLetter, 0)), 0);
    addValues(start, GetParam().document);
    auto* clip = new GClipToPage(setting::clip);
    auto* ruleOne = new GFillMode(1, setting::fillMode);
    const GCountedRef parts[] = {GCountedRef(clip), GCountedRef(ruleOne)};
    const auto rectangle = [&](GAttribute* fill) {
        auto* bundle = new GGraphicBundle;
        bundle->setClip(clip);
        bundle->setFillMode(fill);
        return new GRectangleGraphic(GRect{100, 100, 400, 400}, bundle, 0);
    };
    std::vector<GCommand*> commands{start};
    for (int number = 1; number <= 4; ++number) {
        commands.push_back(pageStart(mediaOf(kLetter, 0)));
        if (number == 1)
            commands.push_back(rectangle(new GFillMode(0, setting::fillMode)));
        commands.push_back(rectangle(ruleOne));
        commands.push_back(new GPageEnd(0));
    }
    commands.push_back(new GDocumentEnd(0));
    const auto answers = feed(*filter, commands);
    FillRules rules;
    for (const GCountedRef& answer : answers)
        rules.walk(static_cast<const GCommand*>(answer.get()));
    EXPECT_EQ(rules.line(), GetParam().expected);
    device.downloadTable()->releaseAll();
}

INSTANTIATE_TEST_SUITE_P(Cases, OrderedSpooling, ::testing::ValuesIn(kOrderedSpools),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

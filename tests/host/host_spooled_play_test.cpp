// Jobs whose pages the driver spools, played on the PCL 5e printer in this
// process and read back as the printer reads them: the booklet's sheets and
// which pages each side carries, where the manual-duplex passes part, and
// the soft fonts of a reversed text job.
#include "host/install.h"
#include "platform/toolsh/file_system.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/local_time.h"
#include "platform/win32/system_random.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/host/sheet_count.h"
#include "tests/host/shipped_jobs.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"
#include "tests/support/pcl5e_reader.h"
#include "tests/support/pcl_soft_font_reader.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// The PCL 5e part of a job file: after the language switch, before the
/// job language's closing escape.
std::string spooledPclPart(const std::string& bytes) {
    const std::string enter = "@PJL ENTER LANGUAGE=PCL\r\n";
    const size_t start = bytes.find(enter);
    const size_t end = bytes.rfind("\x1B%-12345X@PJL EOJ");
    if (start == std::string::npos || end == std::string::npos || end < start)
        return {};
    return bytes.substr(start + enter.size(), end - start - enter.size());
}

/// A page as a sheet side shows it: the GL/2 scaling it is drawn under and
/// its rectangles (a bar and one mark per page number).
struct SpooledPlacedPage {
    std::vector<double> scaling;
    int rectangles = 0;
};

/// The pages of each sheet side, in the order they are drawn. The sheet's
/// own drawings (the borders) come under the unscaled scaling.
std::vector<std::vector<SpooledPlacedPage>> sheetSides(const PclReadResult& read) {
    const double unscaled = 1016.0 / 600.0;
    std::vector<std::vector<SpooledPlacedPage>> sides{{}};
    for (const PclToken& token : read.tokens) {
        if (token.kind == PclToken::Kind::Byte && token.byte == 0x0C) {
            sides.emplace_back();
        } else if (token.kind == PclToken::Kind::Gl2 && token.mnemonic == "SC") {
            std::vector<double> scaling;
            std::istringstream numbers(token.parameters);
            for (std::string number; std::getline(numbers, number, ',');)
                scaling.push_back(std::stod(number));
            if (scaling.size() == 5 && std::abs(scaling[1] - unscaled) > 1e-3 &&
                (sides.back().empty() || sides.back().back().scaling != scaling))
                sides.back().push_back({scaling, 0});
        } else if (token.kind == PclToken::Kind::Gl2 && token.mnemonic == "RR" && !sides.back().empty()) {
            ++sides.back().back().rectangles;
        }
    }
    sides.pop_back();
    return sides;
}

/// The rectangles of each page, by the form feeds that end them.
std::vector<int> marksPerPage(const PclReadResult& read) {
    std::vector<int> marks{0};
    for (const PclToken& token : read.tokens) {
        if (token.kind == PclToken::Kind::Byte && token.byte == 0x0C)
            marks.push_back(0);
        else if (token.kind == PclToken::Kind::Gl2 && token.mnemonic == "RR")
            ++marks.back();
    }
    marks.pop_back();
    return marks;
}

/// The first number the system's generator draws while a test pins it;
/// each draw after answers the next.
constexpr std::uint64_t kFirstDrawn = 0x9e3779b97f4a7c15;
/// The numbers the kernel-mode library draws before its spool claims a job:
/// it names the file that asks whether the directory takes files as its
/// spool begins.
constexpr unsigned kKernelProbeDraws = 1;

/// The stem of a job of the first device this process spools for: the
/// device handle, the process and the `draw`th number drawn since the pin,
/// in hexadecimal.
std::string jobStem(unsigned draw = 0) {
    char stem[48];
    std::snprintf(stem, sizeof stem, "1-%x-%llx", static_cast<unsigned>(::getpid()),
                  static_cast<unsigned long long>(kFirstDrawn + draw));
    return stem;
}

/// The stem of page `count` of that job in its folder of the `folder`
/// extension.
std::string pageStem(const char* folder, unsigned count, unsigned draw = 0) {
    char page[24];
    std::snprintf(page, sizeof page, "/%x", count);
    return jobStem(draw) + folder + page;
}

/// A gone job's folder of `draw`, as a killed job leaves it, with page 1's
/// two files.
void leaveFolder(const std::filesystem::path& spool, unsigned draw) {
    const std::filesystem::path folder = spool / (jobStem(draw) + ".rdr");
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    std::ofstream(spool / (pageStem(".rdr", 1, draw) + ".rpg")) << "left over";
    std::ofstream(spool / (pageStem(".rdr", 1, draw) + ".rft")) << "left over";
}

/// Two equal pages, printed last to first.
constexpr const char* kTwoPagesReversed = "document \"t\"\nreverse\npage 2\nrect 100 100 900 400 grey 50\n";

size_t entriesIn(const std::filesystem::path& directory) {
    std::error_code error;
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator(directory, error), std::filesystem::directory_iterator()));
}

class HostSpooledPlay : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        std::ostringstream out, errors;
        ASSERT_EQ(installPrinter({"Office Laser", "FILE:", kPdgr5Path, kModelFile}, out, errors), 0)
            << errors.str();
    }
    void TearDown() override { unpinClock(); }

    PlayedJob play(const std::string& script) { return playOnPrinter(fRoot.path(), script, "Office Laser"); }

    TemporaryRoot fRoot;
};

// Eight pages as a booklet: four landscape sheet sides, pages 8 | 1, 2 | 7,
// 6 | 3 and 4 | 5, the two pages of a side drawn at one scale, the left one
// first, the right one a half sheet further on.
TEST_F(HostSpooledPlay, TheBookletJobPrintsFourSheetSidesInFoldingOrder) {
    const PlayedJob played = play(shippedJob("booklet.job"));
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const PclReadResult pcl = readPcl5e(spooledPclPart(played.bytes));
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    const std::vector<std::vector<SpooledPlacedPage>> sides = sheetSides(pcl);
    ASSERT_EQ(sides.size(), 4u);
    const int expected[4][2] = {{8, 1}, {2, 7}, {6, 3}, {4, 5}};
    for (size_t side = 0; side < sides.size(); ++side) {
        SCOPED_TRACE(side);
        ASSERT_EQ(sides[side].size(), 2u);
        const SpooledPlacedPage& left = sides[side][0];
        const SpooledPlacedPage& right = sides[side][1];
        EXPECT_EQ(left.rectangles, 1 + expected[side][0]);
        EXPECT_EQ(right.rectangles, 1 + expected[side][1]);
        EXPECT_EQ(left.scaling[1], right.scaling[1]) << "one scale on a sheet";
        EXPECT_EQ(left.scaling[2], right.scaling[2]) << "side by side";
        // The right page lands a cell and a gap further right: the printable
        // width of a landscape Letter sheet, 6360 (the PCL logical page,
        // a fifth of an inch in from either edge), holds two cells and a
        // 30-pixel gap. A page's origin lands at the printable corner less
        // its scaling's first value, scaled.
        const double scale = left.scaling[1] / (1016.0 / 600.0);
        const double cell = (6360.0 - 30.0) / 2;
        EXPECT_NEAR((left.scaling[0] - right.scaling[0]) * scale, cell + 30.0, 5.0);
    }
    for (const PclToken* orientation : pcl.escapes('&', 'l', 'O'))
        EXPECT_EQ(orientation->value, "1") << "landscape sheets";
}

// A booklet's sheet order is its folding order, and which sheet comes out
// first its stacking setting's to decide: reversed, each sheet's back would
// print before its front. Asked for both, the driver prints the booklet
// alone, sheet for sheet.
TEST_F(HostSpooledPlay, AReversedBookletPrintsAsTheBookletAlone) {
    std::string reversed = shippedJob("booklet.job");
    const size_t firstPage = reversed.find("\npage");
    ASSERT_NE(firstPage, std::string::npos);
    reversed.insert(firstPage + 1, "reverse\n");
    const PlayedJob alone = play(shippedJob("booklet.job"));
    const PlayedJob both = play(reversed);
    ASSERT_EQ(both.exitCode, 0) << both.errors;
    const PclReadResult expected = readPcl5e(spooledPclPart(alone.bytes));
    const PclReadResult read = readPcl5e(spooledPclPart(both.bytes));
    ASSERT_TRUE(read.ok) << read.error << " at " << read.errorAt;
    const std::vector<std::vector<SpooledPlacedPage>> sides = sheetSides(read);
    const std::vector<std::vector<SpooledPlacedPage>> bookletSides = sheetSides(expected);
    ASSERT_EQ(sides.size(), 4u);
    ASSERT_EQ(bookletSides.size(), sides.size());
    for (size_t side = 0; side < sides.size(); ++side) {
        SCOPED_TRACE(side);
        ASSERT_EQ(sides[side].size(), bookletSides[side].size());
        for (size_t page = 0; page < sides[side].size(); ++page) {
            EXPECT_EQ(sides[side][page].rectangles, bookletSides[side][page].rectangles);
            EXPECT_EQ(sides[side][page].scaling, bookletSides[side][page].scaling);
        }
    }
}

// Five pages on both sides, by hand: the job header announces manual
// duplex; the first pass prints one side of every sheet (the even pages and
// the blank that evens the sheets, in the order this printer's bins and its
// default tray, Tray 1, give), then the 200 zero bytes that make the
// printer wait for the stack, then the second pass the other sides.
TEST_F(HostSpooledPlay, TheManualDuplexJobPrintsTwoPassesWithTheWaitBetween) {
    const PlayedJob played = play(shippedJob("duplex.job"));
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_NE(played.bytes.find("@PJL SET MANUALDUPLEX=ON\r\n"), std::string::npos);
    const std::string pcl = spooledPclPart(played.bytes);
    const size_t wait = pcl.find(std::string(200, '\0'));
    ASSERT_NE(wait, std::string::npos);
    const PclReadResult first = readPcl5e(pcl.substr(0, wait));
    ASSERT_TRUE(first.ok) << first.error << " at " << first.errorAt;
    const PclReadResult second = readPcl5e(pcl.substr(wait + 200));
    ASSERT_TRUE(second.ok) << second.error << " at " << second.errorAt;
    // A page draws its bar and one mark per page number; the blank nothing.
    EXPECT_EQ(marksPerPage(first), (std::vector<int>{0, 5, 3}));
    EXPECT_EQ(marksPerPage(second), (std::vector<int>{2, 4, 6}));
}

// The end-of-pass escape sent after the last page's end, as the
// user-interface library sends it: the first pass goes at once and the
// second at the document's end, both whole. Pages of rectangles alone once
// lost their second pass this way.
TEST_F(HostSpooledPlay, TheEndOfPassAfterTheLastPageSendsTheFirstPassAndKeepsTheSecond) {
    const PlayedJob played = play(shippedJob("duplex.job") + "atend duplexpass\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_NE(played.errors.find("host play: duplexpass: 1"), std::string::npos) << played.errors;
    const std::string pcl = spooledPclPart(played.bytes);
    const size_t wait = pcl.find(std::string(200, '\0'));
    ASSERT_NE(wait, std::string::npos);
    EXPECT_EQ(marksPerPage(readPcl5e(pcl.substr(0, wait))), (std::vector<int>{0, 5, 3}));
    EXPECT_EQ(marksPerPage(readPcl5e(pcl.substr(wait + 200))), (std::vector<int>{2, 4, 6}));
}

// Each page's downloaded-font state is spooled with it, so a page printed
// out of order still finds its fonts: every character the printer meets
// selects a soft font whose header, and the character itself, came
// earlier in the stream.
TEST_F(HostSpooledPlay, AReversedTextJobPrintsOnlyCharactersOfFontsSentBefore) {
    const PlayedJob played = play("document \"t\"\nreverse\n"
                                  "page\ntext 300 400 \"Page one\" font \"DejaVu Sans\" size 12\n"
                                  "page\ntext 300 400 \"Second page\" font \"DejaVu Serif\" size 14\n"
                                  "page\ntext 300 400 \"Third: xyz\" font \"DejaVu Sans\" size 12\n");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    const PclReadResult pcl = readPcl5e(spooledPclPart(played.bytes));
    ASSERT_TRUE(pcl.ok) << pcl.error << " at " << pcl.errorAt;
    ASSERT_TRUE(readSoftFonts(pcl).ok);
    std::map<std::int64_t, std::set<std::int64_t>> defined;  // characters by font id
    std::int64_t downloadId = -1;
    std::int64_t code = -1;
    std::optional<std::int64_t> selected;
    std::string printed;
    for (const PclToken& token : pcl.tokens) {
        if (token.kind == PclToken::Kind::Escape) {
            const std::string command{token.parameter, token.group, token.terminator};
            if (command == "*cD")
                downloadId = token.number();
            else if (command == ")sW")
                defined[downloadId];
            else if (command == "*cE")
                code = token.number();
            else if (command == "(sW" && defined.count(downloadId))
                defined[downloadId].insert(code);
            else if (token.parameter == '(' && token.group == 0 && token.terminator == 'X')
                selected = token.number();
            else if (token.parameter == '(' && token.group == 0)
                selected.reset();  // a symbol set: the printer's own fonts
        } else if (token.kind == PclToken::Kind::Byte && token.byte > 0x20) {
            printed.push_back(static_cast<char>(token.byte));
            ASSERT_TRUE(selected.has_value()) << "a character without a soft font: " << token.byte;
            ASSERT_TRUE(defined.count(*selected)) << "font " << *selected << " used before its header";
            EXPECT_TRUE(defined[*selected].count(token.byte))
                << "character " << token.byte << " of font " << *selected << " used before it was sent";
        }
    }
    EXPECT_EQ(printed, "Third:xyzSecondpagePageone") << "the pages last to first";
}

// Whatever stands at a name a spooled job will use in the temporary
// directory (a link to someone's file, a second name of it, a directory, a
// FIFO) is left as it is: the job prints with names of its own, and the
// file nothing of the job's should reach keeps its bytes.
class HostSpoolPlanted : public HostSpooledPlay {
protected:
    void SetUp() override {
        HostSpooledPlay::SetUp();
        fSpool = fRoot.path() / "spool";
        std::filesystem::create_directory(fSpool);
        fPrecious = fRoot.path() / "precious";
        std::ofstream(fPrecious) << "precious data";
        ASSERT_EQ(::setenv("TMP", fSpool.c_str(), 1), 0);
        pinGeneratedRandom(kFirstDrawn);
    }
    void TearDown() override {
        unpinGeneratedRandom();
        ::unsetenv("TMP");
        HostSpooledPlay::TearDown();
    }

    std::filesystem::path fSpool;
    std::filesystem::path fPrecious;
};

TEST_F(HostSpoolPlanted, AJobLeavesWhatStandsAtItsNamesAndPrints) {
    enum class Kind { kLink, kHardLink, kDirectory, kFifo };
    const Kind kinds[] = {Kind::kLink, Kind::kHardLink, Kind::kDirectory, Kind::kFifo};
    // The first job names of the reversing and the copying filter, which
    // claim their jobs in that order, each drawing again past the name it
    // meets: the first's lock, the next one's folder. A directory planted
    // there is the user's but open to others: no job's.
    const std::string names[] = {jobStem(0) + ".rlk", jobStem(1) + ".rdr", jobStem(3) + ".clk",
                                 jobStem(4) + ".cdr"};
    const std::string script = shippedJob("reverse.job");
    for (const Kind kind : kinds) {
        pinGeneratedRandom(kFirstDrawn);
        std::error_code ignored;
        for (const std::string& name : names) {
            const std::filesystem::path planted = fSpool / name;
            switch (kind) {
            case Kind::kLink: std::filesystem::create_symlink(fPrecious, planted); break;
            case Kind::kHardLink: std::filesystem::create_hard_link(fPrecious, planted); break;
            case Kind::kDirectory: std::filesystem::create_directory(planted); break;
            case Kind::kFifo: ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0); break;
            }
        }
        const PlayedJob played = play(script);
        const std::string trace = "planted kind " + std::to_string(static_cast<int>(kind));
        EXPECT_EQ(played.exitCode, 0) << trace << ": " << played.errors;
        EXPECT_EQ(occurrences(spooledPclPart(played.bytes), "\f"), 15u) << trace;
        std::ifstream precious(fPrecious, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(precious), {}), "precious data") << trace;
        size_t left = 0;
        for (const auto& entry : std::filesystem::directory_iterator(fSpool)) {
            ++left;
            EXPECT_NE(std::find(std::begin(names), std::end(names), entry.path().filename().string()), std::end(names))
                << trace << ": the job left " << entry.path();
            std::filesystem::remove(entry.path(), ignored);
        }
        EXPECT_EQ(left, std::size(names)) << trace << ": a planted name went";
    }
}

// A job that ended without removing its files (killed, or on a machine
// that stopped) once left names no later job would take again, and with
// every name of a page in use a reversed job failed at its first page as a
// full disk. A job's files whose lock no one holds are left over: the next
// job removes them, at every name, and prints.
TEST_F(HostSpoolPlanted, LeftoversAtEveryNameOfAPageGoAndTheJobPrints) {
    for (unsigned attempt = 0; attempt < 300; ++attempt) {
        std::ofstream(fSpool / (jobStem(attempt) + ".rlk"));
        leaveFolder(fSpool, attempt);
    }
    const PlayedJob played = play(kTwoPagesReversed);
    EXPECT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_EQ(occurrences(spooledPclPart(played.bytes), "\f"), 2u);
    EXPECT_EQ(entriesIn(fSpool), 0u);
}

// Every name a job draws held by a job of the user's that runs (the locks
// taken here as such a job takes them) leaves the job no file: it fails as
// one that cannot make a file, not as a full disk, and the held files stay.
// Only the user's own jobs can hold them: no one else can foresee them.
TEST_F(HostSpoolPlanted, APageWithEveryNameItDrawsHeldFailsAsNoFileCanBeMade) {
    std::vector<std::unique_ptr<RWFileLock>> held;
    for (unsigned attempt = 0; attempt < 256; ++attempt) {
        RWLockClaim claim = RWLockClaim::kFailed;
        held.push_back(RWCurrentFileSystem().claimLock((fSpool / (jobStem(attempt) + ".rlk")).c_str(), claim));
        ASSERT_TRUE(held.back());
    }
    const PlayedJob played = play(kTwoPagesReversed);
    EXPECT_NE(played.exitCode, 0);
    EXPECT_NE(played.errors.find("(error 82: "), std::string::npos) << played.errors;
    EXPECT_EQ(entriesIn(fSpool), 256u);
}

struct UnusableTmp {
    const char* name;
    /// Makes the unusable TMP at `path`.
    void (*make)(const std::filesystem::path& path);
    /// The error a job fails with when nothing after TMP serves.
    DWORD cause;
};

const UnusableTmp kUnusableTmps[] = {
    {"missing", [](const std::filesystem::path&) {}, 3},
    {"a plain file", [](const std::filesystem::path& path) { std::ofstream(path) << "x"; }, 3},
    {"read-only", [](const std::filesystem::path& path) {
         std::filesystem::create_directory(path);
         std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
     }, 5},
};

// An unusable TMP once failed a reversed job at its first page as a full
// disk (error 112), and the directories after it were never tried. The
// PCL 5e library goes on to TEMP and the spooler's directory; when none
// serves, the job fails with why TMP cannot. The PCL XL library never reads
// TMP: its own directories decide. A super-user writes into a read-only
// directory, so there TMP serves as it is.
TEST(HostSpoolTemporaryDirectory, EachUnusableTmpLeavesTheNextDirectoryOrFailsWithItsCause) {
    TemporaryRoot root;
    pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
    ASSERT_EQ(installModels({"pcl5e", "pclxl"}), "");
    const std::filesystem::path spooler = hostPath(u"\\SystemRoot\\System32\\Spool\\Printers");
    const std::filesystem::path tmp = root.path() / "tmp";
    ::unsetenv("TEMP");
    ASSERT_EQ(::setenv("TMP", tmp.c_str(), 1), 0);
    for (const UnusableTmp& kind : kUnusableTmps) {
        kind.make(tmp);
        const bool tmpServes = ::faccessat(AT_FDCWD, tmp.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
        for (const char* printer : {"Office Laser", "Office Laser XL"}) {
            const bool readsTmp = std::string(printer) == "Office Laser";
            const std::string trace = std::string(kind.name) + " TMP, " + printer;
            std::filesystem::create_directories(spooler);
            const PlayedJob served = playOnPrinter(root.path(), kTwoPagesReversed, printer);
            EXPECT_EQ(served.exitCode, 0) << trace << ": " << served.errors;
            EXPECT_EQ(entriesIn(spooler), 0u) << trace;
            // Nothing after TMP serves: a file where the spooler's
            // directory would be.
            std::filesystem::remove_all(spooler);
            std::ofstream(spooler) << "x";
            const PlayedJob failed = playOnPrinter(root.path(), kTwoPagesReversed, printer);
            if (readsTmp && tmpServes) {
                EXPECT_EQ(failed.exitCode, 0) << trace << ": " << failed.errors;
            } else {
                const DWORD cause = readsTmp ? kind.cause : 3;
                EXPECT_NE(failed.exitCode, 0) << trace;
                EXPECT_NE(failed.errors.find("(error " + std::to_string(cause) + ": "), std::string::npos)
                    << trace << ": " << failed.errors;
            }
            std::filesystem::remove(spooler);
        }
        std::error_code ignored;
        std::filesystem::permissions(tmp, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        EXPECT_LE(entriesIn(tmp), 0u) << kind.name << ": the job's files stay in TMP";
        std::filesystem::remove_all(tmp, ignored);
    }
    ::unsetenv("TMP");
    unpinClock();
}

// At a name a spooled job would take: a link that leads nowhere (the
// existence test followed it, and the name counted as failed: the job
// failed as a full disk), a link to the user's file (the kernel-mode
// library took it as its lock, locking and then deleting what it led to), a
// second name of that file, and a file the user may not write (the kernel
// library's existence test opened it for update). What another could have
// made stays, and the job takes names of its own; the user's own file at a
// gone job's lock name goes, and at a folder's name, where no job leaves a
// file, stays.
TEST(HostSpoolPlantedNames, EitherLibraryStepsAroundWhatStandsAtItsNamesAndPrints) {
    TemporaryRoot root;
    pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
    ASSERT_EQ(installModels({"pcl5e", "pclxl"}), "");
    ::unsetenv("TMP");
    ::unsetenv("TEMP");
    const std::filesystem::path spool = hostPath(u"\\SystemRoot\\System32\\Spool\\Printers");
    const std::filesystem::path victim = root.path() / "victim";
    enum class Kind { kDanglingLink, kLink, kHardLink, kReadOnly };
    struct Planted {
        const char* name;
        Kind kind;
        bool stays;
    };
    const Planted kinds[] = {
        {"dangling link", Kind::kDanglingLink, true},
        {"link", Kind::kLink, true},
        {"hard link", Kind::kHardLink, true},
        {"read-only file", Kind::kReadOnly, false},
    };
    const std::string script = "document \"t\"\nreverse\npage 3\nrect 100 100 900 400 grey 50\n";
    for (const char* printer : {"Office Laser", "Office Laser XL"}) {
        const unsigned draw = std::string(printer) == "Office Laser XL" ? kKernelProbeDraws : 0;
        const std::string names[] = {jobStem(draw) + ".rlk", jobStem(draw) + ".rdr"};
        for (const Planted& planted : kinds) {
            for (const std::string& name : names) {
                pinGeneratedRandom(kFirstDrawn);
                const std::string trace = std::string(printer) + ", " + planted.name + " at " + name;
                std::filesystem::create_directories(spool);
                std::ofstream(victim) << "victim's data";
                const std::filesystem::path at = spool / name;
                switch (planted.kind) {
                case Kind::kDanglingLink: std::filesystem::create_symlink("/nonexistent/file", at); break;
                case Kind::kLink: std::filesystem::create_symlink(victim, at); break;
                case Kind::kHardLink: std::filesystem::create_hard_link(victim, at); break;
                case Kind::kReadOnly:
                    std::ofstream(at) << "left over";
                    std::filesystem::permissions(at, std::filesystem::perms::owner_read);
                    break;
                }
                const PlayedJob played = playOnPrinter(root.path(), script, printer);
                EXPECT_EQ(played.exitCode, 0) << trace << ": " << played.errors;
                EXPECT_EQ(played.errors.find("(error 112: "), std::string::npos) << trace;
                EXPECT_EQ(fileText(victim), "victim's data") << trace;
                std::vector<std::string> left;
                for (const auto& entry : std::filesystem::directory_iterator(spool))
                    left.push_back(entry.path().filename().string());
                const bool stays = planted.stays || name.ends_with(".rdr");
                EXPECT_EQ(left, stays ? std::vector<std::string>{name} : std::vector<std::string>{}) << trace;
                std::filesystem::remove_all(spool);
            }
        }
    }
    unpinGeneratedRandom();
    unpinClock();
}

// Driver-made copies multiplied the pages past the job reader's bound:
// "copies 999", "reverse", "media 17" and "page 9999" spooled for hours.
// The bound counts the pages the job prints, copies included, on either
// library; within it the job prints.
TEST(HostSpoolPlantedNames, CopiesCountTowardsTheJobsPageBound) {
    TemporaryRoot root;
    ASSERT_EQ(installModels({"pcl5e", "pclxl"}), "");
    for (const char* printer : {"Office Laser", "Office Laser XL"}) {
        const PlayedJob refused = playOnPrinter(
            root.path(), "document \"t\"\ncopies 999\nreverse\nmedia 17\npage 9999\nrect 100 100 900 400 grey 50\n",
            printer);
        EXPECT_NE(refused.exitCode, 0) << printer;
        EXPECT_NE(refused.errors.find(":5: the job has more than 10000 pages"), std::string::npos)
            << printer << ": " << refused.errors;
        const PlayedJob printed = playOnPrinter(
            root.path(), "document \"t\"\ncopies 3\nreverse\nmedia 17\npage 2\nrect 100 100 900 400 grey 50\n", printer);
        EXPECT_EQ(printed.exitCode, 0) << printer << ": " << printed.errors;
    }
}

// A solid rectangle the driver copies itself came back into the rectangle
// filter with what the filter had put around it on every earlier copy: from
// 254 copies on the page could no longer be read and the job failed as a
// full disk ("(error 112)"). Every count prints its pages, on each printer
// and both graphics libraries, whatever fills the rectangle.
TEST(HostDriverCopies, EveryCountOfASolidRectanglesPagePrintsThatManyPages) {
    TemporaryRoot root;
    ASSERT_EQ(installModels({"pcl5e", "pclxl", "postscript"}) + installPrinters({userModeXLRequest()}), "");
    struct CopiesCase {
        int copies;
        const char* drawing;
    };
    const CopiesCase cases[] = {{253, "rect 100 100 2000 2000 grey 30"}, {254, "rect 100 100 2000 2000 grey 30"},
                                {256, "rect 100 100 2000 2000 grey 30"}, {999, "rect 100 100 2000 2000 grey 30"},
                                {255, "rect 100 100 2000 2000 grey 0"},  {255, "rect 100 100 2000 2000 grey 100"},
                                {255, "paint grey 50"}};
    for (const char* printer : {"Office Laser", "Office Laser XL", kUserModeXL, "Office Laser PS"}) {
        for (const CopiesCase& copies : cases) {
            SCOPED_TRACE(std::string(printer) + ", " + std::to_string(copies.copies) + " of " + copies.drawing);
            const PlayedJob played = playOnPrinter(root.path(),
                                                   "document \"t\"\nmedia 17\ncopies " +
                                                       std::to_string(copies.copies) + "\npage\n" + copies.drawing + "\n",
                                                   printer);
            ASSERT_EQ(played.exitCode, 0) << played.errors;
            const SheetCount read = sheetCount(printer, played.bytes);
            EXPECT_EQ(read.fault, "");
            EXPECT_EQ(read.sheets, copies.copies);
        }
    }
}

/// The names created in a watched directory.
class CreatedNames {
public:
    explicit CreatedNames(const std::filesystem::path& directory)
        : fWatch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fWatch < 0 || ::inotify_add_watch(fWatch, directory.c_str(), IN_CREATE) < 0)
            ADD_FAILURE() << "the directory cannot be watched";
    }
    ~CreatedNames() { ::close(fWatch); }
    /// The names created since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> names;
        alignas(inotify_event) char events[1 << 16];
        for (ssize_t got; (got = ::read(fWatch, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0)
                    names.emplace_back(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int fWatch;
};

// Names of the spool's forms under other stems that are not the user's own
// files once cost every job start a lock made for their stem and their
// files opened and locked: 100,000 of them made a plain two-page job take
// 16 s on one library and 25 s on the other. Another user's file (where
// the test may give one to another user), a link, a second name of a file
// and a directory are each looked at and left: a job that spools nothing
// makes no lock in the directory and leaves every such name.
TEST(HostSpoolStrangers, AJobStartLeavesStrangersNamesAloneAndMakesNoLockForThem) {
    TemporaryRoot root;
    ASSERT_EQ(installModels({"pcl5e", "pclxl"}), "");
    ::unsetenv("TMP");
    ::unsetenv("TEMP");
    const std::filesystem::path spool = hostPath(u"\\SystemRoot\\System32\\Spool\\Printers");
    std::filesystem::create_directories(spool);
    std::filesystem::permissions(spool, std::filesystem::perms::all);
    const std::filesystem::path victim = root.path() / "victim";
    std::ofstream(victim) << "victim's data";
    const bool otherUsers = ::geteuid() == 0;
    const char* extensions[] = {".rdr", ".cdr", ".bdr", ".ddr", ".rlk", ".blk"};
    std::vector<std::filesystem::path> planted;
    for (unsigned stem = 0; stem < 48; ++stem) {
        char name[48];
        std::snprintf(name, sizeof name, "1-%x-0%s", 0x100 + stem, extensions[stem % std::size(extensions)]);
        const std::string text = name;
        const std::filesystem::path at = spool / text;
        switch (stem % 4) {
        case 0: std::filesystem::create_hard_link(victim, at); break;
        case 1: std::filesystem::create_symlink(victim, at); break;
        case 2:
            // At a folder's name, another user's directory.
            if (!text.ends_with("lk") && !otherUsers)
                continue;
            std::filesystem::create_directory(at);
            if (!text.ends_with("lk")) {
                ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
            }
            break;
        case 3:
            if (!otherUsers)
                continue;
            std::ofstream(at) << "another user's";
            ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
            break;
        }
        planted.push_back(at);
    }
    for (const char* printer : {"Office Laser", "Office Laser XL"}) {
        CreatedNames created(spool);
        const PlayedJob played = playOnPrinter(root.path(), "document \"t\"\npage 2\nrect 100 100 900 400 grey 50\n", printer);
        EXPECT_EQ(played.exitCode, 0) << printer << ": " << played.errors;
        for (const std::string& name : created.take())
            EXPECT_FALSE(name.ends_with("lk")) << printer << " made the lock " << name;
        for (const std::filesystem::path& name : planted)
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(name))) << printer << ": " << name;
        EXPECT_EQ(entriesIn(spool), planted.size()) << printer;
    }
    EXPECT_EQ(fileText(victim), "victim's data");
}

// A gone job's lock at the first name the kernel-mode library's job draws,
// and its folder with its pages: the job takes the lock and the folder
// over and the pages go. It steps
// around the names held by jobs of the user's that run (the locks taken
// here as the user-mode library takes them), and with every name it draws
// held it fails as no file can be made.
TEST(HostSpoolKernelNames, LeftoversAtAPagesNamesGoAndEveryNameHeldFailsTheJob) {
    TemporaryRoot root;
    pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
    pinGeneratedRandom(kFirstDrawn);
    ASSERT_EQ(installModels({"pclxl"}), "");
    const std::filesystem::path spooler = hostPath(u"\\SystemRoot\\System32\\Spool\\Printers");
    std::filesystem::create_directories(spooler);
    std::ofstream(spooler / (jobStem(kKernelProbeDraws) + ".rlk"));
    leaveFolder(spooler, kKernelProbeDraws);
    for (unsigned count = 2; count <= 300; ++count) {
        std::ofstream(spooler / (pageStem(".rdr", count, kKernelProbeDraws) + ".rpg")) << "left over";
        std::ofstream(spooler / (pageStem(".rdr", count, kKernelProbeDraws) + ".rft")) << "left over";
    }
    const PlayedJob played = playOnPrinter(root.path(), kTwoPagesReversed, "Office Laser XL");
    EXPECT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_EQ(entriesIn(spooler), 0u) << "the gone job's lock and pages went, and no file of the job stays";
    std::filesystem::remove_all(spooler);
    std::filesystem::create_directories(spooler);
    std::vector<std::unique_ptr<RWFileLock>> held;
    for (unsigned attempt = 0; attempt < 256; ++attempt) {
        RWLockClaim claim = RWLockClaim::kFailed;
        held.push_back(RWCurrentFileSystem().claimLock(
            (spooler / (jobStem(kKernelProbeDraws + attempt) + ".rlk")).c_str(), claim));
        ASSERT_TRUE(held.back());
    }
    pinGeneratedRandom(kFirstDrawn);
    const PlayedJob refused = playOnPrinter(root.path(), kTwoPagesReversed, "Office Laser XL");
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.errors.find("(error 82: "), std::string::npos) << refused.errors;
    EXPECT_EQ(entriesIn(spooler), 256u);
    unpinGeneratedRandom();
    unpinClock();
}

}  // namespace

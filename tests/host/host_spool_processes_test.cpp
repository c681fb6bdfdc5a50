// Spooled jobs played as a user plays them: `host install` (which names the
// user-interface library as the driver's configuration file) and `host
// play`, each a process of its own, and the job files read back as the
// printers read them. Manual duplex through the library's end-of-pass
// escape, and two processes spooling into one state directory at once.
#include "framework/core/sanitized_build.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/registry.h"
#include "tests/pclxl/xl_protocol.h"
#include "tests/pclxl/xl_reader.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"
#include "tests/support/pcl5e_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct SpoolRun {
    int exitCode = -1;
    std::string out;
};

/// The host with `arguments`, its standard error into `errors`. The spool
/// directory is the state directory's own, whatever the test runner's
/// environment names.
FILE* startHost(const std::string& arguments, const std::filesystem::path& errors) {
    const std::string command = std::string("env -u TMP -u TEMP '") + kHostPath + "' " + arguments + " 2>'" +
                                errors.string() + "'";
    return ::popen(command.c_str(), "r");
}

/// This process's environment without TMP and TEMP, for a host started
/// with `execle`.
class HostEnvironment {
public:
    HostEnvironment() {
        for (char** variable = environ; *variable; ++variable) {
            const std::string text = *variable;
            if (!text.starts_with("TMP=") && !text.starts_with("TEMP="))
                fVariables.push_back(text);
        }
        for (std::string& text : fVariables)
            fPointers.push_back(text.data());
        fPointers.push_back(nullptr);
    }
    char* const* get() const { return fPointers.data(); }

private:
    std::vector<std::string> fVariables;
    std::vector<char*> fPointers;
};

std::string spooledFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The bytes of the job file whose path a host's run printed.
std::string printedBy(const SpoolRun& run) {
    std::string path = run.out;
    while (!path.empty() && path.back() == '\n')
        path.pop_back();
    return spooledFileText(path);
}

/// `host play` of `job` on `printer` in a host allowed `descriptors` open
/// files (0: as many as this process), and given none but its standard
/// three; what it printed (the job file's path) and its exit code. Its
/// standard error goes to `errors`. `beforeStart` learns the host's process
/// id before the host starts.
SpoolRun playGated(const std::filesystem::path& job, const std::string& printer, int descriptors,
                  const std::filesystem::path& errors, const std::function<void(pid_t)>& beforeStart) {
    const HostEnvironment environment;
    const std::filesystem::path out = errors.string() + ".out";
    const rlimit limit{static_cast<rlim_t>(descriptors), static_cast<rlim_t>(descriptors)};
    int gate[2];
    if (::pipe(gate) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        char go = 0;
        const int said = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int complained = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::read(gate[0], &go, 1) != 1 || said < 0 || complained < 0 || ::dup2(said, 1) < 0 ||
            ::dup2(complained, 2) < 0 || ::close_range(3, ~0U, 0) != 0 ||
            (descriptors > 0 && ::setrlimit(RLIMIT_NOFILE, &limit) != 0))
            ::_exit(126);
        ::execle(kHostPath, kHostPath, "play", job.c_str(), "--printer", printer.c_str(), nullptr,
                 environment.get());
        ::_exit(127);
    }
    ::close(gate[0]);
    beforeStart(child);
    const bool started = ::write(gate[1], "g", 1) == 1;
    ::close(gate[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {started && WIFEXITED(status) ? WEXITSTATUS(status) : -1, spooledFileText(out)};
}

SpoolRun playWithDescriptors(const std::filesystem::path& job, const std::string& printer, int descriptors,
                            const std::filesystem::path& errors) {
    return playGated(job, printer, descriptors, errors, [](pid_t) {});
}

/// Plays `job` on `printer` in a host of its own, without TMP or TEMP, its
/// output into `out` (none: nowhere), and answers its process id the moment
/// its first page file (named with `pageExtension`) stands in its folder
/// (named with `folderExtension`) in `spool`: a job while it spools.
/// `spooling` tells whether it got there before the host ended.
pid_t playUntilSpooling(const std::filesystem::path& job, const std::filesystem::path& spool,
                        const std::string& printer, const std::string& pageExtension,
                        const std::string& folderExtension, bool& spooling,
                        const std::filesystem::path& out = "/dev/null") {
    const HostEnvironment environment;
    spooling = false;
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, spool.c_str(), IN_CREATE) < 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const int said = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(said, 1);
        ::dup2(nowhere, 2);
        ::execle(kHostPath, kHostPath, "play", job.c_str(), "--printer", printer.c_str(), nullptr,
                 environment.get());
        ::_exit(127);
    }
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    while (!spooling) {
        pollfd waits[2] = {{watch, POLLIN, 0}, {ended, POLLIN, 0}};
        if (::poll(waits, ended >= 0 ? 2 : 1, -1) < 0 || (waits[1].revents & POLLIN))
            break;
        alignas(inotify_event) char events[4096];
        const ssize_t got = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            const std::string name = event->len ? event->name : "";
            if (name.ends_with(folderExtension))
                ::inotify_add_watch(watch, (spool / name).c_str(), IN_CREATE);
            spooling = spooling || name.ends_with(pageExtension);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (ended >= 0)
        ::close(ended);
    ::close(watch);
    return child;
}

/// The exit code of the host `child`, once it ended; -1 when it did not
/// end by itself.
int exitCodeOf(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Plays `job` as `playUntilSpooling` does and kills it the moment it
/// spools. False when the host ended before.
bool killWhileSpooling(const std::filesystem::path& job, const std::filesystem::path& spool,
                       const std::string& printer = "Office Laser", const std::string& pageExtension = ".rpg",
                       const std::string& folderExtension = ".rdr") {
    bool spooling = false;
    const pid_t child = playUntilSpooling(job, spool, printer, pageExtension, folderExtension, spooling);
    if (child < 0)
        return false;
    ::kill(child, SIGKILL);
    exitCodeOf(child);
    return spooling;
}

SpoolRun finishHost(FILE* pipe) {
    SpoolRun run;
    if (!pipe)
        return run;
    char chunk[256];
    while (const size_t count = std::fread(chunk, 1, sizeof chunk, pipe))
        run.out.append(chunk, count);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

/// A page as the printer drew it: how many rectangles it has (the bar and
/// one mark per page number; none on the blank that evens the sheets).
using Marks = std::vector<int>;

/// The pages of a PCL 5e part, by their GL/2 rectangles.
Marks pcl5ePages(const std::string& pcl, std::string& fault) {
    const PclReadResult read = readPcl5e(pcl);
    if (!read.ok) {
        fault = read.error + " at " + std::to_string(read.errorAt);
        return {};
    }
    Marks marks{0};
    for (const PclToken& token : read.tokens) {
        if (token.kind == PclToken::Kind::Byte && token.byte == 0x0C)
            marks.push_back(0);
        else if (token.kind == PclToken::Kind::Gl2 && token.mnemonic == "RR")
            ++marks.back();
    }
    marks.pop_back();
    return marks;
}

/// The characters each page of a PCL 5e part prints, spaces left out.
std::vector<std::string> pcl5ePageTexts(const std::string& pcl) {
    const PclReadResult read = readPcl5e(pcl);
    std::vector<std::string> texts{{}};
    for (const PclToken& token : read.tokens) {
        if (token.kind == PclToken::Kind::Byte && token.byte == 0x0C)
            texts.emplace_back();
        else if (token.kind == PclToken::Kind::Byte && token.byte > 0x20)
            texts.back().push_back(static_cast<char>(token.byte));
    }
    texts.pop_back();
    return texts;
}

/// The pages of a PCL XL stream, by their RectanglePath operators, and where
/// the printer is told to wait for the stack (a Comment between pages).
struct XLPasses {
    std::vector<Marks> passes{{}};
    std::string fault;
};

XLPasses pclXlPasses(const std::string& xl) {
    XLPasses result;
    const XLReadResult read = readXL(std::span(reinterpret_cast<const uint8_t*>(xl.data()), xl.size()));
    if (!read.fault.empty()) {
        result.fault = read.fault + " at " + std::to_string(read.faultOffset);
        return result;
    }
    bool inPage = false;
    for (const XLOp& op : read.ops) {
        if (op.code == xlop::kBeginPage) {
            inPage = true;
            result.passes.back().push_back(0);
        } else if (op.code == xlop::kEndPage) {
            inPage = false;
        } else if (op.code == xlop::kRectanglePath && inPage) {
            ++result.passes.back().back();
        } else if (op.code == xlop::kComment && !inPage) {
            result.passes.emplace_back();
        }
    }
    return result;
}

/// A job of `pages` numbered pages on both sides by hand; page n has a bar
/// and n marks, and with `text` a line naming it.
std::string duplexJob(int pages, bool text) {
    std::string script = "document \"Manual duplex\"\npaper Letter\nduplex long manual\n";
    for (int page = 1; page <= pages; ++page) {
        script += "page\nrect 600 600 4500 1200 grey 0\n";
        for (int mark = 0; mark < page; ++mark) {
            const int left = 600 + 450 * mark;
            script += "rect " + std::to_string(left) + " 5400 " + std::to_string(left + 300) + " 5700 grey 0\n";
        }
        if (text)
            script += "text 600 2000 \"Page " + std::to_string(page) + "\" font \"DejaVu Sans\" size 12\n";
    }
    return script;
}

/// Every page of an n-page job once, in any order, besides blanks.
void expectEveryPageOnce(const std::vector<Marks>& passes, int pages) {
    std::map<int, int> seen;
    for (const Marks& pass : passes) {
        for (const int marks : pass) {
            if (marks != 0)
                ++seen[marks - 1];
        }
    }
    std::map<int, int> expected;
    for (int page = 1; page <= pages; ++page)
        expected[page] = 1;
    EXPECT_EQ(seen, expected) << "page numbers by how often they printed";
}

class HostSpoolProcesses : public ::testing::Test {
protected:
    SpoolRun host(const std::string& arguments) {
        return finishHost(startHost(arguments, fRoot.path() / "errors.txt"));
    }
    std::string errors() const { return spooledFileText(fRoot.path() / "errors.txt"); }

    /// `host play` of `script`; the job file's bytes, or a failure.
    std::string play(const std::string& script, const std::string& options = {}) {
        const std::filesystem::path job = fRoot.path() / "job.job";
        std::ofstream(job, std::ios::binary) << script;
        const SpoolRun run = host("play '" + job.string() + "' " + options);
        EXPECT_EQ(run.exitCode, 0) << errors();
        return printedBy(run);
    }

    /// The kernel-mode flavour does not make its spool directory yet; the
    /// test makes it, as the print subsystem's set-up would.
    void makeSpoolDirectory() {
        std::filesystem::create_directories(hostPath(u"\\SystemRoot\\System32\\Spool\\Printers"));
    }

    TemporaryRoot fRoot;
};

/// The part of a job between the language switch and the closing escape.
std::string passesLanguagePart(const std::string& bytes, const std::string& language) {
    const std::string enter = "@PJL ENTER LANGUAGE=" + language + "\r\n";
    const size_t start = bytes.find(enter);
    const size_t end = bytes.rfind("\x1B%-12345X@PJL EOJ");
    if (start == std::string::npos || end == std::string::npos || end < start)
        return {};
    return bytes.substr(start + enter.size(), end - start - enter.size());
}

// The library's end-of-pass escape once sent the first pass, and the pages
// of the second pass, drawn with rectangles alone, were lost: the writer's
// merged rectangles changed the first pass's page files, and the read-back
// check before the second pass took them for damage.
TEST_F(HostSpoolProcesses, ManualDuplexPrintsBothPassesOnTheLaserWithItsLibrary) {
    ASSERT_EQ(host("install").exitCode, 0) << errors();
    for (const bool text : {false, true}) {
        for (int pages = 1; pages <= 7; ++pages) {
            SCOPED_TRACE(std::to_string(pages) + (text ? " pages with text" : " pages of rectangles"));
            const std::string pcl = passesLanguagePart(play(duplexJob(pages, text)), "PCL");
            ASSERT_FALSE(pcl.empty());
            const size_t wait = pcl.find(std::string(200, '\0'));
            std::vector<Marks> passes;
            std::string fault;
            if (pages == 1) {
                EXPECT_EQ(wait, std::string::npos) << "one side has no stack to turn";
                passes.push_back(pcl5ePages(pcl, fault));
            } else {
                ASSERT_NE(wait, std::string::npos);
                passes.push_back(pcl5ePages(pcl.substr(0, wait), fault));
                passes.push_back(pcl5ePages(pcl.substr(wait + 200), fault));
                EXPECT_EQ(passes[0].size(), passes[1].size()) << "one side of every sheet in each pass";
            }
            ASSERT_EQ(fault, "");
            expectEveryPageOnce(passes, pages);
        }
    }
}

TEST_F(HostSpoolProcesses, ManualDuplexPrintsBothPassesOnTheXLPrinterWithItsLibrary) {
    ASSERT_EQ(host("install --model pclxl").exitCode, 0) << errors();
    makeSpoolDirectory();
    for (const bool text : {false, true}) {
        for (int pages = 1; pages <= 7; ++pages) {
            SCOPED_TRACE(std::to_string(pages) + (text ? " pages with text" : " pages of rectangles"));
            const std::string xl = passesLanguagePart(play(duplexJob(pages, text), "--printer 'Office Laser XL'"), "PCLXL");
            ASSERT_FALSE(xl.empty());
            const XLPasses read = pclXlPasses(xl);
            ASSERT_EQ(read.fault, "");
            if (pages == 1) {
                EXPECT_EQ(read.passes.size(), 1u) << "one side has no stack to turn";
            } else {
                ASSERT_EQ(read.passes.size(), 2u);
                EXPECT_EQ(read.passes[0].size(), read.passes[1].size()) << "one side of every sheet in each pass";
            }
            expectEveryPageOnce(read.passes, pages);
        }
    }
}

/// A reversed job whose pages name themselves: page n has a bar and n
/// marks and its job's name in text.
std::string reversedJob(const std::string& name, int pages) {
    std::string script = "document \"" + name + "\"\npaper Letter\nreverse\n";
    for (int page = 1; page <= pages; ++page) {
        script += "page\nrect 600 600 4500 1200 grey 0\n";
        for (int mark = 0; mark < page; ++mark) {
            const int left = 300 + 150 * mark;
            script += "rect " + std::to_string(left) + " 5400 " + std::to_string(left + 100) + " 5700 grey 0\n";
        }
        script += "text 600 2000 \"" + name + "\" font \"DejaVu Sans\" size 12\n";
    }
    return script;
}

// Page files were named by device handle and page number alone, and every
// process's first device has handle 1: one job's page start deleted the
// other's live page file, and both jobs came out empty with exit code 0.
TEST_F(HostSpoolProcesses, TwoProcessesSpoolingAtOnceEachPrintTheirOwnPagesInOrder) {
    ASSERT_EQ(host("install").exitCode, 0) << errors();
    constexpr int kPages = 30;
    const std::string names[2] = {"Alpha", "Omega"};
    std::filesystem::path scripts[2];
    for (int job = 0; job < 2; ++job) {
        scripts[job] = fRoot.path() / (names[job] + ".job");
        std::ofstream(scripts[job], std::ios::binary) << reversedJob(names[job], kPages);
    }
    Marks expected(kPages);
    std::iota(expected.begin(), expected.end(), 2);
    std::reverse(expected.begin(), expected.end());
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        FILE* running[2];
        for (int job = 0; job < 2; ++job)
            running[job] = startHost("play '" + scripts[job].string() + "'",
                                     fRoot.path() / (names[job] + ".errors"));
        for (int job = 0; job < 2; ++job) {
            SCOPED_TRACE(names[job]);
            const SpoolRun run = finishHost(running[job]);
            ASSERT_EQ(run.exitCode, 0) << spooledFileText(fRoot.path() / (names[job] + ".errors"));
            const std::string pcl = passesLanguagePart(printedBy(run), "PCL");
            std::string fault;
            EXPECT_EQ(pcl5ePages(pcl, fault), expected) << "the job's pages, last to first";
            EXPECT_EQ(fault, "");
            EXPECT_EQ(pcl5ePageTexts(pcl), std::vector<std::string>(kPages, names[job])) << "no page of the other job";
        }
    }
    const std::filesystem::path spool = hostPath(u"\\SystemRoot\\System32\\Spool\\Printers");
    EXPECT_TRUE(!std::filesystem::exists(spool) || std::filesystem::is_empty(spool)) << "no file outlives its job";
}

// A job killed while it spooled left its page files for ever, and every
// later job of a process with the same id stepped around them. Files no
// running job holds are left over: the next job removes them and prints.
TEST_F(HostSpoolProcesses, AJobKilledWhileSpoolingLeavesNothingTheNextJobDoesNotRemove) {
    ASSERT_EQ(host("install").exitCode, 0) << errors();
    const std::filesystem::path spool = hostPath(u"\\SystemRoot\\System32\\Spool\\Printers");
    std::filesystem::create_directories(spool);
    const std::filesystem::path killed = fRoot.path() / "killed.job";
    std::ofstream(killed, std::ios::binary)
        << "document \"killed\"\nreverse\npage 9999\nrect 600 600 4500 1200 grey 0\n";
    ASSERT_TRUE(killWhileSpooling(killed, spool)) << "the host ended before it spooled";
    ASSERT_FALSE(std::filesystem::is_empty(spool)) << "the killed job left no file";
    std::string fault;
    EXPECT_EQ(pcl5ePages(passesLanguagePart(play(reversedJob("Next", 2)), "PCL"), fault), (Marks{3, 2}));
    EXPECT_EQ(fault, "");
    EXPECT_TRUE(std::filesystem::is_empty(spool)) << "the killed job's files stay";
}

/// What stands in `directory` and in its folders ("a.rdr", "a.rdr/1.rpg"):
/// each name and its permission bits.
std::map<std::string, std::filesystem::perms> entriesWithModes(const std::filesystem::path& directory) {
    std::map<std::string, std::filesystem::perms> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
        found[entry.path().lexically_relative(directory).string()] = entry.symlink_status().permissions();
    return found;
}

// Page and font files were made readable by every local user, and the
// kernel-mode library, which could list no directory, left a killed job's
// files for good. A job killed while a filter spools leaves files its user
// alone may read; the next job of either library, whatever its filter,
// removes every one.
TEST_F(HostSpoolProcesses, AKilledJobsFilesAreItsUsersAloneAndTheNextJobOfEitherLibraryRemovesThem) {
    ASSERT_EQ(host("install").exitCode, 0) << errors();
    ASSERT_EQ(host("install --model pclxl").exitCode, 0) << errors();
    makeSpoolDirectory();
    const std::filesystem::path spool = hostPath(u"\\SystemRoot\\System32\\Spool\\Printers");
    struct Killed {
        const char* script;
        const char* pageExtension;
        const char* folderExtension;
    };
    const Killed kinds[] = {
        {"document \"SECRET\"\nreverse\npage 9999\nrect 600 600 4500 1200 grey 0\n", ".rpg", ".rdr"},
        {"document \"SECRET\"\ncopies 2\nmedia 17\npage 4000\nrect 600 600 4500 1200 grey 0\n", ".cpg", ".cdr"},
    };
    const std::filesystem::path killed = fRoot.path() / "killed.job";
    for (const char* printer : {"Office Laser", "Office Laser XL"}) {
        for (const Killed& kind : kinds) {
            const std::string trace = std::string(printer) + ", " + kind.pageExtension;
            std::ofstream(killed, std::ios::binary) << kind.script;
            ASSERT_TRUE(killWhileSpooling(killed, spool, printer, kind.pageExtension, kind.folderExtension)) << trace;
            const auto left = entriesWithModes(spool);
            ASSERT_FALSE(left.empty()) << trace << ": the killed job left no file";
            for (const auto& [name, mode] : left)
                EXPECT_EQ(mode, name.ends_with(kind.folderExtension)
                                    ? std::filesystem::perms::owner_all
                                    : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
                    << trace << ": " << name;
            const std::string bytes = play(reversedJob("Next", 2), std::string("--printer '") + printer + "'");
            EXPECT_FALSE(bytes.empty()) << trace;
            EXPECT_TRUE(std::filesystem::is_empty(spool)) << trace << ": the killed job's files stay";
        }
    }
}

/// Another user's files at `paths`, made and held (locked) by this
/// process, never the job's: in a directory others may write, what the job
/// finds at a name it did not make is someone else's.
class ForeignFiles {
public:
    void hold(const std::filesystem::path& path) {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(descriptor, 0) << path;
        ASSERT_EQ(::flock(descriptor, LOCK_EX | LOCK_NB), 0) << path;
        fHeld.push_back({path, descriptor});
    }
    ~ForeignFiles() {
        for (const auto& [path, descriptor] : fHeld) {
            ::close(descriptor);
            std::filesystem::remove(path);
        }
    }
    /// The held names that no longer hold their file.
    std::vector<std::filesystem::path> gone() const {
        std::vector<std::filesystem::path> missing;
        for (const auto& [path, descriptor] : fHeld) {
            struct stat named {};
            struct stat held {};
            if (::lstat(path.c_str(), &named) != 0 || ::fstat(descriptor, &held) != 0 || named.st_ino != held.st_ino)
                missing.push_back(path);
        }
        return missing;
    }
    size_t size() const { return fHeld.size(); }

private:
    std::vector<std::pair<std::filesystem::path, int>> fHeld;
};

// A job's names were made of its process id and a try number: another user
// who made the 256 lock names a process would try (1-<pid>-0.rlk to
// 1-<pid>-ff.rlk) failed its reversed job with "(error 82)", and 64 files
// at the kernel-mode library's directory probe names (~<pid>-0.tmp to
// ~<pid>-3f.tmp) every spooled job of that process with "(error 3)". Names
// now hold a number no one can foresee: with every name that was
// predictable taken by another, in a directory everyone may write, reversed,
// copied and booklet jobs print on either library and leave those files.
TEST_F(HostSpoolProcesses, NamesOthersTookWhereTheyOnceWereForeseenLeaveEveryJobPrinting) {
    ASSERT_EQ(host("install").exitCode, 0) << errors();
    ASSERT_EQ(host("install --model pclxl").exitCode, 0) << errors();
    makeSpoolDirectory();
    const std::filesystem::path spool = hostPath(u"\\SystemRoot\\System32\\Spool\\Printers");
    std::filesystem::permissions(spool, std::filesystem::perms::all);
    const std::filesystem::path job = fRoot.path() / "job.job";
    const std::string pages = "page\nrect 600 600 4500 1200 grey 0\npage\nrect 600 600 2500 1200 grey 0\n";
    struct Job {
        const char* name;
        std::string script;
    };
    const Job jobs[] = {
        {"reversed", reversedJob("Planted", 3)},
        {"copies", "document \"t\"\ncopies 2\nmedia 17\n" + pages},
        {"booklet", "document \"t\"\nbooklet\n" + pages},
    };
    for (const char* printer : {"Office Laser", "Office Laser XL"}) {
        for (const Job& each : jobs) {
            const std::string trace = std::string(printer) + ", " + each.name;
            std::ofstream(job, std::ios::binary) << each.script;
            ForeignFiles planted;
            const auto plant = [&](pid_t host) {
                char name[48];
                for (unsigned probe = 0; probe < 64; ++probe) {
                    std::snprintf(name, sizeof name, "~%x-%x.tmp", static_cast<unsigned>(host), probe);
                    planted.hold(spool / name);
                }
                for (const char* lock : {".rlk", ".clk", ".blk"}) {
                    for (unsigned attempt = 0; attempt < 256; ++attempt) {
                        std::snprintf(name, sizeof name, "1-%x-%x%s", static_cast<unsigned>(host), attempt, lock);
                        planted.hold(spool / name);
                    }
                }
            };
            const SpoolRun run = playGated(job, printer, 0, fRoot.path() / "errors.txt", plant);
            EXPECT_EQ(run.exitCode, 0) << trace << ": " << errors();
            EXPECT_TRUE(planted.gone().empty()) << trace;
            EXPECT_EQ(entriesWithModes(spool).size(), planted.size()) << trace << ": the job left files";
        }
    }
}

// The kernel-mode library's file layer traced every file it opened and
// deleted into the engine's debug output: about 2 MB for a 3,000-page
// reversed job, never trimmed. The heap report stays; the per-file traces
// are dropped, as the delivered build drops them.
TEST_F(HostSpoolProcesses, ASpooledJobOnTheKernelLibraryLeavesTheHeapReportAndNoFileTraces) {
    ASSERT_EQ(host("install --model pclxl").exitCode, 0) << errors();
    makeSpoolDirectory();
    const std::filesystem::path job = fRoot.path() / "job.job";
    std::ofstream(job, std::ios::binary) << "document \"Traced\"\nreverse\npage 300\nrect 600 600 4500 1200 grey 0\n";
    ASSERT_EQ(playWithDescriptors(job, "Office Laser XL", 0, fRoot.path() / "errors.txt").exitCode, 0) << errors();
    std::string log;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fRoot.path())) {
        if (entry.path().filename() == "debug.log")
            log += spooledFileText(entry.path());
    }
    EXPECT_NE(log.find("MallocDebugReport"), std::string::npos);
    EXPECT_EQ(log.find("KMFileDelete"), std::string::npos);
    EXPECT_EQ(log.find("KMMapFileOpen"), std::string::npos);
    EXPECT_LT(log.size(), 20000u) << "the log grows with the pages";
}

/// A reversed job of `pages` pages; page n has n % 10 + 1 small marks, and
/// `text` when there is one.
std::string markedReversedJob(int pages, const std::string& text = {}) {
    std::string script = "document \"Marked\"\npaper Letter\nreverse\n";
    for (int page = 1; page <= pages; ++page) {
        script += "page\n";
        if (!text.empty())
            script += "text 600 2000 \"" + text + "\" font \"DejaVu Sans\" size 12\n";
        for (int mark = 0; mark <= page % 10; ++mark) {
            const int left = 300 + 150 * mark;
            script += "rect " + std::to_string(left) + " 600 " + std::to_string(left + 100) + " 700 grey 0\n";
        }
    }
    return script;
}

/// The marks of that job's pages, last to first.
Marks markedPagesReversed(int pages) {
    Marks marks;
    for (int page = pages; page >= 1; --page)
        marks.push_back(page % 10 + 1);
    return marks;
}

/// The pages of a job file as the printer named reads them: "Office Laser"
/// in PCL 5e, the PCL XL printers in one pass; `fault` tells what could
/// not be read.
Marks printedPages(const std::string& printer, const std::string& bytes, std::string& fault) {
    if (printer == "Office Laser")
        return pcl5ePages(passesLanguagePart(bytes, "PCL"), fault);
    XLPasses read = pclXlPasses(passesLanguagePart(bytes, "PCLXL"));
    fault = read.fault;
    return read.passes.front();
}

// Every live page file once held a descriptor for its lock: a reversed job
// of more pages than the process may open files failed at the page past
// the limit, reported as a full disk (under a limit of 64, at page 59).
// A job holds one lock, whatever its number of pages.
TEST_F(HostSpoolProcesses, AReversedJobOfMorePagesThanTheProcessMayOpenFilesPrintsEveryPage) {
    ASSERT_EQ(host("install").exitCode, 0) << errors();
    ASSERT_EQ(host("install --model pclxl").exitCode, 0) << errors();
    makeSpoolDirectory();
    constexpr int kPages = 100;
    constexpr int kDescriptors = 64;
    const std::filesystem::path job = fRoot.path() / "job.job";
    std::ofstream(job, std::ios::binary) << markedReversedJob(kPages);
    const std::filesystem::path said = fRoot.path() / "limited.txt";
    const auto printed = [&](const char* printer) {
        const SpoolRun run = playWithDescriptors(job, printer, kDescriptors, said);
        EXPECT_EQ(run.exitCode, 0) << printer << ": " << spooledFileText(said);
        return printedBy(run);
    };
    std::string fault;
    EXPECT_EQ(pcl5ePages(passesLanguagePart(printed("Office Laser"), "PCL"), fault), markedPagesReversed(kPages));
    EXPECT_EQ(fault, "");
    const XLPasses xl = pclXlPasses(passesLanguagePart(printed("Office Laser XL"), "PCLXL"));
    EXPECT_EQ(xl.fault, "");
    EXPECT_EQ(xl.passes, std::vector<Marks>{markedPagesReversed(kPages)});
    EXPECT_TRUE(std::filesystem::is_empty(hostPath(u"\\SystemRoot\\System32\\Spool\\Printers")));
}

// A spool file that could not be opened because the process may open no
// more files was reported as a full disk. From a limit too tight for the
// driver to start up to one that lets the job print, each job prints or
// fails with its cause, and the spool's opens fail as what they are.
TEST_F(HostSpoolProcesses, AJobShortOfDescriptorsFailsAsSuchNeverAsAFullDisk) {
    if (kAddressSanitizedBuild)
        GTEST_SKIP() << "the sanitizers' checks open files of their own, which limits this tight refuse";
    ASSERT_EQ(host("install").exitCode, 0) << errors();
    ASSERT_EQ(host("install --model pclxl").exitCode, 0) << errors();
    makeSpoolDirectory();
    const std::filesystem::path job = fRoot.path() / "job.job";
    std::ofstream(job, std::ios::binary) << markedReversedJob(2);
    const std::filesystem::path errors = fRoot.path() / "limited.txt";
    for (const char* printer : {"Office Laser", "Office Laser XL"}) {
        SCOPED_TRACE(printer);
        bool printed = false;
        bool shortOfDescriptors = false;
        for (int descriptors = 4; descriptors <= 12 && !printed; ++descriptors) {
            printed = playWithDescriptors(job, printer, descriptors, errors).exitCode == 0;
            const std::string said = spooledFileText(errors);
            shortOfDescriptors = shortOfDescriptors || said.find("(error 4: ") != std::string::npos;
            EXPECT_EQ(said.find("(error 112: "), std::string::npos) << descriptors << " descriptors: " << said;
        }
        EXPECT_TRUE(printed);
        EXPECT_TRUE(shortOfDescriptors) << "no limit met the spool's opens";
    }
    EXPECT_TRUE(std::filesystem::is_empty(hostPath(u"\\SystemRoot\\System32\\Spool\\Printers")));
}

/// The marks of a page of `markedReversedJob`, each printed `copies` times
/// in a row.
Marks repeated(const Marks& pages, int copies) {
    Marks marks;
    for (const int page : pages)
        marks.insert(marks.end(), static_cast<size_t>(copies), page);
    return marks;
}

// The copy filter kept every page of a reversed job open as it took them
// from the reverse filter, one descriptor a page, and a page it could then
// not open was taken for a piece of a page and dropped: a 100-page reversed
// job with three driver copies under a limit of 64 descriptors printed 165
// of its 300 pages and reported success. It now opens a page for its
// read-back alone and prints every copy of every page. From a limit too
// tight for the driver to start up to ones that let it print, each job
// prints every copy of every page or fails, never as a full disk: a copy
// filter that could not begin its spool once let the pages pass with no
// copies and reported success.
TEST_F(HostSpoolProcesses, AReversedJobWithDriverCopiesPrintsWholeOrFailsAsShortOfDescriptors) {
    if (kAddressSanitizedBuild)
        GTEST_SKIP() << "the sanitizers' checks open files of their own, which limits this tight refuse";
    ASSERT_EQ(host("install").exitCode, 0) << errors();
    ASSERT_EQ(host("install --model pclxl").exitCode, 0) << errors();
    makeSpoolDirectory();
    const std::filesystem::path job = fRoot.path() / "job.job";
    const std::filesystem::path said = fRoot.path() / "limited.txt";
    constexpr int kCopies = 3;
    const auto withCopies = [&](int pages) {
        std::string script = markedReversedJob(pages);
        script.insert(script.find("reverse\n"), "copies " + std::to_string(kCopies) + "\nmedia 17\n");
        std::ofstream(job, std::ios::binary) << script;
    };
    // The pages as the printer reads them, or nothing when the job failed.
    const auto printed = [&](const char* printer, int descriptors) -> std::optional<Marks> {
        const SpoolRun run = playWithDescriptors(job, printer, descriptors, said);
        if (run.exitCode != 0)
            return std::nullopt;
        std::string fault;
        const Marks marks = printedPages(printer, printedBy(run), fault);
        EXPECT_EQ(fault, "");
        return marks;
    };
    for (const char* printer : {"Office Laser", "Office Laser XL"}) {
        SCOPED_TRACE(printer);
        constexpr int kPages = 100;
        withCopies(kPages);
        EXPECT_EQ(printed(printer, 64), repeated(markedPagesReversed(kPages), kCopies)) << spooledFileText(said);
        constexpr int kFewPages = 3;
        withCopies(kFewPages);
        int printedWhole = 0;
        bool shortOfDescriptors = false;
        for (int descriptors = 4; descriptors <= 14 && printedWhole < 2; ++descriptors) {
            const std::optional<Marks> marks = printed(printer, descriptors);
            const std::string failure = spooledFileText(said);
            if (marks) {
                EXPECT_EQ(*marks, repeated(markedPagesReversed(kFewPages), kCopies)) << descriptors << " descriptors";
                ++printedWhole;
            } else {
                shortOfDescriptors = shortOfDescriptors || failure.find("(error 4: ") != std::string::npos;
                EXPECT_EQ(failure.find("(error 112: "), std::string::npos) << descriptors << " descriptors: " << failure;
            }
        }
        EXPECT_GT(printedWhole, 0);
        EXPECT_TRUE(shortOfDescriptors) << "no limit met the spool's opens";
    }
    EXPECT_TRUE(std::filesystem::is_empty(hostPath(u"\\SystemRoot\\System32\\Spool\\Printers")));
}

/// When another user replaces a spooled job's names in the shared
/// directory with links: each lock name as soon as it stands; or the job's
/// folder, moved aside once its first page file stands there (the job's
/// files open, and to be opened again), with the link put at its name.
enum class Planting { kEachNewLock, kTheFolderOnceItHoldsAPage };

/// That user, as a process of its own, planting links to `target` in
/// `directory` at the names of a reversed job until it is stopped. `stop`
/// answers the names replaced.
class LinkPlanter {
public:
    LinkPlanter(const std::filesystem::path& directory, const std::filesystem::path& target, Planting planting)
        : fDirectory(directory.string()), fTarget(target.string()), fPlanting(planting) {
        int ready[2];
        if (::pipe(fSwaps) != 0 || ::pipe(ready) != 0)
            return;
        fChild = ::fork();
        if (fChild == 0) {
            ::close(ready[0]);
            ::close(fSwaps[0]);
            plant(ready[1]);
        }
        ::close(ready[1]);
        ::close(fSwaps[1]);
        char go = 0;
        fWatching = ::read(ready[0], &go, 1) == 1;
        ::close(ready[0]);
    }
    ~LinkPlanter() { stop(); }

    bool watching() const { return fWatching; }

    int stop() {
        if (fChild > 0) {
            ::kill(fChild, SIGKILL);
            ::waitpid(fChild, nullptr, 0);
            fChild = -1;
            char counted[256];
            for (ssize_t got; (got = ::read(fSwaps[0], counted, sizeof counted)) > 0;)
                fCount += static_cast<int>(got);
            ::close(fSwaps[0]);
        }
        return fCount;
    }

private:
    static constexpr std::string_view kLock = ".rlk";
    static constexpr std::string_view kFolder = ".rdr";

    // The child's loop: system calls alone, on names built in place. The
    // folder is watched too, to see its first page (another user could
    // only wait a moment instead).
    [[noreturn]] void plant(int ready) {
        const int watch = ::inotify_init1(IN_CLOEXEC);
        if (watch < 0 || ::inotify_add_watch(watch, fDirectory.c_str(), IN_CREATE) < 0 || ::write(ready, "r", 1) != 1)
            ::_exit(1);
        alignas(inotify_event) char events[4096];
        char folder[4096] = {};
        int folderWatch = -1;
        for (;;) {
            const ssize_t got = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                const std::string_view name = event->len ? event->name : "";
                if (event->wd == folderWatch) {
                    if (folder[0] && moveAside(folder))
                        folder[0] = 0;
                } else if (fPlanting == Planting::kEachNewLock && name.ends_with(kLock)) {
                    swap(name);
                } else if (fPlanting == Planting::kTheFolderOnceItHoldsAPage && name.ends_with(kFolder) &&
                           folderWatch < 0 && pathOf(name, folder)) {
                    folderWatch = ::inotify_add_watch(watch, folder, IN_CREATE);
                }
            }
        }
    }

    // `directory/name` into `at`; false when it does not fit.
    bool pathOf(std::string_view name, char (&at)[4096]) const {
        if (fDirectory.size() + 1 + name.size() + 8 > sizeof at)
            return false;
        std::memcpy(at, fDirectory.data(), fDirectory.size());
        at[fDirectory.size()] = '/';
        std::memcpy(at + fDirectory.size() + 1, name.data(), name.size());
        at[fDirectory.size() + 1 + name.size()] = 0;
        return true;
    }

    // A link made beside the name is renamed over it, so the name is never
    // missing on the way.
    void swap(std::string_view name) {
        char at[4096];
        char link[4096];
        if (!pathOf(name, at))
            return;
        const size_t length = std::strlen(at);
        std::memcpy(link, at, length);
        std::memcpy(link + length, ".lnk", 5);
        if (::symlink(fTarget.c_str(), link) == 0 && ::rename(link, at) == 0)
            counted();
    }

    // The folder at `at` goes to `at`.moved and the link takes its name.
    bool moveAside(const char* at) {
        char moved[4096];
        const size_t length = std::strlen(at);
        std::memcpy(moved, at, length);
        std::memcpy(moved + length, ".moved", 7);
        if (::rename(at, moved) != 0 || ::symlink(fTarget.c_str(), at) != 0)
            return false;
        counted();
        return true;
    }

    void counted() {
        if (::write(fSwaps[1], "s", 1) != 1)
            ::_exit(1);
    }

    std::string fDirectory;
    std::string fTarget;
    Planting fPlanting;
    int fSwaps[2] = {-1, -1};
    pid_t fChild = -1;
    bool fWatching = false;
    int fCount = 0;
};

/// Names `directory` as the printer's temporary directory (printer data
/// "TempDirectoryLocation").
bool setTempDirectoryLocation(const char16_t* printer, const std::filesystem::path& directory) {
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(printer, &handle, &defaults))
        return false;
    const std::u16string value = widenText(directory.string(), CP_UTF8);
    const DWORD set = SetPrinterDataW(handle, u"TempDirectoryLocation", REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                      static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    ClosePrinter(handle);
    return set == ERROR_SUCCESS;
}

/// Makes `shared` a directory every user may write (mode 0777, no sticky
/// bit) and the temporary directory of both printers.
bool makeSharedTempDirectory(const std::filesystem::path& shared) {
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, std::filesystem::perms::all);
    return setTempDirectoryLocation(u"Office Laser", shared) && setTempDirectoryLocation(u"Office Laser XL", shared);
}

// The printer's temporary directory may be any directory, one where every
// user may make and replace names (mode 0777, no sticky bit). Another user
// there who replaced each new page and font name of a reversed job with a
// link while it ran had the kernel-mode library grow, cut and close its
// files by their names, through the link: a file of that user's received
// the job's pages, with their text, and a file of the victim's outside the
// directory was overwritten with the font state or cut to a page's length.
// Each job now keeps its files in a folder of its own, its user's alone,
// held open and reached through that hold alone: a link put at its lock's
// name, or at its folder's name with the folder moved aside once it holds
// a page, receives nothing of the job. The job prints its twenty pages last
// to first on either library, the links' targets keep their bytes (another
// user's directory stays empty) and the folder moved aside is left empty.
TEST_F(HostSpoolProcesses, LinksPutAtTheNamesOfASpooledJobsFilesReceiveNothingOfIt) {
    ASSERT_EQ(host("install").exitCode, 0) << errors();
    ASSERT_EQ(host("install --model pclxl").exitCode, 0) << errors();
    const std::filesystem::path shared = fRoot.path() / "shared";
    ASSERT_TRUE(makeSharedTempDirectory(shared));
    constexpr int kPages = 20;
    const std::filesystem::path job = fRoot.path() / "salaries.job";
    std::ofstream(job, std::ios::binary) << markedReversedJob(kPages, "SECRET SALARY 12345");
    const std::filesystem::path ownFile = fRoot.path() / "another user's file";
    const std::filesystem::path ownDirectory = fRoot.path() / "another user's directory";
    const std::filesystem::path victimsFile = fRoot.path() / "victim's file";
    const auto victims = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    const struct {
        const char* name;
        Planting planting;
        std::filesystem::path target;
        std::filesystem::perms mode;
    } attacks[] = {
        {"each new lock name, links to a file of the other user's", Planting::kEachNewLock, ownFile,
         std::filesystem::perms::all},
        {"each new lock name, links to a file of the victim's", Planting::kEachNewLock, victimsFile, victims},
        {"the folder moved aside, a link to a directory of the other user's", Planting::kTheFolderOnceItHoldsAPage,
         ownDirectory, std::filesystem::perms::all},
        {"the folder moved aside, a link to a file of the victim's", Planting::kTheFolderOnceItHoldsAPage,
         victimsFile, victims},
    };
    const std::string kept = "nothing of the job\n";
    for (const char* printer : {"Office Laser", "Office Laser XL"}) {
        for (const auto& attack : attacks) {
            SCOPED_TRACE(std::string(printer) + ", " + attack.name);
            const bool directory = attack.target == ownDirectory;
            if (directory)
                std::filesystem::create_directory(attack.target);
            else
                std::ofstream(attack.target, std::ios::binary) << kept;
            std::filesystem::permissions(attack.target, attack.mode);
            LinkPlanter planter(shared, attack.target, attack.planting);
            ASSERT_TRUE(planter.watching());
            const SpoolRun run = host("play '" + job.string() + "' --printer '" + printer + "'");
            EXPECT_GT(planter.stop(), 0) << "no name was replaced";
            if (directory) {
                EXPECT_TRUE(std::filesystem::is_empty(attack.target)) << "the other user's directory received a file";
            } else {
                const std::string targetBytes = spooledFileText(attack.target);
                EXPECT_TRUE(targetBytes == kept) << "the link's target now holds " << targetBytes.size() << " bytes";
            }
            for (const auto& entry : std::filesystem::directory_iterator(shared)) {
                if (entry.path().extension() == ".moved") {
                    EXPECT_EQ(entry.status().permissions(), std::filesystem::perms::owner_all);
                    EXPECT_TRUE(std::filesystem::is_empty(entry.path())) << "the job's files stay";
                }
            }
            EXPECT_EQ(run.exitCode, 0) << errors();
            if (run.exitCode == 0) {
                std::string fault;
                EXPECT_EQ(printedPages(printer, printedBy(run), fault), markedPagesReversed(kPages)) << fault;
            }
            for (const auto& entry : std::filesystem::directory_iterator(shared))
                std::filesystem::remove_all(entry.path());
            std::filesystem::remove_all(attack.target);
        }
    }
}

// In a directory every user may write, without the sticky bit, anyone may
// remove any name there. A job start took a folder whose lock name was
// gone for a gone job's and emptied it while its job still ran: a reversed
// job failed as a full disk ("(error 112)"), and one whose copies the
// driver made printed part of its pages and reported success. A job start
// now judges a folder by the hold on the folder itself, which no other user
// can take or undo: with the running job's lock name removed and another
// job played to its end meanwhile, the running job prints every page, on
// either library.
TEST_F(HostSpoolProcesses, AJobStartNeverTakesTheFolderOfAJobThatRunsWhoseLockNameAnotherRemoved) {
    ASSERT_EQ(host("install").exitCode, 0) << errors();
    ASSERT_EQ(host("install --model pclxl").exitCode, 0) << errors();
    const std::filesystem::path shared = fRoot.path() / "shared";
    ASSERT_TRUE(makeSharedTempDirectory(shared));
    constexpr int kPages = 40;
    const std::filesystem::path running = fRoot.path() / "running.job";
    const std::filesystem::path next = fRoot.path() / "next.job";
    std::ofstream(next, std::ios::binary) << reversedJob("Next", 2);
    const std::filesystem::path said = fRoot.path() / "running.out";
    for (const char* printer : {"Office Laser", "Office Laser XL"}) {
        for (const int copies : {1, 3}) {
            SCOPED_TRACE(std::string(printer) + ", " + std::to_string(copies) + " copies");
            std::string script = markedReversedJob(kPages);
            if (copies > 1)
                script.insert(script.find("reverse\n"), "copies " + std::to_string(copies) + "\nmedia 17\n");
            std::ofstream(running, std::ios::binary) << script;
            bool spooling = false;
            const pid_t job = playUntilSpooling(running, shared, printer, ".rpg", ".rdr", spooling, said);
            ASSERT_GT(job, 0);
            ASSERT_TRUE(spooling) << "the host ended before it spooled";
            ::kill(job, SIGSTOP);
            int removed = 0;
            for (const auto& entry : std::filesystem::directory_iterator(shared))
                removed += entry.path().extension() == ".rlk" && std::filesystem::remove(entry.path());
            EXPECT_EQ(removed, 1) << "the running job's lock name";
            const SpoolRun other = host("play '" + next.string() + "' --printer '" + printer + "'");
            EXPECT_EQ(other.exitCode, 0) << errors();
            ::kill(job, SIGCONT);
            const int exitCode = exitCodeOf(job);
            EXPECT_EQ(exitCode, 0) << "the running job failed";
            if (exitCode == 0) {
                std::string fault;
                EXPECT_EQ(printedPages(printer, printedBy({0, spooledFileText(said)}), fault),
                          repeated(markedPagesReversed(kPages), copies))
                    << fault;
            }
            EXPECT_TRUE(std::filesystem::is_empty(shared)) << "the running job's files stay";
            for (const auto& entry : std::filesystem::directory_iterator(shared))
                std::filesystem::remove_all(entry.path());
        }
    }
}

/// A job's files and the job's end on a file system of its own size.
struct SmallDiskRun {
    int exitCode = -1;
    std::string errors;
    std::vector<std::string> left;  // what the job left in the temporary directory
    std::string printed;            // the job file's bytes, when it printed
};

/// Runs `script` in sh, with `$disk` the folder of a file system of `kib`
/// KiB (a tmpfs in a private user and mount namespace, gone with the
/// process) and "$1"... the `arguments`; nothing when this system lets no
/// user make one.
std::optional<SpoolRun> runOnSmallDisk(int kib, const std::filesystem::path& disk, const std::string& script,
                                      const std::vector<std::string>& arguments) {
    std::filesystem::create_directories(disk);
    std::string command = "unshare --user --map-root-user --mount sh -c 'mount -t tmpfs -o size=\"$1\"k tmpfs "
                          "\"$2\" || exit 97; disk=\"$2\"; shift 2; " +
                          script + "' sh " + std::to_string(kib) + " '" + disk.string() + "'";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    SpoolRun run = finishHost(::popen((command + " 2>/dev/null").c_str(), "r"));
    if (run.exitCode == 97)
        return std::nullopt;
    return run;
}

/// `host play` of `job` with the temporary directory on a file system of
/// `kib` KiB; nothing when this system lets no user make one.
std::optional<SmallDiskRun> playOnSmallDisk(const std::filesystem::path& job, int kib,
                                            const std::filesystem::path& scratch) {
    const std::filesystem::path errors = scratch / "disk-errors.txt";
    const std::filesystem::path jobFile = scratch / "disk-job-file.txt";
    const std::optional<SpoolRun> run =
        runOnSmallDisk(kib, scratch / "disk",
                       "env -u TEMP TMP=\"$disk\" \"$1\" play \"$2\" >\"$4\" 2>\"$3\"; code=$?; "
                       "ls -A \"$disk\"; exit $code",
                       {kHostPath, job.string(), errors.string(), jobFile.string()});
    if (!run || !std::filesystem::exists(errors))
        return std::nullopt;
    SmallDiskRun result{run->exitCode, spooledFileText(errors), {}, {}};
    std::filesystem::remove(errors);
    if (run->exitCode == 0) {
        std::string path = spooledFileText(jobFile);
        while (!path.empty() && path.back() == '\n')
            path.pop_back();
        result.printed = spooledFileText(path);
    }
    std::filesystem::remove(jobFile);
    std::istringstream names(run->out);
    for (std::string name; std::getline(names, name);)
        result.left.push_back(name);
    return result;
}

// A full disk while a spooling filter writes its page files fails the job
// where the disk filled, with the status that says so, and leaves no file
// behind. Each page claims a page file and a font file, a 4 KiB block
// each: a disk of 8 KiB takes the first page alone. One of 8 KiB a page
// takes every page, and the replay at the document's end needs no more
// (each page is read back once and the later stages' changes stay in
// memory; they were once written back into the files and filled it): the
// job prints every page as it does on a disk with room, and leaves no file
// behind. A booklet still writes the outer sheets' tray and media type
// into their page files before its replay, and fails there when the disk
// is full.
TEST_F(HostSpoolProcesses, AFullDiskWhileAFilterSpoolsFailsTheJobAndAReplayThatWritesNothingPrintsLeavingNoFile) {
    ASSERT_EQ(host("install").exitCode, 0) << errors();
    const auto shipped = [](const char* name) { return spooledFileText(std::string(kSourceDir) + "/host/jobs/" + name); };
    const auto edited = [](std::string script, const std::string& from, const std::string& to) {
        return script.replace(script.find(from), from.size(), to);
    };
    struct Job {
        const char* what;
        std::string script;
        int pages;
        bool writesBeforeReplay;
    };
    const std::vector<Job> jobs = {
        {"reverse", edited(shipped("reverse.job"), "copies 3\n", ""), 5, false},
        {"copies", edited(shipped("reverse.job"), "reverse\n", ""), 5, false},
        {"manual duplex", shipped("duplex.job"), 5, false},
        {"booklet", shipped("booklet.job"), 8, true},
        {"booklet by hand on both sides", edited(shipped("booklet.job"), "booklet\n", "booklet\nduplex long manual\n"),
         8, true}};
    const std::filesystem::path job = fRoot.path() / "job.job";
    for (const Job& j : jobs) {
        std::ofstream(job, std::ios::binary) << j.script;
        for (const bool replaying : {false, true}) {
            SCOPED_TRACE(std::string(j.what) + (replaying ? ", replaying" : ", spooling"));
            const std::optional<SmallDiskRun> run = playOnSmallDisk(job, replaying ? 8 * j.pages : 8, fRoot.path());
            if (!run)
                GTEST_SKIP() << "no user may make a file system of a chosen size here";
            const bool fails = !replaying || j.writesBeforeReplay;
            EXPECT_EQ(run->exitCode, fails ? 1 : 0) << run->errors;
            if (fails) {
                const std::string failed = replaying ? "refused DrvEndDoc (error 112: " : "refused page 2 (error 112: ";
                EXPECT_NE(run->errors.find(failed), std::string::npos) << run->errors;
            } else {
                const std::string printed = passesLanguagePart(run->printed, "PCL");
                EXPECT_FALSE(printed.empty());
                EXPECT_TRUE(printed == passesLanguagePart(play(j.script), "PCL")) << "not as printed with room";
            }
            EXPECT_EQ(run->left, std::vector<std::string>{});
        }
    }
}

// A full disk under the state directory failed the play as cancelled and
// kept the half-written job file, which left the disk full: every later
// job failed at its first page. The play names the full disk, the job's
// file goes, and the next job prints. The state directory takes about 100
// KiB of the 256; the big job needs more than the rest.
TEST_F(HostSpoolProcesses, AFullDiskUnderTheStateDirectoryIsNamedAndTheNextJobPrints) {
    const std::filesystem::path big = fRoot.path() / "big.job";
    const std::filesystem::path small = fRoot.path() / "small.job";
    std::ofstream(big, std::ios::binary) << "document \"big\"\npage 2000\nrect 100 100 4000 4000 grey 50\n";
    std::ofstream(small, std::ios::binary) << "document \"small\"\npage\nrect 100 100 4000 4000 grey 50\n";
    const std::filesystem::path bigErrors = fRoot.path() / "big-errors.txt";
    const std::filesystem::path smallErrors = fRoot.path() / "small-errors.txt";
    const std::optional<SpoolRun> run = runOnSmallDisk(
        256, fRoot.path() / "disk",
        "export PD_ROOT=\"$disk/state\"; \"$1\" install >/dev/null 2>&1 || exit 96; "
        "\"$1\" play \"$2\" >/dev/null 2>\"$4\"; echo \"big $?\"; ls -A \"$PD_ROOT/jobs/1\"; "
        "\"$1\" play \"$3\" >/dev/null 2>\"$5\"; echo \"small $?\"; ls -A \"$PD_ROOT/jobs/2\"",
        {kHostPath, big.string(), small.string(), bigErrors.string(), smallErrors.string()});
    if (!run)
        GTEST_SKIP() << "no user may make a file system of a chosen size here";
    EXPECT_EQ(run->out, "big 1\nsmall 0\ndata\n") << "the big job's file goes, the small one's stays";
    const std::string failed = spooledFileText(bigErrors);
    EXPECT_NE(failed.find("host play: the disk of the state directory "), std::string::npos) << failed;
    EXPECT_NE(failed.find(" is full: the job was not kept (error 112: there is not enough space on the disk)\n"),
              std::string::npos)
        << failed;
    EXPECT_EQ(spooledFileText(smallErrors), "host play: page 1 of 1 sent\n");
}

}  // namespace

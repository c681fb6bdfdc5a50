#include "platform/toolsh/file.h"
#include "platform/toolsh/file_system.h"
#include "platform/toolsh/vstream.h"

#include "tests/kernel/file_fixture.h"

#include <gmock/gmock.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using Bytes = std::vector<std::uint8_t>;

/// What another user of a shared directory may put at the name of a file
/// the job made, once the file itself is moved aside.
enum class Swap { kLinkToAnothersFile, kAnotherFileOfTheJob };

class KernelKitFile : public KernelFileTest {
protected:
    /// Runs the contract of a made file on `files`, in `folder`.
    static void expectMadeFileHeldByItsHandle(RWFileSystem& files, const std::filesystem::path& folder, Swap swap);
};

TEST_F(KernelKitFile, TheKitsFilesGoThroughTheLayerWhileItRuns) {
    const std::string file = path("kit.bin");
    {
        RWFile out(file.c_str());
        ASSERT_TRUE(out.isValid());
        EXPECT_TRUE(out.IsEmpty());
        RWbostream stream(out);
        stream << std::uint32_t{0x01020304} << std::int16_t{-2} << 1.5f;
        EXPECT_EQ(out.CurOffset(), 10u);
        EXPECT_TRUE(out.SeekToBegin());
        EXPECT_EQ(out.bytesLeft(), 10u);
        std::uint8_t first = 0;
        EXPECT_TRUE(out.read(&first, 1));
        EXPECT_EQ(first, 0x04);
        EXPECT_TRUE(out.SeekToEnd());
        EXPECT_TRUE(out.write(reinterpret_cast<const std::uint8_t*>("!"), 1));
        // While open the mapped file holds its growth slack.
        EXPECT_EQ(sizeOf(file), 4096u);
    }
    EXPECT_EQ(contents(file), (Bytes{4, 3, 2, 1, 0xFE, 0xFF, 0x00, 0x00, 0xC0, 0x3F, '!'}));
    EXPECT_TRUE(RWFile::Exists(file.c_str()));
    EXPECT_FALSE(RWFile::Exists(path("none").c_str()));
}

TEST_F(KernelKitFile, ReadingPastTheEndFailsAndASeekRecovers) {
    const std::string file = path("short.bin");
    writeFile(file, Bytes{1, 2, 3});
    RWFile in(file.c_str(), "rb");
    ASSERT_TRUE(in.isValid());
    std::uint8_t bytes[4] = {};
    EXPECT_FALSE(in.read(bytes, 4));
    EXPECT_FALSE(in.SeekTo(std::uint64_t{1} << 40));
    EXPECT_TRUE(in.SeekTo(1));
    EXPECT_TRUE(in.read(bytes, 2));
    EXPECT_EQ(bytes[1], 3);
    EXPECT_EQ(in.bytesLeft(), 0u);
}

TEST_F(KernelKitFile, AfterStopTheKitsFilesAreTheHostsAgain) {
    stop();
    clearDebugText();
    const std::string file = path("host.bin");
    {
        RWFile out(file.c_str(), "wb");
        ASSERT_TRUE(out.isValid());
        EXPECT_TRUE(out.write(reinterpret_cast<const std::uint8_t*>("ab"), 2));
        EXPECT_TRUE(out.Flush());
        EXPECT_EQ(sizeOf(file), 2u);
    }
    EXPECT_EQ(debugText(), "");
}

}  // namespace

// What another user may plant at a name in a shared directory: a link
// (leading to a file of the user's, or nowhere) or a second name of a file.
// The layer opens every name as itself: a link or a second name at a lock's
// name holds it (the layer once took a link as its lock, locking and then
// deleting what it led to), counts as a name taken, is opened as no file of
// the user's and is left where it stands.
TEST_F(KernelKitFile, WhatStandsAtANameIsNeverReachedThroughIt) {
    struct Case {
        const char* name;
        void (*plant)(const std::filesystem::path& target, const std::filesystem::path& at);
    };
    const Case cases[] = {
        {"link", [](const std::filesystem::path& target, const std::filesystem::path& at) {
             std::filesystem::create_symlink(target, at);
         }},
        {"dangling link", [](const std::filesystem::path&, const std::filesystem::path& at) {
             std::filesystem::create_symlink("/nonexistent/file", at);
         }},
        {"hard link", [](const std::filesystem::path& target, const std::filesystem::path& at) {
             std::filesystem::create_hard_link(target, at);
         }},
    };
    RWFileSystem& files = RWCurrentFileSystem();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string victim = path(std::string("victim ") + c.name);
        writeFile(victim, Bytes{1, 2, 3});
        const std::string at = path(std::string("planted ") + c.name);
        c.plant(victim, at);
        RWLockClaim claim = RWLockClaim::kTaken;
        EXPECT_EQ(files.claimLock(at.c_str(), claim), nullptr);
        EXPECT_EQ(claim, RWLockClaim::kHeld);
        EXPECT_TRUE(files.exists(at.c_str()));
        EXPECT_EQ(files.openOwn(at.c_str(), RWOwnOpen::kExisting), nullptr);
        EXPECT_EQ(files.openOwn(at.c_str(), RWOwnOpen::kNew), nullptr);
        EXPECT_EQ(files.openOwnScratch(at.c_str()), nullptr);
        EXPECT_FALSE(files.removeUnheld(at.c_str()));
        EXPECT_TRUE(std::filesystem::is_symlink(at) || std::filesystem::exists(at));
        EXPECT_EQ(contents(victim), (Bytes{1, 2, 3}));
    }
}

// A file made in a shared directory is its user's alone; one made by a
// claimed name is made afresh, never over what stands there.
TEST_F(KernelKitFile, FilesMadeAreTheUsersAlone) {
    RWFileSystem& files = RWCurrentFileSystem();
    const std::string page = path("page.rpg");
    EXPECT_NE(files.openOwn(page.c_str(), RWOwnOpen::kNew), nullptr);
    EXPECT_EQ(files.openOwn(page.c_str(), RWOwnOpen::kNew), nullptr);
    RWLockClaim claim = RWLockClaim::kFailed;
    const std::string lock = path("job.rlk");
    const std::unique_ptr<RWFileLock> held = files.claimLock(lock.c_str(), claim);
    ASSERT_NE(held, nullptr);
    for (const std::string& made : {page, lock}) {
        EXPECT_EQ(std::filesystem::status(made).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << made;
    }
}

// The layer lists a directory through the native calls, so that a job
// start finds the files that killed jobs left; and the name of its
// directory probe, when someone else holds it, is stepped around.
TEST_F(KernelKitFile, ADirectoryIsListedAndAProbesNameTakenIsSteppedAround) {
    RWFileSystem& files = RWCurrentFileSystem();
    const std::string folder = path("listed");
    std::filesystem::create_directory(folder);
    for (const char* name : {"a.rpg", "b.rlk", "c"})
        writeFile(folder + "/" + name, Bytes{1});
    std::vector<std::string> names = files.names(folder.c_str());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.rpg", "b.rlk", "c"}));
    EXPECT_TRUE(files.names(path("none").c_str()).empty());
    // A listing that wants a few names of a form stops at them.
    const auto lock = [](const std::string& name) { return name.ends_with(".rlk"); };
    for (unsigned more = 0; more < 8; ++more)
        writeFile(folder + "/" + std::to_string(more) + ".rlk", Bytes{1});
    EXPECT_EQ(files.names(folder.c_str(), lock, 3).size(), 3u);
    EXPECT_EQ(files.names(folder.c_str(), lock, 100).size(), 9u);
    for (unsigned more = 0; more < 8; ++more)
        std::filesystem::remove(folder + "/" + std::to_string(more) + ".rlk");
    for (unsigned probe = 0; probe < 16; ++probe) {
        char name[48];
        std::snprintf(name, sizeof name, "/~%x-%x.tmp", static_cast<unsigned>(::getpid()), probe);
        writeFile(folder + name, Bytes{});
    }
    EXPECT_EQ(files.directoryState(folder.c_str()), RWDirectoryState::kUsable);
    EXPECT_EQ(files.directoryState(path("none").c_str()), RWDirectoryState::kMissing);
}

/// Whether the process maps any part of the file at `path`.
bool mapped(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.ends_with(path))
            return true;
    }
    return false;
}

// A held n-up sheet of full-page images runs to tens of megabytes: the
// mapped streams held a view of the whole file, which counted in the
// process's memory. A scratch file is written and read in pieces through
// the native calls, held by its opener alone, and goes as it closes.
TEST_F(KernelKitFile, AScratchFileIsWrittenAndReadInPiecesWithNoViewOfIt) {
    RWFileSystem& files = RWCurrentFileSystem();
    const std::string sheet = path("sheet.spg");
    ASSERT_NE(files.openOwn(sheet.c_str(), RWOwnOpen::kNew), nullptr);
    Bytes piece(1 << 16);
    for (std::size_t i = 0; i < piece.size(); ++i)
        piece[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    {
        const std::unique_ptr<RWFileHandle> file = files.openOwnScratch(sheet.c_str());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(files.openOwnScratch(sheet.c_str()), nullptr) << "held by its opener alone";
        for (int n = 0; n < 40; ++n)
            ASSERT_EQ(file->write(piece.data(), piece.size()), piece.size());
        EXPECT_FALSE(mapped(sheet));
        EXPECT_EQ(file->tell(), 40 * static_cast<std::int64_t>(piece.size()));
        EXPECT_EQ(sizeOf(sheet), 40 * piece.size());
        EXPECT_EQ(std::filesystem::status(sheet).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        ASSERT_TRUE(file->flush());
        ASSERT_TRUE(file->seek(0, SEEK_SET));
        Bytes back(piece.size());
        std::size_t total = 0;
        while (const std::size_t got = file->read(back.data(), back.size())) {
            ASSERT_EQ(got, piece.size());
            ASSERT_EQ(back, piece) << "at " << total;
            total += got;
        }
        EXPECT_EQ(total, 40 * piece.size());
        EXPECT_FALSE(mapped(sheet));
    }
    EXPECT_FALSE(std::filesystem::exists(sheet));
}

void KernelKitFile::expectMadeFileHeldByItsHandle(RWFileSystem& files, const std::filesystem::path& folder,
                                                  Swap swap) {
    const std::filesystem::path page = folder / "page.rpg";
    const std::filesystem::path aside = folder / "moved aside";
    const std::filesystem::path victim = folder.parent_path() / (folder.filename().string() + " victim");
    std::ofstream(victim, std::ios::binary) << "victim's data";
    std::filesystem::permissions(victim, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::unique_ptr<RWFileHandle> file = files.openOwn(page.c_str(), RWOwnOpen::kNew);
    ASSERT_NE(file, nullptr);
    const Bytes head(100, 0x5A);
    ASSERT_EQ(file->write(head.data(), head.size()), head.size());
    std::filesystem::rename(page, aside);
    if (swap == Swap::kLinkToAnothersFile) {
        std::filesystem::create_symlink(victim, page);
    } else {
        ASSERT_NE(files.openOwn((folder / "other.rpg").c_str(), RWOwnOpen::kNew), nullptr);
        std::filesystem::rename(folder / "other.rpg", page);
    }
    // Growth, a cut and the close, all through the handle.
    const Bytes body(3 * 4096 + 10, 0xA5);
    ASSERT_EQ(file->write(body.data(), body.size()), body.size());
    EXPECT_TRUE(file->truncate(head.size() + 10));
    ASSERT_TRUE(file->flush());
    file.reset();
    Bytes written = head;
    written.insert(written.end(), 10, 0xA5);
    EXPECT_EQ(contents(aside.string()), written);
    EXPECT_EQ(contents(victim.string()), (Bytes{'v', 'i', 'c', 't', 'i', 'm', '\'', 's', ' ', 'd', 'a', 't', 'a'}));
    for (const RWOwnOpen how : {RWOwnOpen::kExisting, RWOwnOpen::kCreate, RWOwnOpen::kAfresh}) {
        SCOPED_TRACE(static_cast<int>(how));
        EXPECT_EQ(files.openOwn(page.c_str(), how), nullptr);
        EXPECT_EQ(files.lastOpenFailure(), RWOpenFailure::kRefused);
    }
    EXPECT_EQ(files.openOwnScratch(page.c_str()), nullptr);
    EXPECT_EQ(files.lastOpenFailure(), RWOpenFailure::kRefused);
    // Taken away, the file is not made again; given back, it opens.
    std::filesystem::remove(page);
    EXPECT_EQ(files.openOwn(page.c_str(), RWOwnOpen::kCreate), nullptr);
    EXPECT_FALSE(std::filesystem::exists(page));
    std::filesystem::rename(aside, page);
    file = files.openOwn(page.c_str(), RWOwnOpen::kExisting);
    ASSERT_NE(file, nullptr);
    Bytes back(written.size() + 1);
    EXPECT_EQ(file->read(back.data(), back.size()), written.size());
    file.reset();
    EXPECT_TRUE(files.remove(page.c_str()));
    EXPECT_EQ(contents(victim.string()), (Bytes{'v', 'i', 'c', 't', 'i', 'm', '\'', 's', ' ', 'd', 'a', 't', 'a'}));
    std::filesystem::remove(victim);
}

// A page or font file of a spooled job lies in a directory where another
// user may move it aside and put a link to anyone's file, or another file
// of the job, at its name. The kernel layer grew, cut and closed a file by
// loading its name again, which followed the link: the job's pages went
// into the link's target. A file is opened once, as itself, and everything
// after goes through its handle; a later open of its name finds the very
// file made there or is refused, as such, on either library's layer.
TEST_F(KernelKitFile, AMadeFileIsUsedThroughItsHandleAndItsNameOpensOnlyAsThatFile) {
    const struct {
        const char* name;
        Swap swap;
    } swaps[] = {{"a link to another's file", Swap::kLinkToAnothersFile},
                 {"another file of the job", Swap::kAnotherFileOfTheJob}};
    for (const bool kernel : {true, false}) {
        if (!kernel)
            stop();
        for (const auto& c : swaps) {
            SCOPED_TRACE(std::string(kernel ? "kernel layer, " : "host's files, ") + c.name);
            const std::filesystem::path folder = path(std::string(kernel ? "kernel " : "host ") + c.name);
            std::filesystem::create_directory(folder);
            expectMadeFileHeldByItsHandle(RWCurrentFileSystem(), folder, c.swap);
        }
    }
}

namespace {

/// Runs the contract of a held directory on `files`, in `folder`.
void expectHeldDirectoryReachedThroughItsHandle(RWFileSystem& files, const std::filesystem::path& folder) {
    const std::filesystem::path job = folder / "job.rdr";
    const std::filesystem::path aside = folder / "moved aside";
    const std::filesystem::path anothers = folder / "another's directory";
    std::filesystem::create_directory(anothers);
    std::unique_ptr<RWHeldDirectory> held = files.holdDirectory(job.c_str(), RWDirectoryHold::kMake);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(std::filesystem::status(job).permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(files.holdDirectory(job.c_str(), RWDirectoryHold::kMake), nullptr) << "made exclusively";
    EXPECT_TRUE(files.isOwnDirectory(job.c_str()));
    const std::string first = (job / "1.rpg").string();
    std::unique_ptr<RWFileHandle> file = files.openOwn(first.c_str(), RWOwnOpen::kNew);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->write("page", 4), 4u);
    file.reset();
    // Another user moves the directory aside and puts a link to their own
    // at its name: every name of the job is still found where it was made.
    std::filesystem::rename(job, aside);
    std::filesystem::create_directory_symlink(anothers, job);
    EXPECT_FALSE(files.isOwnDirectory(job.c_str()));
    file = files.openOwn(first.c_str(), RWOwnOpen::kExisting);
    ASSERT_NE(file, nullptr);
    char back[8] = {};
    EXPECT_EQ(file->read(back, sizeof back), 4u);
    EXPECT_EQ(std::string(back, 4), "page");
    file.reset();
    const std::string second = (job / "2.rpg").string();
    ASSERT_NE(files.openOwn(second.c_str(), RWOwnOpen::kNew), nullptr);
    EXPECT_TRUE(files.exists(second.c_str()));
    std::vector<std::string> names = files.names(job.c_str());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"1.rpg", "2.rpg"}));
    EXPECT_TRUE(std::filesystem::exists(aside / "2.rpg"));
    EXPECT_TRUE(files.removeUnheld(first.c_str()));
    EXPECT_TRUE(files.remove(second.c_str()));
    EXPECT_TRUE(std::filesystem::is_empty(aside));
    held.reset();
    EXPECT_TRUE(std::filesystem::is_symlink(job)) << "what stands at the name stays";
    EXPECT_TRUE(std::filesystem::is_directory(aside)) << "a directory moved aside is not reached by the name";
    EXPECT_TRUE(std::filesystem::is_empty(anothers));
    // Only the user's own directory is taken over, never through a link;
    // held, it goes empty with its handle.
    EXPECT_EQ(files.holdDirectory(job.c_str(), RWDirectoryHold::kTakeOver), nullptr);
    std::filesystem::remove(job);
    std::ofstream(job) << "a file";
    EXPECT_EQ(files.holdDirectory(job.c_str(), RWDirectoryHold::kTakeOver), nullptr);
    EXPECT_FALSE(files.isOwnDirectory(job.c_str()));
    std::filesystem::remove(job);
    std::filesystem::rename(aside, job);
    held = files.holdDirectory(job.c_str(), RWDirectoryHold::kTakeOver);
    EXPECT_NE(held, nullptr);
    held.reset();
    EXPECT_FALSE(std::filesystem::exists(job));
}

}  // namespace

// A job's files lie in a folder of its own in a directory where another
// user may replace names. The folder is made exclusively and held open;
// every name in it is made, opened, listed and removed through the held
// folder, so moving the folder aside and putting a link to a directory of
// one's own at its name turns nothing of the job there, on either
// library's layer.
TEST_F(KernelKitFile, AHeldDirectorysNamesAreReachedThroughItWhateverStandsAtItsName) {
    for (const bool kernel : {true, false}) {
        if (!kernel)
            stop();
        SCOPED_TRACE(kernel ? "kernel layer" : "host's files");
        const std::filesystem::path folder = path(kernel ? "kernel" : "host");
        std::filesystem::create_directory(folder);
        expectHeldDirectoryReachedThroughItsHandle(RWCurrentFileSystem(), folder);
    }
}

// A file made in a shared directory, used through its one handle: the
// kernel layer's holds writes back and reads ahead in a buffer of its own,
// and must answer every call as the file itself would, as the host's C
// library files do on the user-mode library.
#include "platform/toolsh/file_system.h"
#include "platform/win32k/engine_test_hooks.h"

#include "tests/kernel/file_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The lengths a call moves: single bytes and words as the page files'
// records give them, and pieces around and beyond the layer's buffer.
constexpr std::size_t kLengths[] = {1, 2, 4, 7, 195, 4096, 16383, 16384, 16385, 40000};

/// What the file should hold and where it should stand.
struct FileModel {
    Bytes bytes;
    std::size_t at = 0;

    void write(const Bytes& piece) {
        if (bytes.size() < at + piece.size())
            bytes.resize(at + piece.size());
        std::copy(piece.begin(), piece.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        at += piece.size();
    }
    Bytes read(std::size_t count) {
        if (at >= bytes.size())
            return {};
        const std::size_t taken = std::min(count, bytes.size() - at);
        at += taken;
        return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at - taken),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
};

class KernelHandleFileTest : public KernelFileTest {
protected:
    /// Plays `steps` seeded calls on a file made with `files`, checking
    /// each answer and, after the close, the file's bytes against the model.
    /// The C library's files need a seek between a read and a write;
    /// `seeksBetween` gives them one.
    void playAgainstModel(RWFileSystem& files, const std::string& name, unsigned seed, bool seeksBetween);
};

void KernelHandleFileTest::playAgainstModel(RWFileSystem& files, const std::string& name, unsigned seed,
                                            bool seeksBetween) {
    const std::string at = path(name);
    std::unique_ptr<RWFileHandle> file = files.openOwn(at.c_str(), RWOwnOpen::kNew);
    ASSERT_NE(file, nullptr);
    FileModel model;
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t below) { return below == 0 ? 0 : random() % below; };
    enum class Last { kNone, kRead, kWrite } last = Last::kNone;
    const auto switchTo = [&](Last next) {
        if (seeksBetween && last != Last::kNone && last != next) {
            ASSERT_TRUE(file->seek(0, SEEK_CUR));
        }
        last = next;
    };
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        const std::size_t length = kLengths[pick(std::size(kLengths))];
        switch (pick(8)) {
        case 0:
        case 1:
        case 2: {
            Bytes piece(length);
            for (std::uint8_t& byte : piece)
                byte = static_cast<std::uint8_t>(random());
            switchTo(Last::kWrite);
            ASSERT_EQ(file->write(piece.data(), piece.size()), piece.size());
            model.write(piece);
            break;
        }
        case 3:
        case 4: {
            switchTo(Last::kRead);
            Bytes back(length);
            back.resize(file->read(back.data(), back.size()));
            ASSERT_EQ(back, model.read(length));
            break;
        }
        case 5: {
            const int origin = static_cast<int>(pick(3));
            const std::int64_t base = origin == SEEK_SET   ? 0
                                      : origin == SEEK_CUR ? static_cast<std::int64_t>(model.at)
                                                           : static_cast<std::int64_t>(model.bytes.size());
            const std::int64_t target = static_cast<std::int64_t>(pick(model.bytes.size() + 100));
            ASSERT_TRUE(file->seek(target - base, origin));
            model.at = static_cast<std::size_t>(target);
            last = Last::kNone;
            ASSERT_FALSE(file->seek(-1, SEEK_SET));
            break;
        }
        case 6: {
            const std::size_t cut = pick(model.bytes.size() + 50);
            ASSERT_TRUE(file->truncate(cut));
            model.bytes.resize(cut);
            break;
        }
        default: ASSERT_TRUE(file->flush()); break;
        }
        ASSERT_EQ(file->tell(), static_cast<std::int64_t>(model.at));
    }
    file.reset();
    EXPECT_EQ(contents(at), model.bytes);
}

// Each seed mixes writes, reads, seeks from every origin (past the end
// too), cuts and flushes in another order; the lengths straddle the
// buffer's. A read right after a write, on the kernel layer, must see it.
TEST_F(KernelHandleFileTest, EveryCallAnswersAsTheFileItselfWould) {
    for (const bool kernel : {true, false}) {
        if (!kernel)
            stop();
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(kernel ? "kernel layer, seed " : "host's files, seed ") + std::to_string(seed));
            playAgainstModel(RWCurrentFileSystem(), (kernel ? "kernel " : "host ") + std::to_string(seed), seed,
                             !kernel);
        }
    }
}

// A full disk: what the file refuses while it waits in the buffer fails the
// call that sends it, not later silently; a piece too long to wait fails
// as it is written. What went before stays.
TEST_F(KernelHandleFileTest, WritesTheDiskRefusesFailTheCallThatSendsThem) {
    const std::string at = path("full.pg");
    std::unique_ptr<RWFileHandle> file = RWCurrentFileSystem().openOwn(at.c_str(), RWOwnOpen::kNew);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->write("abc", 3), 3u);
    ASSERT_TRUE(file->flush());
    win32k::refuseModuleGrowth([&](std::string_view refused, ULONG) { return refused == at; });
    const struct {
        const char* name;
        bool (*send)(RWFileHandle& file);
    } sends[] = {
        {"flush", [](RWFileHandle& file) { return file.flush(); }},
        {"seek elsewhere", [](RWFileHandle& file) { return file.seek(0, SEEK_SET); }},
        {"seek to the end", [](RWFileHandle& file) { return file.seek(0, SEEK_END); }},
        {"cut", [](RWFileHandle& file) { return file.truncate(3); }},
        {"read", [](RWFileHandle& file) {
             char byte = 0;
             return file.read(&byte, 1) == 1;
         }},
    };
    for (const auto& send : sends) {
        SCOPED_TRACE(send.name);
        ASSERT_TRUE(file->seek(3, SEEK_SET));
        ASSERT_EQ(file->write("defg", 4), 4u);
        EXPECT_FALSE(send.send(*file));
    }
    const Bytes piece(40000, 7);
    ASSERT_TRUE(file->seek(3, SEEK_SET));
    EXPECT_EQ(file->write(piece.data(), piece.size()), 0u);
    file.reset();
    win32k::refuseModuleGrowth({});
    EXPECT_EQ(contents(at), (Bytes{'a', 'b', 'c'}));
}

}  // namespace

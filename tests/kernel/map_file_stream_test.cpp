/*
 * Drives the mapped-file stream calls on real files in the fixture's folder and compares the
 * stream's answers with what lies on disk. A stream open for writing keeps its file longer than
 * its data, by a slack of 4096 bytes, so the tests read the size while the stream is open and the
 * contents after close, which cuts the file to its data. Refused calls are checked twice over, by
 * their answer and by the error or end-of-file flag they leave on the stream. The full-disk case
 * is made with an engine hook that refuses growth.
 */
#include "kernel/map_file_stream.h"

#include "kernel/runtime.h"
#include "platform/win32k/engine_test_hooks.h"
#include "tests/kernel/file_fixture.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using Bytes = std::vector<std::uint8_t>;

class KernelStream : public KernelFileTest {};

TEST_F(KernelStream, AWrittenFileHasItsSlackWhileOpenAndItsDataAfterClose) {
    const std::string file = path("w.bin");
    KMStream* stream = KMMapFileOpen(file.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    // A new file has no data, so its size is the bare slack: 0 + 4096. The six bytes written next
    // fit into it, and close cuts the file from 4096 to 6.
    EXPECT_EQ(sizeOf(file), 4096u);
    EXPECT_EQ(KMMapFileWrite("abcdef", 1, 6, stream), 6u);
    EXPECT_EQ(KMMapFileClose(stream), 0);
    EXPECT_EQ(contents(file), (Bytes{'a', 'b', 'c', 'd', 'e', 'f'}));
}

TEST_F(KernelStream, ClosingAWrittenEmptyFileLeavesItEmpty) {
    const std::string file = path("empty.bin");
    writeFile(file, Bytes(10000, 7));
    for (const char* mode : {"w", "w+", "wb"}) {
        SCOPED_TRACE(mode);
        KMStream* stream = KMMapFileOpen(file.c_str(), mode);
        ASSERT_NE(stream, nullptr);
        // Nothing was written, so close must cut to length 0: neither the 10000 old bytes nor the
        // slack may remain.
        EXPECT_EQ(KMMapFileClose(stream), 0);
        EXPECT_EQ(sizeOf(file), 0u);
    }
}

TEST_F(KernelStream, WritingPastTheSlackGrowsTheImageAndCloseCutsIt) {
    const std::string file = path("grow.bin");
    KMStream* stream = KMMapFileOpen(file.c_str(), "wb+");
    ASSERT_NE(stream, nullptr);
    // Position 4090 lies inside the first 4096 bytes, so it is the write of ten bytes, ending at
    // 4100, that runs past the slack.
    ASSERT_EQ(KMMapFileSeek(stream, 4090, 0), 0);
    EXPECT_EQ(KMMapFileWrite("0123456789", 1, 10, stream), 10u);
    // Growth goes to the end of the write plus a fresh slack: 4090 + 10 + 4096 = 8196.
    EXPECT_EQ(sizeOf(file), 4090u + 10 + 4096);
    EXPECT_EQ(KMMapFileTell(stream), 4100);
    EXPECT_EQ(KMMapFileClose(stream), 0);
    const Bytes written = contents(file);
    ASSERT_EQ(written.size(), 4100u);
    // The 4090 bytes before these were passed over by the seek and not written, so only the last
    // ten are compared.
    EXPECT_EQ(Bytes(written.begin() + 4090, written.end()), (Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
}

TEST_F(KernelStream, SeekingPastTheEndOfAWrittenFileGrowsItToTheTarget) {
    const std::string file = path("seek.bin");
    writeFile(file, Bytes(50, 1));
    KMStream* stream = KMMapFileOpen(file.c_str(), "r+");
    ASSERT_NE(stream, nullptr);
    // Origin 2 counts from the end of the data, 50 + 100 = 150.
    ASSERT_EQ(KMMapFileSeek(stream, 100, 2), 0);
    EXPECT_EQ(KMMapFileTell(stream), 150);
    // A second seek to the end answers 150 although no byte was written: the first seek itself
    // moved the end of the data, and close keeps that length.
    ASSERT_EQ(KMMapFileSeek(stream, 0, 2), 0);
    EXPECT_EQ(KMMapFileTell(stream), 150);
    EXPECT_EQ(KMMapFileClose(stream), 0);
    EXPECT_EQ(sizeOf(file), 150u);
}

// A full disk: the growth a write needs is refused, so the write fails as
// an error rather than storing into a page of the image with no block
// behind it. What was written before stays in the file.
TEST_F(KernelStream, AWriteTheFullDiskCannotHoldFailsAndKeepsWhatWasWritten) {
    const std::string file = path("full.bin");
    KMStream* stream = KMMapFileOpen(file.c_str(), "wb+");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(KMMapFileWrite("abc", 1, 3, stream), 3u);
    // Growth is refused for this file name only. The hook holds a reference to the local string,
    // so it has to be taken off before the test returns; the checks in between are EXPECTs, which
    // do not leave early.
    win32k::refuseModuleGrowth([&](std::string_view refused, ULONG) { return refused == file; });
    // The write would end at 3 + 5000 = 5003, past the 4096 bytes at hand, so it needs the refused
    // growth. The answer is 0 items, not the part that would still have fitted.
    EXPECT_EQ(KMMapFileWrite(Bytes(5000, 7).data(), 1, 5000, stream), 0u);
    EXPECT_TRUE(KMMapFileError(stream));
    KMMapFileClose(stream);
    // The refused open must not empty the file first: the contents compared below are still the
    // three bytes of the first stream.
    EXPECT_EQ(KMMapFileOpen(file.c_str(), "w"), nullptr) << "no room for the slack of a new file";
    win32k::refuseModuleGrowth({});
    EXPECT_EQ(contents(file), (Bytes{'a', 'b', 'c'}));
}

TEST_F(KernelStream, AReadOnlyFileReadsNothingPastItsEndAndKeepsItsLength) {
    const std::string file = path("ro.bin");
    writeFile(file, Bytes{1, 2, 3});
    KMStream* stream = KMMapFileOpen(file.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    // The target 10 lies past the three bytes, and the seek succeeds without growing the file,
    // unlike a seek on a stream open for writing. The read there finds nothing and reports the
    // end.
    ASSERT_EQ(KMMapFileSeek(stream, 10, 0), 0);
    std::uint8_t byte = 0;
    EXPECT_EQ(KMMapFileRead(&byte, 1, 1, stream), 0u);
    EXPECT_TRUE(KMMapFileEof(stream));
    EXPECT_EQ(KMMapFileWrite("x", 1, 1, stream), 0u);
    EXPECT_TRUE(KMMapFileError(stream));
    EXPECT_EQ(KMMapFileClose(stream), 0);
    EXPECT_EQ(contents(file), (Bytes{1, 2, 3}));
}

TEST_F(KernelStream, ModeStringsChooseAccessOrRefuse) {
    const std::string file = path("modes.bin");
    writeFile(file, Bytes{'q'});
    // What a mode string must give: whether the open succeeds and, if so, which of a one-byte read
    // and a one-byte write goes through.
    struct Case {
        const char* mode;
        bool opens;
        bool reads;
        bool writes;
    };
    // The first letter decides the base access and a plus anywhere later adds the missing
    // direction: "a" writes but does not read, "acn+" does both. Other letters after the first,
    // such as those of "rtDRST" or the z of "rz+", change nothing here. The cases use one file in
    // turn, and the byte written is the 'q' already there, so the next case still finds a byte to
    // read.
    for (const Case c : {Case{"x", false, false, false}, Case{"", false, false, false},
                         Case{"rb+", true, true, true}, Case{"r+b", true, true, true}, Case{"rb", true, true, false},
                         Case{"rtDRST", true, true, false}, Case{"rz+", true, true, true},
                         Case{"a", true, false, true}, Case{"acn+", true, true, true}}) {
        SCOPED_TRACE(c.mode);
        KMStream* stream = KMMapFileOpen(file.c_str(), c.mode);
        ASSERT_EQ(stream != nullptr, c.opens);
        if (!stream)
            continue;
        std::uint8_t byte = 0;
        EXPECT_EQ(KMMapFileSeek(stream, 0, 0), 0);
        EXPECT_EQ(KMMapFileRead(&byte, 1, 1, stream) == 1, c.reads);
        // With "a" the read has just been refused. Flags are cleared so that the write is judged
        // by the mode and not by what the read left.
        KMMapFileClearErr(stream);
        // A stream open both ways needs a seek between a read and a write, as in stdio.
        EXPECT_EQ(KMMapFileSeek(stream, 0, 0), 0);
        EXPECT_EQ(KMMapFileWrite("q", 1, 1, stream) == 1, c.writes);
        EXPECT_EQ(KMMapFileClose(stream), 0);
    }
    EXPECT_EQ(KMMapFileOpen(path("missing").c_str(), "r"), nullptr);
    EXPECT_EQ(KMMapFileOpen(path("missing").c_str(), "r+"), nullptr);
    // The refused "r" and "r+" opens must not have created the file they looked for.
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
    EXPECT_EQ(KMMapFileOpen(nullptr, "r"), nullptr);
    EXPECT_EQ(KMMapFileOpen(file.c_str(), nullptr), nullptr);
}

// The spooling filters claim a page's file name by creating it: a file
// that exists already belongs to another job and is left whole.
TEST_F(KernelStream, AnExclusiveCreateMakesAMissingFileAndRefusesAnExistingOne) {
    const std::string file = path("claimed.bin");
    KMStream* stream = KMMapFileOpen(file.c_str(), "wbx");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(KMMapFileWrite("mine", 1, 4, stream), 4u);
    EXPECT_EQ(KMMapFileClose(stream), 0);
    EXPECT_EQ(KMMapFileOpen(file.c_str(), "wbx"), nullptr);
    EXPECT_EQ(contents(file), (Bytes{'m', 'i', 'n', 'e'}));
}

TEST_F(KernelStream, AShortReadRefusesWritesUntilASeek) {
    const std::string file = path("eof.bin");
    writeFile(file, Bytes{1, 2});
    KMStream* stream = KMMapFileOpen(file.c_str(), "r+");
    ASSERT_NE(stream, nullptr);
    std::uint8_t buffer[4] = {};
    EXPECT_EQ(KMMapFileRead(buffer, 1, 4, stream), 2u);
    EXPECT_TRUE(KMMapFileEof(stream));
    // The read asked for four bytes and met the end after two. That state alone refuses the write,
    // although "r+" allows writing.
    EXPECT_EQ(KMMapFileWrite("z", 1, 1, stream), 0u);
    EXPECT_TRUE(KMMapFileError(stream));
    KMMapFileClearErr(stream);
    // Moving by 0 from the current place leaves the position at 2, yet it is the call that lets
    // the stream write again; the 'z' then becomes the third byte.
    EXPECT_EQ(KMMapFileSeek(stream, 0, 1), 0);
    EXPECT_FALSE(KMMapFileEof(stream));
    EXPECT_EQ(KMMapFileWrite("z", 1, 1, stream), 1u);
    EXPECT_EQ(KMMapFileClose(stream), 0);
    EXPECT_EQ(contents(file), (Bytes{1, 2, 'z'}));
}

TEST_F(KernelStream, CharacterInputTellsTheByteFFFromTheEnd) {
    const std::string file = path("ff.bin");
    writeFile(file, Bytes{0xFF, 0x00});
    KMStream* stream = KMMapFileOpen(file.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    // At position 0 there is no byte before the current one to go back to, so the push-back is
    // refused.
    EXPECT_EQ(KMMapFileUngetc('a', stream), -1);
    // The byte must come back unsigned, as 255; sign-extended it would be -1 and look like the end
    // of the file.
    EXPECT_EQ(KMMapFileGetc(stream), 255);
    EXPECT_EQ(KMMapFileUngetc(255, stream), 255);
    EXPECT_EQ(KMMapFileGetc(stream), 255);
    EXPECT_EQ(KMMapFileGetc(stream), 0);
    EXPECT_EQ(KMMapFileGetc(stream), -1);
    EXPECT_TRUE(KMMapFileEof(stream));
    EXPECT_EQ(KMMapFileClose(stream), 0);
}

TEST_F(KernelStream, ItemsCountOnlyWholeItemsAndOversizedRequestsFail) {
    const std::string file = path("items.bin");
    writeFile(file, Bytes{1, 2, 3, 4, 5, 6, 7});
    KMStream* stream = KMMapFileOpen(file.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    std::uint8_t buffer[16] = {};
    // Seven bytes make two whole items of three. The odd byte is not counted, but the position
    // passes over it too and stands at 7.
    EXPECT_EQ(KMMapFileRead(buffer, 3, 4, stream), 2u);
    EXPECT_EQ(KMMapFileTell(stream), 7);
    EXPECT_EQ(KMMapFileRead(buffer, 0, 4, stream), 0u);
    EXPECT_EQ(KMMapFileSeek(stream, 0, 0), 0);
    // 2^31 times 4 is 2^33, which a 32-bit count cannot hold and would wrap to 0. The request must
    // fail as an error before anything reaches the 16-byte buffer.
    EXPECT_EQ(KMMapFileRead(buffer, std::size_t{1} << 31, 4, stream), 0u);
    EXPECT_TRUE(KMMapFileError(stream));
    // The negative seek is tried twice, first with the error of the read still standing and then
    // after clearing, so the second try shows that the seek raises the error itself.
    EXPECT_EQ(KMMapFileSeek(stream, -1, 0), -1);
    KMMapFileClearErr(stream);
    EXPECT_EQ(KMMapFileSeek(stream, -1, 0), -1);
    EXPECT_TRUE(KMMapFileError(stream));
    EXPECT_EQ(KMMapFileSeek(stream, 0, 3), -1);
    EXPECT_EQ(KMMapFileFlush(stream), 0);
    EXPECT_EQ(KMMapFileClose(stream), 0);
}

TEST_F(KernelStream, FilesHeldAreReportedAsLeaksAndClosedFilesAreNot) {
    KMStream* stream = KMMapFileOpen(path("held.bin").c_str(), "w");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(KMMapFileClose(stream), 0);
    // Cleared after the close, so the text found below can only come from the stop.
    clearDebugText();
    ASSERT_EQ(stop(), 1);
    EXPECT_THAT(debugText(), ::testing::HasSubstr("Tail of linked memory list is NULL!\n"));
}

// Every open and delete once wrote a line into the debug output, which a
// spooled job of thousands of pages filled without bound: the per-file
// traces are dropped, as the delivered build drops them.
TEST_F(KernelStream, OpensAndDeletesLeaveNoTraceInTheDebugOutput) {
    const std::string file = path("traced.bin");
    clearDebugText();
    KMStream* stream = KMMapFileOpen(file.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    KMMapFileClose(stream);
    // An open refused for its mode must be as silent as one that succeeds.
    EXPECT_EQ(KMMapFileOpen(file.c_str(), "q"), nullptr);
    EXPECT_EQ(KMRemove(file.c_str()), 0);
    EXPECT_EQ(debugText(), "");
}

TEST_F(KernelStream, RemoveDeletesAFileAndRefusesAMissingOne) {
    const std::string file = path("gone.bin");
    writeFile(file, Bytes{1});
    EXPECT_EQ(KMRemove(file.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(KMRemove(file.c_str()), -1);
    EXPECT_EQ(KMRemove(nullptr), -1);
}

}  // namespace

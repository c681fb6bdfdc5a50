/*
 * Checks how the factory keeps a block of bytes in printer data: as chunks of at most 248 bytes
 * named with a colon and a digit, plus a count under the plain name. The fixture writes and reads
 * through the factory and looks at the stored values with its own handle. Many tests then disturb
 * the process with failing writes, killed writers, competing processes or damaged values. The rule
 * they defend is that a reader gets a whole block, old or new, or a refusal, and never a mixture.
 */
#include "tests/winnt/test_os_factory.h"

#include "platform/spooler/printer_data.h"
#include "platform/spooler/printers.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_store.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/child_processes.h"
#include "winnt/services/printer_data_access.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

// Bytes that rise by 7 and wrap at 256, so seed 3 gives 3, 10, 17. The second chunk starts 200
// higher than the first (248 times 7, modulo 256), so swapped or repeated chunks do not compare
// equal.
std::vector<BYTE> pattern(size_t size, BYTE seed) {
    std::vector<BYTE> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>(seed + i * 7);
    return bytes;
}

/// The factory opens the printer by name for each call, as it does for an
/// instance without a handle; the test looks at the values with its own
/// handle.
class PrinterDataBlock : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(installPrinter());
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(u"Office Laser", &fPrinter, &defaults));
    }
    void TearDown() override {
        ClosePrinter(fPrinter);
        // -1 switches the write failures off. They and the rights are held outside the fixture and
        // would disturb the next test.
        pdstore::failWritesAfter(-1);
        grantPrinterRights(PRINTER_ALL_ACCESS);
    }

    int write(const std::vector<BYTE>& bytes) {
        return fFactory.writeNamedData(nullptr, u"ZEZBinPool", bytes.data(), static_cast<DWORD>(bytes.size()));
    }

    // Asks for the room first and then reads. The room is in whole chunks, so the vector is cut to
    // the true size afterwards: 496 bytes need room for 744. A refusal of either call gives no
    // value.
    std::optional<std::vector<BYTE>> read() {
        DWORD room = 0;
        if (fFactory.readNamedData(nullptr, u"ZEZBinPool", nullptr, 0, &room) != 1)
            return std::nullopt;
        std::vector<BYTE> bytes(room);
        DWORD size = 0;
        if (fFactory.readNamedData(nullptr, u"ZEZBinPool", bytes.data(), room, &size) != 1)
            return std::nullopt;
        bytes.resize(size);
        return bytes;
    }

    /// The block read in one call with room for every block the tests
    /// write, so that no other writer can change its size between calls.
    std::optional<std::vector<BYTE>> readAtOnce() {
        // 1984 bytes, well above the 1240 that the five chunks of a 1000-byte block need.
        std::vector<BYTE> bytes(8 * 248);
        DWORD size = 0;
        if (fFactory.readNamedData(nullptr, u"ZEZBinPool", bytes.data(), static_cast<DWORD>(bytes.size()), &size) != 1)
            return std::nullopt;
        bytes.resize(size);
        return bytes;
    }

    /// Type and size of a stored value, or nothing.
    std::optional<std::pair<DWORD, DWORD>> stored(const WCHAR* name) {
        DWORD type = 0, needed = 0;
        const DWORD status = GetPrinterDataW(fPrinter, name, &type, nullptr, 0, &needed);
        // With no buffer, an empty value answers success and a longer one answers that more data
        // exists. Both mean the value is there.
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
            return std::nullopt;
        return std::make_pair(type, needed);
    }

    DWORD storedCount() {
        // The count starts at 0, so a missing value reads as 0 chunks.
        DWORD type = 0, count = 0, needed = 0;
        GetPrinterDataW(fPrinter, u"ZEZBinPool", &type, reinterpret_cast<BYTE*>(&count), 4, &needed);
        return count;
    }

    void setValue(const WCHAR* name, DWORD type, const void* data, DWORD size) {
        // A fatal assertion in a helper leaves the helper and not the test that called it.
        ASSERT_EQ(SetPrinterDataW(fPrinter, name, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    }

    TemporaryRoot fRoot;
    TestOSFactory& fFactory = TestOSFactory::make();
    HANDLE fPrinter = nullptr;
};

TEST_F(PrinterDataBlock, ChunksAre248BytesAndTheLastMayBeEmpty) {
    // There are size / 248 + 1 chunks, so an exact multiple ends in an empty one: 496 bytes give
    // 248, 248 and 0, while 500 give 248, 248 and 4.
    const struct {
        size_t size;
        std::vector<DWORD> chunks;
    } cases[] = {
        {0, {0}}, {1, {1}}, {247, {247}}, {248, {248, 0}}, {496, {248, 248, 0}}, {500, {248, 248, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<BYTE> bytes = pattern(c.size, 3);
        ASSERT_EQ(write(bytes), 1);
        ASSERT_EQ(storedCount(), c.chunks.size());
        for (DWORD i = 0; i < c.chunks.size(); ++i) {
            // One character is enough for the number, as no case here has more than three chunks.
            const std::u16string name = u"ZEZBinPool:" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            EXPECT_EQ(stored(name.c_str()), std::make_pair(REG_BINARY, c.chunks[i])) << i;
        }
        EXPECT_EQ(read(), bytes);
    }
}

TEST_F(PrinterDataBlock, ReadsAnswerTheRoomTheBlockNeeds) {
    ASSERT_EQ(write(pattern(496, 1)), 1);
    DWORD size = 0;
    // A null buffer asks for the room alone. It is counted in whole chunks, so the empty third one
    // adds 248 as well.
    EXPECT_EQ(fFactory.readNamedData(nullptr, u"ZEZBinPool", nullptr, 0, &size), 1);
    EXPECT_EQ(size, 3 * 248u);
    std::vector<BYTE> buffer(3 * 248);
    size = 0;
    // One byte short is refused although the 496 bytes would fit, because the room is judged by
    // chunks. The size still tells the caller what to provide.
    EXPECT_EQ(fFactory.readNamedData(nullptr, u"ZEZBinPool", buffer.data(), 3 * 248 - 1, &size), 0);
    EXPECT_EQ(size, 3 * 248u);
    EXPECT_EQ(fFactory.readNamedData(nullptr, u"ZEZBinPool", buffer.data(), 3 * 248, &size), 1);
    EXPECT_EQ(size, 496u);
}

TEST_F(PrinterDataBlock, ABlockWrittenByOneProcessIsReadByAnother) {
    const std::vector<BYTE> bytes = pattern(700, 9);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves with _exit so that it runs neither the fixture's teardown nor the rest of
    // the tests. Its exit status tells the parent whether the write worked.
    if (child == 0)
        _exit(write(bytes) == 1 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read(), bytes);
}

TEST_F(PrinterDataBlock, DamagedBlocksAreRefused) {
    ASSERT_EQ(write(pattern(300, 5)), 1);
    // As a number of chunks this is 16,777,216, which at 248 bytes each is far beyond the limit.
    const DWORD huge = 0x01000000;
    const struct {
        const char* what;
        const WCHAR* name;
        DWORD type;
        const void* data;
        DWORD size;
    } damage[] = {
        {"a count beyond 16 MiB", u"ZEZBinPool", REG_DWORD, &huge, 4},
        {"a count of another type", u"ZEZBinPool", REG_SZ, u"2", 4},
        {"a count of 0", u"ZEZBinPool", REG_DWORD, "\0\0\0\0", 4},
        {"a chunk of another type", u"ZEZBinPool:1", REG_SZ, u"x", 4},
    };
    for (const auto& d : damage) {
        SCOPED_TRACE(d.what);
        // Writes a good block again for each row, so that one kind of damage is tested at a time.
        ASSERT_EQ(write(pattern(300, 5)), 1);
        setValue(d.name, d.type, d.data, d.size);
        DWORD size = 12345;
        std::vector<BYTE> buffer(4 * 248);
        EXPECT_EQ(fFactory.readNamedData(nullptr, u"ZEZBinPool", buffer.data(), 4 * 248, &size), 0);
        // The plain name has 10 characters, so index 10 holds the terminator for the count and a
        // colon for a chunk. Asking for the room is expected to fail only where the count itself
        // is damaged.
        if (d.name[10] == u'\0') {
            EXPECT_EQ(fFactory.readNamedData(nullptr, u"ZEZBinPool", nullptr, 0, &size), 0);
            // Neither refused call may touch the caller's size, so the starting value must
            // survive.
            EXPECT_EQ(size, 12345u);
        }
    }
    ASSERT_EQ(write(pattern(300, 5)), 1);
    ASSERT_EQ(DeletePrinterDataW(fPrinter, u"ZEZBinPool:0"), ERROR_SUCCESS);
    EXPECT_FALSE(read()) << "a missing chunk";
}

// A 1000-byte block is five chunks and a count: a write that fails before
// all six stand changes nothing; one that fails later has stored the new
// block, which the next write finishes putting in place.
TEST_F(PrinterDataBlock, AWriteFailingAnywhereLeavesTheOldBlockOrTheNew) {
    const std::vector<BYTE> old = pattern(500, 1);
    const std::vector<BYTE> next = pattern(1000, 2);
    for (int writesLeft = 0; writesLeft < 20; ++writesLeft) {
        SCOPED_TRACE(writesLeft);
        // Restores the old block before each round, which also clears up after the failure of the
        // round before.
        ASSERT_EQ(write(old), 1);
        pdstore::failWritesAfter(writesLeft);
        const int written = write(next);
        pdstore::failWritesAfter(-1);
        // Writes 0 to 5 cover the new chunks and their count. With 5 allowed the sixth fails and
        // the old block stays; with 6 the call reports success even if later writes fail.
        EXPECT_EQ(written, writesLeft >= 6 ? 1 : 0);
        EXPECT_EQ(read(), written ? next : old);
    }
    ASSERT_EQ(write(pattern(10, 3)), 1);
    EXPECT_EQ(read(), pattern(10, 3));
    EXPECT_EQ(storedCount(), 1u);
    // A completed write must leave neither the temporary values nor a chunk beyond its own count.
    for (const WCHAR* name : {u"ZEZBinPool:next", u"ZEZBinPool:next:0", u"ZEZBinPool:1"})
        EXPECT_FALSE(stored(name)) << "left behind";
}

TEST_F(PrinterDataBlock, AWriterKilledAtAnyPointLeavesTheOldBlockOrTheNew) {
    const std::vector<BYTE> first = pattern(1000, 1);
    const std::vector<BYTE> second = pattern(700, 2);
    ASSERT_EQ(write(first), 1);
    // A fixed seed repeats the same delays on each run, though the point where the writer is
    // stopped still varies.
    std::mt19937 random(17);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        Children writer;
        // The writer alternates between five chunks and three, so a kill can fall while the block
        // grows or while it shrinks. What it leaves behind is where the next round begins.
        writer.loop([&] {
            write(second);
            write(first);
        });
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        writer.killAll();
        // The block must be readable straight away, with no further write to repair it.
        const auto now = readAtOnce();
        ASSERT_TRUE(now) << "the block is gone";
        EXPECT_TRUE(*now == first || *now == second) << "a mix of two blocks";
    }
}

TEST_F(PrinterDataBlock, TwoWritersAndAReaderSeeOnlyWholeBlocks) {
    const std::vector<BYTE> first = pattern(1000, 1);
    const std::vector<BYTE> second = pattern(700, 2);
    ASSERT_EQ(write(first), 1);
    Children writers;
    writers.loop([&] { write(first); });
    writers.loop([&] { write(second); });
    for (int i = 0; i < 100; ++i) {
        // The size and the data have to come from a single call. Between two calls the block could
        // grow from 3 chunks to 5, and the room asked for would be too small.
        const auto now = readAtOnce();
        ASSERT_TRUE(now) << "the block is gone";
        ASSERT_TRUE(*now == first || *now == second) << "a mix of two blocks";
    }
}

TEST_F(PrinterDataBlock, AShorterBlockRemovesTheChunksItNoLongerUses) {
    ASSERT_EQ(write(pattern(1000, 4)), 1);
    ASSERT_EQ(write(pattern(10, 4)), 1);
    EXPECT_EQ(storedCount(), 1u);
    EXPECT_TRUE(stored(u"ZEZBinPool:0"));
    // The 1000-byte block used chunks 0 to 4. The first and the last of those no longer needed are
    // checked.
    for (const WCHAR* name : {u"ZEZBinPool:1", u"ZEZBinPool:4"})
        EXPECT_FALSE(stored(name));
    EXPECT_EQ(read(), pattern(10, 4));
}

TEST_F(PrinterDataBlock, AUserWhoMayNotAdministerThePrinterCanStillReadIt) {
    ASSERT_EQ(write(pattern(300, 6)), 1);
    // The fixture's handle was opened earlier with full rights, but the factory opens the printer
    // anew for each call and so meets the lowered ones.
    grantPrinterRights(PRINTER_READ);
    EXPECT_EQ(read(), pattern(300, 6));
    EXPECT_EQ(write(pattern(10, 6)), 0);
}

TEST_F(PrinterDataBlock, TheAccessObjectForwardsToTheServices) {
    GPrinterDataAccess access(nullptr, fFactory);
    EXPECT_EQ(access.setDword(u"Copies", 3), 1);
    EXPECT_EQ(access.dword(u"Copies", 0), 3u);
    const std::vector<BYTE> bytes = pattern(20, 8);
    EXPECT_EQ(access.setBlock(u"Block", bytes.data(), 20), 1);
    // A 20-byte block still needs room for one whole chunk.
    std::vector<BYTE> back(248);
    DWORD size = 0;
    EXPECT_EQ(access.block(u"Block", back.data(), 248, &size), 1);
    EXPECT_EQ(size, 20u);
    // fHandle is not set in this fixture; fPrinter is the test's own handle and does not help the
    // factory. Numbers and blocks above work because they open the printer by name.
    EXPECT_EQ(access.setString(u"Name", u"x"), 0) << "strings need the instance's handle";
    EXPECT_EQ(access.string(u"Name", u"-"), u"-");
}

}  // namespace

// The file space manager and the disk B-tree under the record store: blocks
// that come back as written or fail their check, space that is reused across
// sessions, and trees that a damaged file cannot send round in a loop.
#include "platform/toolsh/btree_on_disk.h"
#include "platform/toolsh/file_manager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

class FileManager : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::remove(fPath); }
    void TearDown() override { std::filesystem::remove(fPath); }

    static std::vector<std::uint8_t> bytes(std::initializer_list<std::uint8_t> list) { return list; }

    void putDword(std::vector<std::uint8_t>& out, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    const std::string fPath =
        (std::filesystem::path(::testing::TempDir()) / ("file_manager_" + std::to_string(::getpid()) + ".rec"))
            .string();
};

TEST_F(FileManager, BlocksComeBackAsWrittenAcrossSessions) {
    RWoffset first = RWNIL;
    RWoffset second = RWNIL;
    {
        RWFileManager manager(fPath.c_str());
        ASSERT_FALSE(manager.Error());
        EXPECT_TRUE(manager.isNew());
        first = manager.allocate(3);
        second = manager.allocate(5);
        ASSERT_NE(first, RWNIL);
        EXPECT_TRUE(manager.writeBlock(first, bytes({1, 2, 3})));
        EXPECT_TRUE(manager.writeBlock(second, bytes({4, 5})));
        EXPECT_TRUE(manager.commit(RWNIL));
    }
    RWFileManager manager(fPath.c_str());
    ASSERT_FALSE(manager.Error());
    EXPECT_FALSE(manager.isNew());
    std::vector<std::uint8_t> read;
    EXPECT_TRUE(manager.readBlock(first, read));
    EXPECT_EQ(read, bytes({1, 2, 3}));
    EXPECT_TRUE(manager.readBlock(second, read));
    EXPECT_EQ(read, bytes({4, 5}));
    // A block that does not fit is refused and fails the file.
    EXPECT_FALSE(manager.writeBlock(first, bytes({1, 2, 3, 4})));
    EXPECT_TRUE(manager.Error());
}

// Blocks are read a window at a time: a block rewritten, or one added
// after the window was read, reads back as now written.
TEST_F(FileManager, ABlockReadsAsLastWrittenWithinOneSession) {
    RWFileManager manager(fPath.c_str());
    ASSERT_FALSE(manager.Error());
    const RWoffset first = manager.allocate(3);
    ASSERT_TRUE(manager.writeBlock(first, bytes({1, 2, 3})));
    std::vector<std::uint8_t> read;
    ASSERT_TRUE(manager.readBlock(first, read));
    EXPECT_EQ(read, bytes({1, 2, 3}));
    ASSERT_TRUE(manager.writeBlock(first, bytes({7, 8, 9})));
    const RWoffset second = manager.allocate(2);
    ASSERT_TRUE(manager.writeBlock(second, bytes({4, 5})));
    ASSERT_TRUE(manager.readBlock(first, read));
    EXPECT_EQ(read, bytes({7, 8, 9}));
    ASSERT_TRUE(manager.readBlock(second, read));
    EXPECT_EQ(read, bytes({4, 5}));
    // A block larger than the window reads whole too.
    const std::vector<std::uint8_t> large(200000, 0x5A);
    const RWoffset third = manager.allocate(static_cast<std::uint32_t>(large.size()));
    ASSERT_TRUE(manager.writeBlock(third, large));
    ASSERT_TRUE(manager.readBlock(third, read));
    EXPECT_EQ(read, large);
}

TEST_F(FileManager, FreedSpaceIsReusedInTheNextSession) {
    RWoffset freed = RWNIL;
    {
        RWFileManager manager(fPath.c_str());
        freed = manager.allocate(100);
        manager.allocate(10);
        manager.deallocate(freed);
        EXPECT_FALSE(manager.Error());
        EXPECT_TRUE(manager.commit(RWNIL));
    }
    RWFileManager manager(fPath.c_str());
    EXPECT_EQ(manager.allocate(60), freed);
    // Taking back a block twice is a damaged file, not a double free.
    manager.deallocate(freed);
    manager.deallocate(freed);
    EXPECT_TRUE(manager.Error());
}

// A block stored in one write takes freed space first, as `allocate` does,
// and carries the same head: it can be rewritten within its capacity, read
// back in the next session, and refuses more than it holds.
TEST_F(FileManager, ABlockStoredInOneWriteIsABlockLikeAnAllocatedOne) {
    const std::vector<std::uint8_t> large(70000, 0xA5);
    RWoffset stored = RWNIL;
    RWoffset atEnd = RWNIL;
    {
        RWFileManager manager(fPath.c_str());
        const RWoffset freed = manager.allocate(100);
        manager.allocate(10);
        manager.deallocate(freed);
        stored = manager.storeBlock(bytes({1, 2, 3}));
        EXPECT_EQ(stored, freed);
        atEnd = manager.storeBlock(large);
        ASSERT_NE(atEnd, RWNIL);
        EXPECT_TRUE(manager.writeBlock(stored, bytes({9, 8, 7})));
        EXPECT_TRUE(manager.commit(RWNIL));
    }
    RWFileManager manager(fPath.c_str());
    ASSERT_FALSE(manager.Error());
    std::vector<std::uint8_t> read;
    EXPECT_TRUE(manager.readBlock(stored, read));
    EXPECT_EQ(read, bytes({9, 8, 7}));
    EXPECT_TRUE(manager.readBlock(atEnd, read));
    EXPECT_EQ(read, large);
    EXPECT_FALSE(manager.writeBlock(stored, bytes({1, 2, 3, 4})));
    EXPECT_TRUE(manager.Error());
}

TEST_F(FileManager, AFileNotClosedIsRefused) {
    {
        RWFileManager manager(fPath.c_str());
        manager.writeBlock(manager.allocate(4), bytes({9, 9, 9, 9}));
    }
    RWFileManager manager(fPath.c_str());
    EXPECT_TRUE(manager.Error());
}

TEST_F(FileManager, AChangedByteFailsTheBlocksCheck) {
    RWoffset offset = RWNIL;
    {
        RWFileManager manager(fPath.c_str());
        offset = manager.allocate(4);
        manager.writeBlock(offset, bytes({1, 2, 3, 4}));
        manager.commit(RWNIL);
    }
    {
        std::fstream file(fPath, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(offset + 13);
        file.put(7);
    }
    RWFileManager manager(fPath.c_str());
    ASSERT_FALSE(manager.Error());
    std::vector<std::uint8_t> read;
    EXPECT_FALSE(manager.readBlock(offset, read));
    EXPECT_TRUE(manager.Error());
}

TEST_F(FileManager, TreesOfManyKeysComeBackInOrder) {
    {
        RWFileManager manager(fPath.c_str());
        RWBTreeOnDisk tree(manager);
        for (std::uint32_t i = 0; i < 2000; ++i)
            EXPECT_TRUE(tree.insertKeyAndValue(std::to_string(i * 7919 % 2000), i));
        EXPECT_FALSE(tree.insertKeyAndValue("17", 1));
        EXPECT_FALSE(tree.insertKeyAndValue("seventeen characters", 1));
        EXPECT_TRUE(tree.commit());
    }
    RWFileManager manager(fPath.c_str());
    RWBTreeOnDisk tree(manager);
    ASSERT_FALSE(manager.Error());
    EXPECT_EQ(tree.entries(), 2000u);
    std::uint32_t value = 0;
    EXPECT_TRUE(tree.findKeyAndValue(std::to_string(7919 % 2000), value));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(tree.removeKeyAndValue("0", value));
    EXPECT_FALSE(tree.findKeyAndValue("0", value));
}

// Keys go in byte order whatever their characters: zero bytes, bytes past
// 0x7f, one key the start of another, all sixteen characters used.
TEST(BTreeKey, OrdersAsItsCharactersDoByteByByte) {
    using namespace std::string_view_literals;
    const std::string_view keys[] = {""sv, "a"sv, "a\0"sv, "a\0b"sv, "ab"sv, "b"sv, "\x01"sv, "\xff"sv, "\x7f\x80"sv,
                                     "0123456789abcde"sv, "0123456789abcdef"sv, "0123456789abcdeg"sv, "10"sv, "1"sv, "f"sv};
    for (const std::string_view a : keys) {
        for (const std::string_view b : keys) {
            RWBTreeOnDisk::Key first;
            RWBTreeOnDisk::Key second;
            ASSERT_TRUE(first.assign(a));
            ASSERT_TRUE(second.assign(b));
            EXPECT_EQ(first < second, a < b) << testing::PrintToString(a) << " " << testing::PrintToString(b);
            EXPECT_EQ(first == second, a == b);
        }
    }
}

// A store takes keys out and puts new ones in all session long: what it
// took out stays out, and the rest stays found, across the tree's growth.
TEST_F(FileManager, KeysTakenOutAndAddedAgainStayFoundAcrossSessions) {
    {
        RWFileManager manager(fPath.c_str());
        RWBTreeOnDisk tree(manager);
        std::uint32_t value = 0;
        for (std::uint32_t round = 0; round < 20; ++round) {
            for (std::uint32_t i = 0; i < 100; ++i)
                ASSERT_TRUE(tree.insertKeyAndValue("k" + std::to_string(round * 100 + i), i));
            for (std::uint32_t i = 0; i < 100; i += 2)
                ASSERT_TRUE(tree.removeKeyAndValue("k" + std::to_string(round * 100 + i), value));
        }
        EXPECT_EQ(tree.entries(), 1000u);
        EXPECT_TRUE(tree.insertKeyAndValue("k0", 7));
        EXPECT_FALSE(tree.insertKeyAndValue("k1", 7));
        EXPECT_TRUE(tree.commit());
    }
    RWFileManager manager(fPath.c_str());
    RWBTreeOnDisk tree(manager);
    ASSERT_FALSE(manager.Error());
    EXPECT_EQ(tree.entries(), 1001u);
    for (std::uint32_t key = 0; key < 2000; ++key) {
        std::uint32_t value = 0;
        const bool held = key % 2 == 1 || key == 0;
        EXPECT_EQ(tree.findKeyAndValue("k" + std::to_string(key), value), held) << key;
        if (held) {
            EXPECT_EQ(value, key == 0 ? 7u : key % 100) << key;
        }
    }
}

// A node that names itself as its child: the reader meets it twice and
// refuses the file instead of looping.
TEST_F(FileManager, ANodeCycleIsRefused) {
    {
        RWFileManager manager(fPath.c_str());
        const RWoffset node = manager.allocate(32);
        std::vector<std::uint8_t> payload;
        putDword(payload, 1);  // one key
        payload.push_back(1);
        payload.push_back('k');
        putDword(payload, 5);
        putDword(payload, 2);  // two children, both the node itself
        putDword(payload, node);
        putDword(payload, node);
        ASSERT_TRUE(manager.writeBlock(node, payload));
        ASSERT_TRUE(manager.commit(node));
    }
    RWFileManager manager(fPath.c_str());
    ASSERT_FALSE(manager.Error());
    RWBTreeOnDisk tree(manager);
    EXPECT_TRUE(manager.Error());
    EXPECT_EQ(tree.entries(), 0u);
}

// Every write stopped after n bytes, for every n of a session that adds to
// a closed file: the file opens as the last closed state or is refused.
TEST_F(FileManager, ACutSessionLeavesTheClosedFileOrARefusal) {
    auto session = [&] {
        RWFileManager manager(fPath.c_str());
        RWBTreeOnDisk tree(manager);
        const RWoffset block = manager.allocate(3);
        manager.writeBlock(block, bytes({7, 7, 7}));
        tree.insertKeyAndValue("b", block);
        tree.commit();
    };
    {
        RWFileManager manager(fPath.c_str());
        RWBTreeOnDisk tree(manager);
        tree.insertKeyAndValue("a", 1);
        tree.commit();
    }
    std::ifstream in(fPath, std::ios::binary);
    const std::vector<char> closed{std::istreambuf_iterator<char>(in), {}};
    in.close();
    const std::uint64_t start = RWFileManager::bytesWrittenForTesting();
    session();
    const std::uint64_t total = RWFileManager::bytesWrittenForTesting() - start;
    for (std::uint64_t cut = 0; cut <= total; ++cut) {
        SCOPED_TRACE(cut);
        {
            std::ofstream out(fPath, std::ios::binary | std::ios::trunc);
            out.write(closed.data(), static_cast<std::streamsize>(closed.size()));
        }
        RWFileManager::setWriteBudgetForTesting(cut);
        session();
        RWFileManager::setWriteBudgetForTesting(std::nullopt);
        RWFileManager manager(fPath.c_str());
        if (manager.Error())
            continue;
        RWBTreeOnDisk tree(manager);
        ASSERT_FALSE(manager.Error());
        std::uint32_t value = 0;
        EXPECT_TRUE(tree.findKeyAndValue("a", value));
        EXPECT_EQ(tree.entries(), cut == total ? 2u : 1u);
    }
}

}  // namespace

#include "framework/core/page_arena.h"

#include "framework/core/composite.h"
#include "framework/core/counted_ptr.h"
#include "tests/framework/test_objects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Block {
    std::byte* at;
    std::size_t size;
    std::byte fill;
};

Block filledBlock(std::size_t size, int serial) {
    auto* at = static_cast<std::byte*>(GPageArena::allocate(size));
    const auto fill = static_cast<std::byte>(serial * 37 + 1);
    if (at)
        std::memset(at, static_cast<int>(fill), size);
    return Block{at, size, fill};
}

bool keepsItsBytes(const Block& block) {
    for (std::size_t i = 0; i < block.size; ++i) {
        if (block.at[i] != block.fill)
            return false;
    }
    return true;
}

// Sizes around the block alignment, up to a chunk's largest cut and past
// it (such blocks come from the heap), and past a whole chunk.
const std::vector<std::size_t> kSizes = {0, 1, 15, 16, 17, 100, 4095, 4096, 4097, 40000};

TEST(PageArena, BlocksAreAlignedAndNeverOverlapInsideOrOutsideAScope) {
    GPageArena arena;
    for (bool inScope : {true, false}) {
        SCOPED_TRACE(inScope);
        std::unique_ptr<GPageArena::Scope> scope(inScope ? new GPageArena::Scope(arena) : nullptr);
        std::vector<Block> blocks;
        for (int round = 0; round < 40; ++round) {
            for (std::size_t size : kSizes) {
                blocks.push_back(filledBlock(size, static_cast<int>(blocks.size())));
                ASSERT_NE(blocks.back().at, nullptr);
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back().at) % 16, 0U) << size;
            }
        }
        for (const Block& block : blocks) {
            EXPECT_TRUE(keepsItsBytes(block)) << block.size;
            GPageArena::release(block.at);
        }
    }
}

// Once the blocks of a chunk are released it is cut again from its start;
// a block still held must keep that from happening, whenever it was cut and
// in whatever order the others go.
TEST(PageArena, ABlockStillHeldKeepsItsBytesWhileLaterCallsReuseTheArena) {
    struct Case {
        const char* name;
        std::size_t keptIndex;  ///< which of the call's blocks outlives it
        bool releaseBackwards;
    };
    const Case cases[] = {
        {"first block kept", 0, false},
        {"middle block kept", 5, false},
        {"last block kept", 9, false},
        {"first kept, others released last to first", 0, true},
        {"last kept, others released last to first", 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GPageArena arena;
        std::vector<Block> kept;
        for (int call = 0; call < 200; ++call) {
            const GPageArena::Scope scope(arena);
            std::vector<Block> blocks;
            for (int i = 0; i < 10; ++i)
                blocks.push_back(filledBlock(48 + 16 * static_cast<std::size_t>(i), call * 10 + i));
            if (call % 20 == 0)
                kept.push_back(blocks[c.keptIndex]);
            for (std::size_t i = 0; i < blocks.size(); ++i) {
                const Block& block = blocks[c.releaseBackwards ? blocks.size() - 1 - i : i];
                if (call % 20 != 0 || block.at != blocks[c.keptIndex].at)
                    GPageArena::release(block.at);
            }
        }
        for (const Block& block : kept) {
            EXPECT_TRUE(keepsItsBytes(block));
            GPageArena::release(block.at);
        }
    }
}

// A long job: each page's calls cut a few chunks' worth of blocks, and each
// page keeps one object past its end, either until the next page's takes
// its place (the printer's last bundle, the writer's state) or for the rest
// of the job, made in a heap scope (a font the device stores, a part its
// cache keeps). The chunks held must stay those of a page or two however
// many pages go by, and all go back once the job lets go.
TEST(PageArena, ALongJobHoldsTheChunksOfAPageWhateverItsPagesKeep) {
    struct Case {
        const char* name;
        bool keptForTheJob;
    };
    const Case cases[] = {{"kept until the next page's replaces it", false}, {"kept for the job", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = GPageArena::chunksHeld();
        std::vector<std::unique_ptr<TestLeaf>> kept;
        {
            GPageArena arena;
            for (DWORD page = 1; page <= 200; ++page) {
                for (int call = 0; call < 60; ++call) {
                    const GPageArena::Scope scope(arena);
                    MPersistentComposite command;
                    for (DWORD i = 0; i < 8; ++i)
                        command.add(new TestLeaf(i));
                    if (call == 30 && c.keptForTheJob) {
                        const GPageArena::HeapScope heap;
                        kept.emplace_back(new TestLeaf(page));
                    } else if (call == 30) {
                        kept.clear();
                        kept.emplace_back(new TestLeaf(page));
                    }
                }
                ASSERT_LE(GPageArena::chunksHeld() - before, 3U) << "page " << page;
            }
        }
        for (DWORD i = 0; i < kept.size(); ++i)
            EXPECT_EQ(kept[i]->objectId(), c.keptForTheJob ? i + 1 : 200) << i;
        kept.clear();
        EXPECT_EQ(GPageArena::chunksHeld(), before);
    }
}

TEST(PageArena, ObjectsMadeInADrawingCallOutliveItsArena) {
    auto composite = std::make_unique<MPersistentComposite>();
    {
        GPageArena arena;
        const GPageArena::Scope scope(arena);
        for (DWORD id = 1; id <= 300; ++id)
            composite->add(new TestLeaf(id));
        auto* dropped = new MPersistentComposite();
        dropped->add(new TestLeaf(999));
        delete dropped;
    }
    ASSERT_EQ(composite->entries(), 300U);
    for (DWORD id = 1; id <= 300; ++id)
        EXPECT_NE(composite->findById(id), nullptr) << id;
    // Children added now come from the heap and mix with the arena's.
    composite->add(new TestLeaf(301));
    EXPECT_NE(composite->findById(301), nullptr);
}

TEST(PageArena, BlocksAreReleasedOnAnotherThreadThanTheirs) {
    GPageArena arena;
    for (int round = 0; round < 20; ++round) {
        std::vector<Block> blocks;
        {
            const GPageArena::Scope scope(arena);
            for (int i = 0; i < 200; ++i)
                blocks.push_back(filledBlock(64, i));
        }
        std::thread releaser([&blocks] {
            for (std::size_t i = 0; i < blocks.size(); i += 2)
                GPageArena::release(blocks[i].at);
        });
        {
            const GPageArena::Scope scope(arena);
            for (std::size_t i = 1; i < blocks.size(); i += 2) {
                EXPECT_TRUE(keepsItsBytes(blocks[i]));
                GPageArena::release(blocks[i].at);
            }
            GPageArena::release(GPageArena::allocate(32));
        }
        releaser.join();
    }
}

}  // namespace

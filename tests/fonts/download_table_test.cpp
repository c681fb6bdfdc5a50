/*
 * Exercises the download table of a render device and the policy function that settles its
 * clashes. The fixture builds a fresh device for each test and works on the table that device
 * owns, so entries do not carry over between tests. Bodies are counted: a handle holds one use and
 * the table holds one more, however often the same body is added. The policy test calls the
 * function directly, with use counts set by hand.
 */
#include "fonts/download_table.h"

#include "tests/fonts/font_test_factory.h"
#include "tests/fonts/test_fonts.h"
#include "tests/support/plain_render_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

namespace {

class DownloadTable : public ::testing::Test {
protected:
    FontTestFactory& fFactory = FontTestFactory::make();
    PlainRenderDevice fDevice{3};
    // Declared after fDevice because it is initialised from it; members are built in declaration
    // order.
    GDownloadTable& fTable = *fDevice.downloadTable();
};

// Eight threads draw 100 ids each, so 800 distinct values must come out. The lock is created
// before the first thread starts and destroyed only after the last join.
TEST_F(DownloadTable, FontIdsAreHandedOutOnceEachAcrossThreads) {
    GDownloadTable::createLock();
    std::vector<std::vector<DWORD>> drawn(8);
    std::vector<std::thread> threads;
    for (auto& ids : drawn) {
        threads.emplace_back([&ids] {
            for (int i = 0; i < 100; ++i)
                ids.push_back(GDownloadTable::nextFontId());
        });
    }
    for (auto& thread : threads)
        thread.join();
    GDownloadTable::destroyLock();
    std::set<DWORD> unique;
    for (const auto& ids : drawn) {
        // Sorting alone would let equal neighbours pass; the size of the set is what rules out
        // duplicates.
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        unique.insert(ids.begin(), ids.end());
    }
    EXPECT_EQ(unique.size(), 800u);
    const DWORD next = GDownloadTable::nextFontId();  // without the lock as well
    EXPECT_EQ(GDownloadTable::nextFontId(), next + 1);
}

TEST_F(DownloadTable, HoldsOneUseOfEachBodyEnteredOnce) {
    auto* body = new TestFontImp(sampleCreationRecord());
    TestFont font(body, &fDevice);
    EXPECT_EQ(fTable.add(body), 1);
    EXPECT_EQ(fTable.add(body), 1);
    EXPECT_EQ(body->useCount(), 2);
    EXPECT_EQ(fTable.entries(), 1u);
    EXPECT_TRUE(fTable.contains(body->fontId()));
    EXPECT_EQ(fTable.owner(), &fDevice);

    EXPECT_EQ(fTable.find(body->fontId(), 1), nullptr);  // generation 0 is too old
    EXPECT_EQ(fTable.find(body->fontId() + 1, 0), nullptr);
    // As a signed number 0x80000000 would be negative and lose against 0x7FFFFFFF, so this lookup
    // succeeds only when generations compare unsigned.
    body->setGeneration(0x80000000);
    EXPECT_EQ(fTable.find(body->fontId(), 0x7FFFFFFF), body);  // unsigned comparison
    EXPECT_EQ(body->useCount(), 3);
    // A successful find adds a use, 2 to 3 here, which the caller must give back.
    body->lowerUseCount();

    EXPECT_EQ(fTable.release(body->fontId()), 1);
    EXPECT_EQ(fTable.release(body->fontId()), 0);
    EXPECT_EQ(body->useCount(), 1);
}

TEST_F(DownloadTable, ReleasingTheLastUseDeletesTheBody) {
    const int alive = TestFontImp::gAlive;
    auto* body = new TestFontImp(sampleCreationRecord());
    fTable.add(body);
    // No handle holds this body, so the table's use is the last one and the body must not be
    // touched after this call.
    EXPECT_EQ(fTable.release(body->fontId()), 1);
    EXPECT_EQ(TestFontImp::gAlive, alive);

    {
        PlainRenderDevice device(4);
        device.downloadTable()->add(new TestFontImp(sampleCreationRecord()));
    }
    EXPECT_EQ(TestFontImp::gAlive, alive);  // the table's end lets go of its bodies
}

// The policy only adjusts counts and deletes nothing, so bodies whose count fell to 0 can still be
// read here and are deleted at the end.
TEST_F(DownloadTable, PolicyKeepsTheMoreCompleteCopy) {
    auto* present = new TestFontImp(sampleCreationRecord());
    auto* restored = new TestFontImp(sampleCreationRecord());
    present->setUseCount(1);
    present->setGeneration(4);
    restored->setGeneration(4);
    EXPECT_EQ(downloadTablePolicy(restored, present, GKeyedCollection::kRestoredClash), 0);
    restored->setGeneration(6);
    present->setUseCount(2);  // a handle uses it: it stays and learns
    EXPECT_EQ(downloadTablePolicy(restored, present, GKeyedCollection::kRestoredClash), 0);
    EXPECT_EQ(present->fAdopted, restored);
    EXPECT_EQ(present->generation(), 6u);
    restored->setGeneration(7);
    present->setUseCount(1);  // only the table: the newer copy replaces it
    EXPECT_EQ(downloadTablePolicy(restored, present, GKeyedCollection::kRestoredClash), 1);
    EXPECT_EQ(present->useCount(), 0);
    EXPECT_EQ(restored->useCount(), 1);

    // A count of 1 is the table's own use, so the purge may go ahead; a count of 2 means that a
    // handle remains and the entry stays.
    EXPECT_EQ(downloadTablePolicy(nullptr, restored, GKeyedCollection::kMayPurge), 1);
    EXPECT_EQ(restored->useCount(), 0);
    present->setUseCount(2);
    EXPECT_EQ(downloadTablePolicy(nullptr, present, GKeyedCollection::kMayPurge), 0);
    EXPECT_EQ(downloadTablePolicy(restored, nullptr, GKeyedCollection::kRestoredNew), 1);
    EXPECT_EQ(restored->useCount(), 1);
    EXPECT_EQ(downloadTablePolicy(restored, present, GKeyedCollection::kEquality), 1);
    EXPECT_EQ(downloadTablePolicy(nullptr, nullptr, 2), 1);
    EXPECT_EQ(downloadTablePolicy(nullptr, nullptr, 4), 0);
    delete present;
    delete restored;
}

}  // namespace

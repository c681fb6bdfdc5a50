/*
 * Checks the rules objects keep in memory: how stamps are drawn, copied and cleared, when an
 * object is deleted, and what searches through a tree answer. The reference count runs through
 * most of it: it is -1 while nobody holds the object and rises by one with each GCountedRef, so it
 * equals the holders less one. TestLeaf::sLive shows whether a release really deleted the leaf.
 */
#include "framework/core/persistent.h"

#include "framework/core/counted_ptr.h"
#include "tests/framework/test_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace {

// Runs in a fresh process, so it sees the module's first stamps.
void expectFirstStampsOneAndTwo() {
    // Declared in one statement but constructed left to right, so first draws before second. The
    // verdict leaves the process as its exit status, 0 for stamps 1 and 2 and 1 otherwise.
    TestLeaf first, second;
    std::exit(first.stamp() == 1 && second.stamp() == 2 ? 0 : 1);
}

TEST(PersistentDeathTest, TheFirstObjectsOfAModuleDrawStampsOneAndTwo) {
    // In this style the child process starts the test program anew instead of forking from the
    // current state, so no stamp drawn by another test has moved the counter.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(expectFirstStampsOneAndTwo(), ::testing::ExitedWithCode(0), "");
}

TEST(Persistent, ThreadsNeverDrawTheSameStamp) {
    constexpr int kThreads = 8, kDraws = 20000;
    // Sized before the threads start, since each thread keeps a reference to its own element. The
    // threads then share nothing but drawStamp, which 8 of them call 20000 times each.
    std::vector<std::vector<DWORD>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (auto& mine : drawn)
        threads.emplace_back([&mine] {
            for (int i = 0; i < kDraws; ++i)
                mine.push_back(MPersistent::drawStamp());
        });
    for (auto& t : threads)
        t.join();
    std::vector<DWORD> all;
    for (const auto& mine : drawn)
        all.insert(all.end(), mine.begin(), mine.end());
    // Sorting the 160000 stamps puts equal ones side by side, so looking at neighbours finds a
    // duplicate from whichever threads it came.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // Zero is the value of a cleared stamp, so it may never be drawn.
    EXPECT_EQ(std::count(all.begin(), all.end(), 0u), 0);
}

// A leaf behaves as a tree of one object: it finds itself by id, class or base class, counts one
// entry, has nothing to iterate over and nothing to remove.
TEST(Persistent, LeafAnswersTheChildInterfaceTrivially) {
    GCountedRef held(new TestLeaf(7));
    MPersistent& leaf = *held.get();
    EXPECT_EQ(leaf.findById(7), &leaf);
    EXPECT_EQ(leaf.findById(8), nullptr);
    EXPECT_EQ(leaf.findByClass(TestLeaf::kClassNumber), &leaf);
    EXPECT_EQ(leaf.findByKind(MPersistent::kClassNumber), &leaf);
    EXPECT_FALSE(leaf.findCountedById(8));
    EXPECT_EQ(leaf.findCountedById(7).get(), &leaf);
    EXPECT_EQ(leaf.entries(), 1u);
    EXPECT_EQ(leaf.treeSize(), 1u);
    EXPECT_EQ(leaf.asComposite(), nullptr);
    EXPECT_FALSE(leaf.createIterator()->advance());
    EXPECT_EQ(leaf.remove(&leaf), nullptr);
    EXPECT_EQ(leaf.selectById(8), nullptr);
    // The selection is a new object with id 0 that holds the leaf and belongs to the caller.
    // Deleting it must give up that hold and no more, which brings the count back to 0 with the
    // leaf still alive.
    std::unique_ptr<MPersistent> selection(leaf.selectById(7));
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->objectId(), 0u);
    EXPECT_EQ(selection->findById(7), &leaf);
    selection.reset();
    EXPECT_EQ(leaf.referenceCount(), 0);
}

// The numbers are written out because they go into stored data: 751 is the common base, 752 the
// composite, 773 the counted pointer and 30001 the test leaf. A leaf is no composite, so it denies
// 752.
TEST(Persistent, KindChainsAnswerEveryBase) {
    TestLeaf leaf;
    MPersistentComposite composite;
    GCountedPtr pointer;
    EXPECT_TRUE(leaf.isKindOf(30001) && leaf.isKindOf(751));
    EXPECT_FALSE(leaf.isKindOf(752));
    EXPECT_TRUE(composite.isKindOf(752) && composite.isKindOf(751));
    EXPECT_EQ(composite.isA(), 752);
    EXPECT_TRUE(pointer.isKindOf(773) && pointer.isKindOf(751));
    // A counted pointer cannot be duplicated through the collectable interface; both calls answer
    // null, which callers have to expect.
    EXPECT_EQ(pointer.newSpecies(), nullptr);
    EXPECT_EQ(pointer.copy(), nullptr);
}

TEST(Persistent, CopiesKeepIdAndStampWhileDeepCopiesOfCompositesDrawNewStamps) {
    TestLeaf leaf(5, 50);
    std::unique_ptr<MPersistent> copy(leaf.copy());
    std::unique_ptr<MPersistent> deep(leaf.deepCopy());
    EXPECT_EQ(copy->stamp(), leaf.stamp());
    EXPECT_EQ(deep->stamp(), leaf.stamp());
    EXPECT_TRUE(deep->equalContents(&leaf));
    EXPECT_EQ(deep->referenceCount(), -1);

    MPersistentComposite composite(9);
    // The deep copy of a composite keeps the id 9 but counts as a new object with its own stamp,
    // unlike the deep copy of a leaf above.
    std::unique_ptr<MPersistent> deepComposite(composite.deepCopy());
    EXPECT_EQ(deepComposite->objectId(), 9u);
    EXPECT_NE(deepComposite->stamp(), composite.stamp());
}

TEST(Persistent, TheLastReleaseDeletesAndEarlierOnesDoNot) {
    const int before = TestLeaf::sLive;
    // The count goes -1, 0, 1, 0, and the release after that deletes the leaf. Until the first
    // GCountedRef takes it, nothing owns the object.
    auto* leaf = new TestLeaf(1);
    EXPECT_EQ(leaf->referenceCount(), -1);
    {
        GCountedRef first(leaf);
        EXPECT_EQ(leaf->referenceCount(), 0);
        {
            GCountedRef second(first);
            EXPECT_EQ(leaf->referenceCount(), 1);
        }
        EXPECT_EQ(leaf->referenceCount(), 0);
        EXPECT_EQ(TestLeaf::sLive, before + 1);
    }
    EXPECT_EQ(TestLeaf::sLive, before);
}

TEST(Persistent, HandOverGivesTheObjectToItsLastHolderAndACopyOtherwise) {
    auto* leaf = new TestLeaf(1, 11);
    GCountedRef other(leaf);
    GCountedRef mine(leaf);
    // Two holders exist, so the leaf cannot be given away; the caller gets a copy and this holder
    // lets go, taking the count from 1 to 0.
    std::unique_ptr<MPersistent> copy(mine.handOver());
    EXPECT_NE(copy.get(), leaf);
    EXPECT_TRUE(copy->equalContents(leaf));
    EXPECT_EQ(leaf->referenceCount(), 0);
    // Now the sole holder gives up the leaf without deleting it. The count returns to -1 and the
    // unique_ptr becomes the owner.
    std::unique_ptr<MPersistent> itself(other.handOver());
    EXPECT_EQ(itself.get(), leaf);
    EXPECT_EQ(leaf->referenceCount(), -1);
}

TEST(Persistent, ClearStampsReachesEveryObjectBelow) {
    std::unique_ptr<MPersistentComposite> tree(sampleTree());
    tree->clearStamps();
    EXPECT_EQ(tree->stamp(), 0u);
    // Object 20 sits inside composite 2 and object 10 is held twice, so clearing has to go down
    // the tree and cope with shared leaves.
    EXPECT_EQ(tree->findById(20)->stamp(), 0u);
    EXPECT_EQ(tree->findById(10)->stamp(), 0u);
}

TEST(Persistent, HoldsBelowFindsAnObjectAtAnyDepthAndNothingElse) {
    std::unique_ptr<MPersistentComposite> tree(sampleTree());
    // The raw pointers stay valid because the tree takes over both objects: leaf 40 in composite
    // 3, in composite 2, in the root.
    auto* deepest = new TestLeaf(40, 400);
    auto* deeper = new MPersistentComposite(3);
    deeper->add(deepest);
    tree->findById(2)->add(deeper);
    const TestLeaf stranger(50, 500);
    // Copied after the additions, so it equals the tree throughout. Its child 20 must still be
    // reported as not held, because the search goes by address and not by contents.
    const std::unique_ptr<MPersistentComposite> copy(static_cast<MPersistentComposite*>(tree->deepCopy()));
    struct Case {
        const char* what;
        const MPersistent* object;
        bool held;
    };
    const Case cases[] = {
        {"a direct child", tree->findById(30), true},
        {"a child held twice", tree->findById(10), true},
        {"a nested composite", tree->findById(2), true},
        {"a grandchild", tree->findById(20), true},
        {"three levels down", deepest, true},
        {"the root itself", tree.get(), false},
        {"an unrelated leaf", &stranger, false},
        {"an equal copy's child", copy->findById(20), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(holdsBelow(*tree, c.object), c.held) << c.what;
    EXPECT_FALSE(holdsBelow(*deepest, tree.get())) << "a leaf holds nothing";
    EXPECT_TRUE(holdsBelow(*tree->findById(2), deepest));
    // Leaf 20 lies beside composite 3, under the same parent, so a search that started there must
    // not climb up to find it.
    EXPECT_FALSE(holdsBelow(*deeper, tree->findById(20)));
}

}  // namespace

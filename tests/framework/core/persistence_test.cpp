/*
 * Stores trees of leaves and composites and reads them back, through each medium in kMedia and
 * from byte strings put together by hand. The first half builds real trees, sends them through a
 * store and a restore, and compares the result with the original for contents and for sharing of
 * objects. The second half feeds damaged or invented bytes to the restore, which must answer null
 * or, for random bytes, at least return. Many tests note TestLeaf::sLive before the work and
 * compare it afterwards, so a leaf left behind by a half-finished restore shows up as a changed
 * count.
 */
#include "framework/core/composite.h"
#include "framework/core/counted_ptr.h"

#include "platform/toolsh/block_ostream.h"
#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/file.h"
#include "platform/toolsh/object_io.h"
#include "tests/framework/test_objects.h"
#include "tests/support/round_trip.h"
#include "tests/support/stored_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

namespace {

using namespace stored;

// The stored form of a leaf with the given MPersistent and leaf versions.
std::vector<std::uint8_t> leafBytes(DWORD id, DWORD persistentVersion = 1, DWORD leafVersion = 1) {
    // Field order matters here: tag and class number, then the base part (version, id, stamp 77),
    // then the leaf's own version and its value 5. A case spoils one field by passing another
    // version and leaves the rest valid.
    return bytesOf(kNew, TestLeaf::kClassNumber, persistentVersion, id, DWORD{77}, leafVersion, DWORD{5});
}

std::vector<std::uint8_t> compositeHeader(DWORD count, DWORD version = 1) {
    // Ends with the child count and writes no children, so the caller appends them. A composite
    // that promises two children and delivers one is compositeHeader(2) + leafBytes(1).
    return bytesOf(kNew, MPersistentComposite::kClassNumber, DWORD{1}, DWORD{3}, DWORD{88}, version, count);
}

// Returns void because the ASSERT macros compile only in such functions.
void expectSameShape(MPersistent* restored, MPersistent* original) {
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->equalContents(original));
    // The leaf reachable twice comes back as one object.
    EXPECT_EQ(restored->findById(10), restored->findById(2)->findById(10));
    // The count is the number of holders less one, so 1 means two holders: the root and composite
    // 2. A leaf restored as two separate objects would show 0 in each.
    EXPECT_EQ(restored->findById(10)->referenceCount(), 1);
}

// The parameter is the way the bytes travel; the tests call only its roundTrip, so a new entry in
// kMedia gets every test of this suite.
class EveryMedium : public ::testing::TestWithParam<Medium> {};

TEST_P(EveryMedium, ATreeComesBackEqualWithSharedObjectsShared) {
    // Taken before the tree exists, so that after the inner scope both the original leaves and the
    // restored ones must be gone.
    const int live = TestLeaf::sLive;
    {
        std::unique_ptr<MPersistentComposite> tree(sampleTree());
        auto restored = GetParam().roundTrip(tree.get());
        expectSameShape(restored.get(), tree.get());
        EXPECT_EQ(restored->stamp(), tree->stamp());
        // A restored root has no counted holder, hence -1; the unique_ptr owns it directly.
        EXPECT_EQ(restored->referenceCount(), -1);
    }
    EXPECT_EQ(TestLeaf::sLive, live);
}

/// A tree of `leaves` leaves, each held by the tree and by a composite
/// nested in it.
std::unique_ptr<MPersistentComposite> treeOfSharedLeaves(DWORD leaves) {
    // Ids are 1 for the tree, 2 for the nested composite and 100 upwards for the leaves, so they
    // never clash. With 3 leaves the ids are 100 to 102 and the values 0 to 2. Both composites add
    // the same leaf pointer, which gives every leaf two holders and a reference count of 1.
    auto tree = std::make_unique<MPersistentComposite>(1);
    auto* nested = new MPersistentComposite(2);
    for (DWORD i = 0; i < leaves; ++i) {
        auto* leaf = new TestLeaf(100 + i, i);
        tree->add(leaf);
        nested->add(leaf);
    }
    tree->add(nested);
    return tree;
}

// Equal contents do not prove sharing, since a copy of a leaf is equal too. The second look
// therefore starts from the nested composite and compares addresses with those found from the
// root.
void expectLeavesShared(MPersistent* restored, MPersistent* original, DWORD leaves) {
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->equalContents(original));
    MPersistent* restoredNested = restored->findById(2);
    ASSERT_NE(restoredNested, nullptr);
    for (DWORD i = 0; i < leaves; ++i)
        EXPECT_EQ(restoredNested->findById(100 + i), restored->findById(100 + i)) << "leaf " << i;
}

// More objects than the writer's identity table keeps in place (and, for
// the larger tree, than its first hash slots hold), each met twice: the
// later meetings must name the very object, whichever part of the table
// numbered it.
constexpr DWORD kManyLeaves[] = {40, 300};

// With 40 leaves a store meets 42 objects, with 300 leaves 302, counting the root and the nested
// composite; each leaf turns up once under either.
TEST_P(EveryMedium, ATreeOfManyObjectsComesBackWithEachObjectShared) {
    for (const DWORD leaves : kManyLeaves) {
        SCOPED_TRACE(leaves);
        const auto tree = treeOfSharedLeaves(leaves);
        auto restored = GetParam().roundTrip(tree.get());
        expectLeavesShared(restored.get(), tree.get(), leaves);
    }
}

// Stores the object twice on one stream and reads back the second store
// alone; null (with a failed expectation) where the stores differ.
std::unique_ptr<MPersistent> secondOfTwoStores(const MPersistent* object) {
    std::vector<std::uint8_t> room;
    RWBlockOStream out(room);
    rwWriteObject(out, object);
    // The size after the first store is both the yardstick for the second and the offset at which
    // the second begins. Were the identity table kept between stores, the second would shrink to a
    // reference and the sizes would differ.
    const std::size_t firstStore = out.bytes().size();
    rwWriteObject(out, object);
    EXPECT_TRUE(out.good());
    EXPECT_EQ(out.bytes().size(), 2 * firstStore);
    // Repeats the two expectations as a plain test, because EXPECT carries on after a failure and
    // ASSERT cannot be used in a function that returns a value. Without it the offset below could
    // point into the middle of a store.
    if (!out.good() || out.bytes().size() != 2 * firstStore)
        return nullptr;

    // The reader is given nothing of the first store, so a reference back into it could not be
    // resolved.
    RWMemoryReader source(out.bytes().subspan(firstStore));
    RWbistream in(source);
    std::unique_ptr<MPersistent> second(rwReadObjectAs<MPersistent>(in));
    EXPECT_TRUE(in.good());
    return second;
}

// A store after one of many objects on the same stream starts a table of
// its own: none of its objects is taken for one the first store met.
TEST(Persistence, AStoreAfterOneOfManyObjectsStandsAlone) {
    for (const DWORD leaves : kManyLeaves) {
        SCOPED_TRACE(leaves);
        const auto tree = treeOfSharedLeaves(leaves);
        const auto second = secondOfTwoStores(tree.get());
        ASSERT_NE(second, nullptr);
        expectLeavesShared(second.get(), tree.get(), leaves);
    }
}

// A stream's identity table lasts one top-level store: the next store
// writes its objects anew, so that each can be read back alone.
TEST(Persistence, EachTopLevelStoreOnAStreamStandsAlone) {
    // The small sample tree covers the case where the table never has to grow beyond its first
    // entries, next to the large trees above.
    std::unique_ptr<MPersistentComposite> tree(sampleTree());
    const auto second = secondOfTwoStores(tree.get());
    ASSERT_NE(second, nullptr);
    expectSameShape(second.get(), tree.get());
}

// The medium's name becomes part of the test name, so it must be unique and made of letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Media, EveryMedium, ::testing::ValuesIn(kMedia),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Persistence, ObjectsAreCreatedByNumberAndName) {
    RWFactory& factory = RWFactory::getFactory();
    // Objects from the factory belong to the caller, whichever key they were asked for by.
    std::unique_ptr<RWCollectable> byNumber(factory.create(MPersistentComposite::kClassNumber));
    std::unique_ptr<RWCollectable> byName(factory.create("TestLeaf"));
    EXPECT_EQ(byNumber->isA(), MPersistentComposite::kClassNumber);
    EXPECT_EQ(byName->isA(), TestLeaf::kClassNumber);
}

TEST(Persistence, AStreamNamingAnUnregisteredClassFailsCleanly) {
    std::unique_ptr<MPersistentComposite> tree(sampleTree());
    const auto bytes = storeToBytes(tree.get());
    const int live = TestLeaf::sLive;
    // Only the leaf class is withdrawn, so the composite at the root is still created and the
    // restore fails further in, at a leaf. The class has to be registered again before the test
    // ends, since the factory is shared by the whole process; the checks between are EXPECT, which
    // do not leave the test early.
    unregisterClasses<TestLeaf>();
    EXPECT_EQ(restoreFromBytes<MPersistent>(bytes), nullptr);
    registerClasses<TestLeaf>();
    EXPECT_EQ(TestLeaf::sLive, live);
    // The same bytes restore once the class is back, which shows that the missing class alone
    // caused the failure.
    EXPECT_NE(restoreFromBytes<MPersistent>(bytes), nullptr);
}

TEST(Persistence, AStoredStampOfZeroKeepsTheStampDrawnAtRestore) {
    std::unique_ptr<MPersistentComposite> tree(sampleTree());
    // Sets the stamps to zero throughout the tree. A stored stamp other than zero replaces the one
    // drawn at construction, as the round trip above shows; zero must not, or restored objects
    // would all share the stamp 0.
    tree->clearStamps();
    auto restored = restoreFromBytes<MPersistentComposite>(storeToBytes(tree.get()));
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(restored->stamp(), 0u);
    EXPECT_NE(restored->findById(20)->stamp(), 0u);
    EXPECT_NE(restored->findById(20)->stamp(), restored->stamp());
}

TEST(Persistence, StoredSizeIsTheNumberOfBytesWritten) {
    std::unique_ptr<MPersistentComposite> tree(sampleTree());
    TestLeaf leaf(4, 44);
    // An empty composite and a counted pointer holding nothing are the smallest stored forms,
    // where a size calculation that assumes a child would go wrong.
    MPersistentComposite empty;
    GCountedPtr holding(new TestLeaf(1)), nothing;
    const RWCollectable* objects[] = {&leaf, tree.get(), &empty, &holding, &nothing};
    const auto path = std::filesystem::path(::testing::TempDir()) / "store_size_test.bin";
    for (const RWCollectable* object : objects) {
        SCOPED_TRACE(object->isA());
        RWMemoryBuffer buffer;
        RWbostream out(buffer);
        object->saveGuts(out);
        // Two sizes are checked: binaryStoreSize covers only what saveGuts writes, while
        // rwStoreSize covers the whole store with its tag and class number.
        EXPECT_EQ(object->binaryStoreSize(), buffer.bytes().size());
        EXPECT_EQ(rwStoreSize(object), storeToBytes(object).size());

        // Each object gets a fresh file, so that the offset after saving counts its bytes alone.
        // The RWFile of the previous round is already destroyed here.
        std::filesystem::remove(path);
        RWFile file(path.c_str());
        object->saveGuts(file);
        EXPECT_EQ(object->binaryStoreSize(), file.CurOffset());
    }
    std::filesystem::remove(path);
}

TEST(Persistence, CountedPointerRestoresTheObjectItHeld) {
    GCountedPtr holding(new TestLeaf(6, 66));
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    holding.saveGuts(out);
    RWMemoryReader source(buffer.bytes());
    RWbistream in(source);
    // Starts out holding another leaf, so the restore has to replace a held object and not just
    // fill an empty pointer.
    GCountedPtr restored(new TestLeaf(1));
    restored.restoreGuts(in);
    ASSERT_TRUE(in.good());
    EXPECT_TRUE(restored->equalContents(holding.get()));
    // Zero means one holder, the restored pointer itself. The detached copy below has none and
    // belongs to the caller.
    EXPECT_EQ(restored->referenceCount(), 0);
    std::unique_ptr<MPersistent> detached(restored.detachedCopy());
    EXPECT_EQ(detached->referenceCount(), -1);
}

// The bytes carry no tag or class number, because restoreGuts fills an object that already exists.
// In the first half the base part is valid and is taken, so the id becomes 9, but composite
// version 2 stops the restore before the count 0 can empty the child list. In the second half the
// base version itself is unknown, so the leaf keeps even its id 3 and its stamp.
TEST(Persistence, AnUnknownVersionKeepsTheFieldsAndFailsTheRestore) {
    MPersistentComposite composite(1);
    composite.add(new TestLeaf(2));
    const DWORD stamp = composite.stamp();
    // MPersistent part accepted, composite version 2.
    const auto bytes = bytesOf(DWORD{1}, DWORD{9}, DWORD{99}, DWORD{2}, DWORD{0});
    RWMemoryReader source(bytes);
    RWbistream in(source);
    composite.restoreGuts(in);
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(composite.entries(), 1u);
    EXPECT_EQ(composite.objectId(), 9u);

    TestLeaf leaf(3);
    const DWORD leafStamp = leaf.stamp();
    const auto wrongBase = bytesOf(DWORD{2}, DWORD{9}, DWORD{99});
    RWMemoryReader leafSource(wrongBase);
    RWbistream leafIn(leafSource);
    leaf.restoreGuts(leafIn);
    EXPECT_TRUE(leafIn.bad());
    EXPECT_EQ(leaf.objectId(), 3u);
    EXPECT_EQ(leaf.stamp(), leafStamp);
    EXPECT_NE(stamp, 0u);
}

// Each case breaks one rule of the stored form. Objects are numbered from 0 in the order they
// appear: in a composite with one leaf the composite is 0 and the leaf 1, so reference 5 names
// nothing, and reference 0 from inside the composite names an object not yet finished. In the last
// case the first leaf is already built when the second fails on version 3, and it must be deleted
// with its parent.
TEST(PersistenceBadInput, CorruptStreamsRestoreNothingAndLeakNothing) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"unknown tag", bytesOf(std::uint8_t{7})},
        {"unknown class number", bytesOf(kNew, std::uint16_t{0x7777})},
        {"abstract class number", bytesOf(kNew, std::uint16_t{751})},
        {"unknown base version", leafBytes(1, 2)},
        {"unknown leaf version", leafBytes(1, 1, 2)},
        {"unknown composite version", compositeHeader(0, 2)},
        {"count beyond the bytes left", compositeHeader(0x10000000)},
        {"missing child", compositeHeader(2) + leafBytes(1)},
        {"nil child", compositeHeader(1) + bytesOf(kNil)},
        {"reference at top level", bytesOf(kRef, DWORD{0})},
        {"reference to an unknown object", compositeHeader(2) + leafBytes(1) + bytesOf(kRef, DWORD{5})},
        {"reference to an object being restored", compositeHeader(1) + bytesOf(kRef, DWORD{0})},
        {"second child bad after a good one", compositeHeader(2) + leafBytes(1) + leafBytes(2, 1, 3)},
    };
    const int live = TestLeaf::sLive;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(restoreFromBytes<MPersistent>(c.bytes), nullptr);
    }
    EXPECT_EQ(TestLeaf::sLive, live);
}

TEST(PersistenceBadInput, EveryTruncationFailsCleanly) {
    std::unique_ptr<MPersistentComposite> tree(sampleTree());
    const auto image = storeToBytes(tree.get());
    const int live = TestLeaf::sLive;
    // Stops one byte short of the full image, which would restore. Every shorter prefix must fail,
    // so no field at the end of the form may be treated as optional.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(restoreFromBytes<MPersistent>(std::span(image).first(cut)), nullptr);
    }
    EXPECT_EQ(TestLeaf::sLive, live);
}

TEST(PersistenceBadInput, RandomAndMutatedBytesNeverCrashOrLeak) {
    std::unique_ptr<MPersistentComposite> tree(sampleTree());
    const auto image = storeToBytes(tree.get());
    // A fixed seed makes the rounds the same on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    const int live = TestLeaf::sLive;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes = image;
        // Even rounds use 0 to 199 random bytes, which mostly fail early; odd rounds overwrite
        // three bytes of a valid image and so reach deeper into the restore.
        if (round % 2 == 0) {
            bytes.resize(random() % 200);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(random());
        } else {
            for (int flips = 0; flips < 3; ++flips)
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        }
        // The result is not checked, because a change that hits only a value can still restore
        // properly. Such an object is dropped at once and has to be freed like the failed ones.
        restoreFromBytes<MPersistent>(bytes);
    }
    EXPECT_EQ(TestLeaf::sLive, live);
}

// Every header promises one child, and the next header is that child. The bytes run out after
// 100000 levels, so null would be right in any case; what matters is getting there without using
// up the stack.
TEST(PersistenceBadInput, DeepNestingIsRefusedRatherThanRecursedInto) {
    std::vector<std::uint8_t> deep;
    const auto header = compositeHeader(1);
    for (int depth = 0; depth < 100000; ++depth)
        deep.insert(deep.end(), header.begin(), header.end());
    EXPECT_EQ(restoreFromBytes<MPersistent>(deep), nullptr);
}

}  // namespace

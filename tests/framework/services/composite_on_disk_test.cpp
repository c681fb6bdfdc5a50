// The on-disk record store: what it keeps across close and reopen, how
// handles share a file, and that a damaged or cut-off file is refused
// rather than misread.
#include "framework/services/composite_on_disk.h"

#include "platform/toolsh/btree_on_disk.h"
#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/file_manager.h"
#include "tests/framework/test_objects.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

namespace {

class RecordStore : public ::testing::Test {
protected:
    std::string file(const char* name = "page.rec") const { return (fRoot.path() / name).string(); }

    static GCountedRef leaf(DWORD id, DWORD value) { return GCountedRef(new TestLeaf(id, value)); }

    /// The values of the top-level leaves, in iteration order.
    static std::vector<DWORD> values(const MPersistent& store) {
        std::vector<DWORD> seen;
        auto children = store.createIterator();
        while (children->advance())
            seen.push_back(static_cast<const TestLeaf*>(children->current())->fValue);
        return seen;
    }

    static std::vector<std::uint8_t> bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    /// A closed store holding leaves 1, 2, 3 (values 10, 20, 30) and a
    /// composite of two leaves.
    void makeSample(const std::string& path) const {
        MPersistentCompositeOnDisk store(path, 0, 0);
        for (DWORD i = 1; i <= 3; ++i)
            store.addCounted(leaf(i, 10 * i));
        auto* composite = new MPersistentComposite(9);
        composite->add(new TestLeaf(91, 910));
        composite->add(new TestLeaf(92, 920));
        store.addCounted(GCountedRef(composite));
        ASSERT_EQ(store.hasError(), 0);
    }

    TemporaryRoot fRoot;
};

TEST_F(RecordStore, ThreeObjectsComeBackInOrderAfterReopening) {
    const std::string path = file();
    {
        MPersistentCompositeOnDisk store(path, 0, 0);
        for (DWORD i = 1; i <= 3; ++i)
            store.addCounted(leaf(i, 10 * i));
        // While open, the file names no index: it is marked open and refused.
        RWFileManager raw(path.c_str());
        EXPECT_TRUE(raw.Error());
    }
    {
        RWFileManager raw(path.c_str());
        ASSERT_FALSE(raw.Error());
        RWBTreeOnDisk tree(raw);
        std::uint32_t offset = 0;
        EXPECT_TRUE(tree.findKeyAndValue("IndexOfRecords", offset));
        EXPECT_TRUE(tree.commit());  // the probe opened the file: close it again
    }
    MPersistentCompositeOnDisk store(path, 0, 0);
    EXPECT_EQ(store.entries(), 3u);
    EXPECT_EQ(values(store), (std::vector<DWORD>{10, 20, 30}));
    EXPECT_EQ(values(store), (std::vector<DWORD>{10, 20, 30}));
    EXPECT_EQ(store.hasError(), 0);
}

TEST_F(RecordStore, HandlesOnOneFileShareTheStoreUntilTheLastCloses) {
    const std::string path = file();
    MPersistentCompositeOnDisk first(path, 0, 0);
    MPersistentCompositeOnDisk second(path, 0, 0);
    EXPECT_EQ(first.implementation().get(), second.implementation().get());
    first.addCounted(leaf(1, 10));
    first.close();
    EXPECT_EQ(second.entries(), 1u);
    second.addCounted(leaf(2, 20));
    second.close();
    MPersistentCompositeOnDisk third(path, 0, 0);
    EXPECT_EQ(values(third), (std::vector<DWORD>{10, 20}));
}

TEST_F(RecordStore, ACompositeIsStoredAsItsChildrenAndAnEmptyShell) {
    const std::string path = file();
    makeSample(path);
    MPersistentCompositeOnDisk store(path, 0, 0);
    EXPECT_EQ(store.entries(), 5u);  // three leaves and the composite's two
    const GCountedRef composite = store.findCountedById(9);
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->isA(), MPersistentComposite::kClassNumber);
    ASSERT_EQ(composite->entries(), 2u);
    auto children = composite->createIterator();
    ASSERT_TRUE(children->advance());
    EXPECT_EQ(children->current()->objectId(), 91u);
    ASSERT_TRUE(children->advance());
    EXPECT_EQ(children->current()->objectId(), 92u);
    // A child is found by its own id too, depth first.
    const GCountedRef child = store.findCountedById(92);
    ASSERT_TRUE(child);
    EXPECT_EQ(static_cast<TestLeaf*>(child.get())->fValue, 920u);
}

TEST_F(RecordStore, TakingOutRemovesTheObjectOnce) {
    const std::string path = file();
    makeSample(path);
    MPersistentCompositeOnDisk store(path, 0, 0);
    const GCountedRef taken = store.extractById(2);
    ASSERT_TRUE(taken);
    EXPECT_EQ(static_cast<TestLeaf*>(taken.get())->fValue, 20u);
    EXPECT_FALSE(store.extractById(2));
    EXPECT_FALSE(store.findCountedById(2));
    EXPECT_TRUE(store.extractById(91));  // a child leaves its composite
    EXPECT_EQ(store.entries(), 3u);
    store.close();
    MPersistentCompositeOnDisk again(path, 0, 0);
    EXPECT_EQ(again.entries(), 3u);
    EXPECT_EQ(again.findCountedById(9)->entries(), 1u);
}

// A page file is read back at least once per replay: a session that only
// finds and walks leaves every byte as it was, while one that takes a record
// out (which writes no block of its own) still writes its index anew.
TEST_F(RecordStore, ASessionThatOnlyReadsLeavesTheFileAsItWas) {
    const std::string path = file();
    makeSample(path);
    const std::vector<std::uint8_t> closed = bytesOf(path);
    {
        MPersistentCompositeOnDisk store(path, 0, 0);
        EXPECT_TRUE(store.findCountedById(92));
        int walked = 0;
        for (auto children = store.createIterator(); children->advance();)
            ++walked;
        EXPECT_EQ(walked, 4);
        EXPECT_EQ(store.hasError(), 0);
    }
    EXPECT_EQ(bytesOf(path), closed);
    {
        MPersistentCompositeOnDisk store(path, 0, 0);
        EXPECT_TRUE(store.extractById(2));
    }
    EXPECT_NE(bytesOf(path), closed);
    MPersistentCompositeOnDisk again(path, 0, 0);
    EXPECT_FALSE(again.findCountedById(2));
    EXPECT_EQ(again.entries(), 4u);
    EXPECT_EQ(again.hasError(), 0);
}

TEST_F(RecordStore, FindsByClassAndEqualityAndReplacements) {
    const std::string path = file();
    MPersistentCompositeOnDisk store(path, 0, 0);
    const GCountedRef first = leaf(1, 10);
    store.addCounted(first);
    store.addCounted(leaf(2, 20));
    EXPECT_EQ(store.findCountedByClass(TestLeaf::kClassNumber)->objectId(), 1u);
    EXPECT_FALSE(store.findCountedByClass(MPersistentComposite::kClassNumber));
    EXPECT_EQ(store.findCountedEqual(first)->objectId(), 1u);

    EXPECT_EQ(store.replaceCountedById(2, leaf(3, 30)), 1);
    EXPECT_EQ(store.replaceCountedById(2, leaf(4, 40)), 0);
    EXPECT_EQ(store.replaceCountedEqual(first, leaf(5, 50)), 1);
    EXPECT_EQ(values(store), (std::vector<DWORD>{50, 30}));
}

TEST_F(RecordStore, TwoObjectsWithOneStampKeepTheirOwnBlocks) {
    MPersistentCompositeOnDisk store(file(), 0, 0);
    auto* a = new TestLeaf(1, 10);
    auto* b = new TestLeaf(2, 20);
    b->setStamp(a->stamp());
    store.addCounted(GCountedRef(a));
    store.addCounted(GCountedRef(b));
    EXPECT_EQ(values(store), (std::vector<DWORD>{10, 20}));
}

TEST_F(RecordStore, AFailedOpenStoresNothing) {
    MPersistentCompositeOnDisk store(file("missing/dir/page.rec"), 0, 0);
    EXPECT_NE(store.hasError(), 0);
    store.addCounted(leaf(1, 10));
    EXPECT_EQ(store.entries(), 0u);
}

TEST_F(RecordStore, TheDeleteFlagDecidesWhetherTheFileOutlivesTheHandle) {
    const std::string kept = file("kept.rec");
    const std::string gone = file("gone.rec");
    {
        MPersistentCompositeOnDisk keep(kept, 0, 0);
        keep.addCounted(leaf(1, 10));
        MPersistentCompositeOnDisk drop(gone, 1, 0);
        drop.addCounted(leaf(1, 10));
    }
    EXPECT_FALSE(std::filesystem::exists(gone));
    MPersistentCompositeOnDisk again(kept, 0, 0);
    EXPECT_EQ(values(again), (std::vector<DWORD>{10}));
}

TEST_F(RecordStore, ClearEmptiesTheFile) {
    const std::string path = file();
    makeSample(path);
    MPersistentCompositeOnDisk store(path, 0, 0);
    store.clear();
    EXPECT_EQ(store.entries(), 0u);
    store.addCounted(leaf(7, 70));
    store.close();
    EXPECT_EQ(values(MPersistentCompositeOnDisk(path, 0, 0)), (std::vector<DWORD>{70}));
}

TEST_F(RecordStore, AHandleStoresAndRestoresItsFileAndOpensIt) {
    const std::string path = file();
    makeSample(path);
    MPersistentCompositeOnDisk handle(path, 0, 4);
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    rwWriteObject(out, &handle);
    EXPECT_EQ(buffer.bytes().size(), 3 + handle.binaryStoreSize());
    RWMemoryReader source(buffer.bytes());
    RWbistream in(source);
    std::unique_ptr<MPersistentCompositeOnDisk> restored(rwReadObjectAs<MPersistentCompositeOnDisk>(in));
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->isOpen());
    EXPECT_EQ(restored->implementation().get(), handle.implementation().get());
    EXPECT_TRUE(restored->equalContents(&handle));
    EXPECT_EQ(restored->entries(), 5u);
}

TEST_F(RecordStore, RecordsStoreTheirSizes) {
    GRecordComposite index(785, 1, 2, 3);
    index.addSubrecord(std::make_unique<GRecord>(30001, 4, 5, 6));
    auto nested = std::make_unique<GRecordComposite>(752, 7, 8, 9);
    nested->addSubrecord(std::make_unique<GRecord>(30001, 10, 11, 12));
    index.addSubrecord(std::move(nested));
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    rwWriteObject(out, &index);
    EXPECT_EQ(buffer.bytes().size(), rwStoreSize(&index));
    EXPECT_EQ(index.recordCount(), 2u);
    EXPECT_EQ(GRecord(1, 2, 3, 0x1a2f).storeKey(), "1a2f");
}

// The store against a plain list: every operation the filters and the
// composite interface use, drawn at random from a fixed seed, with closes
// and reopens in between.
TEST_F(RecordStore, BehavesLikeAListUnderRandomOperations) {
    struct Entry {
        DWORD id;
        DWORD value;
        DWORD stamp;
    };
    const std::string path = file();
    std::mt19937 random(25);
    std::vector<Entry> model;
    auto store = std::make_unique<MPersistentCompositeOnDisk>(path, 0, 0);
    DWORD nextId = 1;
    auto valueOf = [](const GCountedRef& object) { return static_cast<TestLeaf*>(object.get())->fValue; };
    for (int step = 0; step < 800; ++step) {
        SCOPED_TRACE(step);
        const int choice = static_cast<int>(random() % 9);
        const DWORD pick = model.empty() ? 0 : static_cast<DWORD>(random() % model.size());
        if (choice <= 1 || model.empty()) {
            const GCountedRef added = leaf(nextId, static_cast<DWORD>(random()));
            store->addCounted(added);
            model.push_back({nextId++, valueOf(added), added->stamp()});
        } else if (choice == 2) {
            const GCountedRef taken = store->extractById(model[pick].id);
            ASSERT_TRUE(taken);
            EXPECT_EQ(valueOf(taken), model[pick].value);
            model.erase(model.begin() + pick);
        } else if (choice == 3) {
            const GCountedRef found = store->findCountedById(model[pick].id);
            ASSERT_TRUE(found);
            EXPECT_EQ(valueOf(found), model[pick].value);
        } else if (choice == 4) {
            const GCountedRef replacement = leaf(model[pick].id, static_cast<DWORD>(random()));
            EXPECT_EQ(store->replaceCountedById(model[pick].id, replacement), 1);
            model[pick] = {model[pick].id, valueOf(replacement), replacement->stamp()};
        } else if (choice == 5) {
            // By equality: the stamp of the object once stored.
            TestLeaf* probe = new TestLeaf(0, 0);
            probe->setStamp(model[pick].stamp);
            const GCountedRef found = store->findCountedEqual(GCountedRef(probe));
            ASSERT_TRUE(found);
            EXPECT_EQ(found->objectId(), model[pick].id);
        } else if (choice == 6) {
            const GCountedRef first = store->extractByClass(TestLeaf::kClassNumber);
            ASSERT_TRUE(first);
            EXPECT_EQ(first->objectId(), model.front().id);
            model.erase(model.begin());
        } else if (choice == 7) {
            store->close();
            if (random() % 2)
                store = std::make_unique<MPersistentCompositeOnDisk>(path, 0, 0);
        } else {
            std::vector<DWORD> expected;
            for (const Entry& entry : model)
                expected.push_back(entry.value);
            EXPECT_EQ(values(*store), expected);
            EXPECT_EQ(store->findCountedByClass(TestLeaf::kClassNumber).get() != nullptr, !model.empty());
        }
        ASSERT_EQ(store->entries(), model.size());
        ASSERT_EQ(store->hasError(), 0);
    }
}

// A process that dies in mid-write, at every byte of a session that adds to
// a closed store and closes it: the file then holds the state of the last
// close or the store refuses it, never a mixture.
TEST_F(RecordStore, ACutOffSessionLeavesTheLastClosedStateOrAnError) {
    const std::string path = file();
    auto session = [&] {
        MPersistentCompositeOnDisk store(path, 0, 0);
        store.addCounted(leaf(4, 40));
        store.extractById(2);
        auto* composite = new MPersistentComposite(8);
        composite->add(new TestLeaf(81, 810));
        store.addCounted(GCountedRef(composite));
    };
    makeSample(path);
    const std::vector<std::uint8_t> before = bytesOf(path);
    // How many bytes a whole session writes.
    write(path, before);
    const std::uint64_t start = RWFileManager::bytesWrittenForTesting();
    session();
    const std::uint64_t total = RWFileManager::bytesWrittenForTesting() - start;
    const std::vector<DWORD> closedBefore{10, 20, 30};
    const std::vector<DWORD> closedAfter{10, 30, 40};
    ASSERT_GT(total, 0u);
    int refused = 0;
    int old = 0;
    int whole = 0;
    for (std::uint64_t cut = 0; cut <= total; ++cut) {
        SCOPED_TRACE(cut);
        write(path, before);
        RWFileManager::setWriteBudgetForTesting(cut);
        session();
        RWFileManager::setWriteBudgetForTesting(std::nullopt);
        MPersistentCompositeOnDisk reopened(path, 0, 0);
        if (reopened.hasError()) {
            ++refused;
            continue;
        }
        std::vector<DWORD> leaves;
        auto children = reopened.createIterator();
        while (children->advance()) {
            if (children->current()->isA() == TestLeaf::kClassNumber)
                leaves.push_back(static_cast<TestLeaf*>(children->current())->fValue);
        }
        if (leaves == closedBefore)
            ++old;
        else if (leaves == closedAfter)
            ++whole;
        else
            ADD_FAILURE() << "a mixed state came back";
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(whole, 1);  // only the whole session closes the file anew
    EXPECT_GT(old, 0);    // cut before the open mark changed a byte
}

// Damaged files, from a fixed seed: cut, bits flipped, words forged. Each
// either opens to some records or is refused, and reading it ends.
TEST_F(RecordStore, DamagedFilesAreRefusedOrReadWithinTheirBounds) {
    const std::string sample = file("sample.rec");
    makeSample(sample);
    const std::vector<std::uint8_t> good = bytesOf(sample);
    const std::string path = file();
    std::mt19937 random(2024);
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::uint8_t> bytes = good;
        switch (round % 4) {
        case 0:
            bytes.resize(random() % bytes.size());
            break;
        case 1:
            for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips)
                bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            break;
        default: {
            // A forged word, with the checks made to agree only when the
            // crc happens to, so most of these stop at a crc.
            const std::size_t at = random() % (bytes.size() - 4);
            const DWORD forged = round % 4 == 2 ? static_cast<DWORD>(random()) : static_cast<DWORD>(random() % 4096);
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = static_cast<std::uint8_t>(forged >> (8 * i));
        }
        }
        write(path, bytes);
        MPersistentCompositeOnDisk store(path, 0, 0);
        if (store.hasError()) {
            ++refused;
            continue;
        }
        auto children = store.createIterator();
        int walked = 0;
        while (children->advance())
            ASSERT_LT(++walked, 100);
    }
    EXPECT_GT(refused, 300);
}

// Finds and walks on one handle while another handle on the same file
// stores: both go through the store's lock, so every find sees a whole
// record and every walk ends.
TEST_F(RecordStore, FindsAndWalksWaitForAnotherHandlesStores) {
    const std::string path = file();
    MPersistentCompositeOnDisk reader(path, 0, 0);
    std::thread writer([&] {
        MPersistentCompositeOnDisk store(path, 0, 0);
        for (DWORD i = 1; i <= 200; ++i)
            store.addCounted(leaf(i, 10 * i));
    });
    for (int round = 0; round < 50; ++round) {
        if (const GCountedRef found = reader.findCountedById(1)) {
            EXPECT_EQ(static_cast<TestLeaf*>(found.get())->fValue, 10u);
        }
        auto children = reader.createIterator();
        DWORD walked = 0;
        while (children->advance())
            ++walked;
        EXPECT_LE(walked, 200u);
    }
    writer.join();
    EXPECT_EQ(reader.entries(), 200u);
    EXPECT_EQ(reader.hasError(), 0);
}

}  // namespace

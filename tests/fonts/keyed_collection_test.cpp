#include "fonts/keyed_collection.h"

#include "framework/settings/persistable_long.h"
#include "platform/toolsh/file.h"
#include "tests/fonts/stored_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace stored;

struct Event {
    const MPersistent* first;
    const MPersistent* second;
    int event;
    friend bool operator==(const Event&, const Event&) = default;
};

// The test policy records every call; a restored clash replaces the present
// entry when the restored number is larger, and a purge drops negative
// numbers.
std::vector<Event> gEvents;

LONG valueOf(const MPersistent* object) {
    return static_cast<const GPersistableLong*>(object)->value();
}

int recordingPolicy(MPersistent* first, MPersistent* second, int event) {
    gEvents.push_back({first, second, event});
    switch (event) {
    case GKeyedCollection::kMayPurge: return valueOf(second) < 0 ? 1 : 0;
    case GKeyedCollection::kRestoredClash: return valueOf(first) > valueOf(second) ? 1 : 0;
    default: return 0;
    }
}

/// Owns whatever values a collection still holds at the end of a test.
struct Owned {
    GKeyedCollection& collection;
    ~Owned() {
        for (LONG id : collection.collectIds())
            delete collection.remove(id);
    }
};

std::vector<std::uint8_t> saved(const GKeyedCollection& collection, GKeyedCollection::SaveFilter filter = nullptr,
                                void* caller = nullptr) {
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    EXPECT_EQ(collection.save(out, filter, caller), 1);
    return buffer.bytes();
}

int restored(GKeyedCollection& collection, const std::vector<std::uint8_t>& bytes) {
    RWMemoryReader source(bytes);
    RWbistream in(source);
    return collection.restore(in);
}

/// The value and event of each call a save filter hears, in order.
using SaveCalls = std::vector<std::pair<LONG, int>>;

void recordSaveCall(MPersistent* value, int event, void* calls) {
    static_cast<SaveCalls*>(calls)->emplace_back(valueOf(value), event);
}

/// Ids 1, 2 and 3, each holding its own id as its value.
void insertOneTwoThree(GKeyedCollection& collection) {
    for (LONG id : {1, 2, 3}) {
        auto* value = new GPersistableLong(id);
        value->setStamp(77);
        collection.insert(id, value);
    }
}

std::vector<std::uint8_t> entryBytes(LONG id, LONG value) {
    return bytesOf(id) + bytesOf(kNew, std::uint16_t{777}, DWORD{1}, DWORD{0}, DWORD{77}, DWORD{1}, value);
}

TEST(KeyedCollection, InsertFindRemoveAndIdsInOrder) {
    GKeyedCollection collection;
    Owned owned{collection};
    EXPECT_EQ(collection.insert(5, new GPersistableLong(50)), 1);
    auto* duplicate = new GPersistableLong(51);
    EXPECT_EQ(collection.insert(5, duplicate), 0);
    delete duplicate;
    EXPECT_EQ(collection.insert(-2, new GPersistableLong(-20)), 1);
    EXPECT_EQ(collection.insert(3, nullptr), 0);
    EXPECT_EQ(collection.collectIds(), (std::vector<LONG>{-2, 5}));
    EXPECT_EQ(valueOf(collection.find(5)), 50);
    EXPECT_TRUE(collection.contains(-2));
    std::unique_ptr<MPersistent> removed(collection.remove(-2));
    EXPECT_EQ(valueOf(removed.get()), -20);
    EXPECT_EQ(collection.remove(-2), nullptr);
    EXPECT_EQ(collection.entries(), 1u);
}

TEST(KeyedCollection, SavesTheCountThenEachIdAndObjectInAscendingOrder) {
    GKeyedCollection collection;
    Owned owned{collection};
    for (LONG id : {9, -1, 4}) {
        auto* value = new GPersistableLong(id * 10);
        value->setStamp(77);
        collection.insert(id, value);
    }
    EXPECT_EQ(saved(collection), bytesOf(DWORD{3}) + entryBytes(-1, -10) + entryBytes(4, 40) + entryBytes(9, 90));
}

TEST(KeyedCollection, TheSaveFilterChoosesAndHearsOfEachWrite) {
    GKeyedCollection collection;
    Owned owned{collection};
    insertOneTwoThree(collection);
    SaveCalls calls;
    auto filter = [](MPersistent* value, int event, void* caller) {
        recordSaveCall(value, event, caller);
        return valueOf(value) != 2 ? 1 : 0;
    };
    EXPECT_EQ(saved(collection, filter, &calls), bytesOf(DWORD{2}) + entryBytes(1, 1) + entryBytes(3, 3));
    const SaveCalls expected = {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}};
    EXPECT_EQ(calls, expected);
}

TEST(KeyedCollection, EveryValueTheWritingStepTookHearsTheStepAfterEvenWhenTheStreamFails) {
    GKeyedCollection collection;
    Owned owned{collection};
    insertOneTwoThree(collection);
    SaveCalls calls;
    auto filter = [](MPersistent* value, int event, void* caller) {
        recordSaveCall(value, event, caller);
        return 1;
    };
    const size_t firstEntry = bytesOf(DWORD{1}).size() + entryBytes(1, 1).size();
    for (size_t capacity : {firstEntry - 1, firstEntry + 6}) {
        SCOPED_TRACE(capacity);
        calls.clear();
        RWMemoryBuffer buffer(capacity);
        RWbostream out(buffer);
        EXPECT_EQ(collection.save(out, filter, &calls), 0);
        // The value whose write failed is the last one taken.
        const LONG failed = capacity < firstEntry ? 1 : 2;
        SaveCalls expected = {{1, 0}, {2, 0}, {3, 0}};
        for (LONG id = 1; id <= failed; ++id) {
            expected.emplace_back(id, GKeyedCollection::kWriting);
            expected.emplace_back(id, GKeyedCollection::kWritten);
        }
        EXPECT_EQ(calls, expected);
    }
}

TEST(KeyedCollection, RestoreMergesByThePolicy) {
    gEvents.clear();
    GKeyedCollection collection(recordingPolicy);
    Owned owned{collection};
    auto* kept = new GPersistableLong(50);
    auto* replaced = new GPersistableLong(10);
    collection.insert(1, kept);
    collection.insert(2, replaced);
    EXPECT_EQ(restored(collection, bytesOf(DWORD{3}) + entryBytes(1, 40) + entryBytes(2, 20) + entryBytes(3, 30)), 1);
    EXPECT_EQ(collection.find(1), kept);
    EXPECT_EQ(valueOf(collection.find(2)), 20);
    EXPECT_EQ(valueOf(collection.find(3)), 30);
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[0].second, kept);
    EXPECT_EQ(gEvents[0].event, GKeyedCollection::kRestoredClash);
    EXPECT_EQ(gEvents[1].second, replaced);
    EXPECT_EQ(gEvents[1].event, GKeyedCollection::kRestoredClash);
    EXPECT_EQ(gEvents[2], (Event{collection.find(3), nullptr, GKeyedCollection::kRestoredNew}));
}

TEST(KeyedCollection, WithoutAPolicyRestoreReplacesAndPurgeKeeps) {
    GKeyedCollection collection;
    Owned owned{collection};
    collection.insert(1, new GPersistableLong(-50));
    EXPECT_EQ(restored(collection, bytesOf(DWORD{1}) + entryBytes(1, -40)), 1);
    EXPECT_EQ(valueOf(collection.find(1)), -40);
    collection.purge();
    EXPECT_EQ(collection.entries(), 1u);
}

TEST(KeyedCollection, PurgeDropsWhatThePolicyLetsGo) {
    gEvents.clear();
    GKeyedCollection collection(recordingPolicy);
    Owned owned{collection};
    auto* stays = new GPersistableLong(3);
    collection.insert(1, new GPersistableLong(-1));
    collection.insert(2, stays);
    collection.insert(3, new GPersistableLong(-3));
    collection.purge();
    EXPECT_EQ(collection.collectIds(), (std::vector<LONG>{2}));
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[1], (Event{nullptr, stays, GKeyedCollection::kMayPurge}));
}

TEST(KeyedCollection, SavesAndRestoresThroughAFile) {
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      ("keyed_collection_" + std::to_string(::getpid()) + ".bin");
    GKeyedCollection written;
    Owned ownedWritten{written};
    written.insert(4, new GPersistableLong(44));
    written.insert(2, new GPersistableLong(22));
    {
        RWFile file(path.c_str(), "wb");
        EXPECT_EQ(written.save(file, nullptr, nullptr), 1);
    }
    GKeyedCollection read;
    Owned ownedRead{read};
    {
        RWFile file(path.c_str(), "rb");
        EXPECT_EQ(read.restore(file), 1);
    }
    EXPECT_EQ(read.collectIds(), (std::vector<LONG>{2, 4}));
    EXPECT_EQ(valueOf(read.find(4)), 44);
    {
        RWFile file(path.c_str(), "rb");  // a file opened for reading cannot be written
        EXPECT_EQ(written.save(file, nullptr, nullptr), 0);
    }
    std::filesystem::remove(path);
}

TEST(KeyedCollection, DamagedStreamsFailAndKeepOnlyWholeEntries) {
    const auto image = bytesOf(DWORD{2}) + entryBytes(1, 10) + entryBytes(2, 20);
    for (size_t cut = 0; cut < image.size(); ++cut) {
        SCOPED_TRACE(cut);
        GKeyedCollection collection;
        Owned owned{collection};
        EXPECT_EQ(restored(collection, std::vector<std::uint8_t>(image.begin(), image.begin() + cut)), 0);
        EXPECT_LE(collection.entries(), 1u);
    }
    const std::vector<std::vector<std::uint8_t>> damaged = {
        bytesOf(DWORD{0x10000000}) + entryBytes(1, 10),        // a count beyond the bytes left
        bytesOf(DWORD{1}, LONG{1}, kNil),                       // an entry without an object
        bytesOf(DWORD{2}) + entryBytes(1, 10) + bytesOf(LONG{2}, kRef, DWORD{0}),  // a reference
    };
    for (const auto& bytes : damaged) {
        GKeyedCollection collection;
        Owned owned{collection};
        EXPECT_EQ(restored(collection, bytes), 0);
        EXPECT_LE(collection.entries(), 1u);
    }
}

}  // namespace

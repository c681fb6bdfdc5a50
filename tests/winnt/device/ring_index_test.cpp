// The index over a ring of kept keys, against what it promises: of the keys
// whose hashes share a place (the hash's top bits), the last two the ring
// took are found, at their slots, while the ring still holds them; any other
// key is not. Scripted cases on a ring of four slots, then random walks of
// adds and finds on the size the device uses and the extremes, checked
// against a model that keeps the ring and, per place, the last two fills.
#include "winnt/device/ring_index.h"

#include "winnt/device/drawing_part_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

/// A ring of `kSlots` keys taken in turn, as the device's caches fill
/// theirs, with its index and the model of what the index finds. A key is
/// a number; `hashes` gives each its hash.
template <size_t kSlots, size_t kPlaces>
class IndexedRing {
public:
    /// The bits at the top of a hash that choose its pair of places: two
    /// hashes that share them share both places.
    static constexpr unsigned kPairBits = std::bit_width(kPlaces - 1) - 1;
    static constexpr size_t kSlotCount = kSlots;

    static std::uint64_t pairOf(std::uint64_t hash) { return kPairBits ? hash >> (64 - kPairBits) : 0; }
    /// A hash of pair `pair` whose other bits are `noise`.
    static std::uint64_t hashIn(std::uint64_t pair, std::uint64_t noise) {
        return kPairBits ? pair << (64 - kPairBits) | noise >> kPairBits : noise;
    }

    explicit IndexedRing(std::vector<std::uint64_t> hashes) : fHashes(std::move(hashes)) {}

    /// Puts `key` in the next slot, in place of the key kept longest.
    void add(int key) {
        const size_t slot = fNext;
        fRing[slot] = key;
        fFillOf[slot] = ++fFills;
        fUsed.insert(slot);
        fIndex.place(hashOf(key), slot, [&](size_t at) {
            EXPECT_TRUE(fUsed.count(at)) << "the index asks for the hash of slot " << at << ", never filled";
            return fRing[at] ? hashOf(*fRing[at]) : 0;
        });
        fNext = (fNext + 1) % kSlots;
        std::deque<Fill>& last = fLastTwo[pairOf(hashOf(key))];
        last.push_back({slot, fFills});
        if (last.size() > 2)
            last.pop_front();
    }

    /// Lets the index forget every key and starts the ring again from its
    /// first slot; the slots keep their old keys, as the part cache's do.
    void clear() {
        fIndex.clear();
        fNext = 0;
        fUsed.clear();
        fLastTwo.clear();
    }

    /// The slot the index finds `key` at, or `kSlots`.
    size_t found(int key) const {
        return fIndex.find(hashOf(key), [&](size_t at) {
            EXPECT_TRUE(fUsed.count(at)) << "the index offers slot " << at << ", not filled since it was cleared";
            return fRing[at] == key;
        });
    }

    /// The slots the model finds `key` at: none, or one (two when the key
    /// was added twice and both fills still hold their places).
    std::set<size_t> expected(int key) const {
        std::set<size_t> slots;
        const auto last = fLastTwo.find(pairOf(hashOf(key)));
        if (last == fLastTwo.end())
            return slots;
        for (const Fill& fill : last->second)
            if (fFillOf[fill.slot] == fill.number && fRing[fill.slot] == key)
                slots.insert(fill.slot);
        return slots;
    }

    /// Whether the index answers for every key as the model does.
    ::testing::AssertionResult agrees() const {
        for (int key = 0; key < static_cast<int>(fHashes.size()); ++key) {
            const std::set<size_t> slots = expected(key);
            const size_t slot = found(key);
            if (slots.empty() ? slot != kSlots : !slots.count(slot))
                return ::testing::AssertionFailure()
                       << "key " << key << " found at " << slot << ", expected " << (slots.empty() ? kSlots : *slots.begin());
        }
        return ::testing::AssertionSuccess();
    }

private:
    struct Fill {
        size_t slot;
        std::uint64_t number;  // counted over the ring's life
    };

    std::uint64_t hashOf(int key) const { return fHashes.at(static_cast<size_t>(key)); }

    std::vector<std::uint64_t> fHashes;
    GRingIndex<kSlots, kPlaces> fIndex;
    std::array<std::optional<int>, kSlots> fRing{};
    std::array<std::uint64_t, kSlots> fFillOf{};
    std::set<size_t> fUsed;  // slots filled since the index was last cleared
    size_t fNext = 0;
    std::uint64_t fFills = 0;
    std::map<std::uint64_t, std::deque<Fill>> fLastTwo;  // by pair of places
};

// ---- Scripted cases on a ring of four slots, four pairs of places ----

using SmallRing = IndexedRing<4, 8>;

struct ScriptCase {
    const char* name;
    /// Keys added in turn: a letter naming the key, a digit its pair of
    /// places.
    const char* adds;
    /// The keys then found; each at the slot it was last added to.
    const char* found;
};

constexpr ScriptCase kScripts[] = {
    {"nothing added", "", ""},
    {"two keys of one place both stay found", "a0 b0", "ab"},
    {"a third takes the place of the one kept longer", "a0 b0 c0", "bc"},
    {"a fourth takes the place of the second", "a0 b0 c0 d0", "cd"},
    {"a full ring of keys of their own places", "a0 b1 c2 d3", "abcd"},
    {"the ring lets go of its oldest", "a0 b1 c2 d3 e1", "bcde"},
    {"a slot refilled by a key of the same place", "a0 b1 c1 d1 e0", "cde"},
    {"a place whose slot went to another place's key is free again", "a0 x1 b0 y1 z2 c0", "bcyz"},
    {"a key added again after the ring let it go", "a0 b1 c2 d3 e1 a0", "acde"},
    {"a key added again after its place went to others", "a0 b0 c0 a0", "ac"},
    {"keys of the last pair of places", "a3 b3 c3", "bc"},
};

/// The hashes of the script's keys: one a letter, in its pair of places.
std::vector<std::uint64_t> scriptHashes(const std::string& adds) {
    std::vector<std::uint64_t> hashes(26, 0);
    for (size_t at = 0; at + 1 < adds.size(); at += 3)
        hashes[static_cast<size_t>(adds[at] - 'a')] =
            SmallRing::hashIn(static_cast<std::uint64_t>(adds[at + 1] - '0'), 0x0123456789ABCDEFu * (adds[at] - 'a' + 1));
    return hashes;
}

TEST(RingIndex, FindsTheLastTwoKeysOfEachPlaceWhileTheRingHoldsThem) {
    for (const ScriptCase& script : kScripts) {
        SCOPED_TRACE(script.name);
        const std::string adds = script.adds;
        SmallRing ring(scriptHashes(adds));
        std::map<char, size_t> lastSlot;
        for (size_t at = 0, slot = 0; at + 1 < adds.size(); at += 3, slot = (slot + 1) % 4) {
            ring.add(adds[at] - 'a');
            lastSlot[adds[at]] = slot;
        }
        const std::string found = script.found;
        for (char key = 'a'; key <= 'z'; ++key) {
            const bool kept = found.find(key) != std::string::npos;
            EXPECT_EQ(ring.found(key - 'a'), kept ? lastSlot.at(key) : 4) << "key " << key;
        }
        EXPECT_TRUE(ring.agrees());
    }
}

TEST(RingIndex, EmptyIndexFindsNothingWithoutAskingForASlot) {
    GRingIndex<4, 8> index;
    for (const std::uint64_t hash : {std::uint64_t{0}, ~std::uint64_t{0}, std::uint64_t{0x8000000000000000}})
        EXPECT_EQ(index.find(hash, [](size_t) {
            ADD_FAILURE() << "asked for a slot";
            return true;
        }), 4u);
}

TEST(RingIndex, ClearedIndexForgetsTheKeysTheRingStillHolds) {
    SmallRing ring(scriptHashes("a0 b1 c2"));
    for (const int key : {0, 1, 2})
        ring.add(key);
    ring.clear();
    for (const int key : {0, 1, 2})
        EXPECT_EQ(ring.found(key), 4u);
    ring.add(1);
    EXPECT_EQ(ring.found(1), 0u);
    EXPECT_EQ(ring.found(2), 4u);
}

TEST(RingIndex, KeyOfTheSameHashAsAKeptOneIsNotFoundForIt) {
    std::vector<std::uint64_t> hashes = scriptHashes("a0");
    hashes[1] = hashes[0];
    SmallRing ring(hashes);
    ring.add(0);
    EXPECT_EQ(ring.found(1), 4u);
    ring.add(1);
    EXPECT_EQ(ring.found(0), 0u);
    EXPECT_EQ(ring.found(1), 1u);
}

// ---- Random walks against the model ----

template <class Ring>
class RingIndexWalk : public ::testing::Test {};

using PartCacheRing = IndexedRing<GDrawingPartCache::kKeptPerKind, GDrawingPartCache::kIndexPlaces>;
// The largest ring a place's byte counts, a ring of one pair of places, and
// a small one that wraps often.
using Rings = ::testing::Types<PartCacheRing, IndexedRing<255, 16>, IndexedRing<8, 2>, IndexedRing<8, 8>>;
TYPED_TEST_SUITE(RingIndexWalk, Rings);

/// Keys for a walk: three times as many as the ring holds, their hashes in
/// the first `pairs` pairs of places and the last one, one in four the very
/// hash of another key.
std::vector<std::uint64_t> walkHashes(std::mt19937_64& random, size_t keys, std::uint64_t pairs, std::uint64_t allPairs,
                                      std::uint64_t (*hashIn)(std::uint64_t, std::uint64_t)) {
    std::vector<std::uint64_t> hashes;
    for (size_t key = 0; key < keys; ++key) {
        if (key > 0 && random() % 4 == 0) {
            hashes.push_back(hashes[random() % key]);
            continue;
        }
        const std::uint64_t pair = random() % (pairs + 1);
        hashes.push_back(hashIn(pair == pairs ? allPairs - 1 : pair, random()));
    }
    return hashes;
}

TYPED_TEST(RingIndexWalk, FindsWhatTheModelFinds) {
    using Ring = TypeParam;
    const std::uint64_t allPairs = std::uint64_t{1} << Ring::kPairBits;
    for (const std::uint64_t crowd : {std::uint64_t{1}, std::uint64_t{3}, allPairs}) {
        for (std::uint64_t seed = 1; seed <= 2; ++seed) {
            std::mt19937_64 random(seed * 1000 + crowd);
            const size_t keys = 3 * Ring::kSlotCount;
            Ring ring(walkHashes(random, keys, std::min(crowd, allPairs), allPairs, &Ring::hashIn));
            for (size_t step = 0; step < 400 + 4 * Ring::kSlotCount; ++step) {
                const int key = static_cast<int>(random() % keys);
                const std::uint64_t roll = random() % 100;
                // Mostly as the caches do: a key is added when it is not
                // found; now and then once more while it is, or all is let go.
                if (roll < 2)
                    ring.clear();
                else if (roll < 10 || ring.found(key) == Ring::kSlotCount)
                    ring.add(key);
                ASSERT_TRUE(ring.agrees()) << "crowd " << crowd << ", seed " << seed << ", step " << step;
            }
        }
    }
}

}  // namespace

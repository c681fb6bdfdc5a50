/*
 * Keeps a tree of short string keys and 32-bit values in memory as a hash table with linear
 * probing, and as tree nodes only in the file. The constructor walks the stored nodes in key
 * order, hands each block back to the manager and places the entries in the table. Lookups,
 * insertions and removals then touch the table alone, so changes reach the manager only through
 * `commit`, which sorts the held entries and writes a new tree. If loading fails, the table is
 * emptied and the manager marked bad, which makes later insertions fail.
 */
#include "platform/toolsh/btree_on_disk.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

// Deeper than any tree this manager writes for 32-bit offsets.
constexpr unsigned kBtreeOnDiskMaxDepth = 32;
constexpr std::size_t kFirstSlots = 16;

/// Eight of a key's characters as one number that orders as they do.
std::uint64_t orderedWord(const RWBTreeOnDisk::Key& key, std::size_t at) {
    // The first character must be the most significant byte for integer order to match character
    // order, hence the swap on little-endian machines.
    std::uint64_t word = 0;
    std::memcpy(&word, key.text.data() + at, sizeof word);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}

void btreeOnDiskPutDword(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

/// Reads node fields in order; any read past the end fails it for good.
class NodeReader {
public:
    explicit NodeReader(const std::vector<std::uint8_t>& bytes) : fBytes(bytes) {}

    bool dword(std::uint32_t& value) {
        // `fAt` never passes the size, so the subtraction cannot wrap.
        if (fBytes.size() - fAt < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(fBytes[fAt + i]) << (8 * i);
        fAt += 4;
        return true;
    }
    bool key(RWBTreeOnDisk::Key& key) {
        if (fAt >= fBytes.size())
            return false;
        const std::size_t length = fBytes[fAt++];
        if (fBytes.size() - fAt < length ||
            !key.assign(std::string_view(reinterpret_cast<const char*>(fBytes.data() + fAt), length)))
            return false;
        fAt += length;
        return true;
    }
    std::size_t left() const { return fBytes.size() - fAt; }

private:
    const std::vector<std::uint8_t>& fBytes;
    std::size_t fAt = 0;
};

}  // namespace

bool RWBTreeOnDisk::Key::assign(std::string_view key) {
    if (key.size() > kMaxKeyLength)
        return false;
    // Comparison and hashing read the whole array, so characters left from an earlier, longer key
    // must go.
    text.fill(0);
    std::copy(key.begin(), key.end(), text.begin());
    length = static_cast<std::uint8_t>(key.size());
    return true;
}

// The characters past the length are zero: comparing the words and then
// the lengths orders as comparing the characters one by one does.
bool RWBTreeOnDisk::Key::operator<(const Key& other) const {
    for (std::size_t at = 0; at < kMaxKeyLength; at += 8) {
        const std::uint64_t mine = orderedWord(*this, at);
        const std::uint64_t theirs = orderedWord(other, at);
        if (mine != theirs)
            return mine < theirs;
    }
    return length < other.length;
}

// Hashes the padded characters together with the length, so keys that differ only in trailing zero
// characters still get different input. The final shift brings higher bits down, because the table
// uses only the low ones.
std::size_t RWBTreeOnDisk::Key::hash() const {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::memcpy(&first, text.data(), 8);
    std::memcpy(&second, text.data() + 8, 8);
    std::uint64_t mixed = (first * 0x9E3779B97F4A7C15ull) ^ ((second + length) * 0xC2B2AE3D27D4EB4Full);
    mixed ^= mixed >> 29;
    return static_cast<std::size_t>(mixed * 0xBF58476D1CE4E5B9ull >> 17);
}

// A half order of at least 1 keeps the order nonzero, by which `writeNode` divides.
RWBTreeOnDisk::RWBTreeOnDisk(RWFileManager& manager, unsigned, unsigned halfOrder, unsigned)
    : fManager(manager), fHalfOrder(std::max(halfOrder, 1u)) {
    if (!load()) {
        clear();
        fManager.markBad();
    }
}

bool RWBTreeOnDisk::load() {
    // A manager without a start offset holds an empty tree, which counts as loaded unless the
    // manager has an error.
    if (fManager.Error() || fManager.start() == RWNIL)
        return !fManager.Error();
    std::vector<RWoffset> seen;
    return readNode(fManager.start(), 0, seen);
}

// A node: its key count, each key (length byte, characters) with its value,
// then its child count (none, or one more than its keys) and the children's
// offsets. Keys rise strictly in the order child, key, child, ..., child.
bool RWBTreeOnDisk::readNode(RWoffset offset, unsigned depth, std::vector<RWoffset>& seen) {
    // An offset met twice means a cycle or a shared node; refusing it, along with excess depth,
    // bounds the recursion on damaged files.
    if (depth > kBtreeOnDiskMaxDepth || std::find(seen.begin(), seen.end(), offset) != seen.end())
        return false;
    seen.push_back(offset);
    std::vector<std::uint8_t> bytes;
    if (!fManager.readBlock(offset, bytes))
        return false;
    NodeReader node(bytes);
    std::uint32_t count = 0;
    // A key takes at least 5 bytes (length byte and value), so a larger count cannot be genuine
    // and is refused before the vector is allocated.
    if (!node.dword(count) || count > node.left() / 5)
        return false;
    std::vector<std::pair<Key, std::uint32_t>> keys(count);
    for (auto& [key, value] : keys) {
        if (!node.key(key) || !node.dword(value))
            return false;
    }
    std::uint32_t childCount = 0;
    // The bytes left must match the children exactly, so the reads below cannot fail.
    if (!node.dword(childCount) || (childCount != 0 && childCount != count + 1) || node.left() != 4ull * childCount)
        return false;
    std::vector<RWoffset> children(childCount);
    for (RWoffset& child : children)
        node.dword(child);
    fManager.deallocate(offset);
    for (std::uint32_t i = 0; i <= count; ++i) {
        if (childCount != 0 && !readNode(children[i], depth + 1, seen))
            return false;
        if (i == count)
            break;
        // `fLastKey` carries over between nodes, so the order is checked across the whole tree.
        // Strict rise also rules out duplicates, which lets `place` skip a lookup.
        if (fCount != 0 && !(fLastKey < keys[i].first))
            return false;
        fLastKey = keys[i].first;
        place(keys[i].first, keys[i].second);
    }
    return !fManager.Error();
}

// Probing passes over removed slots and stops at an empty one. It ends because `makeRoom` keeps at
// least half the slots empty.
const RWBTreeOnDisk::Slot* RWBTreeOnDisk::slotOf(const Key& key) const {
    if (fSlots.empty())
        return nullptr;
    const std::size_t mask = fSlots.size() - 1;
    for (std::size_t at = key.hash() & mask;; at = (at + 1) & mask) {
        const Slot& slot = fSlots[at];
        if (slot.state == SlotState::kEmpty)
            return nullptr;
        if (slot.state == SlotState::kHeld && slot.key == key)
            return &slot;
    }
}

// The key must not be in the table already. Laying out the slots again invalidates any `Slot`
// pointer held by a caller.
void RWBTreeOnDisk::place(const Key& key, std::uint32_t value) {
    makeRoom();
    const std::size_t mask = fSlots.size() - 1;
    std::size_t at = key.hash() & mask;
    while (fSlots[at].state == SlotState::kHeld)
        at = (at + 1) & mask;
    // A reused removed slot is already counted in `fTaken`, which covers held and removed slots
    // alike.
    if (fSlots[at].state == SlotState::kEmpty)
        ++fTaken;
    fSlots[at] = {key, value, SlotState::kHeld};
    ++fCount;
}

// Marks of removed keys go when the slots are laid out again.
void RWBTreeOnDisk::makeRoom() {
    // With 16 slots the eighth taken slot still fits (2 * 8 = 16), but the ninth forces a new
    // layout. If all 8 are held, the size doubles until it reaches 4 * 9 = 36, giving 64; if only
    // 2 are held, it stays 16.
    if (2 * (fTaken + 1) <= fSlots.size())
        return;
    std::size_t size = kFirstSlots;
    while (size < 4 * (fCount + 1))
        size *= 2;
    std::vector<Slot> held = std::exchange(fSlots, std::vector<Slot>(size));
    fCount = 0;
    fTaken = 0;
    // The new table is at least four times the held count, so these calls to `place` never lay it
    // out again.
    for (const Slot& slot : held) {
        if (slot.state == SlotState::kHeld)
            place(slot.key, slot.value);
    }
}

void RWBTreeOnDisk::clear() {
    fSlots.clear();
    fCount = 0;
    fTaken = 0;
}

bool RWBTreeOnDisk::insertKeyAndValue(std::string_view key, std::uint32_t value) {
    Key held;
    if (!held.assign(key) || fManager.Error() || slotOf(held))
        return false;
    place(held, value);
    return true;
}

bool RWBTreeOnDisk::findKeyAndValue(std::string_view key, std::uint32_t& value) const {
    Key held;
    const Slot* found = held.assign(key) ? slotOf(held) : nullptr;
    if (!found)
        return false;
    value = found->value;
    return true;
}

bool RWBTreeOnDisk::removeKeyAndValue(std::string_view key, std::uint32_t& value) {
    Key held;
    auto* found = const_cast<Slot*>(held.assign(key) ? slotOf(held) : nullptr);
    if (!found)
        return false;
    value = found->value;
    // Marking the slot empty would cut the probe chain and hide keys placed beyond it. `fTaken`
    // stays, as the slot still lengthens probes.
    found->state = SlotState::kRemoved;
    --fCount;
    return true;
}

bool RWBTreeOnDisk::commit() {
    // An empty table commits `RWNIL` as its root, which `load` reads back as an empty tree.
    RWoffset root = RWNIL;
    if (fCount != 0) {
        Range entries;
        entries.reserve(fCount);
        for (const Slot& slot : fSlots) {
            if (slot.state == SlotState::kHeld)
                entries.push_back(&slot);
        }
        // Slots lie in hash order, while `writeNode` needs ascending keys. The pointers stay valid
        // because nothing changes the table during the commit.
        std::sort(entries.begin(), entries.end(), [](const Slot* a, const Slot* b) { return a->key < b->key; });
        root = writeNode(entries, 0, entries.size());
        // A failed node write returns before the manager's commit, so an incomplete tree never
        // becomes the root.
        if (root == RWNIL)
            return false;
    }
    return fManager.commit(root);
}

// Children are written before their parent, so that the parent can name
// them; the keys are shared out evenly so that every leaf is at one depth
// give or take one.
RWoffset RWBTreeOnDisk::writeNode(const Range& entries, std::size_t first, std::size_t count) {
    const std::size_t order = 2 * std::size_t{fHalfOrder};
    std::vector<std::size_t> keyAt;
    std::vector<RWoffset> children;
    if (count <= order) {
        for (std::size_t i = 0; i < count; ++i)
            keyAt.push_back(first + i);
    } else {
        // For example, order 4 and 10 entries give min(5, 10 / 4 + 1) = 3 children and 2
        // separating keys. The other 8 entries are shared out as 3, 3 and 2, so entries 3 and 7
        // stay in this node.
        const std::size_t childCount = std::min(order + 1, count / order + 1);
        const std::size_t inChildren = count - (childCount - 1);
        std::size_t at = first;
        for (std::size_t c = 0; c < childCount; ++c) {
            const std::size_t share = inChildren / childCount + (c < inChildren % childCount ? 1 : 0);
            const RWoffset child = writeNode(entries, at, share);
            if (child == RWNIL)
                return RWNIL;
            children.push_back(child);
            at += share;
            // The entry after each child but the last becomes the separator, and stepping past it
            // keeps it out of the next child.
            if (c + 1 < childCount)
                keyAt.push_back(at++);
        }
    }
    std::vector<std::uint8_t> bytes;
    btreeOnDiskPutDword(bytes, static_cast<std::uint32_t>(keyAt.size()));
    for (std::size_t index : keyAt) {
        const std::string_view key = entries[index]->key.view();
        bytes.push_back(static_cast<std::uint8_t>(key.size()));
        bytes.insert(bytes.end(), key.begin(), key.end());
        btreeOnDiskPutDword(bytes, entries[index]->value);
    }
    btreeOnDiskPutDword(bytes, static_cast<std::uint32_t>(children.size()));
    for (RWoffset child : children)
        btreeOnDiskPutDword(bytes, child);
    return fManager.storeBlock(bytes);
}

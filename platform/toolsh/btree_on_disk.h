// The kit's disk B-tree: keys of at most 16 characters, each with a 32-bit
// value, kept in the file of one RWFileManager.
//
// While a session lasts the tree is worked on in memory; `commit` writes it
// out as a B-tree of crc-checked nodes (each at most twice the half-order
// keys) and makes the file manager name its root, and the nodes of the last
// session are freed when the tree is read back. Nothing the last closed
// state names is overwritten before that commit, which is what keeps a file
// cut off in mid-session from mixing two states.
//
// A tree read from a damaged file (a node out of bounds, a bad crc, keys out
// of order, a node met twice, too deep a tree) leaves the file manager
// failed and the tree empty.
#pragma once

#include "platform/toolsh/file_manager.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class RWBTreeOnDisk {
public:
    static constexpr std::size_t kMaxKeyLength = 16;

    /// Borrows `manager`, which must outlive the tree, and reads the tree the
    /// manager's last close recorded. The cache size and minimum fill are the
    /// kit's tuning arguments; the tree is held in memory whatever they are.
    RWBTreeOnDisk(RWFileManager& manager, unsigned cacheBlocks = 10, unsigned halfOrder = 10,
                  unsigned minFill = 10);

    /// False when the key is too long, already present or the file failed.
    bool insertKeyAndValue(std::string_view key, std::uint32_t value);
    bool findKeyAndValue(std::string_view key, std::uint32_t& value) const;
    bool removeKeyAndValue(std::string_view key, std::uint32_t& value);
    void clear();
    std::size_t entries() const { return fCount; }

    /// Writes the tree into the file and closes the file's session through
    /// `RWFileManager::commit`.
    bool commit();

    /// A key held in place: a store finds and adds a key for every record
    /// it reads or writes, which a key on the heap would make cost more than
    /// the record's own bytes. The characters past its length are zero, so
    /// that its two words stand for it whole.
    struct Key {
        std::array<char, kMaxKeyLength> text{};
        std::uint8_t length = 0;

        /// False when `key` is too long.
        bool assign(std::string_view key);
        std::string_view view() const { return {text.data(), length}; }
        bool operator==(const Key& other) const { return length == other.length && text == other.text; }
        /// The byte-by-byte order of the keys' characters, a shorter key
        /// before the longer one it begins.
        bool operator<(const Key& other) const;
        std::size_t hash() const;
    };

private:
    // Open addressing, probed in turn: no key costs an allocation of its
    // own. A removed key leaves a mark that probes pass over.
    enum class SlotState : std::uint8_t { kEmpty, kHeld, kRemoved };
    struct Slot {
        Key key;
        std::uint32_t value = 0;
        SlotState state = SlotState::kEmpty;
    };
    // Ordered only where the file needs it: when the tree is written.
    using Range = std::vector<const Slot*>;

    /// The slot holding `key`, or null.
    const Slot* slotOf(const Key& key) const;
    /// Adds a key known to be absent.
    void place(const Key& key, std::uint32_t value);
    /// Room for one more key, keeping at least half the slots empty.
    void makeRoom();
    bool load();
    bool readNode(RWoffset offset, unsigned depth, std::vector<RWoffset>& seen);
    RWoffset writeNode(const Range& entries, std::size_t first, std::size_t count);

    RWFileManager& fManager;  // borrowed
    unsigned fHalfOrder;
    std::vector<Slot> fSlots;  // empty, or a power of two of them
    std::size_t fCount = 0;    // keys held
    std::size_t fTaken = 0;    // slots held or marked removed
    Key fLastKey;              // while loading: keys must rise
};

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
#include <unordered_map>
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
    void clear() { fEntries.clear(); }
    std::size_t entries() const { return fEntries.size(); }

    /// Writes the tree into the file and closes the file's session through
    /// `RWFileManager::commit`.
    bool commit();

    /// A key held in place: a store finds and adds a key for every record
    /// it reads or writes, which a key on the heap would make cost more than
    /// the record's own bytes.
    struct Key {
        std::array<char, kMaxKeyLength> text{};
        std::uint8_t length = 0;

        /// False when `key` is too long.
        bool assign(std::string_view key);
        std::string_view view() const { return {text.data(), length}; }
        bool operator==(const Key& other) const { return view() == other.view(); }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const { return std::hash<std::string_view>()(key.view()); }
    };

private:
    // Ordered only where the file needs it: when the tree is written.
    using Entries = std::unordered_map<Key, std::uint32_t, KeyHash>;
    using Range = std::vector<const Entries::value_type*>;

    bool load();
    bool readNode(RWoffset offset, unsigned depth, std::vector<RWoffset>& seen);
    RWoffset writeNode(const Range& entries, std::size_t first, std::size_t count);

    RWFileManager& fManager;  // borrowed
    unsigned fHalfOrder;
    Entries fEntries;
    Key fLastKey;  // while loading: keys must rise
};

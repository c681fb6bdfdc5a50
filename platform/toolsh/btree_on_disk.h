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

#include <cstdint>
#include <map>
#include <string>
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
    void clear() { fEntries.clear(); }
    std::size_t entries() const { return fEntries.size(); }

    /// Writes the tree into the file and closes the file's session through
    /// `RWFileManager::commit`.
    bool commit();

private:
    using Entries = std::map<std::string, std::uint32_t, std::less<>>;
    using Range = std::vector<Entries::const_iterator>;

    bool load();
    bool readNode(RWoffset offset, unsigned depth, std::vector<RWoffset>& seen);
    RWoffset writeNode(const Range& entries, std::size_t first, std::size_t count);

    RWFileManager& fManager;  // borrowed
    unsigned fHalfOrder;
    Entries fEntries;
    std::string fLastKey;  // while loading: keys must rise
};

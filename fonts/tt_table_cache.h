// A font reader's table cache: whole tables by their index in the reader's
// tag table (fonts/sfnt_tag.h). An entry, once present, keeps its bytes
// until the cache is destroyed, so the views it hands out stay valid.
#pragma once

#include "fonts/owned_bytes.h"
#include "framework/core/persistent.h"

#include <array>
#include <memory>

class GTTTableCache : public MPersistent {
    PD_PERSISTENT_CLASS(GTTTableCache, MPersistent, 872)

public:
    static constexpr DWORD kEntries = 26;

    GTTTableCache() = default;
    GTTTableCache(const GTTTableCache& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    /// Takes `buffer` (null: an empty entry): the entry becomes present with
    /// its bytes and the count rises. An entry already present keeps what it
    /// has, for views of its bytes may be in use; so does an index out of
    /// range. Answers whether the entry was stored.
    bool put(DWORD index, std::unique_ptr<GBuffer> buffer);
    /// A view of a present entry's bytes (an empty owned buffer for length
    /// 0); null for an absent entry.
    std::unique_ptr<GBuffer> get(DWORD index) const;
    bool has(DWORD index) const { return index < kEntries && fEntries[index].present; }
    /// The entry's length; 0 when absent.
    DWORD length(DWORD index) const { return has(index) ? fEntries[index].bytes.length() : 0; }
    /// Copies `length` bytes from `offset` of a present entry; answers
    /// length, or 0 when they do not lie within the entry or length is 0.
    DWORD copyPart(DWORD index, DWORD offset, BYTE* destination, DWORD length) const;
    DWORD count() const { return fCount; }
    /// Moves over every entry present in `other` and absent here.
    void adopt(GTTTableCache& other);

private:
    struct Entry {
        bool present = false;
        GOwnedBytes bytes;
    };

    DWORD fCount = 0;
    std::array<Entry, kEntries> fEntries;
};

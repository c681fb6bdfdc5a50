/*
 * Keeps font tables in a fixed array of slots, each with a presence flag, so that a stored table
 * of length 0 differs from one never stored. Tables enter through put, or from another cache
 * through adopt, and neither overwrites a slot already present. Readers take a view with get or a
 * bounded copy with copyPart. The size, save and restore methods share one stream layout and must
 * change together.
 */
#include "fonts/tt_table_cache.h"

#include "framework/services/byte_cursor.h"
#include "platform/toolsh/vstream.h"

#include <cstring>
#include <new>

namespace {

constexpr DWORD kTTTableCacheVersion = 1;

}  // namespace

bool GTTTableCache::put(DWORD index, std::unique_ptr<GBuffer> buffer) {
    // The index is tested first, so the array is not read out of range. A refused buffer is
    // destroyed with the by-value parameter.
    if (index >= kEntries || fEntries[index].present)
        return false;
    fEntries[index].bytes = GOwnedBytes::takeFrom(buffer.get());
    fEntries[index].present = true;
    ++fCount;
    return true;
}

std::unique_ptr<GBuffer> GTTTableCache::get(DWORD index) const {
    if (!has(index))
        return nullptr;
    if (fEntries[index].bytes.empty())
        return std::unique_ptr<GBuffer>(new (std::nothrow) GBuffer(nullptr, 0, true));
    return fEntries[index].bytes.view();
}

DWORD GTTTableCache::copyPart(DWORD index, DWORD offset, BYTE* destination, DWORD length) const {
    // With 10 bytes stored, offset 8 and length 4 do not fit, so nothing is copied and the answer
    // is 0.
    if (!has(index) || length == 0 || !GByteCursor::fits(offset, length, fEntries[index].bytes.length()))
        return 0;
    std::memcpy(destination, fEntries[index].bytes.data() + offset, length);
    return length;
}

void GTTTableCache::adopt(GTTTableCache& other) {
    if (&other == this)
        return;
    for (DWORD i = 0; i < kEntries; ++i) {
        // An entry present in both caches stays in each as it was.
        if (!other.fEntries[i].present || fEntries[i].present)
            continue;
        fEntries[i].bytes = std::move(other.fEntries[i].bytes);
        fEntries[i].present = true;
        other.fEntries[i].present = false;
    }
}

std::uint32_t GTTTableCache::binaryStoreSize() const {
    // The 9 is version (4), slot number (1) and count (4). Each slot adds a 4-byte flag, and a
    // present one 4 more plus its bytes: 10 bytes stored add 18 in all.
    std::uint32_t size = MPersistent::binaryStoreSize() + 9;
    for (const Entry& entry : fEntries)
        size += 4 + (entry.present ? 4 + entry.bytes.length() : 0);
    return size;
}

void GTTTableCache::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kTTTableCacheVersion << BYTE{kEntries} << fCount;
    for (const Entry& entry : fEntries) {
        out << LONG{entry.present ? 1 : 0};
        if (entry.present)
            entry.bytes.save(out);
    }
}

// Built apart and swapped in whole, so that a failed restore leaves the
// cache as it was.
void GTTTableCache::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kTTTableCacheVersion))
        return;
    BYTE entries = 0;
    DWORD count = 0;
    in >> entries >> count;
    // A stream with fewer slots is accepted and the rest stay absent; more than kEntries would
    // overrun the array below.
    if (in.bad() || entries > kEntries) {
        in.setBad();
        return;
    }
    std::array<Entry, kEntries> restored;
    for (BYTE i = 0; i < entries; ++i) {
        LONG present = 0;
        in >> present;
        if (in.good() && present == 1) {
            restored[i].present = true;
            restored[i].bytes.restore(in);
        }
        if (in.bad())
            return;
    }
    fCount = count;
    fEntries.swap(restored);
}

bool GTTTableCache::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    // The isA comparison above is what makes this cast valid.
    const auto& cache = static_cast<const GTTTableCache&>(*other);
    for (DWORD i = 0; i < kEntries; ++i) {
        const Entry& mine = fEntries[i];
        const Entry& theirs = cache.fEntries[i];
        if (mine.present != theirs.present || !(mine.bytes == theirs.bytes))
            return false;
    }
    return true;
}

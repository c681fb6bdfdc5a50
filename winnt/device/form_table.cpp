/*
 * Stores each name in the bucket its hash picks, so adding, finding and removing search that
 * bucket alone.
 */
#include "winnt/device/form_table.h"

#include <algorithm>

// A multiplicative hash spreads names that differ in one late character
// (Form1, Form2, ...) over the buckets.
std::size_t GFormTable::bucketOf(std::string_view name) {
    std::size_t hash = 0;
    // Unsigned bytes keep characters above 127 from going negative. "a" (97) lands in bucket 33,
    // and "b" in 34.
    for (const char c : name)
        hash = hash * 31 + static_cast<unsigned char>(c);
    return hash % kBuckets;
}

bool GFormTable::add(std::string_view name) {
    if (contains(name))
        return false;
    fBuckets[bucketOf(name)].emplace_back(name);
    ++fCount;
    return true;
}

bool GFormTable::contains(std::string_view name) const {
    const auto& bucket = fBuckets[bucketOf(name)];
    return std::find(bucket.begin(), bucket.end(), name) != bucket.end();
}

bool GFormTable::remove(std::string_view name) {
    auto& bucket = fBuckets[bucketOf(name)];
    const auto found = std::find(bucket.begin(), bucket.end(), name);
    if (found == bucket.end())
        return false;
    bucket.erase(found);
    --fCount;
    return true;
}

std::string GFormTable::nextGeneratedName() {
    // Numbers start at 0 and are not reused; the name is not added here.
    return "ZQVDPFORM" + std::to_string(fGenerated++);
}

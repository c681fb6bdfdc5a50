// The names of the variable-data forms a device has stored on the printer's
// disk: 64 buckets chosen by a hash of the name, the names themselves
// compared, so two names that hash alike stay two forms. The table owns
// its names; it lives as long as its device.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class GFormTable {
public:
    static constexpr std::size_t kBuckets = 64;

    /// Adds `name`; answers false when it was there already.
    bool add(std::string_view name);
    bool contains(std::string_view name) const;
    /// Answers false when `name` was not there.
    bool remove(std::string_view name);
    std::size_t count() const { return fCount; }
    /// "ZQVDPFORM" and the next number of the device's own names.
    std::string nextGeneratedName();

    /// The bucket of a name: a hash of its bytes.
    static std::size_t bucketOf(std::string_view name);

private:
    std::array<std::vector<std::string>, kBuckets> fBuckets;
    std::size_t fCount = 0;
    unsigned fGenerated = 0;
};

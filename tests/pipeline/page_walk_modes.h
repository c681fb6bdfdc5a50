// The two ways a spooled page is walked: read once and held in memory, or
// (too large to hold) read from its file on every walk with the changes
// written back. A test runs its checks in both.
#pragma once

#include "pipeline/decoded_page.h"

#include <cstdint>
#include <optional>

struct PageWalkMode {
    const char* name;
    std::optional<std::uint64_t> allowance;
};

inline constexpr PageWalkMode kPageWalkModes[] = {{"held in memory", std::nullopt}, {"read from the file", 0}};

/// Sets the allowance of a mode for as long as it lives.
class ScopedPageWalkMode {
public:
    explicit ScopedPageWalkMode(const PageWalkMode& mode) { GDecodedPage::setAllowanceForTesting(mode.allowance); }
    ~ScopedPageWalkMode() { GDecodedPage::setAllowanceForTesting(std::nullopt); }
    ScopedPageWalkMode(const ScopedPageWalkMode&) = delete;
    ScopedPageWalkMode& operator=(const ScopedPageWalkMode&) = delete;
};

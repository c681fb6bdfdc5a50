#pragma once
// A small seeded generator (splitmix64) whose numbers are the same with every
// compiler and standard library, so the pages are the same on every run.

#include <cstdint>

namespace pages {

class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : fState(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (fState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    /// A number from low to high, both included.
    int between(int low, int high) {
        const auto span = static_cast<std::uint64_t>(high - low) + 1;
        return low + static_cast<int>(next() % span);
    }

private:
    std::uint64_t fState;
};

}  // namespace pages

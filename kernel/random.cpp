/*
 * Advances one shared 32-bit state by atomic compare-and-swap, so concurrent callers each take a
 * separate step.
 */
#include "kernel/random.h"

#include "platform/win32k/engine_time.h"

#include <atomic>
#include <cstdint>

namespace {

std::atomic<std::uint32_t> gSeed{1};

}  // namespace

void KMSeedRandom() {
    ENG_TIME_FIELDS time{};
    EngQueryLocalTime(&time);
    const std::uint32_t seed = ((((std::uint32_t{time.usDay} << 17) | time.usSecond) << 10) |
                                (std::uint32_t{time.usHour} << 22) | (std::uint32_t{time.usMinute} << 16) |
                                time.usMilliseconds);
    gSeed = seed;
}

int KMRandom() {
    std::uint32_t seed = gSeed.load();
    std::uint32_t next = 0;
    do {
        next = seed * 22695477u + 1u;
    } while (!gSeed.compare_exchange_weak(seed, next));
    // From the initial seed 1 the step gives 22695478, whose bits 16 to 30 make 346.
    return static_cast<int>((next >> 16) & 0x7FFF);
}

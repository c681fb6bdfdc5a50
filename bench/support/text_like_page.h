// A 1-bit page at 600 dpi Letter (638-byte rows) with 60 lines of
// text-like marks: short black runs of random lengths on the lines, white
// between them, as text leaves a page. The writers' run-length images are
// timed on it beside libtiff's PackBits on the same rows.
#pragma once

#include "bench/support/allocation_counter.h"
#include "bench/support/memory_tiff.h"
#include "platform/win32/windows_types.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

constexpr int kPageWidth = 5100;
constexpr int kPageHeight = 6600;
constexpr int kPageRowBytes = (kPageWidth + 7) / 8;

inline const std::vector<BYTE>& textLikePage() {
    static const std::vector<BYTE> page = [] {
        std::vector<BYTE> bits(size_t(kPageRowBytes) * kPageHeight, 0);
        std::uint32_t noise = 2024;
        auto next = [&noise] { return noise = noise * 1103515245u + 12345u; };
        for (int line = 0; line < 60; ++line) {
            const int top = 300 + line * 100;
            for (int y = top; y < top + 70 && y < kPageHeight; ++y)
                for (int x = 300; x < kPageWidth - 300; x += 8 + int(next() >> 28)) {
                    const int length = 1 + int(next() >> 29);
                    for (int k = 0; k < length; ++k)
                        bits[size_t(y) * kPageRowBytes + size_t(x + k) / 8] |= BYTE(0x80 >> ((x + k) % 8));
                }
        }
        return bits;
    }();
    return page;
}

/// The allocations per page and the page's bytes as bytes processed.
inline void reportPageImage(benchmark::State& state, std::int64_t allocationsBefore) {
    reportAllocationsPerIteration(state, allocationsBefore);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPageRowBytes * kPageHeight);
}

/// libtiff's PackBits on the page, into a file in memory.
inline void libtiffPackBitsPage(benchmark::State& state) {
    std::vector<BYTE> page = textLikePage();
    MemoryTiff file(page.size() * 2);
    const std::int64_t before = allocationCount();
    for (auto _ : state) {
        TIFF* tiff = file.openPackBits(kPageWidth, kPageHeight, kPageHeight);
        TIFFWriteEncodedStrip(tiff, 0, page.data(), static_cast<tmsize_t>(page.size()));
        TIFFClose(tiff);
        benchmark::DoNotOptimize(file.data());
    }
    reportPageImage(state, before);
}

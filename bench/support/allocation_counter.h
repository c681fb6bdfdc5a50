// Counts the heap blocks a benchmark program allocates. Linking
// allocation_counter.cpp into a program replaces its global allocation
// functions, so every `new` in the program and the libraries it links is
// counted; a benchmark reads the counts before and after its loop.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

/// Blocks allocated since the program started.
std::int64_t allocationCount();

/// Blocks allocated and not yet freed.
std::int64_t liveBlockCount();

/// Reports the blocks allocated since `before` as "allocations/iteration",
/// averaged over the benchmark's iterations. Call it before setting any
/// other counter: each new counter allocates, and would be counted.
inline void reportAllocationsPerIteration(benchmark::State& state, std::int64_t before) {
    const auto allocations = static_cast<double>(allocationCount() - before);
    state.counters["allocations/iteration"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}

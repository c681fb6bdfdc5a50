// The kernel layer beside the C library: the guarded heap against malloc and
// free (allocation sizes and lifetimes of a page's objects), and the
// engine-object trigonometry against libm's single-precision functions.
// Built with PD_KERNEL, so `real` is the engine's number type.
#include "framework/core/real.h"
#include "kernel/heap.h"
#include "kernel/runtime.h"
#include "platform/win32k/engine_test_hooks.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>

namespace {

constexpr std::size_t kLive = 64;

// Sizes of a page's small objects: mostly under 256 bytes, a few larger.
std::array<std::size_t, 1024> sizes() {
    std::array<std::size_t, 1024> result{};
    std::mt19937 random(1);
    for (auto& size : result)
        size = random() % 8 == 0 ? 256 + random() % 3840 : 8 + random() % 248;
    return result;
}

// Keeps kLive blocks alive, replacing one per iteration.
template <typename Allocate, typename Release>
void churn(benchmark::State& state, Allocate allocate, Release release) {
    static const auto kSizes = sizes();
    std::array<void*, kLive> live{};
    std::size_t next = 0;
    for (auto _ : state) {
        void*& slot = live[next % kLive];
        release(slot);
        slot = allocate(kSizes[next % kSizes.size()]);
        benchmark::DoNotOptimize(slot);
        ++next;
    }
    for (void* block : live)
        release(block);
    state.SetItemsProcessed(state.iterations());
}

void BM_KernelHeap(benchmark::State& state) {
    win32k::captureDebugPrint([](std::string_view) {});
    KMRuntimeStart(nullptr, 0);
    churn(state, KMMalloc, KMFree);
    KMRuntimeStop();
    win32k::captureDebugPrint({});
}
BENCHMARK(BM_KernelHeap);

void BM_Malloc(benchmark::State& state) {
    churn(state, std::malloc, std::free);
}
BENCHMARK(BM_Malloc);

std::array<float, 4096> angles(float range) {
    std::array<float, 4096> result{};
    std::mt19937 random(2);
    std::uniform_real_distribution<float> pick(-range, range);
    for (auto& angle : result)
        angle = pick(random);
    return result;
}

template <typename Function>
void evaluate(benchmark::State& state, const std::array<float, 4096>& inputs, Function function) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(function(inputs[i++ % inputs.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}

const auto kAngles = angles(8 * 3.14159265f);
const auto kSlopes = angles(1000.0f);

void BM_RealCos(benchmark::State& state) {
    evaluate(state, kAngles, [](float x) { return realCos(real(x)).toFloat(); });
}
BENCHMARK(BM_RealCos);

void BM_Cosf(benchmark::State& state) {
    evaluate(state, kAngles, [](float x) { return std::cos(x); });
}
BENCHMARK(BM_Cosf);

void BM_RealAtan(benchmark::State& state) {
    evaluate(state, kSlopes, [](float x) { return realAtan(real(x)).toFloat(); });
}
BENCHMARK(BM_RealAtan);

void BM_Atanf(benchmark::State& state) {
    evaluate(state, kSlopes, [](float x) { return std::atan(x); });
}
BENCHMARK(BM_Atanf);

}  // namespace

BENCHMARK_MAIN();

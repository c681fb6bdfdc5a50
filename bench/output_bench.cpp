// How fast the writers assemble their output, and that they do it without
// allocating once their buffer exists: each benchmark reports the heap
// allocations made per iteration (expected 0) next to its throughput.
#include "bench/support/allocation_counter.h"
#include "pcl5e/pcl_buffer.h"
#include "pcl5e/pcl_template_engine.h"
#include "pclxl/run_length_rows.h"
#include "pclxl/xl_path_operators.h"
#include "pclxl/xl_stream.h"
#include "pipeline/output_sink.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

/// Counts what reaches it and drops it, as a fast channel would.
class DiscardingSink : public GOutputSink, public XLFlushSink {
public:
    WORD flush(PclBuffer* buffer, LONG, const BYTE*, DWORD length) override {
        fBytes += length;
        buffer->freeBytes = buffer->capacity;
        buffer->writePosition = buffer->storage;
        return 0;
    }
    bool flush(XLStream*, int32_t, const uint8_t*, int32_t byteCount) override {
        fBytes += byteCount;
        return true;
    }
    long fBytes = 0;
};

void PclTemplateExpansion(benchmark::State& state) {
    DiscardingSink sink;
    PclBuffer* buffer = pclBufferCreate(8192, &sink, 0);
    GPclTemplateEngine engine;
    engine.setOutputBuffer(buffer);
    engine.setTemplate("PU%fA%A0,%fB%A0RR%fC%A0,%f190D/%F1");
    const std::int64_t before = allocationCount();
    LONG x = 0;
    for (auto _ : state) {
        engine.setParameter('A', x++ & 4095);
        engine.setParameter('B', 300);
        engine.setParameter('C', 17);
        engine.setParameter('D', 100);
        benchmark::DoNotOptimize(engine.expandToBuffer());
    }
    reportAllocationsPerIteration(state, before);
    pclBufferFlush(buffer);
    state.SetBytesProcessed(sink.fBytes);
    pclBufferDelete(buffer);
}
BENCHMARK(PclTemplateExpansion);

// The writers' most common output: single bytes and short runs such as an
// escape sequence, into a buffer that has room for them.
void PclBufferBytes(benchmark::State& state) {
    DiscardingSink sink;
    PclBuffer* buffer = pclBufferCreate(8192, &sink, 0);
    const std::int64_t before = allocationCount();
    BYTE b = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i)
            pclBufferPutByte(buffer, b++);
    }
    reportAllocationsPerIteration(state, before);
    pclBufferFlush(buffer);
    state.SetBytesProcessed(sink.fBytes);
    pclBufferDelete(buffer);
}
BENCHMARK(PclBufferBytes);

void PclBufferShortRuns(benchmark::State& state) {
    DiscardingSink sink;
    PclBuffer* buffer = pclBufferCreate(8192, &sink, 0);
    const char run[] = "\x1b*p300x600Y";
    const std::int64_t before = allocationCount();
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i)
            pclBufferPutBytes(buffer, run, sizeof run - 1);
    }
    reportAllocationsPerIteration(state, before);
    pclBufferFlush(buffer);
    state.SetBytesProcessed(sink.fBytes);
    pclBufferDelete(buffer);
}
BENCHMARK(PclBufferShortRuns);

// One 600-dpi letter row of text-like raster: runs of white with short
// literal stretches, encoded under a limit as the raster path asks.
void XLRunLengthRows(benchmark::State& state) {
    DiscardingSink sink;
    XLStream* stream = xlCreateStream(8192, &sink, 0);
    std::vector<uint8_t> row(638, 0);
    for (size_t i = 0; i < row.size(); i += 23)
        for (size_t j = i; j < std::min(row.size(), i + 6); ++j)
            row[j] = static_cast<uint8_t>(j * 37);
    const std::int64_t before = allocationCount();
    size_t size = 0;
    for (auto _ : state) {
        xlEncodeRLERow(stream, row.size(), row.data(), row.size(), &size);
        benchmark::DoNotOptimize(size);
    }
    reportAllocationsPerIteration(state, before);
    xlFlushStream(stream);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(row.size()));
    xlDeleteStream(stream);
}
BENCHMARK(XLRunLengthRows);

void XLEllipses(benchmark::State& state) {
    DiscardingSink sink;
    XLStream* stream = xlCreateStream(8192, &sink, 0);
    const std::int64_t before = allocationCount();
    int16_t x = 0;
    for (auto _ : state) {
        x = static_cast<int16_t>((x + 1) & 4095);
        xlEllipseS16(stream, {x, 100, static_cast<int16_t>(x + 50), 200});
    }
    reportAllocationsPerIteration(state, before);
    xlFlushStream(stream);
    state.SetBytesProcessed(sink.fBytes);
    xlDeleteStream(stream);
}
BENCHMARK(XLEllipses);

}  // namespace

BENCHMARK_MAIN();

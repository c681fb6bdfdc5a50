#include "pclxl/run_length_rows.h"

#include "pclxl/xl_raw_writers.h"

namespace {

constexpr size_t kMaxRun = 127;

struct Run {
    size_t start;
    size_t count;
    bool repeat;
};

size_t encodedSize(const Run& run) {
    return run.repeat ? 2 : run.count + 1;
}

size_t padding(size_t length) {
    return (4 - length % 4) % 4;
}

size_t paddingSize(size_t length) {
    return padding(length) == 0 ? 0 : 2;
}

Run repeatRun(const uint8_t* row, size_t length, size_t at) {
    size_t count = 2;
    while (count < kMaxRun && at + count < length && row[at + count] == row[at])
        ++count;
    return {at, count, true};
}

// A literal stops before a byte that equals the one it took last: that byte
// goes back to begin the repeat run that follows.
Run literalRun(const uint8_t* row, size_t length, size_t at) {
    size_t count = 2;
    while (count < kMaxRun && at + count < length) {
        if (row[at + count] == row[at + count - 1])
            return {at, count - 1, false};
        ++count;
    }
    return {at, count, false};
}

Run runAt(const uint8_t* row, size_t length, size_t at) {
    if (at + 1 == length)
        return {at, 1, false};
    return row[at] == row[at + 1] ? repeatRun(row, length, at) : literalRun(row, length, at);
}

// Answers whether the encoder gives the row up under limit: the size reached
// before each run is checked, with the padding already counted before the
// last one.
bool exceedsLimit(const uint8_t* row, size_t length, size_t limit) {
    size_t size = 0;
    for (size_t at = 0; at < length;) {
        const Run run = runAt(row, length, at);
        at += run.count;
        const size_t checked = at == length ? size + paddingSize(length) : size;
        if (checked >= limit)
            return true;
        size += encodedSize(run);
    }
    return false;
}

void writeRun(XLStream* s, const uint8_t* row, const Run& run) {
    if (run.repeat) {
        xlRawByte(s, static_cast<uint8_t>(257 - run.count));  // 1 - count as a signed byte
        xlRawByte(s, row[run.start]);
        return;
    }
    xlRawByte(s, static_cast<uint8_t>(run.count - 1));
    xlRawBytes(s, row + run.start, run.count);
}

void writePadding(XLStream* s, size_t pad) {
    if (pad == 0)
        return;
    xlRawByte(s, pad == 1 ? 0x00 : static_cast<uint8_t>(257 - pad));
    xlRawByte(s, 0x00);
}

}  // namespace

void xlEstimateRLERow(const uint8_t* row, size_t length, size_t* outSize) {
    size_t size = paddingSize(length);
    for (size_t at = 0; at < length;) {
        const Run run = runAt(row, length, at);
        size += encodedSize(run);
        at += run.count;
    }
    *outSize = size;
}

void xlEncodeRLERow(XLStream* s, size_t limit, const uint8_t* row, size_t length,
                    size_t* outSize) {
    // Decided before the first byte: a row given up halfway would leave a
    // broken run in the stream that nothing could take back.
    if (limit != 0 && exceedsLimit(row, length, limit)) {
        *outSize = 0;
        return;
    }
    for (size_t at = 0; at < length;) {
        const Run run = runAt(row, length, at);
        writeRun(s, row, run);
        at += run.count;
    }
    writePadding(s, padding(length));
    xlEstimateRLERow(row, length, outSize);
}

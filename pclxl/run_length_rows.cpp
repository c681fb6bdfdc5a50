#include "pclxl/run_length_rows.h"

#include "pclxl/xl_raw_writers.h"
#include "pclxl/xl_stream.h"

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

template <class Visit>
void forEachRun(const uint8_t* row, size_t length, Visit visit) {
    for (size_t at = 0; at < length;) {
        const Run run = runAt(row, length, at);
        visit(run);
        at += run.count;
    }
}

// The size reached before the last run, with the padding counted: the
// sizes before the other runs are smaller, so it alone decides the limit.
bool exceedsLimit(size_t total, size_t lastRun, size_t limit) {
    return limit != 0 && total - lastRun >= limit;
}

size_t storeRun(uint8_t* out, const uint8_t* row, const Run& run) {
    if (run.repeat) {
        out[0] = static_cast<uint8_t>(257 - run.count);  // 1 - count as a signed byte
        out[1] = row[run.start];
        return 2;
    }
    out[0] = static_cast<uint8_t>(run.count - 1);
    for (size_t i = 0; i < run.count; ++i)
        out[1 + i] = row[run.start + i];
    return run.count + 1;
}

size_t storePadding(uint8_t* out, size_t pad) {
    if (pad == 0)
        return 0;
    out[0] = pad == 1 ? 0x00 : static_cast<uint8_t>(257 - pad);
    out[1] = 0x00;
    return 2;
}

// No run takes more than two bytes per byte it covers (a one-byte literal
// before a repeat takes two), and the padding takes two.
size_t worstCaseSize(size_t length) {
    return 2 * length + 2;
}

// Encodes in one pass straight into the buffer, which is only taken once the
// row is known to be kept; a row given up leaves the stream as it was.
// Answers false when the row cannot go this way (a dead stream, or a row
// whose worst case would not fit an empty buffer).
bool encodeInPlace(XLStream* s, size_t limit, const uint8_t* row, size_t length, size_t* outSize) {
    const size_t bound = worstCaseSize(length);
    if (s->error != kXLErrorNone || bound > static_cast<size_t>(s->size))
        return false;
    if (bound > static_cast<size_t>(s->room))
        xlFlushStream(s);
    if (s->error != kXLErrorNone)
        return false;
    size_t size = 0, lastRun = 0;
    forEachRun(row, length, [&](const Run& run) {
        lastRun = storeRun(s->cursor + size, row, run);
        size += lastRun;
    });
    size += storePadding(s->cursor + size, padding(length));
    if (exceedsLimit(size, lastRun, limit)) {
        *outSize = 0;
        return true;
    }
    s->cursor += size;
    s->room -= static_cast<int32_t>(size);
    s->written += static_cast<int64_t>(size);
    *outSize = size;
    return true;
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
    forEachRun(row, length, [&](const Run& run) { size += encodedSize(run); });
    *outSize = size;
}

// A row longer than the buffer goes through the room rule in pieces, so it is
// measured before the first byte: a row given up halfway would leave a broken
// run in the stream that nothing could take back.
void xlEncodeRLERow(XLStream* s, size_t limit, const uint8_t* row, size_t length,
                    size_t* outSize) {
    if (encodeInPlace(s, limit, row, length, outSize))
        return;
    size_t size = paddingSize(length), lastRun = 0;
    forEachRun(row, length, [&](const Run& run) {
        lastRun = encodedSize(run);
        size += lastRun;
    });
    if (exceedsLimit(size, lastRun, limit)) {
        *outSize = 0;
        return;
    }
    forEachRun(row, length, [&](const Run& run) { writeRun(s, row, run); });
    writePadding(s, padding(length));
    *outSize = size;
}

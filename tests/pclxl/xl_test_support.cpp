/*
 * Runs the library against an in-memory sink, so tests can compare the bytes that came out.
 */
#include "tests/pclxl/xl_test_support.h"

#include <cstdio>

#include <gtest/gtest.h>

bool CaptureSink::flush(XLStream*, int32_t sinkData, const uint8_t* bufferStart,
                        int32_t byteCount) {
    // Records before answering, so a flush told to fail is still visible to the test.
    flushSizes.push_back(byteCount);
    sinkDataSeen.push_back(sinkData);
    bytes.insert(bytes.end(), bufferStart, bufferStart + byteCount);
    return !fail;
}

// sink is declared before fStream, so it exists when its address is passed here and outlives the
// deletion in the destructor.
CapturedStream::CapturedStream(int32_t size, int32_t sinkData)
    : fStream(xlCreateStream(size, &sink, sinkData)) {}

CapturedStream::~CapturedStream() {
    xlDeleteStream(fStream);
}

const std::vector<uint8_t>& CapturedStream::flushed() {
    xlFlushStream(fStream);
    return sink.bytes;
}

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (const uint8_t byte : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", byte);
        if (!text.empty())
            text += ' ';
        text += pair;
    }
    return text;
}

std::string hexWritten(const std::function<void(XLStream*)>& write) {
    return hex(bytesWritten(write));
}

std::vector<uint8_t> bytesWritten(const std::function<void(XLStream*)>& write,
                                  int32_t bufferSize) {
    CapturedStream captured(bufferSize);
    write(captured.stream());
    // A stream that died may have dropped bytes, so the error is reported here as well.
    EXPECT_EQ(captured.stream()->error, kXLErrorNone) << xlErrorText(captured.stream()->error);
    return captured.flushed();
}

/*
 * Creates output buffers, writes known bytes into them and checks both what reaches a recording
 * sink and what the buffer still holds. Replaced nothrow allocation functions count down a shared
 * global, so that creation can be made to fail at a chosen step. The main write tests run through
 * a table of writer functions, so that single bytes and whole blocks must give the same flushes,
 * counts and positions. Some tests set the buffer's fields by hand to reach states that ordinary
 * writes would not, such as an error or a nearly exhausted total.
 */
#include "pcl5e/pcl_buffer.h"

#include <limits>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "tests/pcl5e/pcl5e_test_support.h"

// The buffer allocates only through the non-throwing forms of new; these
// replacements let a test make the n-th such allocation fail.
namespace {
// Counts the allocations that still succeed before one fails: 0 fails the next one, 1 the one
// after it.
int gNothrowAllocationsUntilFailure = -1;  // -1: never fail

bool nothrowAllocationFails() {
    if (gNothrowAllocationsUntilFailure < 0)
        return false;
    // The comparison uses the value before the decrement. From 1, the first call compares 1 and
    // leaves 0; the second compares 0, fails and leaves -1, so later allocations succeed again.
    return gNothrowAllocationsUntilFailure-- == 0;
}
}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (nothrowAllocationFails())
        return nullptr;
    // This function is noexcept, so an exception from the throwing form has to become null here,
    // or the program would terminate. Taking the memory from that form also lets the ordinary
    // delete release it.
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (nothrowAllocationFails())
        return nullptr;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

std::string pattern(size_t length) {
    std::string bytes(length, '\0');
    // The low byte of i * 7 repeats every 256 positions, and i / 251 breaks that period: position
    // 0 gives 0, while position 256 gives 1792 + 1, whose low byte is 1. Pieces swapped or
    // repeated at that distance therefore show.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

TEST(PclBufferCreate, RefusesEachFailureWithItsCode) {
    RecordingSink sink;
    struct Case {
        const char* what;
        LONG capacity;
        GOutputSink* sink;
        int failingAllocation;
        SHORT why;
    };
    for (const Case& c : {Case{"no sink", 64, nullptr, -1, kPclErrorNoSink},
                          Case{"capacity 0", 0, &sink, -1, kPclErrorZeroCapacity},
                          Case{"negative capacity", -8, &sink, -1, kPclErrorZeroCapacity},
                          Case{"record not allocated", 64, &sink, 0, kPclErrorOutOfMemory},
                          Case{"storage not allocated", 64, &sink, 1, kPclErrorOutOfMemory}}) {
        SCOPED_TRACE(c.what);
        SHORT why = 1;
        gNothrowAllocationsUntilFailure = c.failingAllocation;
        PclBuffer* buffer = pclBufferCreate(c.capacity, c.sink, 0, &why);
        // Switched off before the expectations, so that a countdown the call did not use up cannot
        // fail an unrelated allocation.
        gNothrowAllocationsUntilFailure = -1;
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(why, c.why);
    }
}

TEST(PclBufferCreate, StartsEmptyAndGood) {
    RecordingSink sink;
    SHORT why = 1;
    PclBuffer* buffer = pclBufferCreate(8192, &sink, 9, &why);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(why, kPclErrorNone);
    EXPECT_EQ(buffer->capacity, 8192);
    EXPECT_EQ(buffer->freeBytes, 8192);
    EXPECT_EQ(buffer->writePosition, buffer->storage);
    EXPECT_EQ(buffer->end, buffer->storage + 8192);
    EXPECT_EQ(buffer->total, 0);
    EXPECT_EQ(buffer->errorCode, kPclErrorNone);
    EXPECT_EQ(buffer->errorCount, 0);
    EXPECT_EQ(buffer->context, 9);
    EXPECT_EQ(pclBufferDelete(buffer), 0);
    EXPECT_TRUE(sink.flushes.empty());
}

// Each way of writing: byte by byte, and in one call through both entries.
using Writer = void (*)(PclBuffer*, const std::string&);
const std::pair<const char*, Writer> kWriters[] = {
    {"byte by byte",
     [](PclBuffer* b, const std::string& s) {
         for (const char c : s)
             pclBufferPutByte(b, static_cast<BYTE>(c));
     }},
    {"char data",
     [](PclBuffer* b, const std::string& s) {
         pclBufferPutBytes(b, s.data(), static_cast<LONG>(s.size()));
     }},
    {"unsigned data",
     [](PclBuffer* b, const std::string& s) {
         // The pointer type selects the overload, so the cast is what makes this entry cover the
         // BYTE form.
         pclBufferPutBytes(b, reinterpret_cast<const BYTE*>(s.data()), static_cast<LONG>(s.size()));
     }},
};

// A full buffer is flushed by the next byte, not by the one that fills it: 8192 bytes into a
// capacity of 8192 cause no flush, 8193 cause one.
TEST(PclBufferWrite, HandsOnlyFullBuffersToTheSinkUntilFlushed) {
    struct Case {
        LONG capacity;
        size_t length;
        size_t fullFlushes;
    };
    for (const auto& [name, write] : kWriters) {
        for (const Case& c : {Case{8192, 8193, 1}, Case{8192, 8192, 0}, Case{10, 35, 3},
                              Case{10, 0, 0}, Case{1, 3, 2}}) {
            SCOPED_TRACE(testing::Message() << name << ", capacity " << c.capacity << ", "
                                            << c.length << " bytes");
            RecordingSink sink;
            PclBuffer* buffer = pclBufferCreate(c.capacity, &sink, 0);
            const std::string bytes = pattern(c.length);
            write(buffer, bytes);
            ASSERT_EQ(sink.flushes.size(), c.fullFlushes);
            for (const std::string& piece : sink.flushes)
                EXPECT_EQ(piece.size(), static_cast<size_t>(c.capacity));
            // For 35 bytes and a capacity of 10, three flushes leave 35 - 30 = 5 bytes held.
            const LONG held = static_cast<LONG>(c.length - c.fullFlushes * c.capacity);
            EXPECT_EQ(buffer->capacity - buffer->freeBytes, held);
            EXPECT_EQ(buffer->writePosition, buffer->storage + held);
            EXPECT_EQ(buffer->total, static_cast<LONG>(c.length));
            pclBufferFlush(buffer);
            EXPECT_EQ(sink.received(), bytes);
            EXPECT_EQ(pclBufferDelete(buffer), static_cast<LONG>(c.length));
        }
    }
}

TEST(PclBufferFlush, CallsTheSinkEvenWhenEmptyAndAnswersItsStatus) {
    RecordingSink sink;
    sink.status = 0x259;
    PclBuffer* buffer = pclBufferCreate(16, &sink, 77);
    EXPECT_EQ(pclBufferFlush(buffer), 0x259);
    // The status answered by the first flush does not put the buffer in error: these bytes are
    // still taken and reach the sink.
    pclBufferPutBytes(buffer, "abc", 3);
    EXPECT_EQ(pclBufferFlush(buffer), 0x259);
    EXPECT_EQ(sink.flushes, (std::vector<std::string>{"", "abc"}));
    EXPECT_EQ(sink.contexts, (std::vector<LONG>{77, 77}));
    EXPECT_EQ(buffer->freeBytes, 16);
    EXPECT_EQ(buffer->writePosition, buffer->storage);
    EXPECT_EQ(buffer->total, 3);
    pclBufferDelete(buffer);
}

// A sink is bound to leave the buffer empty; one that does not must still
// neither receive bytes twice nor let the next write run past the storage.
TEST(PclBufferFlush, ASinkThatLeavesTheBufferFullCannotCauseOverflowOrRepeats) {
    for (const auto& [name, write] : kWriters) {
        SCOPED_TRACE(name);
        RecordingSink sink;
        sink.emptiesBuffer = false;
        PclBuffer* buffer = pclBufferCreate(4, &sink, 0);
        const std::string bytes = pattern(13);
        write(buffer, bytes);
        pclBufferFlush(buffer);
        // Of 13 bytes, three full pieces go out during the write and the final flush carries only
        // byte 12. Bytes kept from an earlier flush would make a piece longer or repeat its
        // contents.
        EXPECT_EQ(sink.flushes, (std::vector<std::string>{bytes.substr(0, 4), bytes.substr(4, 4),
                                                          bytes.substr(8, 4), bytes.substr(12)}));
        EXPECT_EQ(buffer->freeBytes, 4);
        pclBufferDelete(buffer);
    }
}

TEST(PclBufferWrite, ABufferInErrorDropsEveryByte) {
    for (const auto& [name, write] : kWriters) {
        SCOPED_TRACE(name);
        RecordingSink sink;
        PclBuffer* buffer = pclBufferCreate(4, &sink, 0);
        pclBufferPutBytes(buffer, "ab", 2);
        buffer->errorCode = kPclErrorOutOfMemory;
        // Nine more bytes would overfill the four-byte buffer and cause flushes; in error, the two
        // bytes already held and their count stay as they were.
        write(buffer, pattern(9));
        EXPECT_TRUE(sink.flushes.empty());
        EXPECT_EQ(buffer->freeBytes, 2);
        EXPECT_EQ(buffer->total, 2);
        pclBufferDelete(buffer);
    }
}

TEST(PclBufferWrite, NegativeLengthsWriteNothing) {
    RecordingSink sink;
    PclBuffer* buffer = pclBufferCreate(4, &sink, 0);
    pclBufferPutBytes(buffer, "abc", -1);
    // The smallest LONG has no positive counterpart, so a length check that negated its argument
    // would overflow here.
    pclBufferPutBytes(buffer, reinterpret_cast<const BYTE*>("abc"), std::numeric_limits<LONG>::min());
    EXPECT_EQ(buffer->freeBytes, 4);
    EXPECT_EQ(buffer->total, 0);
    pclBufferDelete(buffer);
}

TEST(PclBufferDelete, AnswersTheTotalWithoutFlushing) {
    RecordingSink sink;
    PclBuffer* buffer = pclBufferCreate(4, &sink, 0);
    pclBufferPutBytes(buffer, "abcdef", 6);
    pclBufferReserve(buffer, 100);
    // The fifth byte pushed out "abcd"; "ef" is still held and is discarded, yet the answer counts
    // all six. Reserving room adds nothing to the total.
    EXPECT_EQ(pclBufferDelete(buffer), 6);
    EXPECT_EQ(sink.flushes, (std::vector<std::string>{"abcd"}));
    EXPECT_EQ(pclBufferDelete(nullptr), 0);
}

TEST(PclBufferWrite, TotalStopsAtItsLargestValueInsteadOfWrapping) {
    RecordingSink sink;
    PclBuffer* buffer = pclBufferCreate(8, &sink, 0);
    buffer->total = std::numeric_limits<LONG>::max() - 2;
    // Only two of these four bytes fit in the count, but all four are stored, and so is the next
    // one: 4 + 1 = 5 held.
    pclBufferPutBytes(buffer, "abcd", 4);
    pclBufferPutByte(buffer, 'e');
    EXPECT_EQ(buffer->total, std::numeric_limits<LONG>::max());
    EXPECT_EQ(buffer->capacity - buffer->freeBytes, 5);
    pclBufferDelete(buffer);
}

}  // namespace

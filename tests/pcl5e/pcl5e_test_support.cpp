/*
 * Records what a PCL buffer flushes and turns text into forms that tests can compare. The
 * expansion helper links a template engine to a buffer and the buffer to a recording sink, flushes
 * the rest, then checks the engine's byte count against what arrived.
 */
#include "tests/pcl5e/pcl5e_test_support.h"

#include <cstring>

#include <gtest/gtest.h>

#include "pcl5e/pcl_buffer.h"
#include "pcl5e/pcl_template_engine.h"

WORD RecordingSink::flush(PclBuffer* buffer, LONG context, const BYTE* data, DWORD length) {
    flushes.emplace_back(reinterpret_cast<const char*>(data), length);
    contexts.push_back(context);
    // The free count and the write position are reset together, since both describe how full the
    // buffer is. With the flag off, the buffer stays full after the call.
    if (emptiesBuffer) {
        buffer->freeBytes = buffer->capacity;
        buffer->writePosition = buffer->storage;
    }
    return status;
}

std::string RecordingSink::received() const {
    std::string all;
    for (const std::string& piece : flushes)
        all += piece;
    return all;
}

std::unique_ptr<char[]> exactCopy(std::string_view text) {
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

std::string hex(std::string_view bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        // A plain char may be negative, and its shifted value would then index in front of the
        // table. As unsigned, 0x1B gives 1 and B.
        const auto b = static_cast<unsigned char>(c);
        if (!text.empty())
            text += ' ';
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

std::string expandThroughBuffer(GPclTemplateEngine& engine, const char* text,
                                const PclParameters& parameters) {
    RecordingSink sink;
    PclBuffer* buffer = pclBufferCreate(8192, &sink, 0);
    engine.setOutputBuffer(buffer);
    // Parameters are named by position: the first becomes A, the second B.
    for (size_t i = 0; i < parameters.size(); ++i)
        engine.setParameter(static_cast<char>('A' + i), parameters[i]);
    const auto copy = exactCopy(text);
    engine.setTemplate(copy.get());
    const LONG produced = engine.expandToBuffer();
    // Bytes still in the buffer reach the sink only through this flush, so it comes before the
    // delete and before the count is compared.
    pclBufferFlush(buffer);
    pclBufferDelete(buffer);
    // The engine outlives both the buffer and the text copy, so its pointers to them are cleared.
    engine.setOutputBuffer(nullptr);
    engine.setTemplate(nullptr);
    EXPECT_EQ(produced, static_cast<LONG>(sink.received().size())) << text;
    return sink.received();
}

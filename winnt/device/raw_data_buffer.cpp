/*
 * Gathers small chunks that share a target class and extra value in one array, and sends them on
 * when either changes, the array would overflow, a large chunk arrives or `flush` is called.
 * `send` reads class and value from the fields, so held bytes must go out before those change.
 */
#include "winnt/device/raw_data_buffer.h"

#include "pipeline/render_device.h"

#include <algorithm>
#include <cstring>

void* GRawDataBuffer::kindArgument() {
    static RWClassID kind = kKind;
    return &kind;
}

int GRawDataBuffer::accepts(void* argument) {
    return argument && *static_cast<const RWClassID*>(argument) == kKind ? 1 : 0;
}

WORD GRawDataBuffer::write(const BYTE* bytes, std::size_t length, RWClassID targetClass, SHORT extraValue) {
    if (fCount != 0 && (targetClass != fTargetClass || extraValue != fExtraValue)) {
        if (const WORD status = flush())
            return status;
    }
    if (fCount == 0) {
        fTargetClass = targetClass;
        fExtraValue = extraValue;
    }
    // A large chunk goes straight from the caller's memory, but after the held bytes, so the order
    // is kept.
    if (length > kLargestHeldChunk) {
        if (const WORD status = flush())
            return status;
        fTargetClass = targetClass;
        fExtraValue = extraValue;
        return send(bytes, length);
    }
    // With 8000 bytes held, 4000 more would pass 11264: the 8000 are sent and the 4000 start the
    // array again.
    if (fCount + length > kCapacity) {
        if (const WORD status = flush())
            return status;
        fTargetClass = targetClass;
        fExtraValue = extraValue;
    }
    std::memcpy(fBytes.data() + fCount, bytes, length);
    fCount += length;
    return 0;
}

WORD GRawDataBuffer::flush() {
    if (fCount == 0)
        return 0;
    // Emptied first: the target's sending asks this buffer's status again.
    const std::size_t count = fCount;
    fCount = 0;
    return send(fBytes.data(), count);
}

// A command's length is 16 bits: a longer run goes as several commands,
// never as one whose length lost its high bits.
WORD GRawDataBuffer::send(const BYTE* bytes, std::size_t length) {
    // 70000 bytes go as 65535 and then 4465; a non-zero status ends the loop with the rest unsent.
    for (std::size_t done = 0; done < length;) {
        const std::size_t piece = std::min(length - done, kLargestCommand);
        if (const WORD status = fTarget.sendPassThrough(bytes + done, static_cast<WORD>(piece), fTargetClass,
                                                        fExtraValue, 1, 0))
            return status;
        done += piece;
    }
    return 0;
}

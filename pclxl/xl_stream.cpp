/*
 * Owns the life of an output stream: creation, buffering, flushing, error state and the checked
 * operator and attribute writers. Bytes gather in the buffer until a piece does not fit;
 * xlMakeRoomByFlushing then hands them to the sink and lets the writer go on. Every failure in a
 * live stream passes through xlRecordError, whose non-zero code stops later writes. The written
 * count grows as bytes enter the buffer, not as the sink takes them, so it can include bytes that
 * were never delivered.
 */
#include "pclxl/xl_stream.h"

#include <charconv>
#include <limits>
#include <new>

#include "pclxl/xl_stream_room.h"
#include "pclxl/xl_tagged_value.h"
#include "pclxl/xl_validity_tables.h"

const char kXLLibraryIdentification[] = "PCL XL Stream Creator Library.  Revision: 4.0 ";

namespace {

XLStream* xlStreamRefuseCreation(int16_t* whyNot, int16_t code) {
    if (whyNot)
        *whyNot = code;
    return nullptr;
}

// Cursor and room must change together: the cursor is always the buffer start plus size minus
// room.
void emptyBuffer(XLStream* stream) {
    stream->cursor = stream->buffer;
    stream->room = stream->size;
}

void putText(XLStream* stream, const char* text, size_t length) {
    xlPutElements(stream, reinterpret_cast<const uint8_t*>(text), length);
}

// The longest case, 65535, gives ";65535", 6 of the 8 characters. No closing zero is needed
// because the length is passed on.
void xlStreamPutDecimal(XLStream* stream, uint16_t value) {
    char digits[8] = {';'};
    const auto end = std::to_chars(digits + 1, digits + sizeof digits, value).ptr;
    putText(stream, digits, static_cast<size_t>(end - digits));
}

}  // namespace

XLStream* xlCreateStream(int32_t size, XLFlushSink* sink, int32_t sinkData, int16_t* whyNot) {
    if (size <= 0)
        return xlStreamRefuseCreation(whyNot, kXLErrorZeroBufferSize);
    if (!sink)
        return xlStreamRefuseCreation(whyNot, kXLErrorNoFlushSink);
    auto* stream = new (std::nothrow) XLStream;
    if (stream)
        stream->buffer = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
    // A new XLStream starts with a null buffer, so one test covers both failed allocations, and
    // deleting a null stream does nothing.
    if (!stream || !stream->buffer) {
        delete stream;
        return xlStreamRefuseCreation(whyNot, kXLErrorOutOfMemory);
    }
    stream->size = size;
    stream->sink = sink;
    stream->sinkData = sinkData;
    emptyBuffer(stream);
    if (whyNot)
        *whyNot = kXLErrorNone;
    return stream;
}

int64_t xlDeleteStream(XLStream* stream) {
    if (!stream)
        return 0;
    const int64_t written = stream->written;
    delete[] stream->buffer;
    delete stream;
    return written;
}

void xlFlushStream(XLStream* stream) {
    // With size 100 and room 40, the sink gets 60 bytes. It is not tested for null because
    // creation refuses a null sink.
    const bool delivered =
        stream->sink->flush(stream, stream->sinkData, stream->buffer, stream->size - stream->room);
    // Emptied whatever the sink did: a sink that forgets must not make the
    // next writer run past the buffer.
    emptyBuffer(stream);
    if (!delivered)
        xlRecordError(stream, kXLErrorFlushFailed);
}

const char* xlErrorText(int16_t code) {
    switch (code) {
    case kXLErrorNone: return "XL Library: No Errors Detected";
    case kXLErrorInitialization: return "XL Library: Initialization Failed";
    case kXLErrorOperatorUndefined: return "XL Library: Operator Number Undefined";
    case kXLErrorOutOfMemory: return "XL Library: Out of Memory";
    case kXLErrorZeroBufferSize: return "XL Library: A Stream Buffer Size of Zero Was Requested";
    case kXLErrorBufferOverflow: return "XL Library: Stream Output Buffer Overflowed";
    case kXLErrorFlushFailed: return "XL Library: Attempt to Flush Output Buffer Failed";
    default: return "XL Library: Number of Error Reported is Undefined";
    }
}

void xlWriteStreamHeader(XLStream* stream, uint16_t protocolClass, uint16_t revision,
                         const char* commentText, size_t commentLength) {
    static constexpr char kBinding[] = ") ZQ-PCL XL";
    static constexpr char kComment[] = ";Comment";
    // sizeof counts the closing zero of the literal, which must not reach the stream. Class 2 and
    // revision 1 give ") ZQ-PCL XL;2;1;Comment".
    putText(stream, kBinding, sizeof kBinding - 1);
    xlStreamPutDecimal(stream, protocolClass);
    xlStreamPutDecimal(stream, revision);
    putText(stream, kComment, sizeof kComment - 1);
    putText(stream, commentText, commentLength);
    xlPutValue<uint8_t>(stream, '\n');
}

void xlWriteOperator(XLStream* stream, uint32_t code) {
    if (!xlOperatorDefined(code))
        return xlRecordError(stream, kXLErrorOperatorUndefined);
    xlPutValue(stream, static_cast<uint8_t>(code));
}

void xlWriteAttribute(XLStream* stream, uint32_t number) {
    if (!xlAttributeDefined(number))
        return xlRecordError(stream, kXLErrorAttributeUndefined);
    // The shortcut needs room for both bytes. Otherwise, or on a dead stream, each byte is checked
    // alone, so a flush may fall between them.
    if (xlHasRoom(stream, 2))
        return xlStoreAttributeId(stream, static_cast<uint8_t>(number));
    xlPutValue(stream, static_cast<uint8_t>(XLDataType::AttributeId));
    xlPutValue(stream, static_cast<uint8_t>(number));
}

void xlRecordError(XLStream* stream, int16_t code) {
    // The latest code replaces an earlier one, while the count stops at 32767 instead of
    // overflowing.
    stream->error = code;
    if (stream->errorCount < std::numeric_limits<int16_t>::max())
        ++stream->errorCount;
}

bool xlMakeRoomByFlushing(XLStream* stream, int32_t pieceSize) {
    if (stream->error != kXLErrorNone)
        return false;
    xlFlushStream(stream);
    if (stream->error != kXLErrorNone)
        return false;
    // After a flush the room equals the whole buffer, so a piece that still does not fit never
    // will: a 4-byte scalar in a 3-byte buffer. The bytes gathered before it have already gone to
    // the sink.
    if (stream->room < pieceSize) {
        xlRecordError(stream, kXLErrorBufferOverflow);
        return false;
    }
    return true;
}

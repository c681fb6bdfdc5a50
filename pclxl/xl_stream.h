#pragma once

// The PCL XL output stream: one memory buffer that collects the bytes of a
// PCL XL job (the low-byte-first binding) and hands each full buffer to a
// flush sink. The stream knows nothing of printers or graphics; the value,
// raw and operator writers build on it.
//
// Ownership: a stream is created by xlCreateStream and freed by
// xlDeleteStream only. It borrows its sink, which must outlive it.
// Threads: a stream belongs to one writer and is used on one thread.
//
// A stream whose error is non-zero is dead: every writer returns at once
// without writing, and it never becomes sound again. Only xlFlushStream
// still hands the buffered bytes to the sink. The owner learns of a failure
// by reading the error field.

#include <cstddef>
#include <cstdint>

struct XLStream;

// Receives the stream's bytes whenever the buffer is full or the owner
// flushes. The stream empties its buffer after every call, whatever the
// answer, so a sink never has to touch the stream.
class XLFlushSink {
public:
    virtual ~XLFlushSink() = default;

    /// Consumes byteCount bytes starting at bufferStart (byteCount may be
    /// 0). Answers false when the bytes could not be delivered; the stream
    /// then records kXLErrorFlushFailed and writes nothing more.
    virtual bool flush(XLStream* stream, int32_t sinkData, const uint8_t* bufferStart,
                       int32_t byteCount) = 0;
};

struct XLStream {
    uint8_t* buffer = nullptr;    // owned
    int32_t size = 0;             // fixed at creation
    int32_t room = 0;             // bytes still free
    uint8_t* cursor = nullptr;    // always buffer + (size - room)
    int64_t written = 0;          // bytes put into the buffer since creation
    int16_t error = 0;            // last error; 0 while the stream is sound
    int16_t errorCount = 0;       // errors recorded, saturating
    XLFlushSink* sink = nullptr;  // borrowed
    int32_t sinkData = 0;         // handed back to the sink on every call
};

// Error codes. Only the operator, attribute, value, overflow and flush codes
// are ever recorded in a live stream; the others tell why creation failed.
constexpr int16_t kXLErrorNone = 0;
constexpr int16_t kXLErrorInitialization = -1;
constexpr int16_t kXLErrorOperatorUndefined = -2;
constexpr int16_t kXLErrorAttributeUndefined = -3;
constexpr int16_t kXLErrorOutOfMemory = -4;
constexpr int16_t kXLErrorZeroBufferSize = -5;
constexpr int16_t kXLErrorBufferOverflow = -6;  // a piece larger than the whole buffer
constexpr int16_t kXLErrorFlushFailed = -7;
constexpr int16_t kXLErrorNoFlushSink = -8;
constexpr int16_t kXLErrorValueTooLarge = -9;   // a count, length or value its field cannot carry

/// The library's identification; never written to a stream.
extern const char kXLLibraryIdentification[];

/// Answers a new empty stream with a buffer of size bytes, or null when size
/// is not positive, sink is null or memory runs out; *whyNot (when given)
/// then holds kXLErrorZeroBufferSize, kXLErrorNoFlushSink or
/// kXLErrorOutOfMemory.
XLStream* xlCreateStream(int32_t size, XLFlushSink* sink, int32_t sinkData,
                         int16_t* whyNot = nullptr);

/// Frees the stream and answers its written count. Buffered bytes are lost:
/// the owner flushes first.
int64_t xlDeleteStream(XLStream* stream);

/// Hands the buffered bytes (possibly none) to the sink and empties the
/// buffer, also for a dead stream.
void xlFlushStream(XLStream* stream);

/// The text of an error code.
const char* xlErrorText(int16_t code);

/// Writes the header line ") ZQ-PCL XL;<class>;<revision>;Comment<comment>"
/// and a line feed. The comment is sent as given: one that should be set off
/// starts with its own blank.
void xlWriteStreamHeader(XLStream* stream, uint16_t protocolClass, uint16_t revision,
                         const char* commentText, size_t commentLength);

/// Writes an operator byte. A code the protocol does not define kills the
/// stream with kXLErrorOperatorUndefined and writes nothing.
void xlWriteOperator(XLStream* stream, uint32_t code);

/// Writes an attribute identifier (0xF8 and the number). A number the
/// protocol does not define kills the stream with kXLErrorAttributeUndefined.
void xlWriteAttribute(XLStream* stream, uint32_t number);

#include "framework/services/stream_writer.h"

#include "platform/toolsh/file.h"

#include <algorithm>
#include <cstring>

/// Counts what it passes on, so the writer knows its position in either
/// target.
class GStreamWriter::Sink : public RWByteSink {
public:
    /// The offset of the next write.
    std::uint64_t position() const { return fPosition; }
    bool seek(std::uint64_t offset) {
        if (offset > fEnd || !moveTo(offset))
            return false;
        fPosition = offset;
        return true;
    }

protected:
    /// Records that `count` bytes went in at the position.
    void advance(std::size_t count) {
        fPosition += count;
        fEnd = std::max(fEnd, fPosition);
    }
    virtual bool moveTo(std::uint64_t offset) = 0;

    std::uint64_t fPosition = 0;
    std::uint64_t fEnd = 0;
};

namespace {

class MemorySink : public GStreamWriter::Sink {
public:
    MemorySink(BYTE* data, DWORD capacity) : fData(data), fCapacity(capacity) {}

    bool write(const std::uint8_t* bytes, std::size_t count) override {
        if (count > fCapacity - fPosition)
            return false;
        if (count > 0)
            std::memcpy(fData + fPosition, bytes, count);
        advance(count);
        return true;
    }

private:
    bool moveTo(std::uint64_t) override { return true; }

    BYTE* fData;
    std::uint64_t fCapacity;
};

class FileSink : public GStreamWriter::Sink {
public:
    explicit FileSink(const std::string& path) : fFile(path.c_str(), "wb") {}

    bool valid() const { return fFile.isValid(); }
    bool write(const std::uint8_t* bytes, std::size_t count) override {
        if (!fFile.write(bytes, count))
            return false;
        advance(count);
        return true;
    }

private:
    bool moveTo(std::uint64_t offset) override { return fFile.SeekTo(offset); }

    RWFile fFile;
};

bool streamWriterKnownKind(int kind) {
    return kind >= 0 && kind <= 2;
}

}  // namespace

GStreamWriter::GStreamWriter(std::unique_ptr<Sink> sink, int kind) : fSink(std::move(sink)) {
    switch (kind) {
    case 0: fStream = std::make_unique<RWpostream>(*fSink); break;
    case 1: fStream = std::make_unique<RWbostream>(*fSink); break;
    default: fStream = std::make_unique<RWeostream>(*fSink); break;
    }
}

GStreamWriter::~GStreamWriter() = default;

std::uint64_t GStreamWriter::position() const {
    return fSink->position();
}

bool GStreamWriter::seek(std::uint64_t offset) {
    return fSink->seek(offset);
}

std::unique_ptr<GStreamWriter> GStreamWriter::intoMemory(BYTE* data, DWORD capacity, int kind) {
    if (!streamWriterKnownKind(kind) || (!data && capacity > 0))
        return nullptr;
    return std::unique_ptr<GStreamWriter>(new GStreamWriter(std::make_unique<MemorySink>(data, capacity), kind));
}

std::unique_ptr<GStreamWriter> GStreamWriter::intoFile(const std::string& hostPath, int kind) {
    auto sink = std::make_unique<FileSink>(hostPath);
    if (!streamWriterKnownKind(kind) || !sink->valid())
        return nullptr;
    return std::unique_ptr<GStreamWriter>(new GStreamWriter(std::move(sink), kind));
}


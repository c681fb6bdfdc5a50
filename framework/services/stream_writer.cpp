#include "framework/services/stream_writer.h"

#include "platform/toolsh/file.h"

#include <cstring>

/// Counts what it passes on, so the writer knows its position in either
/// target.
class GStreamWriter::Sink : public RWByteSink {
public:
    std::uint64_t written() const { return fWritten; }

protected:
    std::uint64_t fWritten = 0;
};

namespace {

class MemorySink : public GStreamWriter::Sink {
public:
    MemorySink(BYTE* data, DWORD capacity) : fData(data), fCapacity(capacity) {}

    bool write(const std::uint8_t* bytes, std::size_t count) override {
        if (count > fCapacity - fWritten)
            return false;
        if (count > 0)
            std::memcpy(fData + fWritten, bytes, count);
        fWritten += count;
        return true;
    }

private:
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
        fWritten += count;
        return true;
    }

private:
    RWFile fFile;
};

bool knownKind(int kind) {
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
    return fSink->written();
}

std::unique_ptr<GStreamWriter> GStreamWriter::intoMemory(BYTE* data, DWORD capacity, int kind) {
    if (!knownKind(kind) || (!data && capacity > 0))
        return nullptr;
    return std::unique_ptr<GStreamWriter>(new GStreamWriter(std::make_unique<MemorySink>(data, capacity), kind));
}

std::unique_ptr<GStreamWriter> GStreamWriter::intoFile(const std::string& hostPath, int kind) {
    auto sink = std::make_unique<FileSink>(hostPath);
    if (!knownKind(kind) || !sink->valid())
        return nullptr;
    return std::unique_ptr<GStreamWriter>(new GStreamWriter(std::move(sink), kind));
}


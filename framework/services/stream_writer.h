// A virtual stream into a caller's fixed memory block or into a file, with
// the byte sink it writes: what the platform services hand out for storing
// an object. Kinds as for GStreamReader. A write past the end of the memory
// block fails and leaves the stream bad. The block is borrowed and must
// outlive the writer.
#pragma once

#include "platform/toolsh/vstream.h"
#include "platform/win32/windows_types.h"

#include <memory>
#include <string>

class GStreamWriter {
public:
    /// Null for an unknown kind.
    static std::unique_ptr<GStreamWriter> intoMemory(BYTE* data, DWORD capacity, int kind);
    /// Creates or truncates the file; null for an unknown kind or a file that
    /// cannot be created.
    static std::unique_ptr<GStreamWriter> intoFile(const std::string& hostPath, int kind);

    virtual ~GStreamWriter();

    RWvostream& stream() { return *fStream; }
    /// The offset at which the next byte goes: the bytes put into the sink so
    /// far, unless a seek moved it back.
    std::uint64_t position() const;
    /// Moves the next write to an absolute offset within what was written,
    /// so that a length can be patched in after what it counts; answers
    /// false, moving nothing, for an offset past the end.
    bool seek(std::uint64_t offset);

    /// Where the bytes go (defined with the writer).
    class Sink;

private:
    GStreamWriter(std::unique_ptr<Sink> sink, int kind);

    std::unique_ptr<Sink> fSink;
    std::unique_ptr<RWvostream> fStream;
};

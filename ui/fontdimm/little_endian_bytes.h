// Bytes built little-endian into a vector that may not grow past a bound:
// a write beyond it writes nothing and leaves the builder failed, so that a
// whole record can be built and `ok()` tested once.
#pragma once

#include "platform/win32/windows_types.h"

#include <string_view>
#include <vector>

class GLittleEndianBytes {
public:
    explicit GLittleEndianBytes(size_t limit) : fLimit(limit) {}

    bool ok() const { return fOk; }
    size_t size() const { return fBytes.size(); }
    const std::vector<BYTE>& bytes() const { return fBytes; }

    void put8(BYTE value);
    void put16(WORD value);
    void put32(DWORD value);
    void putBytes(const BYTE* data, size_t count);
    /// The text and its closing NUL.
    void putText(std::string_view text);
    /// Overwrites four bytes written before; fails when they were not.
    void patch32(size_t offset, DWORD value);

private:
    /// Whether `count` more bytes fit; fails the builder when not.
    bool room(size_t count);

    size_t fLimit;
    std::vector<BYTE> fBytes;
    bool fOk = true;
};

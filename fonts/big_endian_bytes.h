// A growing byte vector that writes numbers high byte first, as TrueType
// data and the printers' font formats lay them out. Appending allocates
// only when the vector grows; `clear` keeps the capacity for the next use.
#pragma once

#include "platform/win32/windows_types.h"

#include <span>
#include <vector>

class BigEndianBytes {
public:
    void byte(BYTE value) { fBytes.push_back(value); }
    void word(WORD value);
    void dword(DWORD value);
    void bytes(std::span<const BYTE> data) { fBytes.insert(fBytes.end(), data.begin(), data.end()); }
    void zeros(size_t count) { fBytes.insert(fBytes.end(), count, 0); }
    /// Replaces the two bytes at `at` (which must be written already).
    void putWordAt(size_t at, WORD value);
    void clear() { fBytes.clear(); }
    size_t size() const { return fBytes.size(); }
    std::span<const BYTE> span() const { return fBytes; }
    std::vector<BYTE>& vector() { return fBytes; }

private:
    std::vector<BYTE> fBytes;
};

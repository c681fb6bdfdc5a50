// A DEVMODE an application, the spooler or another driver handed in, read
// once through bounds that its own header sets: the caller's record spans
// `dmSize` + `dmDriverExtra` bytes (its first 72 bytes, up to dmFields, are
// always read), and nothing outside that span is touched. The public fields
// count only where they lie inside `dmSize`; the private part counts only in
// a record laid out as this driver lays it out (`dmSize` 220), and only as
// far as the record reaches. What is not there reads as 0.
//
// The record keeps its own copy, so it outlives the caller's bytes.
#pragma once

#include "platform/gdi/devmode.h"
#include "platform/win32/windows_types.h"

#include <array>
#include <optional>
#include <string>

class GDevModeRecord {
public:
    /// The record of `devmode`, or nothing for a null DEVMODE.
    static std::optional<GDevModeRecord> read(const DEVMODEW* devmode);
    /// The record of the driver's own 1172 bytes, whatever their sizes say.
    static GDevModeRecord ofDriver(const std::array<BYTE, 1172>& bytes);

    WORD specVersion() const;
    WORD size() const { return fSize; }
    WORD driverExtra() const { return fDriverExtra; }
    /// The bytes the record declares: `dmSize` + `dmDriverExtra`.
    size_t span() const { return size_t{fSize} + fDriverExtra; }
    DWORD fields() const;

    /// A public field of two bytes at `offset` (of DEVMODEW), 0 outside `dmSize`.
    SHORT field(size_t offset) const;
    DWORD field32(size_t offset) const;
    /// A name of at most 31 characters at `offset`, up to its NUL.
    std::u16string name(size_t offset) const;

    /// Whether the private part reaches `offset` + `length`.
    bool hasPrivate(size_t offset, size_t length) const;
    /// The bytes read, the private part included; 0 where the record ends.
    const BYTE* bytes() const { return fBytes.data(); }

private:
    GDevModeRecord() = default;

    std::array<BYTE, 1172> fBytes{};
    WORD fSize = 0;
    WORD fDriverExtra = 0;
    size_t fPrivateEnd = 0;
};

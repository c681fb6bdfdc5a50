// The driver's own DEVMODE: 1172 bytes (the public DEVMODEW part, the
// private header and the settings area, see dev_mode_layout.h) and the
// settings tree restored from it or set into it.
//
// Ownership: the object owns its buffer and its settings tree; the printer
// instance is borrowed and must outlive the object. One thread uses an
// object at a time.
#pragma once

#include "framework/settings/compact_codec.h"
#include "platform/win32/windows_types.h"

#include <array>
#include <memory>

class GPrinterInstance;
class MPersistent;

class GDevModeBuffer {
public:
    /// A cleared buffer carrying the private header: 1172 at 220, 46 at 222,
    /// version 4 at 262, format word 50 at 264, no image.
    explicit GDevModeBuffer(GPrinterInstance* instance);
    /// Copies the buffer and deep-copies the settings tree.
    GDevModeBuffer(const GDevModeBuffer& other);
    GDevModeBuffer& operator=(const GDevModeBuffer&) = delete;
    virtual ~GDevModeBuffer();

    /// The 32-bit application flags at 256 and the local-time offset in
    /// minutes at 260.
    DWORD appFlags() const;
    void setAppFlags(DWORD flags);
    SHORT timeOffset() const;
    void setTimeOffset(SHORT minutes);

protected:
    BYTE* bytes() { return fBuffer.data(); }
    const BYTE* bytes() const { return fBuffer.data(); }
    WORD word(size_t offset) const;
    void setWord(size_t offset, WORD value);
    DWORD dword(size_t offset) const;
    void setDword(size_t offset, DWORD value);
    /// Writes the private header words (not the name and not the image).
    void writePrivateHeader();

    GPrinterInstance* fInstance;  // borrowed
    std::array<BYTE, 1172> fBuffer{};
    int fPrinterDevmodeAccepted = 0;
    /// The compact-encoding flag, -1 until first read.
    SHORT fCompactFlag = -1;
    GCompactCodec fCodec;
    std::unique_ptr<MPersistent> fConfiguration;
    int fEmf = 0;
};

/*
 * Builds the driver's DEVMODE buffer and reaches its fields by byte offset. The accessors all go
 * through the word and dword helpers, which store the low byte first and check no bounds, so
 * offsets must come from the layout constants.
 */
#include "winnt/devmode/dev_mode_buffer.h"

#include "framework/core/persistent.h"
#include "winnt/devmode/dev_mode_layout.h"

using namespace devmode;

GDevModeBuffer::GDevModeBuffer(GPrinterInstance* instance) : fInstance(instance) {
    writePrivateHeader();
    // A length of 0 makes expandSettings read the record as having no image.
    setWord(kSettingsLength, 0);
}

// fCodec is left out, so the copy starts with a fresh codec; a missing settings tree stays
// missing.
GDevModeBuffer::GDevModeBuffer(const GDevModeBuffer& other)
    : fInstance(other.fInstance),
      fBuffer(other.fBuffer),
      fPrinterDevmodeAccepted(other.fPrinterDevmodeAccepted),
      fCompactFlag(other.fCompactFlag),
      fConfiguration(other.fConfiguration ? other.fConfiguration->deepCopy() : nullptr),
      fEmf(other.fEmf) {}

GDevModeBuffer::~GDevModeBuffer() = default;

void GDevModeBuffer::writePrivateHeader() {
    setWord(kTotalSizeAt, kTotalSize);
    setWord(kPrivateHeaderSizeAt, kPrivateHeaderSize);
    setDword(kAppFlags, 0);
    setWord(kTimeOffset, 0);
    setWord(kPrivateVersionAt, kPrivateVersion);
    setWord(kFormatWordAt, kFormatWord);
}

WORD GDevModeBuffer::word(size_t offset) const {
    return getWord(fBuffer.data(), offset);
}

void GDevModeBuffer::setWord(size_t offset, WORD value) {
    putWord(fBuffer.data(), offset, value);
}

DWORD GDevModeBuffer::dword(size_t offset) const {
    return getDword(fBuffer.data(), offset);
}

void GDevModeBuffer::setDword(size_t offset, DWORD value) {
    putDword(fBuffer.data(), offset, value);
}

DWORD GDevModeBuffer::appFlags() const {
    return dword(kAppFlags);
}

void GDevModeBuffer::setAppFlags(DWORD flags) {
    setDword(kAppFlags, flags);
}

SHORT GDevModeBuffer::timeOffset() const {
    // The cast restores the sign: -60 is stored as 0xFFC4 and comes back as -60.
    return static_cast<SHORT>(word(kTimeOffset));
}

void GDevModeBuffer::setTimeOffset(SHORT minutes) {
    setWord(kTimeOffset, static_cast<WORD>(minutes));
}

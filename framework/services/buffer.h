// A byte block handed between the font readers and the writers (TrueType
// tables and glyphs): borrowed or owned. An owned block is freed with the
// buffer. When memory runs out the operations answer null or 0 and leave
// the buffer as it was.
#pragma once

#include "platform/win32/windows_types.h"

#include <memory>

class GBuffer {
public:
    /// `owned`: the buffer takes `data`, which must come from new BYTE[].
    GBuffer(BYTE* data, DWORD length, bool owned) : fData(data), fLength(length), fOwned(owned) {}
    GBuffer(const GBuffer&) = delete;
    GBuffer& operator=(const GBuffer&) = delete;
    ~GBuffer();

    BYTE* data() const { return fData; }
    DWORD length() const { return fLength; }
    bool owned() const { return fOwned; }

    /// Hands the data to the caller (who frees it with delete[]): the owned
    /// block itself, after which the buffer only borrows it, or a copy of a
    /// borrowed one. Null for an empty buffer or when no copy can be made.
    BYTE* detach();
    /// A new owning buffer of the detached data: for an owning buffer the
    /// block moves to the clone, so this one must not outlive it.
    std::unique_ptr<GBuffer> clone();
    /// Makes a borrowed block the buffer's own copy; answers 1 when the
    /// buffer owns its data (or is empty) afterwards.
    int makeOwned();

private:
    BYTE* fData;
    DWORD fLength;
    bool fOwned;
};

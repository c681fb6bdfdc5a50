// A blob of bytes that lives in settings trees and stores. The blob either
// owns its bytes (allocated with new[], freed with delete[]) or borrows them
// from a caller who keeps them alive. Copies and restored blobs always own
// their bytes; when memory for them cannot be had, they are left empty.
// A copy has object id 0 and a new stamp.
#pragma once

#include "framework/core/persistent.h"

class GBinaryData : public MPersistent {
    PD_PERSISTENT_CLASS(GBinaryData, MPersistent, 4)

public:
    GBinaryData() = default;
    /// Owns `data` when `ownsData` is nonzero, else borrows it.
    GBinaryData(BYTE* data, DWORD length, LONG ownsData, const DWORD& objectId);
    GBinaryData(const GBinaryData& other);
    GBinaryData& operator=(const GBinaryData&) = delete;
    ~GBinaryData() override;

    PD_STORED_FIELDS
    /// Equal lengths and bytes; the owning flag is not compared.
    bool equalContents(const MPersistent* other) const override;

    const BYTE* data() const { return fData; }
    DWORD length() const { return fLength; }
    LONG ownsData() const { return fOwnsData; }
    /// Frees the bytes held when owned (unless they are `data` itself), then
    /// holds `data` as the constructor does. Null data holds nothing.
    void setData(BYTE* data, DWORD length, LONG ownsData);
    /// Hands the bytes to the caller, who now owns them; the blob is empty.
    BYTE* release();
    /// Frees the bytes when owned; the blob is empty.
    void reset();

private:
    void restoreBytes(RWvistream& in, DWORD length);

    BYTE* fData = nullptr;
    DWORD fLength = 0;
    LONG fOwnsData = 0;
};

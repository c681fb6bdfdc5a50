#include "framework/settings/binary_data.h"

#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <new>

namespace {

constexpr DWORD kBinaryDataVersion = 1;

// Null when the memory cannot be had; the blob is then left empty.
BYTE* allocate(DWORD length) {
    return new (std::nothrow) BYTE[length];
}

}  // namespace

GBinaryData::GBinaryData(BYTE* data, DWORD length, LONG ownsData, const DWORD& objectId)
    : MPersistent(objectId) {
    setData(data, length, ownsData);
}

// MPersistent's default constructor gives the copy id 0 and a new stamp.
GBinaryData::GBinaryData(const GBinaryData& other) : MPersistent() {
    if (other.fLength == 0)
        return;
    fData = allocate(other.fLength);
    if (!fData)
        return;
    std::copy_n(other.fData, other.fLength, fData);
    fLength = other.fLength;
    fOwnsData = 1;
}

GBinaryData::~GBinaryData() {
    reset();
}

// Freeing bytes that are offered again would leave the blob dangling. No
// bytes means no length, so nothing is ever read through a null pointer.
void GBinaryData::setData(BYTE* data, DWORD length, LONG ownsData) {
    if (data != fData)
        reset();
    fData = data;
    fLength = data ? length : 0;
    fOwnsData = data ? ownsData : 0;
}

BYTE* GBinaryData::release() {
    BYTE* data = fData;
    fData = nullptr;
    fLength = 0;
    fOwnsData = 0;
    return data;
}

void GBinaryData::reset() {
    if (fOwnsData)
        delete[] fData;
    fData = nullptr;
    fLength = 0;
    fOwnsData = 0;
}

std::uint32_t GBinaryData::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 4 + 4 + 4 + fLength;
}

void GBinaryData::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kBinaryDataVersion << fLength << fOwnsData;
    out.put(fData, fLength);
}

void GBinaryData::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kBinaryDataVersion))
        return;
    DWORD length = 0;
    LONG storedOwnsData = 0;
    in >> length >> storedOwnsData;
    if (in.bad() || length > in.bytesLeft()) {
        in.setBad();
        return;
    }
    restoreBytes(in, length);
}

// The restored bytes are allocated here, so the blob owns them whatever the
// stored flag says; borrowing them would leak them. Without memory the
// stored bytes are read past and the blob is left empty.
void GBinaryData::restoreBytes(RWvistream& in, DWORD length) {
    BYTE* data = length ? allocate(length) : nullptr;
    if (data)
        in.get(data, length);
    for (DWORD i = 0; !data && i < length && in.good(); ++i) {
        BYTE byte = 0;
        in >> byte;
    }
    if (in.bad()) {
        delete[] data;
        return;
    }
    setData(data, length, 1);
}

bool GBinaryData::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    const auto& blob = static_cast<const GBinaryData&>(*other);
    return fLength == blob.fLength && (fData == blob.fData || std::equal(fData, fData + fLength, blob.fData));
}

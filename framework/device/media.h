// One paper size as the printer sees it at one orientation and one
// resolution: its size and its printable area in device dots at the
// medium's own resolution. The geometry is fixed at construction; only the
// auxiliary fields, the media type and the paper code can change later.
// Dispatching a medium hands it to the stage's media handler.
#pragma once

#include "framework/settings/attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/short_pair.h"
#include "platform/toolsh/cstring.h"

class GMedia : public GAttribute {
    PD_PERSISTENT_CLASS(GMedia, GAttribute, 1002)

public:
    GMedia() : GAttribute(setting::mediaPoolEntry) {}
    /// A null auxiliary name or media type is the empty string.
    GMedia(const RWCString& name, GShortPair size, GShortPair printableSize, GShortPair printableOrigin,
           LONG orientation, SHORT mediaId, WORD xResolution, WORD yResolution, const DWORD& objectId,
           WORD auxValue, const RWCString& auxName, const RWCString& mediaType);
    GMedia(const GMedia& other) = default;
    GMedia& operator=(const GMedia& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    const RWCString& name() const { return fFields.name; }
    /// Paper width and height in dots.
    GShortPair size() const { return fFields.size; }
    GShortPair printableSize() const { return fFields.printableSize; }
    /// Left and top margin in dots.
    GShortPair printableOrigin() const { return fFields.printableOrigin; }
    /// The printable area in dots, in 16-bit arithmetic.
    void printableRect(SHORT& left, SHORT& top, SHORT& right, SHORT& bottom) const;
    /// Stores the right and bottom margin in `margins` and answers the bottom one.
    SHORT farMargins(GShortPair& margins) const;
    /// Degrees.
    LONG orientation() const { return fFields.orientation; }
    /// Dots per inch.
    WORD xResolution() const { return fFields.xResolution; }
    WORD yResolution() const { return fFields.yResolution; }
    WORD auxValue() const { return fFields.auxValue; }
    const RWCString& auxName() const { return fFields.auxName; }
    const RWCString& mediaType() const { return fFields.mediaType; }
    /// The paper code; 16384 to 17383 denote custom sizes.
    SHORT mediaId() const { return fFields.mediaId; }

    void setAuxValue(WORD auxValue) { fFields.auxValue = auxValue; }
    void setAuxName(const RWCString& auxName) { fFields.auxName = auxName; }
    void setMediaType(const RWCString& mediaType) { fFields.mediaType = mediaType; }
    void setMediaId(SHORT mediaId) { fFields.mediaId = mediaId; }

private:
    // The medium's own fields, in their stored order; compared as a whole.
    struct Fields {
        RWCString name;
        GShortPair size;
        GShortPair printableSize;
        GShortPair printableOrigin;
        LONG orientation = 0;
        WORD xResolution = 600;
        WORD yResolution = 600;
        WORD auxValue = 0;
        RWCString auxName;
        RWCString mediaType;
        SHORT mediaId = 0;

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    Fields fFields;
};

/// The medium `object` is, or null.
inline GMedia* asMedia(MPersistent* object) {
    return object && object->isKindOf(GMedia::kClassNumber) ? static_cast<GMedia*>(object) : nullptr;
}

/// `degrees` brought into 0..359: -90 is 270, 450 is 90.
constexpr LONG normalizeAngle(LONG degrees) {
    const LONG remainder = degrees % 360;
    return remainder < 0 ? remainder + 360 : remainder;
}

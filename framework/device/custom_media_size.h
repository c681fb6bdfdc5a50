// A user-defined paper size, held in one of four length units, offered under
// a paper code. Sizes convert between the units with rounding to the nearest
// whole unit (halves up), so a size may lose precision when its unit
// changes; two sizes in different units compare after both are converted to
// micrometres. No stage handles a custom size: dispatch answers 0.
#pragma once

#include "framework/settings/attribute.h"
#include "platform/toolsh/cstring.h"

/// A width and a height, unsigned 32-bit.
struct GULongPair {
    DWORD width = 0;
    DWORD height = 0;

    friend constexpr bool operator==(const GULongPair&, const GULongPair&) = default;
};

// The length units of custom sizes and margins.
constexpr LONG kUnitHundredthsOfInch = 0;
constexpr LONG kUnitMillimetres = 1;
constexpr LONG kUnitTenThousandthsOfInch = 2;
constexpr LONG kUnitMicrometres = 3;

/// `size` converted from unit `from` to unit `to`, each axis rounded to the
/// nearest unit with halves up. The same unit, or a code outside the four,
/// leaves the size as it is. A result past 32 bits saturates.
GULongPair convertMediaSize(LONG from, LONG to, GULongPair size);

/// `size`, held in `unit`, in dots at the given resolutions (dots per inch),
/// truncated. A result past 32 bits saturates.
GULongPair mediaSizeInDots(LONG unit, GULongPair size, WORD xResolution, WORD yResolution);

class GCustomMediaSize : public GAttribute {
    PD_PERSISTENT_CLASS(GCustomMediaSize, GAttribute, 775)

public:
    GCustomMediaSize() = default;
    GCustomMediaSize(SHORT code, const RWCString& name, LONG unit, DWORD width, DWORD height,
                     const DWORD& objectId);
    /// A size measured in dots at the given resolutions, held in `unit`. It
    /// passes through 1/100 inch (truncated), as the paper dialogs measure; a
    /// resolution of 0 gives a length of 0.
    GCustomMediaSize(SHORT code, const RWCString& name, WORD xResolution, WORD yResolution, LONG unit,
                     DWORD widthInDots, DWORD heightInDots, const DWORD& objectId);
    GCustomMediaSize(const GCustomMediaSize& other) = default;
    GCustomMediaSize& operator=(const GCustomMediaSize& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers*) override { return 0; }

    /// The paper code of the media made from this size.
    SHORT code() const { return fCode; }
    void setCode(SHORT code) { fCode = code; }
    const RWCString& name() const { return fName; }
    void setName(const RWCString& name) { fName = name; }
    LONG unit() const { return fUnit; }
    /// Width and height in the size's own unit.
    GULongPair size() const { return fSize; }
    void setSize(DWORD width, DWORD height) { fSize = {width, height}; }
    void setSizePair(GULongPair size) { fSize = size; }
    /// Takes the unit and the size as given, without converting.
    void setUnitAndSize(LONG unit, DWORD width, DWORD height) { setUnitAndSizePair(unit, {width, height}); }
    void setUnitAndSizePair(LONG unit, GULongPair size);
    /// Converts the size into `unit` and holds it there.
    void setUnit(LONG unit);
    GULongPair sizeInUnit(LONG unit) const { return convertMediaSize(fUnit, unit, fSize); }
    GULongPair sizeInDots(WORD xResolution, WORD yResolution) const;

private:
    SHORT fCode = 0;
    RWCString fName;
    LONG fUnit = kUnitHundredthsOfInch;
    GULongPair fSize;
};

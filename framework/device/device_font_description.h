// One font the printer already holds, resident or on a mass-storage device
// (ROM add-on, printer disk, flash, font DIMM), as the page-description
// writers match a job's fonts against it to select a printer font instead of
// downloading one. A plain value: copies copy every field.
#pragma once

#include "framework/core/persistent.h"
#include "platform/toolsh/cstring.h"

#include <vector>

class GDeviceFontDescription : public MPersistent {
    PD_PERSISTENT_CLASS(GDeviceFontDescription, MPersistent, 855)

public:
    /// Where a font from the font data files lives.
    static constexpr LONG kRomAddOn = 1;
    static constexpr LONG kPrinterDisk = 2;
    static constexpr LONG kFlash = 3;
    static constexpr LONG kFontDimm = 4;

    GDeviceFontDescription() = default;
    GDeviceFontDescription(const RWCString& familyName, const RWCString& selectionString, LONG characterSet,
                           const std::vector<LONG>& characterSets, WORD weight, LONG italic, LONG family,
                           LONG fixedPitch, LONG scalableKind, SHORT height, WORD mappingKey, LONG location);
    GDeviceFontDescription(const GDeviceFontDescription& other) = default;
    GDeviceFontDescription& operator=(const GDeviceFontDescription& other) = default;

    /// Reads versions 1 and 2; a version-1 font has mapping key 0 and
    /// location 0.
    PD_STORED_FIELDS
    /// Every field agrees; the character-set kinds in the same order.
    bool equalContents(const MPersistent* other) const override;

    /// The name requested fonts are matched against.
    const RWCString& familyName() const { return fFields.familyName; }
    /// The printer-side selection: a command, possibly holding "#HEIGHT" for
    /// the writer to fill in, or the font's name on the printer disk.
    const RWCString& selectionString() const { return fFields.selectionString; }
    /// The font's own character-set kind (16 is Unicode).
    LONG characterSet() const { return fFields.characterSet; }
    /// Every kind the font supports, in order.
    const std::vector<LONG>& characterSets() const { return fFields.characterSets; }
    WORD weight() const { return fFields.weight; }
    LONG italic() const { return fFields.italic; }
    /// Family class 16, 32, 48, 64, 80 or 0.
    LONG family() const { return fFields.family; }
    LONG fixedPitch() const { return fFields.fixedPitch; }
    /// 0 a bitmap font of one height; 1, 2 or 5 a scalable font.
    LONG scalableKind() const { return fFields.scalableKind; }
    /// The height of a bitmap font.
    SHORT height() const { return fFields.height; }
    /// The key of the font's name mapping in its font list; 0 for fonts from
    /// the font data files.
    WORD mappingKey() const { return fFields.mappingKey; }
    /// kRomAddOn to kFontDimm; the writers select a printer-disk font by name.
    LONG location() const { return fFields.location; }

private:
    struct Fields {
        RWCString familyName;
        RWCString selectionString;
        LONG characterSet = 0;
        std::vector<LONG> characterSets;
        WORD weight = 0;
        LONG italic = 0;
        LONG family = 0;
        LONG fixedPitch = 0;
        LONG scalableKind = 0;
        SHORT height = 0;
        WORD mappingKey = 0;
        LONG location = 0;

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    static void restoreKinds(RWvistream& in, std::vector<LONG>& kinds);

    Fields fFields;
};

// The records a font is made from and described by. Text output fills them
// from the platform's realised font; the font keeps them, and writers copy
// them into their download lists to recognise a font again.
//
// Lengths are device pixels at the font's size; character codes are of the
// font's character-set kind (fonts/code_types.h).
#pragma once

#include "framework/core/real.h"
#include "framework/services/angle.h"
#include "platform/toolsh/cstring.h"
#include "platform/win32/windows_types.h"

/// What the font is.
struct GFontDescriptionRecord {
    SHORT yResolution = 0;  ///< dots per inch the font was realised for
    SHORT xResolution = 0;
    SHORT ascent = 0;
    SHORT internalLeading = 0;
    SHORT externalLeading = 0;
    LONG italic = 0;
    LONG underline = 0;
    LONG strikeOut = 0;
    WORD weight = 0;
    LONG charSet = 0;          ///< character-set kind of the font's codes
    real widthScale = 0;       ///< horizontal stretch against the height; 1 unstretched
    real heightScale = 0;
    SHORT emHeight = 0;
    LONG fixedPitch = 0;
    LONG family = 0;           ///< 16 roman, 32 swiss, 48 modern, 64 script, 80 decorative, 0 other
    SHORT averageCharWidth = 0;
    SHORT maxCharWidth = 0;
    WORD firstChar = 0;
    WORD lastChar = 0;
    WORD defaultChar = 0;      ///< shown for a missing character
    WORD breakChar = 0;        ///< the space
    RWCString faceName;        ///< without the "@" of a vertical face
    LONG vertical = 0;         ///< the platform's face name began with "@"
    SHORT unitsPerEm = 0;

    friend bool operator==(const GFontDescriptionRecord&, const GFontDescriptionRecord&) = default;
};

/// How this use of the font is drawn.
struct GFontRenderingRecord {
    /// `kindFlags` bits.
    enum : DWORD { kSendOwnData = 1, kResidentStandsIn = 2, kFurtherTreatment = 4 };

    GAngle angle;               ///< rotation of the text
    GAngle glyphAngle;          ///< rotation at which glyph bitmaps are made
    WORD renderedWeight = 0;    ///< with simulated bold, at most 1000
    LONG renderedItalic = 0;    ///< italic face or simulated italic
    /// How far the platform's simulated italic leans the glyphs: x per
    /// unit of height, 0 without one. Kept in memory only, as the stored
    /// form of a font is fixed: a font read back anew from a spool file
    /// has 0.
    real italicSlant = 0;
    LONG renderedUnderline = 0;
    LONG renderedStrikeOut = 0;
    DWORD kindFlags = 0;
    GAngle baselineAngle;       ///< direction of the baseline
    LONG sourceCodeType = 0;    ///< code type behind glyph-index text
    DWORD renderMode = 0;
};

/// What a concrete font is built from. The platform font is the platform's
/// own object (borrowed), valid only during the drawing call that made or
/// last set it.
struct GFontCreationRecord {
    void* platformFont = nullptr;
    GFontDescriptionRecord description;
    GFontRenderingRecord rendering;
};

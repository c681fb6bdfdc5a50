// The engine's realised fonts as a driver sees them: the font object with
// its metrics (IFIMETRICS), its TrueType file image, its transform and its
// glyphs, as paths or as 1-bit bitmaps. The stand-in realises fonts with
// FreeType from a TrueType image held in memory.
//
// The engine owns everything it hands out. What `FONTOBJ_cGetGlyphs`
// answers stays valid until the next call for the same font object or its
// deletion; the stand-in keeps each glyph it made (bits, outline, advance)
// until the deletion, so later pages reuse them. The engine gives a font
// object to one drawing call at a time; the stand-in also takes glyph calls
// for one font object from several threads at once (an outline it hands out
// is enumerated by one of them at a time). A call given a font object the
// engine did not make (or already deleted) fails.
#pragma once

#include "platform/gdi/device_info.h"
#include "platform/gdi/drawing_objects.h"
#include "platform/gdi/path_objects.h"

#include <cstddef>
#include <span>
#include <string_view>

constexpr FLONG FO_TYPE_RASTER = 0x1;
constexpr FLONG FO_TYPE_DEVICE = 0x2;
constexpr FLONG FO_TYPE_TRUETYPE = 0x4;
constexpr FLONG FO_SIM_BOLD = 0x2000;
constexpr FLONG FO_SIM_ITALIC = 0x4000;

/// `FONTOBJ_cGetGlyphs` modes.
constexpr ULONG FO_HGLYPHS = 0;
constexpr ULONG FO_GLYPHBITS = 1;
constexpr ULONG FO_PATHOBJ = 2;

/// `XFORMOBJ_bApplyXform` modes.
constexpr ULONG XF_LTOL = 0;
constexpr ULONG XF_INV_LTOL = 1;
constexpr ULONG XF_LTOFX = 2;
constexpr ULONG XF_INV_FXTOL = 3;

/// `XFORMOBJ_iGetXform` answers.
constexpr ULONG GX_IDENTITY = 0;
constexpr ULONG GX_OFFSET = 1;
constexpr ULONG GX_SCALE = 2;
constexpr ULONG GX_GENERAL = 3;

/// `fsSelection` bits.
constexpr USHORT FM_SEL_ITALIC = 0x0001;
constexpr USHORT FM_SEL_UNDERSCORE = 0x0002;
constexpr USHORT FM_SEL_STRIKEOUT = 0x0010;
constexpr USHORT FM_SEL_BOLD = 0x0020;
constexpr USHORT FM_SEL_REGULAR = 0x0040;

/// `flInfo` bits.
constexpr FLONG FM_INFO_TECH_TRUETYPE = 0x00000001;
constexpr FLONG FM_INFO_TECH_TYPE1 = 0x00080000;
constexpr FLONG FM_INFO_DSIG = 0x00200000;

/// Character sets (`jWinCharSet`, the `dpCharSets` list).
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;

/// Entries of the `dpCharSets` list.
constexpr size_t kIfiCharSets = 16;

using FWORD = SHORT;
using PTRDIFF = LONG;

/// A transform: x' = x·eM11 + y·eM21 + eDx, y' = x·eM12 + y·eM22 + eDy.
struct XFORML {
    FLOATL eM11;
    FLOATL eM12;
    FLOATL eM21;
    FLOATL eM22;
    FLOATL eDx;
    FLOATL eDy;
};

/// The face's metrics in font units. Every `dpwsz…` is the byte offset, from
/// the start of the record, of a zero-terminated wide string stored after it.
struct IFIMETRICS {
    ULONG cjThis;
    PTRDIFF dpwszFamilyName;
    PTRDIFF dpwszStyleName;
    PTRDIFF dpwszFaceName;
    PTRDIFF dpwszUniqueName;
    BYTE jWinCharSet;
    BYTE jWinPitchAndFamily;
    USHORT usWinWeight;
    FLONG flInfo;
    USHORT fsSelection;
    USHORT fsType;
    FWORD fwdUnitsPerEm;
    FWORD fwdLowestPPEm;
    FWORD fwdWinAscender;
    FWORD fwdWinDescender;
    FWORD fwdTypoAscender;
    FWORD fwdTypoDescender;
    FWORD fwdTypoLineGap;
    FWORD fwdAveCharWidth;
    FWORD fwdMaxCharInc;
    FWORD fwdUnderscoreSize;
    FWORD fwdUnderscorePosition;
    FWORD fwdStrikeoutSize;
    FWORD fwdStrikeoutPosition;
    WCHAR wcFirstChar;
    WCHAR wcLastChar;
    WCHAR wcDefaultChar;
    WCHAR wcBreakChar;
    RECTL rclFontBox;
    FWORD fwdMacAscender;
    FWORD fwdMacDescender;
    FWORD fwdMacLineGap;
    /// Offset of the face's 16 character sets, the first what the face is
    /// made for, unused entries DEFAULT_CHARSET.
    PTRDIFF dpCharSets;
};

/// A glyph as `FONTOBJ_cGetGlyphs` answers it: its bits or its path, and
/// its advance (`fxD`, 28.4 device units).
struct GLYPHDATA {
    GLYPHDEF gdf;
    HGLYPH hg;
    FIX fxD;
    FIX fxA;
    FIX fxAB;
    FIX fxInkTop;
    FIX fxInkBottom;
    RECTL rclInk;
};

/// The face's metrics; null for a font object the engine did not make.
IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo);
/// The whole font file the face comes from (a collection for a member
/// font), its size in `*pcjFile`; null when the font has no file.
void* FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile);
/// The transform from the face's design units (y down) to device pixels.
XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo);
/// One glyph (`cGlyph` must be 1) by its handle, the glyph index: with
/// FO_GLYPHBITS its 1-bit bitmap, rows of (cx + 7) / 8 bytes, top row first;
/// a glyph without an outline has a bitmap of no size; with FO_PATHOBJ its
/// outline in 28.4 device coordinates. Answers 1 and
/// sets `*ppvGlyph` to the GLYPHDATA, or 0.
ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, void** ppvGlyph);

/// The matrix and offsets; answers the transform's kind, or GX_GENERAL for
/// an unknown transform (with nothing written).
ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);
/// Applies the transform (XF_LTOL) or its inverse (XF_INV_LTOL) to `cPoints`
/// POINTLs, each result rounded to the nearest integer. FALSE for another
/// mode, a singular transform or a result outside a LONG.
BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, void* pvIn, void* pvOut);

/// How the stand-in realises a font.
struct FontRealization {
    std::span<const BYTE> image;  ///< the font file; must outlive the font object
    ULONG faceIndex = 0;          ///< the member of a collection
    LONG emHeight = 0;            ///< pixels per em
    /// A further 2×2 transform after the scale to `emHeight` (offsets unused).
    XFORML shape{1, 0, 0, 1, 0, 0};
    bool vertical = false;        ///< face and family names begin with "@"
    FLONG simulations = 0;        ///< FO_SIM_BOLD, FO_SIM_ITALIC (slants the glyphs)
    SIZEL resolution{600, 600};   ///< the device's dots per inch
};

/// Realises a TrueType font object; null when FreeType refuses the image or
/// the size. Not a platform call: the tests and the host play the engine.
FONTOBJ* realizeFontObject(const FontRealization& realization);
/// Deletes a font object `realizeFontObject` made (null allowed).
void deleteFontObject(FONTOBJ* pfo);
/// A character's glyph (0 when the face has none) and its advance in 26.6
/// device units (y down, along the font's escapement).
struct CharacterGlyph {
    HGLYPH glyph = 0;
    POINTL advance{};
};
/// The glyph of each UTF-16 unit of `characters` into the same place of
/// `glyphs` (as many as `characters`). The font object maps each character
/// once and keeps its answer until its deletion. FALSE for a font object
/// the engine did not make, a short `glyphs` or a glyph FreeType cannot
/// load. Not a platform call: the engine's string objects are made from it.
BOOL characterGlyphs(FONTOBJ* pfo, std::u16string_view characters, std::span<CharacterGlyph> glyphs);
/// How far the engine's simulated italic (FO_SIM_ITALIC) leans the font
/// object's glyphs: the x moved to the right per unit of height; 0 when the
/// font object simulates no italic or the engine did not make it. Not a
/// platform call: a driver that prints the upright outlines leans them by
/// it, so that they lean as the engine's own drawing does.
FLOATL simulatedItalicSlant(FONTOBJ* pfo);
/// How many `FONTOBJ_…` calls reached the font object so far.
ULONG fontObjectCalls(const FONTOBJ* pfo);
/// How many glyphs the font object loaded through FreeType so far: each
/// glyph once per kind (bits, outline, advance), later requests come from
/// the font object's cache.
ULONG fontObjectGlyphLoads(const FONTOBJ* pfo);

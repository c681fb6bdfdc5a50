// The engine's string objects: the glyphs of one text call with their
// positions and the Unicode text they came from. A driver reads the glyph
// positions from `pgp` when the engine gives them, else enumerates them in
// batches with `STROBJ_bEnum`.
//
// The engine owns every string object and what it hands out; what
// `STROBJ_bEnum` answers stays valid until the next call for the same
// object. A call given a string object the engine did not make answers
// failure.
#pragma once

#include "platform/gdi/drawing_objects.h"

#include <string>

/// `flAccel` bits.
constexpr FLONG SO_FLAG_DEFAULT_PLACEMENT = 0x1;
constexpr FLONG SO_HORIZONTAL = 0x2;
constexpr FLONG SO_VERTICAL = 0x4;
constexpr FLONG SO_REVERSED = 0x8;
constexpr FLONG SO_DO_NOT_SUBSTITUTE_DEVICE_FONT = 0x80;
constexpr FLONG SO_GLYPHINDEX_TEXTOUT = 0x100;

/// `STROBJ_bEnum`'s failure.
constexpr BOOL DDI_ERROR = static_cast<BOOL>(0xFFFFFFFF);

/// Restarts the enumeration of the glyph positions.
void STROBJ_vEnumStart(STROBJ* pstro);
/// The next batch of glyph positions: its count in `*pc`, its first in
/// `*ppgpos`; TRUE while more follow, FALSE with the last batch, DDI_ERROR
/// for an object the engine did not make or a failed enumeration.
BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos);
/// The code page of the text as the application gave it; 0 for Unicode.
DWORD STROBJ_dwGetCodePage(STROBJ* pstro);

/// How the stand-in lays out a string.
struct StringRealization {
    std::u16string text;         ///< one glyph per UTF-16 unit
    POINTL origin{};             ///< baseline origin of the first glyph, device pixels
    FLONG accel = SO_FLAG_DEFAULT_PLACEMENT;
    bool positionsGiven = true;  ///< `pgp` set, else only enumerated
    ULONG batch = 8;             ///< positions per `STROBJ_bEnum` (at least 1)
    DWORD codePage = 0;
    bool failEnumeration = false;  ///< `STROBJ_bEnum` answers DDI_ERROR
};

/// Lays out `realization.text` in the realised font `pfo`: glyph handles
/// from the face's character map, each next position moved by the glyph's
/// advance along the escapement (rounded from 26.6 units), `rclBkGround`
/// the box that holds the background: the advances along the baseline,
/// widened by the font's widest advance above the baseline and a quarter of
/// it below, turned with the string. Null for a font object
/// the engine did not make. Not a platform call: tests and the host play
/// the engine.
STROBJ* realizeStringObject(FONTOBJ* pfo, const StringRealization& realization);
/// Deletes a string object `realizeStringObject` made (null allowed).
void deleteStringObject(STROBJ* pstro);

// The driver's record of a realised brush, which the engine keeps with the
// brush (allocated through `BRUSHOBJ_pvAllocRbrush`, freed by the engine),
// and the paint made from it. The record is this header followed by the
// colour words of the brush's translation (0x00RRGGBB) and, for a pattern,
// a copy of its bits. Sizes are 32-bit so that no pattern is cut short.
#pragma once

#include "platform/gdi/brush_objects.h"

class GPaint;

struct GRealizedBrush {
    /// Kinds 0 to 5 are hatch styles; a pattern bitmap is kind 6.
    static constexpr WORD kPatternKind = 6;

    DWORD totalSize;
    DWORD paletteCount;
    WORD kind;
    WORD bitsPerPixel;
    DWORD height;
    DWORD width;
    DWORD byteCount;
    DWORD bottomUp;

    const DWORD* palette() const { return reinterpret_cast<const DWORD*>(this + 1); }
    const BYTE* bits() const { return reinterpret_cast<const BYTE*>(palette() + paletteCount); }
};

/// The bits per pixel of an engine bitmap format; 1 for formats it does not
/// know.
BYTE bitsPerPixel(ULONG bitmapFormat);

/// Realises `brush` into a record the engine keeps: a hatch style (0 to 5)
/// or, for any greater value, the pattern surface; the colours come from
/// the translation. Answers FALSE without pattern bits, for sizes that do
/// not fit, or without memory.
BOOL fillRealizedBrush(BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* translate, ULONG hatch);

/// The paint of a record, caller owns: a hatch pattern for kinds 0 to 5 (and
/// any unknown kind, as horizontal), or the pattern bitmap with its palette.
/// Null for a pattern of a format the record cannot describe, or without
/// memory.
GPaint* paintFromRealizedBrush(const GRealizedBrush& record);

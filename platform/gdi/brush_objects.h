// The engine's brushes. A solid brush carries its colour in `iSolidColor`;
// any other brush has 0xFFFFFFFF there and reaches the driver as a
// realisation: `BRUSHOBJ_pvGetRbrush` makes the engine call the driver's
// DrvRealizeBrush once, which stores its record with
// `BRUSHOBJ_pvAllocRbrush`. The engine owns the brush, its record and the
// two-entry colour translation (foreground, background) of a hatch or
// one-bit pattern brush; the host makes and deletes brushes.
#pragma once

#include "platform/gdi/ddi_functions.h"

constexpr ULONG HS_HORIZONTAL = 0;
constexpr ULONG HS_VERTICAL = 1;
constexpr ULONG HS_FDIAGONAL = 2;
constexpr ULONG HS_BDIAGONAL = 3;
constexpr ULONG HS_CROSS = 4;
constexpr ULONG HS_DIAGCROSS = 5;
/// The hatch value DrvRealizeBrush gets for a pattern brush.
constexpr ULONG HS_PATTERN = 6;

/// `iSolidColor` of a brush that needs realising.
constexpr ULONG kNotSolid = 0xFFFFFFFF;

/// Where a brush is realised: the driver's entry and the surface drawn on
/// (borrowed; both must outlive the brush).
struct BrushRealizer {
    PFN_DrvRealizeBrush realize;
    SURFOBJ* target;
};

/// A brush of one colour; null without memory.
BRUSHOBJ* EngCreateSolidBrush(ULONG color);
/// A hatch brush of a style (HS_…) in `foreground` on `background`.
BRUSHOBJ* EngCreateHatchBrush(const BrushRealizer& realizer, ULONG style, ULONG foreground, ULONG background);
/// A pattern brush over the pattern surface (borrowed; it must outlive the
/// brush); a one-bit pattern takes (foreground, background) for its 0 and 1
/// bits.
BRUSHOBJ* EngCreatePatternBrush(const BrushRealizer& realizer, SURFOBJ* pattern, ULONG foreground,
                                ULONG background);
/// Frees the brush, its record and its translation.
void EngDeleteBrush(BRUSHOBJ* pbo);
/// How often the driver was asked to realise the brush.
ULONG EngBrushRealizations(BRUSHOBJ* pbo);

/// The brush's realisation; the first call has the driver make it. Null
/// for a solid brush, or when the driver made none.
void* BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);
/// `cj` bytes for the driver's record, kept as the brush's realisation (in
/// place of an earlier one); null without memory.
void* BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);

/// What a brush paints with when the engine draws it on its own bitmaps:
/// the solid colour, or a hatch style (HS_…) or a pattern surface
/// (borrowed), whose one-bit pixels and hatch lines take `colors[0]`,
/// background and 1 bits `colors[1]`.
struct BrushContents {
    ULONG solidColor = kNotSolid;
    ULONG hatch = HS_PATTERN;
    SURFOBJ* pattern = nullptr;
    ULONG colors[2] = {0, 0};
};
/// The contents of an engine brush, or of a driver's own BRUSHOBJ with a
/// solid colour; FALSE for anything else.
BOOL engineBrushContents(BRUSHOBJ* pbo, BrushContents* contents);

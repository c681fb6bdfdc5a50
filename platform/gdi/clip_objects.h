// The engine's clip objects: a region of rectangles in y-x bands (sorted by
// top, then by left, none overlapping), enumerated chunk by chunk in the
// direction the driver asks, and its outline as an engine path. The engine
// makes one for each drawing call and owns it; `EngCreateClip` gives a
// driver a rectangular clip of its own, which it deletes with
// `EngDeleteClip`.
#pragma once

#include "platform/gdi/path_objects.h"

#include <vector>

constexpr BYTE FC_RECT = 1;
constexpr BYTE FC_RECT4 = 2;
constexpr BYTE FC_COMPLEX = 3;

constexpr BYTE TC_RECTANGLES = 0;
constexpr BYTE TC_PATHOBJ = 2;

constexpr BYTE OC_BANK_CLIP = 1;

constexpr ULONG CT_RECTANGLES = 0;

constexpr ULONG CD_RIGHTDOWN = 0;
constexpr ULONG CD_LEFTDOWN = 1;
constexpr ULONG CD_RIGHTUP = 2;
constexpr ULONG CD_LEFTUP = 3;
constexpr ULONG CD_ANY = 4;

/// What `CLIPOBJ_cEnumStart` answers when the region holds more rectangles
/// than the limit.
constexpr ULONG kClipCountOverLimit = 0xFFFFFFFF;

struct ENUMRECTS {
    ULONG c;
    RECTL arcl[1];
};

/// A clip the driver fills in itself; no region. Null without memory.
CLIPOBJ* EngCreateClip();
void EngDeleteClip(CLIPOBJ* pco);

/// The engine's side: gives the clip the region that is the union of
/// `count` rectangles (empty ones dropped, overlaps kept once), as disjoint
/// rectangles in y-x bands, touching ones merged within a band and bands of
/// the same rectangles joined, and sets its
/// bounds and complexity (DC_TRIVIAL for none, DC_RECT for one, DC_COMPLEX
/// for more), with TC_RECTANGLES. `affected`, when given, is the area the
/// drawing call touches: an enumeration without `bAll` shows only the
/// rectangles meeting it. FALSE for a clip the engine did not make.
BOOL EngSetClipRegion(CLIPOBJ* pco, const RECTL* rects, ULONG count, const RECTL* affected);

/// Starts an enumeration of the region's rectangles (all of them with
/// `bAll`, else those the call touches) in the direction `iDirection`
/// (CD_ANY as CD_RIGHTDOWN). Answers their count, or kClipCountOverLimit
/// when `cLimit` is not 0 and the count exceeds it.
ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
/// As many of the next rectangles as an ENUMRECTS of `cj` bytes holds;
/// answers TRUE when more follow.
BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul);
/// The region's outline as a new engine path the caller deletes with
/// `EngDeletePath`: one closed clockwise figure per rectangle, which fill
/// the region under either fill rule since the rectangles never overlap.
/// A trivial clip's outline is its bounds, which the engine sets to the
/// area the call may reach. Null for a clip without either, or without
/// memory.
PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco);

/// For the engine's own drawing calls: the region of a clip the engine made,
/// in y-x band order, read without disturbing an enumeration the driver has
/// under way; empty for any other clip.
std::vector<RECTL> engineClipRegion(CLIPOBJ* pco);

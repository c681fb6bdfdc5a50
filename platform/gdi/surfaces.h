// The engine's bitmaps: created in one of the uncompressed formats (1, 4,
// 8, 16, 24 or 32 bits a pixel), locked to reach their SURFOBJ, erased to a
// colour, deleted. A bitmap handle serves as a surface handle. The engine
// owns the SURFOBJ; a locked one stays valid until unlocked, and a surface
// cannot be deleted while locked.
#pragma once

#include "platform/gdi/surface_object.h"

/// A bitmap of `sizl` pixels whose rows lie `lWidth` bytes apart (at least
/// the bytes a row needs), in the caller's `pvBits` or, when null, in memory
/// the engine allocates and clears. Rows run top-down with BMF_TOPDOWN in
/// `fl`, else bottom-up. Answers 0 for a size, format or width it cannot
/// take; compressed formats are not supported.
HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, void* pvBits);

/// The surface's SURFOBJ with its lock count raised, or null for a handle
/// that names no surface.
SURFOBJ* EngLockSurface(HSURF hsurf);
void EngUnlockSurface(SURFOBJ* pso);

/// Frees the surface and the bits the engine allocated for it; FALSE for an
/// unknown or locked surface.
BOOL EngDeleteSurface(HSURF hsurf);

/// Sets every pixel of the rectangle (cut to the bitmap) to `iColor`, taken
/// in the bitmap's format (the low bits of a palette index, or the colour
/// value itself). FALSE for a null argument or a SURFOBJ that is not an
/// engine bitmap.
BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor);

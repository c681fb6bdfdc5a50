// The engine's surfaces: bitmaps created in one of the uncompressed formats
// (1, 4, 8, 16, 24 or 32 bits a pixel) and device surfaces, whose drawing
// the driver does itself. Both are locked to reach their SURFOBJ and
// deleted; a bitmap can be erased to a colour. A bitmap handle serves as a
// surface handle. The engine owns the SURFOBJ; a locked one stays valid
// until unlocked, and a surface cannot be deleted while locked.
#pragma once

#include "platform/gdi/drawing_objects.h"
#include "platform/gdi/surface_object.h"

#include <cstdint>

// Which drawing calls of a device surface the engine hands to the driver.
constexpr FLONG HOOK_BITBLT = 0x00000001;
constexpr FLONG HOOK_STRETCHBLT = 0x00000002;
constexpr FLONG HOOK_PLGBLT = 0x00000004;
constexpr FLONG HOOK_TEXTOUT = 0x00000008;
constexpr FLONG HOOK_PAINT = 0x00000010;
constexpr FLONG HOOK_STROKEPATH = 0x00000020;
constexpr FLONG HOOK_FILLPATH = 0x00000040;
constexpr FLONG HOOK_STROKEANDFILLPATH = 0x00000080;
constexpr FLONG HOOK_LINETO = 0x00000100;
constexpr FLONG HOOK_COPYBITS = 0x00000400;
constexpr FLONG HOOK_STRETCHBLTROP = 0x00002000;

/// A bitmap of `sizl` pixels whose rows lie `lWidth` bytes apart (at least
/// the bytes a row needs), in the caller's `pvBits` or, when null, in memory
/// the engine allocates and clears. Rows run top-down with BMF_TOPDOWN in
/// `fl`, else bottom-up. Every bitmap gets a new `iUniq`. For BMF_4RLE and
/// BMF_8RLE, `pvBits` holds the encoded bits (see run_length_bits.h) and
/// `lWidth` their byte count; such a bitmap has no row step and is only
/// read by `EngCopyBits`. Answers 0 for a size, format or width it cannot
/// take.
HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, void* pvBits);

/// Copies the source's pixels from `pptlSrc` (null: the origin) into the
/// rectangle of the destination. An uncompressed source goes through the
/// translation inside the clip as `EngBitBlt` with SRCCOPY copies it. An
/// encoded 4- or 8-bit source goes only into an 8-bit engine bitmap, its
/// palette indices kept (the translation gives their colours); FALSE for
/// any other pair, a rectangle outside either bitmap, or encoded bits
/// that are damaged.
BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc);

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

/// A device surface of `sizl` pixels in `iFormatCompat`, drawn by the
/// driver whose surface handle is `dhsurf`; 0 for a size or format the
/// engine cannot take.
HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);

/// Binds the surface to the PDEV the engine enabled as `hdev` (see
/// engine_devices.h) and keeps the drawing calls the driver hooks; FALSE for
/// an unknown surface or engine device.
BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);

/// Marks a device surface as drawn in bands; FALSE for any other handle.
BOOL EngMarkBandingSurface(HSURF hsurf);

/// What the engine keeps of a surface for the driver: its hooks and
/// whether it is drawn in bands. Zero for a handle that names no surface.
struct SurfaceBinding {
    FLONG hooks = 0;
    bool banding = false;
};
SurfaceBinding engineSurfaceBinding(HSURF hsurf);

/// The surfaces the engine holds now and the bytes of bits it allocated for
/// them (a caller's bits do not count): what stays alive between pages.
struct SurfaceCounts {
    ULONG surfaces = 0;
    std::uint64_t bytes = 0;
};
SurfaceCounts engineLiveSurfaces();

/// For the engine's own drawing calls: TRUE for the SURFOBJ of an
/// uncompressed engine bitmap, whose rows `pvScan0` and `lDelta` reach.
bool isEngineBitmap(const SURFOBJ* pso);
/// Gives a bitmap that was drawn on a new `iUniq`, as every change does.
void markSurfaceChanged(SURFOBJ* pso);

/*
 * Creates, locks, draws on and deletes the engine's surfaces, each kept as a kernel object whose
 * handle is also stored in its SURFOBJ. Creation fills the SURFOBJ and opens the handle last; a
 * device surface gets its PDEV and hooks later, by association. Calls given a handle look the
 * object up, while calls given a SURFOBJ go back through its `hsurf` to check that it is the
 * engine's own. Drawing done here ends by stamping the bitmap with a new `iUniq` from one shared
 * counter.
 */
#include "platform/gdi/surfaces.h"

#include "platform/gdi/engine_devices.h"
#include "platform/gdi/engine_drawing.h"
#include "platform/gdi/run_length_bits.h"
#include "platform/gdi/surface_pixels.h"
#include "platform/win32/kernel_object.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Keeps every size and offset of a bitmap within a LONG, so that row
// arithmetic on `lDelta` cannot overflow.
constexpr std::uint64_t kMaxBitmapBytes = 0x7FFFFFFF;

std::atomic<ULONG> gSurfacesNextUniq{1};
std::atomic<ULONG> gLiveSurfaces{0};
std::atomic<std::uint64_t> gLiveBytes{0};

struct EngineSurface : KernelObject {
    EngineSurface() { ++gLiveSurfaces; }
    // `cjBits` must still hold the size added to `gLiveBytes` at creation; a caller's bits were
    // not counted, so nothing is subtracted for them.
    ~EngineSurface() override {
        --gLiveSurfaces;
        if (ownBits)
            gLiveBytes -= surface.cjBits;
    }
    EngineSurface(const EngineSurface&) = delete;
    EngineSurface& operator=(const EngineSurface&) = delete;

    SURFOBJ surface{};
    // Null when the bits are the caller's, which must then outlive the surface.
    std::unique_ptr<BYTE[]> ownBits;
    std::atomic<int> locks{0};
    FLONG hooks = 0;
    bool banding = false;
};

EngineSurface* surfaceOf(HSURF hsurf) {
    return dynamic_cast<EngineSurface*>(findKernelObject(hsurf));
}

/// The engine surface whose SURFOBJ this is, or null for one the engine
/// did not make.
EngineSurface* ownerOf(const SURFOBJ* pso) {
    // The handle alone is not enough: a copy of a SURFOBJ carries the same `hsurf`, so the address
    // must match the object's own too.
    EngineSurface* owner = pso ? surfaceOf(pso->hsurf) : nullptr;
    return owner && &owner->surface == pso ? owner : nullptr;
}

bool isRunLength(ULONG format) {
    return format == BMF_4RLE || format == BMF_8RLE;
}

HBITMAP openSurface(std::unique_ptr<EngineSurface> object) {
    // The raw pointer is taken before the move because the handle exists only after ownership has
    // passed on, and `ownerOf` relies on `hsurf` being filled in.
    EngineSurface* made = object.get();
    HANDLE handle = openKernelHandle(std::move(object));
    made->surface.hsurf = static_cast<HSURF>(handle);
    return static_cast<HBITMAP>(handle);
}

// An encoded bitmap keeps the caller's bits as they are: its rows cannot be
// reached by a step.
HBITMAP createRunLengthBitmap(SIZEL sizl, LONG byteCount, ULONG format, void* bits) {
    const std::uint64_t pixels = static_cast<std::uint64_t>(sizl.cx) * static_cast<std::uint64_t>(sizl.cy);
    if (!bits || byteCount <= 0 || sizl.cx <= 0 || sizl.cy <= 0 || pixels > kMaxBitmapBytes)
        return nullptr;
    auto object = std::make_unique<EngineSurface>();
    SURFOBJ& surface = object->surface;
    surface.sizlBitmap = sizl;
    surface.cjBits = static_cast<ULONG>(byteCount);
    surface.pvBits = bits;
    surface.pvScan0 = bits;
    surface.iUniq = gSurfacesNextUniq.fetch_add(1);
    surface.iBitmapFormat = format;
    surface.iType = STYPE_BITMAP;
    return openSurface(std::move(object));
}

/// The source's row `y` from the top in an expansion stored bottom row
/// first.
const BYTE* expandedRow(const std::vector<BYTE>& pixels, const SIZEL& size, LONG y) {
    // With 4 rows, y = 0 is stored row 3 and y = 3 is stored row 0; a pixel takes one byte, so the
    // width is the row step.
    return pixels.data() + static_cast<size_t>(size.cy - 1 - y) * static_cast<size_t>(size.cx);
}

}  // namespace

HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, void* pvBits) {
    if (isRunLength(iFormat))
        return createRunLengthBitmap(sizl, lWidth, iFormat, pvBits);
    const ULONG bpp = formatDepth(iFormat);
    if (bpp == 0 || sizl.cx <= 0 || sizl.cy <= 0 || lWidth <= 0)
        return nullptr;
    // Rounds up to whole bytes: 10 pixels at 4 bits are 40 bits, and (40 + 7) / 8 = 5. A larger
    // `lWidth` leaves padding after the row.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(sizl.cx) * bpp + 7) / 8;
    const std::uint64_t totalBytes = static_cast<std::uint64_t>(lWidth) * static_cast<std::uint64_t>(sizl.cy);
    if (static_cast<std::uint64_t>(lWidth) < rowBytes || totalBytes > kMaxBitmapBytes)
        return nullptr;

    auto object = std::make_unique<EngineSurface>();
    BYTE* bits = static_cast<BYTE*>(pvBits);
    if (!bits) {
        // The trailing `()` clears the memory, whatever BMF_NOZEROINIT says. A failed allocation
        // returns before `gLiveBytes` is raised, and the destructor then finds no `ownBits` to
        // subtract for.
        object->ownBits.reset(new (std::nothrow) BYTE[totalBytes]());
        if (!object->ownBits)
            return nullptr;
        gLiveBytes += totalBytes;
        bits = object->ownBits.get();
    }
    SURFOBJ& surface = object->surface;
    const bool topDown = (fl & BMF_TOPDOWN) != 0;
    surface.sizlBitmap = sizl;
    surface.cjBits = static_cast<ULONG>(totalBytes);
    surface.pvBits = bits;
    // Bottom-up, the top row is the last one stored: 3 rows of 8 bytes give `pvScan0` = bits + 16
    // and `lDelta` = -8, so row 2 lands at bits + 0.
    surface.pvScan0 = topDown ? bits : bits + (totalBytes - static_cast<std::uint64_t>(lWidth));
    surface.lDelta = topDown ? lWidth : -lWidth;
    surface.iUniq = gSurfacesNextUniq.fetch_add(1);
    surface.iBitmapFormat = iFormat;
    surface.iType = STYPE_BITMAP;
    surface.fjBitmap = topDown ? static_cast<USHORT>(BMF_TOPDOWN) : USHORT{0};
    return openSurface(std::move(object));
}

SURFOBJ* EngLockSurface(HSURF hsurf) {
    EngineSurface* owner = surfaceOf(hsurf);
    if (!owner)
        return nullptr;
    ++owner->locks;
    return &owner->surface;
}

void EngUnlockSurface(SURFOBJ* pso) {
    EngineSurface* owner = ownerOf(pso);
    if (!owner)
        return;
    // The count stops at zero, so a surplus unlock cannot make it negative; a failed exchange
    // reloads `locks` and the loop tests it again.
    int locks = owner->locks.load();
    while (locks > 0 && !owner->locks.compare_exchange_weak(locks, locks - 1)) {
    }
}

BOOL EngDeleteSurface(HSURF hsurf) {
    EngineSurface* owner = surfaceOf(hsurf);
    if (!owner || owner->locks.load() > 0)
        return FALSE;
    return CloseHandle(hsurf);
}

BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
    if (!prcl || !isEngineBitmap(pso))
        return FALSE;
    SurfacePixels pixels(*pso);
    // Clipping comes first because `SurfacePixels::set` checks no bounds. A rectangle that is
    // empty or wholly outside sets no pixel, yet still answers TRUE and takes a new `iUniq`.
    const LONG left = std::max<LONG>(prcl->left, 0);
    const LONG right = std::min<LONG>(prcl->right, pso->sizlBitmap.cx);
    const LONG top = std::max<LONG>(prcl->top, 0);
    const LONG bottom = std::min<LONG>(prcl->bottom, pso->sizlBitmap.cy);
    // Rows erased across the whole width are copies of the first: a band
    // is erased this way before each band.
    const bool wholeRows = left == 0 && right == pso->sizlBitmap.cx;
    const size_t rowBytes = (static_cast<size_t>(right) * pixels.depth() + 7) / 8;
    BYTE* scan0 = static_cast<BYTE*>(pso->pvScan0);
    for (LONG y = top; y < bottom; ++y) {
        if (wholeRows && y > top) {
            std::memcpy(scan0 + static_cast<std::ptrdiff_t>(y) * pso->lDelta,
                        scan0 + static_cast<std::ptrdiff_t>(top) * pso->lDelta, rowBytes);
            continue;
        }
        for (LONG x = left; x < right; ++x)
            pixels.set(x, y, iColor);
    }
    markSurfaceChanged(pso);
    return TRUE;
}

BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
    if (isEngineBitmap(psoSrc))
        return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
    if (!prclDest || !ownerOf(psoDest) || !ownerOf(psoSrc) || psoDest->iBitmapFormat != BMF_8BPP ||
        !isRunLength(psoSrc->iBitmapFormat))
        return FALSE;
    const POINTL from = pptlSrc ? *pptlSrc : POINTL{0, 0};
    // 64-bit differences keep extreme rectangle edges from overflowing, and make `from.x + width`
    // below a 64-bit sum as well.
    const std::int64_t width = std::int64_t{prclDest->right} - prclDest->left;
    const std::int64_t height = std::int64_t{prclDest->bottom} - prclDest->top;
    const SIZEL& target = psoDest->sizlBitmap;
    const SIZEL& source = psoSrc->sizlBitmap;
    if (width <= 0 || height <= 0 || prclDest->left < 0 || prclDest->top < 0 || from.x < 0 || from.y < 0 ||
        prclDest->right > target.cx || prclDest->bottom > target.cy || from.x + width > source.cx ||
        from.y + height > source.cy)
        return FALSE;
    const std::vector<BYTE> pixels =
        expandRunLengthBits({static_cast<const BYTE*>(psoSrc->pvBits), psoSrc->cjBits},
                            psoSrc->iBitmapFormat == BMF_4RLE, source.cx, source.cy);
    if (pixels.empty())
        return FALSE;
    BYTE* scan0 = static_cast<BYTE*>(psoDest->pvScan0);
    for (LONG y = 0; y < height; ++y) {
        // Both sides hold one byte a pixel here, so x offsets count bytes and a row is one copy.
        // The destination's `lDelta` may be negative, hence the signed offset.
        const BYTE* in = expandedRow(pixels, source, from.y + y) + from.x;
        std::memcpy(scan0 + static_cast<std::ptrdiff_t>(prclDest->top + y) * psoDest->lDelta + prclDest->left, in,
                    static_cast<size_t>(width));
    }
    markSurfaceChanged(psoDest);
    return TRUE;
}

// No bits are set: `pvScan0` stays null and the type is STYPE_DEVICE, so `isEngineBitmap` refuses
// the surface and erasing it answers FALSE.
HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
    if (formatDepth(iFormatCompat) == 0 || sizl.cx <= 0 || sizl.cy <= 0)
        return nullptr;
    auto object = std::make_unique<EngineSurface>();
    SURFOBJ& surface = object->surface;
    surface.dhsurf = dhsurf;
    surface.sizlBitmap = sizl;
    surface.iUniq = gSurfacesNextUniq.fetch_add(1);
    surface.iBitmapFormat = iFormatCompat;
    surface.iType = STYPE_DEVICE;
    EngineSurface* made = object.get();
    HANDLE handle = openKernelHandle(std::move(object));
    made->surface.hsurf = static_cast<HSURF>(handle);
    return static_cast<HSURF>(handle);
}

BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
    EngineSurface* owner = surfaceOf(hsurf);
    const DHPDEV pdev = enginePdev(hdev);
    if (!owner || !pdev)
        return FALSE;
    // Both lookups have succeeded by now, so a failed call leaves an earlier binding untouched. A
    // repeated call replaces the hooks rather than adding to them.
    owner->surface.hdev = hdev;
    owner->surface.dhpdev = pdev;
    owner->hooks = flHooks;
    return TRUE;
}

BOOL EngMarkBandingSurface(HSURF hsurf) {
    EngineSurface* owner = surfaceOf(hsurf);
    if (!owner || owner->surface.iType != STYPE_DEVICE)
        return FALSE;
    owner->banding = true;
    return TRUE;
}

SurfaceBinding engineSurfaceBinding(HSURF hsurf) {
    const EngineSurface* owner = surfaceOf(hsurf);
    return owner ? SurfaceBinding{owner->hooks, owner->banding} : SurfaceBinding{};
}

SurfaceCounts engineLiveSurfaces() {
    return SurfaceCounts{gLiveSurfaces.load(), gLiveBytes.load()};
}

bool isEngineBitmap(const SURFOBJ* pso) {
    // Run-length bitmaps are STYPE_BITMAP too; their depth of 0 is what keeps them out, since
    // their `lDelta` of 0 cannot step between rows.
    return ownerOf(pso) && pso->iType == STYPE_BITMAP && formatDepth(pso->iBitmapFormat) != 0 && pso->pvScan0;
}

void markSurfaceChanged(SURFOBJ* pso) {
    pso->iUniq = gSurfacesNextUniq.fetch_add(1);
}

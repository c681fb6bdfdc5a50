/*
 * Makes brushes for a driver and hands out their realisations on demand. Brushes come from the
 * pool `gBrushes`, and later calls find them there by their BRUSHOBJ pointer. A pointer the pool
 * does not hold gets null or zero, except in `engineBrushContents`, which can still read a solid
 * colour from it. `BRUSHOBJ_pvGetRbrush` calls the driver's realize function, which stores its
 * result by calling back into `BRUSHOBJ_pvAllocRbrush` on the same brush.
 */
#include "platform/gdi/brush_objects.h"

#include "platform/gdi/engine_object_pool.h"

#include <memory>
#include <new>

namespace {

struct EngineBrush : BRUSHOBJ {
    EngineBrush() : BRUSHOBJ{kNotSolid, nullptr, 0} {}

    /// Empties the brush for its next owner.
    void reset() {
        static_cast<BRUSHOBJ&>(*this) = BRUSHOBJ{kNotSolid, nullptr, 0};
        realizer = {};
        pattern = nullptr;
        hatch = HS_PATTERN;
        colors[0] = colors[1] = 0;
        xlate = {};
        record.reset();
        asked = false;
        realizations = 0;
    }

    bool live = true;  // made and not yet deleted
    BrushRealizer realizer{};
    SURFOBJ* pattern = nullptr;
    ULONG hatch = HS_PATTERN;
    ULONG colors[2] = {0, 0};
    XLATEOBJ xlate{};
    // Owns the memory that `pvRbrush` points to, so the two must change together.
    std::unique_ptr<BYTE[]> record;
    // Set before the driver is asked and cleared only by `reset`, so a refusal is remembered and
    // `realizations` stays at 0 or 1 for one owner.
    bool asked = false;
    ULONG realizations = 0;
};

// Every brush the engine made and still owns, live or waiting in the pool.
EngineObjectPool<EngineBrush, BRUSHOBJ> gBrushes;

EngineBrush* brushOf(BRUSHOBJ* pbo) {
    return gBrushes.find(pbo);
}

EngineBrush* makeBrush(ULONG color) {
    EngineBrush* brush = gBrushes.make();
    if (brush)
        brush->iSolidColor = color;
    return brush;
}

// The translation of a hatch or one-bit pattern: index 0 to the
// foreground, 1 to the background, as the engine hands it to the driver.
EngineBrush* makeRealizable(const BrushRealizer& realizer, ULONG foreground, ULONG background) {
    EngineBrush* brush = makeBrush(kNotSolid);
    if (!brush)
        return nullptr;
    brush->realizer = realizer;
    brush->colors[0] = foreground;
    brush->colors[1] = background;
    // The table pointer refers to the brush's own `colors`, so the translation holds only while
    // the brush stays at its address.
    brush->xlate = XLATEOBJ{0, 0, 1, 1, 2, brush->colors};
    return brush;
}

}  // namespace

BRUSHOBJ* EngCreateSolidBrush(ULONG color) {
    return makeBrush(color);
}

BRUSHOBJ* EngCreateHatchBrush(const BrushRealizer& realizer, ULONG style, ULONG foreground, ULONG background) {
    EngineBrush* brush = makeRealizable(realizer, foreground, background);
    if (brush)
        brush->hatch = style;
    return brush;
}

BRUSHOBJ* EngCreatePatternBrush(const BrushRealizer& realizer, SURFOBJ* pattern, ULONG foreground,
                                ULONG background) {
    EngineBrush* brush = makeRealizable(realizer, foreground, background);
    if (brush)
        brush->pattern = pattern;
    return brush;
}

void EngDeleteBrush(BRUSHOBJ* pbo) {
    if (EngineBrush* brush = brushOf(pbo))
        gBrushes.release(brush);
}

ULONG EngBrushRealizations(BRUSHOBJ* pbo) {
    EngineBrush* brush = brushOf(pbo);
    return brush ? brush->realizations : 0;
}

void* BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
    EngineBrush* brush = brushOf(pbo);
    if (!brush || brush->iSolidColor != kNotSolid)
        return nullptr;
    if (!brush->pvRbrush && !brush->asked && brush->realizer.realize) {
        // Latched before the call: if the driver asks for the realisation while still making it,
        // it gets the current `pvRbrush` instead of a nested call.
        brush->asked = true;
        ++brush->realizations;
        if (!brush->realizer.realize(pbo, brush->realizer.target, brush->pattern, nullptr, &brush->xlate,
                                     brush->hatch)) {
            // The driver may have allocated its record before failing; a half-made one must not
            // pass for a realisation.
            brush->pvRbrush = nullptr;
            brush->record.reset();
        }
    }
    return brush->pvRbrush;
}

void* BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
    EngineBrush* brush = brushOf(pbo);
    if (!brush || cj == 0)
        return nullptr;
    // The bytes start at zero. The old record goes only once this allocation has succeeded, so
    // running out of memory leaves an earlier realisation in place.
    std::unique_ptr<BYTE[]> record(new (std::nothrow) BYTE[cj]());
    if (!record)
        return nullptr;
    brush->record = std::move(record);
    brush->pvRbrush = brush->record.get();
    return brush->pvRbrush;
}

BOOL engineBrushContents(BRUSHOBJ* pbo, BrushContents* contents) {
    if (!pbo || !contents)
        return FALSE;
    const EngineBrush* brush = brushOf(pbo);
    if (!brush) {
        // A brush the driver made on its own has no pattern to read.
        if (pbo->iSolidColor == kNotSolid)
            return FALSE;
        *contents = BrushContents{pbo->iSolidColor, HS_PATTERN, nullptr, {0, 0}};
        return TRUE;
    }
    *contents = BrushContents{brush->iSolidColor, brush->hatch, brush->pattern, {brush->colors[0], brush->colors[1]}};
    return TRUE;
}

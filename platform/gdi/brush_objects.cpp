#include "platform/gdi/brush_objects.h"

#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

namespace {

struct EngineBrush : BRUSHOBJ {
    explicit EngineBrush(ULONG color) : BRUSHOBJ{color, nullptr, 0} {}
    BrushRealizer realizer{};
    SURFOBJ* pattern = nullptr;
    ULONG hatch = HS_PATTERN;
    ULONG colors[2] = {0, 0};
    XLATEOBJ xlate{};
    std::unique_ptr<BYTE[]> record;
    bool asked = false;
    ULONG realizations = 0;
};

std::mutex gBrushesLock;
std::unordered_set<const BRUSHOBJ*> gBrushes;

EngineBrush* brushOf(BRUSHOBJ* pbo) {
    std::lock_guard guard(gBrushesLock);
    return pbo && gBrushes.count(pbo) ? static_cast<EngineBrush*>(pbo) : nullptr;
}

EngineBrush* makeBrush(ULONG color) {
    auto* brush = new (std::nothrow) EngineBrush(color);
    if (!brush)
        return nullptr;
    std::lock_guard guard(gBrushesLock);
    gBrushes.insert(brush);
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
    EngineBrush* brush = brushOf(pbo);
    if (!brush)
        return;
    {
        std::lock_guard guard(gBrushesLock);
        gBrushes.erase(pbo);
    }
    delete brush;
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
        brush->asked = true;
        ++brush->realizations;
        if (!brush->realizer.realize(pbo, brush->realizer.target, brush->pattern, nullptr, &brush->xlate,
                                     brush->hatch)) {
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

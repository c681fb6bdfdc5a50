// The record behind every PDEV handle the driver gives the engine: the
// device the driver server registered for it and the PDEV's default
// palette. It is also the handle of the device surface, so a SURFOBJ of
// that surface leads back to it through its `dhpdev`. The DDI layer owns
// the record and the palette; the driver server owns the device.
#pragma once

#include "platform/gdi/surface_object.h"

class GRenderDeviceNT;

struct GPdevRecord {
    LONG deviceId = 0;
    GRenderDeviceNT* device = nullptr;
    HPALETTE defaultPalette = nullptr;

    static GPdevRecord* fromHandle(DHPDEV dhpdev) { return reinterpret_cast<GPdevRecord*>(dhpdev); }
    DHPDEV handle() { return reinterpret_cast<DHPDEV>(this); }
};

/// The device of a PDEV handle, or null when the record holds none.
inline GRenderDeviceNT* deviceOf(DHPDEV dhpdev) {
    GPdevRecord* record = GPdevRecord::fromHandle(dhpdev);
    return record ? record->device : nullptr;
}

/// The device behind a surface: only a device surface leads to one.
inline GRenderDeviceNT* deviceOf(const SURFOBJ* pso) {
    return pso && pso->iType == STYPE_DEVICE ? deviceOf(pso->dhpdev) : nullptr;
}

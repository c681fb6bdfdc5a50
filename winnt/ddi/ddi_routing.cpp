/*
 * Only the device's raster mode decides: text asks for mode 1, brushes, drawing and paint for mode
 * 0, nonzero meaning band bitmap.
 */
#include "winnt/ddi/ddi_routing.h"

#include "winnt/device/render_device_nt.h"

bool routesToBandBitmap(const GRenderDeviceNT& device, DdiCallKind kind) {
    switch (kind) {
    case DdiCallKind::kDeviceOnly: return false;
    case DdiCallKind::kText: return device.isRasterMode(1) != 0;
    case DdiCallKind::kBrush:
    case DdiCallKind::kDrawing:
    case DdiCallKind::kPaint: return device.isRasterMode(0) != 0;
    }
    return false;
}

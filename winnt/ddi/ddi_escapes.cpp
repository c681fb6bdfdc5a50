#include "winnt/services/export_frame.h"
#include "winnt/ddi/ddi_functions.h"
#include "winnt/fonts/extended_text_metrics.h"
#include "winnt/device/font_monitor.h"
#include "winnt/fonts/font_record_nt.h"
#include "winnt/ddi/pdev_record.h"
#include "winnt/device/render_device_nt.h"

#include <cstring>

namespace {

// The escape the engine asks about before the first PDEV's surface exists,
// when an application wants the extended text metrics.
constexpr ULONG kExtendedTextMetricsEscape = 0x201;

bool asksExtendedTextMetrics(ULONG mode, ULONG inSize, const void* in) {
    if (mode != QUERYESCSUPPORT || inSize != sizeof(ULONG) || !in)
        return false;
    ULONG escape = 0;
    std::memcpy(&escape, in, sizeof escape);
    return escape == kExtendedTextMetricsEscape;
}

}  // namespace

extern "C" {

// The key is formed in 64 bits: the engine's unique numbers reach 2^27 and
// more, whose multiples of 32 do not fit 32 bits.
void DrvDestroyFont(FONTOBJ* pfo) {
    runInDdiFrame([&] {
        if (!pfo)
            return;
        GFontMonitor::instance().forgetFont(GResourceKey{pfo->iUniq} * kKeysPerRealization);
        deleteFontRecord(pfo);
    });
}

ULONG DrvFontManagement(SURFOBJ* pso, FONTOBJ* pfo, ULONG iMode, ULONG cjIn, void* pvIn, ULONG cjOut, void* pvOut) {
    return runInDdiFrame(ULONG{0}, [&](ULONG& result) {
        if (!pso) {
            if (asksExtendedTextMetrics(iMode, cjIn, pvIn))
                result = extendedTextMetrics();
            return;
        }
        if (GRenderDeviceNT* device = deviceOf(pso))
            result = device->fontManagement(pfo, iMode, cjIn, pvIn, cjOut, pvOut);
    });
}

ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, void* pvIn, ULONG cjOut, void* pvOut) {
    return runInDdiFrame(ULONG{0}, [&](ULONG& result) {
        if (GRenderDeviceNT* device = deviceOf(pso))
            result = device->escape(iEsc, cjIn, pvIn, cjOut, pvOut);
    });
}

ULONG DrvDrawEscape(SURFOBJ* pso, ULONG iEsc, CLIPOBJ* pco, RECTL* prcl, ULONG cjIn, void* pvIn) {
    return runInDdiFrame(ULONG{0}, [&](ULONG& result) {
        if (GRenderDeviceNT* device = deviceOf(pso))
            result = device->drawEscape(iEsc, pco, prcl, cjIn, pvIn);
    });
}

ULONG DrvDitherColor(DHPDEV, ULONG, ULONG, ULONG*) {
    return DCR_HALFTONE;
}

}  // extern "C"

/*
 * Passes the engine's document, page and band calls to the device object found through the
 * surface, and returns that object's answer. Each call runs inside runInDdiFrame, whose first
 * argument is the result that stands when the surface yields no device, because the body then
 * assigns nothing.
 */
#include "winnt/services/export_frame.h"
#include "winnt/ddi/ddi_functions.h"
#include "winnt/ddi/pdev_record.h"
#include "winnt/device/render_device_nt.h"

extern "C" {

BOOL DrvStartDoc(SURFOBJ* pso, WCHAR* pwszDocName, DWORD dwJobId) {
    return runInDdiFrame(FALSE, [&](BOOL& result) {
        if (GRenderDeviceNT* device = deviceOf(pso))
            result = device->startDoc(pwszDocName, dwJobId);
    });
}

BOOL DrvEndDoc(SURFOBJ* pso, FLONG fl) {
    return runInDdiFrame(FALSE, [&](BOOL& result) {
        if (GRenderDeviceNT* device = deviceOf(pso))
            result = device->endDoc(fl);
    });
}

BOOL DrvStartPage(SURFOBJ* pso) {
    return runInDdiFrame(FALSE, [&](BOOL& result) {
        // The surface goes along with the call here, while the other calls use it just to find the
        // device.
        if (GRenderDeviceNT* device = deviceOf(pso))
            result = device->startPage(pso);
    });
}

BOOL DrvSendPage(SURFOBJ* pso) {
    return runInDdiFrame(FALSE, [&](BOOL& result) {
        // Unlike the drawing calls, nothing presets TRUE once the device is found, so an exception
        // inside sendPage leaves FALSE.
        if (GRenderDeviceNT* device = deviceOf(pso))
            result = device->sendPage();
    });
}

BOOL DrvStartBanding(SURFOBJ* pso, POINTL* pptl) {
    return runInDdiFrame(FALSE, [&](BOOL& result) {
        if (GRenderDeviceNT* device = deviceOf(pso))
            result = device->startBanding(pptl);
    });
}

BOOL DrvNextBand(SURFOBJ* pso, POINTL* pptl) {
    return runInDdiFrame(FALSE, [&](BOOL& result) {
        if (GRenderDeviceNT* device = deviceOf(pso))
            result = device->nextBand(pptl);
    });
}

ULONG DrvQueryPerBandInfo(SURFOBJ* pso, PERBANDINFO* pbi) {
    // The preset is a ULONG, not FALSE, to match the ULONG reference the body fills; without a
    // device the answer is 0.
    return runInDdiFrame(ULONG{0}, [&](ULONG& result) {
        if (GRenderDeviceNT* device = deviceOf(pso))
            result = device->queryPerBandInfo(pbi);
    });
}

}  // extern "C"

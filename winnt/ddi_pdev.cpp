/*
 * Passes GDI's calls that reset, complete and disable a PDEV, and those that enable and disable
 * its surface, to the render device behind the DHPDEV handle. These bodies run inside
 * `runInDdiFrame`. A handle that yields no device makes the body do nothing, so a call with a
 * result keeps the FALSE or null surface handed to the frame.
 */
#include "winnt/ddi_frame.h"
#include "winnt/ddi_functions.h"
#include "winnt/pdev_record.h"
#include "winnt/render_device_nt.h"

#include "platform/gdi/palettes.h"

extern "C" {

DHPDEV DrvEnablePDEV(DEVMODEW*, WCHAR*, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, WCHAR*, HANDLE) {
    // No driver server opens devices in this module: there is no PDEV to give.
    return nullptr;
}

BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
    return runInDdiFrame(FALSE, [&](BOOL& result) {
        GRenderDeviceNT* oldDevice = deviceOf(dhpdevOld);
        GRenderDeviceNT* newDevice = deviceOf(dhpdevNew);
        if (oldDevice && newDevice)
            result = oldDevice->resetPDEV(newDevice);
    });
}

void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
    runInDdiFrame([&] {
        if (GRenderDeviceNT* device = deviceOf(dhpdev))
            device->completePDEV(hdev);
    });
}

void DrvDisablePDEV(DHPDEV dhpdev) {
    runInDdiFrame([&] {
        // The record is fetched, not just its device, because it also holds the default palette.
        // Its fields are read up to the last step, so it is deleted last.
        GPdevRecord* record = GPdevRecord::fromHandle(dhpdev);
        if (!record || !record->device)
            return;
        record->device->disablePDEV();
        if (record->defaultPalette)
            EngDeletePalette(record->defaultPalette);
        delete record;
    });
}

HSURF DrvEnableSurface(DHPDEV dhpdev) {
    return runInDdiFrame(HSURF{}, [&](HSURF& result) {
        if (GRenderDeviceNT* device = deviceOf(dhpdev))
            result = device->enableSurface();
    });
}

void DrvDisableSurface(DHPDEV dhpdev) {
    runInDdiFrame([&] {
        if (GRenderDeviceNT* device = deviceOf(dhpdev))
            device->disableSurface();
    });
}

}  // extern "C"

#include "winnt/services/export_frame.h"
#include "winnt/ddi/ddi_functions.h"
#include "winnt/ddi/pdev_record.h"
#include "winnt/device/render_device_nt.h"
#include "winnt/services/last_error.h"

#include "framework/device/driver_server.h"
#include "platform/gdi/palettes.h"
#include "platform/win32/error_codes.h"
#include "winnt/services/printer_record_nt.h"

#include <memory>

namespace {

/// Hands an opened device back to the driver server unless the enable
/// that opened it completes: a device whose enable failed must not stay
/// registered.
class OpenedDevice {
public:
    OpenedDevice(GDriverServer& server, DWORD handle) : fServer(server), fHandle(handle) {}
    ~OpenedDevice() {
        if (fHandle)
            fServer.closeDevice(fHandle);
    }
    OpenedDevice(const OpenedDevice&) = delete;
    OpenedDevice& operator=(const OpenedDevice&) = delete;

    void keep() { fHandle = 0; }

private:
    GDriverServer& fServer;
    DWORD fHandle;
};

}  // namespace

extern "C" {

// The driver server cannot make a device when the printer's data file is
// missing, damaged or another driver's, and a device enables no PDEV
// without the capabilities the data file describes: either way the engine
// learns that the data is at fault, not what an earlier call left behind.
DHPDEV DrvEnablePDEV(DEVMODEW* pdm, WCHAR* pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                     ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, WCHAR* pwszDeviceName,
                     HANDLE hDriver) {
    return runInDdiFrame(DHPDEV{}, [&](DHPDEV& result) {
        GDriverServer* server = GDriverServer::instance();
        if (!server)
            return;
        auto record = std::make_unique<GPrinterRecordNT>(hDriver, pwszDeviceName ? pwszDeviceName : u"", hdev);
        DWORD handle = 0;
        GRenderDevice* opened = server->openDevice(std::move(record), handle);
        if (!opened) {
            setLastError(ERROR_INVALID_DATA);
            return;
        }
        OpenedDevice guard(*server, handle);
        auto* device = dynamic_cast<GRenderDeviceNT*>(opened);
        if (!device)
            return;
        auto pdev = std::make_unique<GPdevRecord>();
        pdev->deviceId = static_cast<LONG>(handle);
        pdev->device = device;
        if (device->enablePDEV(pdev.get(), pdm, pwszLogAddress, cPat, phsurfPatterns, cjCaps, pdevcaps, cjDevInfo,
                               pdi, hdev, pwszDeviceName, hDriver) != 1) {
            setLastError(ERROR_INVALID_DATA);
            return;
        }
        guard.keep();
        result = pdev.release()->handle();
    });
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
        GPdevRecord* record = GPdevRecord::fromHandle(dhpdev);
        if (!record || !record->device)
            return;
        record->device->disablePDEV();
        if (record->defaultPalette)
            EngDeletePalette(record->defaultPalette);
        if (GDriverServer* server = GDriverServer::instance())
            server->closeDevice(static_cast<DWORD>(record->deviceId));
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

#include "platform/gdi/engine_devices.h"

#include "platform/win32/kernel_object.h"

#include <atomic>

namespace {

struct EngineDevice : KernelObject {
    HANDLE printer = nullptr;
    std::atomic<DHPDEV> pdev{nullptr};
    std::atomic<BOOL> aborted{FALSE};
};

EngineDevice* engineDeviceOf(HDEV hdev) {
    return dynamic_cast<EngineDevice*>(findKernelObject(hdev));
}

}  // namespace

HDEV createEngineDevice(HANDLE printer) {
    auto device = std::make_unique<EngineDevice>();
    device->printer = printer;
    return static_cast<HDEV>(openKernelHandle(std::move(device)));
}

HANDLE engineDevicePrinter(HDEV hdev) {
    EngineDevice* device = engineDeviceOf(hdev);
    return device ? device->printer : nullptr;
}

void bindEngineDevice(HDEV hdev, DHPDEV dhpdev) {
    if (EngineDevice* device = engineDeviceOf(hdev))
        device->pdev = dhpdev;
}

DHPDEV enginePdev(HDEV hdev) {
    EngineDevice* device = engineDeviceOf(hdev);
    return device ? device->pdev.load() : nullptr;
}

void setEngineDeviceAborted(HDEV hdev, BOOL aborted) {
    if (EngineDevice* device = engineDeviceOf(hdev))
        device->aborted = aborted;
}

void deleteEngineDevice(HDEV hdev) {
    if (engineDeviceOf(hdev))
        CloseHandle(hdev);
}

BOOL EngCheckAbort(SURFOBJ* pso) {
    EngineDevice* device = pso ? engineDeviceOf(pso->hdev) : nullptr;
    return device ? device->aborted.load() : FALSE;
}

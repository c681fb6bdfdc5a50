#include "platform/gdi/engine_devices.h"

#include "platform/win32/kernel_object.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

struct EngineDevice : KernelObject {
    HANDLE printer = nullptr;
    std::atomic<DHPDEV> pdev{nullptr};
    std::atomic<BOOL> aborted{FALSE};
    std::atomic<ULONG> resolution{0};
    std::atomic<LONG> xStyleStep{0};
    std::atomic<LONG> denStyleStep{0};
};

/// The pattern resolution brushes keep their size at.
constexpr ULONG kPatternResolution = 150;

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

void setEngineDeviceInfo(HDEV hdev, const GDIINFO& info) {
    EngineDevice* device = engineDeviceOf(hdev);
    if (!device)
        return;
    device->resolution = info.ulLogPixelsY;
    device->xStyleStep = info.xStyleStep;
    device->denStyleStep = info.denStyleStep;
}

LONG enginePatternCell(const SURFOBJ* pso) {
    const EngineDevice* device = pso ? engineDeviceOf(pso->hdev) : nullptr;
    if (!device)
        return 1;
    return std::max<LONG>(static_cast<LONG>(device->resolution.load() / kPatternResolution), 1);
}

double engineStyleUnit(const SURFOBJ* pso) {
    const EngineDevice* device = pso ? engineDeviceOf(pso->hdev) : nullptr;
    if (!device)
        return 1.0;
    const LONG step = device->xStyleStep.load();
    const LONG denominator = device->denStyleStep.load();
    if (step <= 0 || denominator <= 0)
        return 1.0;
    return static_cast<double>(denominator) / step;
}

void setEngineDeviceAborted(HDEV hdev, BOOL aborted) {
    if (EngineDevice* device = engineDeviceOf(hdev))
        device->aborted = aborted;
}

void deleteEngineDevice(HDEV hdev) {
    if (engineDeviceOf(hdev))
        CloseHandle(hdev);
}

// Drivers ask at every drawing call, so a thread keeps the device it found
// last while no handle has closed.
BOOL EngCheckAbort(SURFOBJ* pso) {
    struct Found {
        HDEV hdev = nullptr;
        std::uint64_t closings = 0;
        EngineDevice* device = nullptr;
    };
    static thread_local Found tFound;
    if (!pso)
        return FALSE;
    Found& found = tFound;
    const std::uint64_t closings = kernelHandleClosings();
    if (!found.device || pso->hdev != found.hdev || closings != found.closings) {
        EngineDevice* device = engineDeviceOf(pso->hdev);
        if (!device)
            return FALSE;
        found = Found{pso->hdev, closings, device};
    }
    return found.device->aborted.load();
}

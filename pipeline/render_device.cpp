#include "pipeline/render_device.h"

#include "fonts/download_table.h"
#include "framework/device/driver_server.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The devices known by handle; devices are made and found on any thread.
struct KnownDevices {
    std::mutex lock;
    std::vector<GRenderDevice*> devices;
};

KnownDevices& knownDevices() {
    static KnownDevices known;
    return known;
}

}  // namespace

GRenderDevice::GRenderDevice() : fDownloadTable(std::make_unique<GDownloadTable>(this)) {}

GRenderDevice::~GRenderDevice() {
    unregisterRenderDevice(this);
}

// The driver server's devices first; devices made outside it (by tests of
// the stages) are known while registered.
GRenderDevice* renderDeviceForHandle(LONG handle) {
    if (GDriverServer* server = GDriverServer::instance()) {
        if (GRenderDevice* device = server->device(static_cast<DWORD>(handle)))
            return device;
    }
    KnownDevices& known = knownDevices();
    std::lock_guard hold(known.lock);
    const auto device = std::find_if(known.devices.begin(), known.devices.end(),
                                     [handle](GRenderDevice* d) { return d->deviceId() == handle; });
    return device == known.devices.end() ? nullptr : *device;
}

void registerRenderDevice(GRenderDevice* device) {
    KnownDevices& known = knownDevices();
    std::lock_guard hold(known.lock);
    if (std::find(known.devices.begin(), known.devices.end(), device) == known.devices.end())
        known.devices.push_back(device);
}

void unregisterRenderDevice(GRenderDevice* device) {
    KnownDevices& known = knownDevices();
    std::lock_guard hold(known.lock);
    std::erase(known.devices, device);
}

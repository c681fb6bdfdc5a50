// What commands need of the rendering front end: the device that opened a
// document is stored by its handle and found again through the driver server.
#pragma once

#include "platform/win32/windows_types.h"

class GRenderDevice {
public:
    virtual ~GRenderDevice() = default;
    /// The handle under which the driver server keeps this device.
    virtual LONG deviceId() const = 0;
};

/// The device the driver server keeps under `handle`, or null.
GRenderDevice* renderDeviceForHandle(LONG handle);

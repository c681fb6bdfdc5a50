// What commands and stages need of the rendering front end: the device that
// opened a document is stored by its handle and found again through the
// driver server, and the job stages read a few things of the device's
// printer (its port, its settings and its country class).
#pragma once

#include "platform/win32/windows_types.h"

#include <string>

class GConfiguration;

class GRenderDevice {
public:
    virtual ~GRenderDevice() = default;
    /// The handle under which the driver server keeps this device.
    virtual LONG deviceId() const = 0;
    /// The port the printer prints to.
    virtual std::u16string portName() const { return {}; }
    /// The printer's settings (borrowed), or null before they are loaded.
    virtual GConfiguration* configuration() const { return nullptr; }
    /// The country class of the user: 1 for the Americas, 23 elsewhere.
    virtual WORD platformCode() { return 1; }
};

/// The device the driver server keeps under `handle`, or null.
GRenderDevice* renderDeviceForHandle(LONG handle);

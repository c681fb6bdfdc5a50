// What commands, stages and the platform layer need of the rendering front
// end: the device that opened a document is stored by its handle and found
// again through the driver server; the job stages read a few things of the
// device's printer (its port, its settings and its country class); the
// job's rendering mode says what is drawn as commands and what is
// rasterised.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>

class GConfiguration;

class GRenderDevice {
public:
    /// Rendering modes: every drawing call a command; graphics rasterised
    /// while text stays commands; everything rasterised.
    enum : WORD { kVectorMode = 1, kGraphicsRasterMode = 2, kFullRasterMode = 3 };

    virtual ~GRenderDevice() = default;
    /// The handle under which the driver server keeps this device.
    virtual LONG deviceId() const = 0;
    /// The port the printer prints to.
    virtual std::u16string portName() const { return {}; }
    /// The printer's settings (borrowed), or null before they are loaded.
    virtual GConfiguration* configuration() const { return nullptr; }
    /// The country class of the user: 1 for the Americas, 23 elsewhere.
    virtual WORD platformCode() { return 1; }

    /// With `alternative` 1: whether everything is rasterised; with 0:
    /// whether graphics are.
    int isRasterMode(int alternative) const {
        return fRenderingMode == kFullRasterMode || (fRenderingMode == kGraphicsRasterMode && alternative == 0);
    }

protected:
    WORD fRenderingMode = kVectorMode;
};

/// The device the driver server keeps under `handle`, or null.
GRenderDevice* renderDeviceForHandle(LONG handle);

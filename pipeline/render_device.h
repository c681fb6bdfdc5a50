// What commands, stages and the platform layer need of the rendering front
// end: the device that opened a document is stored by its handle and found
// again through the driver server; the job stages read a few things of the
// device's printer (its port, its settings and its country class); the
// job's rendering mode says what is drawn as commands and what is
// rasterised; the device's download table keeps the font bodies its
// persisted fonts refer to.
#pragma once

#include "framework/services/grey_conversion.h"
#include "platform/win32/windows_types.h"

#include <memory>
#include <string>

class GConfiguration;
class GDownloadTable;
class GMedia;

/// Turns red, green and blue into one grey byte.
using GGreyFunction = BYTE (*)(BYTE red, BYTE green, BYTE blue);

class GRenderDevice {
public:
    /// Rendering modes: every drawing call a command; graphics rasterised
    /// while text stays commands; everything rasterised.
    enum : WORD { kVectorMode = 1, kGraphicsRasterMode = 2, kFullRasterMode = 3 };

    GRenderDevice();
    GRenderDevice(const GRenderDevice&) = delete;
    GRenderDevice& operator=(const GRenderDevice&) = delete;
    virtual ~GRenderDevice();
    /// The handle under which the driver server keeps this device.
    virtual LONG deviceId() const = 0;
    /// The port the printer prints to.
    virtual std::u16string portName() const { return {}; }
    /// The printer's settings (borrowed), or null before they are loaded.
    virtual GConfiguration* configuration() const { return nullptr; }
    /// The country class of the user: 1 for the Americas, 23 elsewhere.
    virtual WORD platformCode() { return 1; }

    /// The device's conversion from colour to grey; the fixed weights until
    /// the device selects another.
    virtual GGreyFunction grayConversion() const { return greyFixed; }
    /// Replaces `media` by the device's media of the same id and resolution
    /// at `degrees`, when its orientation differs; the base leaves it.
    virtual void reorientMedia(GMedia& /*media*/, int /*degrees*/) {}
    /// With `alternative` 1: whether everything is rasterised; with 0:
    /// whether graphics are.
    int isRasterMode(int alternative) const {
        return fRenderingMode == kFullRasterMode || (fRenderingMode == kGraphicsRasterMode && alternative == 0);
    }
    /// The device's download table (owned by the device).
    GDownloadTable* downloadTable() const { return fDownloadTable.get(); }

protected:
    WORD fRenderingMode = kVectorMode;

private:
    std::unique_ptr<GDownloadTable> fDownloadTable;
};

/// The device the driver server keeps under `handle`, or null.
GRenderDevice* renderDeviceForHandle(LONG handle);

/// A device the driver server does not keep (one a test of the stages
/// makes) is known by its handle from `registerRenderDevice` to
/// `unregisterRenderDevice`.
void registerRenderDevice(GRenderDevice* device);
void unregisterRenderDevice(GRenderDevice* device);

// A printer device object over the model's PCL 5e data file, as the engine
// drives it: the printer "Office Laser" installed on FILE:, the graphics
// module's platform services, a driver server, an engine device bound to
// the device's PDEV record, the clock pinned. A test reaches the device's
// operations directly and reads what the spooler's job file received.
#pragma once

#include "framework/device/driver_server.h"
#include "platform/gdi/device_info.h"
#include "tests/pipeline/recording_stage.h"
#include "tests/platform/temporary_root.h"
#include "tests/winnt/every_class_registered.h"
#include "winnt/ddi/pdev_record.h"
#include "winnt/device/render_device_nt.h"

#include <memory>
#include <string>

class RenderDeviceNTTest : public EveryClassRegistered {
protected:
    /// A device of the printer with its own PDEV record and engine device.
    struct Pdev {
        GRenderDeviceNT* device = nullptr;
        GPdevRecord record;
        HDEV engine = nullptr;
        GDIINFO gdiInfo{};
        DEVINFO devInfo{};
        HSURF surface = nullptr;
        SURFOBJ* surfaceObject = nullptr;
    };

    void SetUp() override;
    void TearDown() override;
    /// The data file the printer is installed with: the PCL 5e model's.
    virtual const char* modelFile() const;

    /// Opens another device of the printer through the driver server.
    Pdev& open();
    /// Enables the PDEV (with `devmode` when given) as the engine does.
    ULONG enable(Pdev& pdev, DEVMODEW* devmode = nullptr);
    /// Enables, completes and enables the surface; false when any refused.
    bool ready(Pdev& pdev, DEVMODEW* devmode = nullptr);
    /// A stage under the writer of the device's chain that logs what the
    /// writer is given.
    RecordingStage& watchWriter(GRenderDeviceNT& device);
    /// The object id of the device's writer stage, 0 without one.
    DWORD writerId(GRenderDeviceNT& device);
    /// Puts `stage` (owned by the chain from then on) where the device's
    /// writer was and answers the writer, now the caller's.
    std::unique_ptr<MPersistent> replaceWriter(GRenderDeviceNT& device, GPeripheral* stage);
    /// Starts a spooler document (its id into `jobId`), the main device's
    /// document on it and its first page; false when the device refused.
    bool startJobPage(DWORD& jobId);
    /// Ends the page, the document and the spooler document of `jobId`.
    void endJobPage(DWORD jobId);
    /// Sets a default of the printer's job settings (group 364) or its
    /// document settings (246) for the next enable, which builds the
    /// DEVMODE object anew.
    void setJobDefault(DWORD id, SHORT value, DWORD group = 364);
    /// Starts a spooler document on the printer and answers its job id.
    DWORD startSpoolerJob();
    /// Ends the spooler document and answers the bytes of its job file.
    std::string endSpoolerJob(DWORD jobId);

    TemporaryRoot fRoot;
    HANDLE fPrinter = nullptr;
    GDriverServer* fServer = nullptr;
    Pdev fPdevs[2];
    int fOpened = 0;
    Pdev& fMain = fPdevs[0];
};

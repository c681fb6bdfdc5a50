// The graphics module's platform services as a test needs them: devices are
// recording devices (answering `fEnableAnswer` to `enablePDEV`), and a
// device's settings come from its driver's data file in the spooler, as in
// the module. `writeDataFile` writes the smallest data file the driver
// server accepts.
#pragma once

#include "tests/winnt/recording_device.h"
#include "winnt/services/os_factory_nt.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

class RecordingFactory : public GOSFactoryNT {
public:
    static RecordingFactory& make() { return *new RecordingFactory; }

    GPrinterInstance* createRenderDevice(const GPrinterRecord& record) override;
    HANDLE printerHandle(const GPrinterInstance* instance) override;
    std::u16string printerName(const GPrinterInstance* instance) override;
    std::u16string settingsFilePath(const GPrinterInstance* instance) override;

    int fEnableAnswer = 1;
    bool fThrows = false;
    std::atomic<int> fDeleted{0};
    /// Every device made, in order (borrowed: the driver server owns them);
    /// devices are made on the threads that enable PDEVs.
    std::vector<RecordingDevice*> fDevices;
    std::mutex fDevicesLock;

private:
    RecordingFactory() = default;
};

/// Writes a data file holding the settings root with the printer stage and
/// the three maps; answers whether it was written.
bool writeDataFile(const std::filesystem::path& path);

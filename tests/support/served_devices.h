// A driver server of a test's own over a data file it writes, and the
// devices that server opens: such devices are found by handle
// (`renderDeviceForHandle`) the way the driver finds its own. The installed
// platform services must make a `PlainRenderDevice` for a
// `PlainPrinterRecord` and answer the file named in `settingsFile` as every
// printer's data file.
//
// The server owns the devices; it and they go with this object, and so does
// the file.
#pragma once

#include "tests/support/plain_render_device.h"

#include <filesystem>
#include <memory>
#include <string>

class GDriverServer;
class MPersistent;

class ServedDevices {
public:
    /// Writes `root` (taken over; null: a settings root holding an empty
    /// printer stage) as the data file and names it in `settingsFile`.
    explicit ServedDevices(std::u16string& settingsFile, MPersistent* root = nullptr);
    ~ServedDevices();
    ServedDevices(const ServedDevices&) = delete;
    ServedDevices& operator=(const ServedDevices&) = delete;

    /// A device opened for `printer` (borrowed), or null; `handle` gets its
    /// handle.
    PlainRenderDevice* open(const std::u16string& printer, DWORD& handle);
    PlainRenderDevice* open() {
        DWORD handle = 0;
        return open(u"Office Laser", handle);
    }
    GDriverServer& server() { return *fServer; }

    /// A data file's root: the settings root (353) holding `printerStage`
    /// (taken over) and the three empty maps the driver server wants.
    static MPersistent* dataRootWith(MPersistent* printerStage);

private:
    std::filesystem::path fFile;
    GDriverServer* fServer;
};

/// Writes `root` to `file` as the kit stores objects.
void writeObjectFile(const std::filesystem::path& file, const MPersistent& root);

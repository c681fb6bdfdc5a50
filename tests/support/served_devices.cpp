#include "tests/support/served_devices.h"

#include "framework/device/driver_server.h"
#include "framework/settings/configuration.h"
#include "framework/settings/resource_mapping.h"
#include "framework/services/stream_writer.h"
#include "framework/settings/setting_ids.h"
#include "pipeline/printer.h"
#include "platform/toolsh/object_io.h"

#include <atomic>
#include <unistd.h>

namespace {

std::filesystem::path uniqueFile() {
    static std::atomic<int> counter{0};
    return std::filesystem::temp_directory_path() /
           ("pd-served-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".pmd");
}

}  // namespace

MPersistent* ServedDevices::dataRootWith(MPersistent* printerStage) {
    auto* root = new GConfiguration(0);
    auto* settings = new GConfiguration(setting::settingsRoot);
    settings->add(printerStage);
    root->add(settings);
    root->add(new GResourceMappingList(setting::formIndexMap));
    root->add(new GResourceMappingList(setting::windowsTrayMap));
    root->add(new GResourceMappingList(setting::formList));
    return root;
}

void writeObjectFile(const std::filesystem::path& file, const MPersistent& root) {
    const auto writer = GStreamWriter::intoFile(file.string(), 1);
    rwWriteObject(writer->stream(), &root);
}

ServedDevices::ServedDevices(std::u16string& settingsFile, MPersistent* root) : fFile(uniqueFile()) {
    const std::unique_ptr<MPersistent> data(
        root ? root : dataRootWith(new GPrinter(setting::printerStage)));
    writeObjectFile(fFile, *data);
    const std::string path = fFile.string();
    settingsFile.assign(path.begin(), path.end());
    fServer = new GDriverServer;
}

ServedDevices::~ServedDevices() {
    delete fServer;
    std::error_code ignored;
    std::filesystem::remove(fFile, ignored);
}

PlainRenderDevice* ServedDevices::open(const std::u16string& printer, DWORD& handle) {
    return dynamic_cast<PlainRenderDevice*>(
        fServer->openDevice(std::make_unique<PlainPrinterRecord>(printer), handle));
}

// Fuzz entry point of the DEVMODE readers (built with clang and libFuzzer
// when PD_FUZZ is on): any record, given room for the size it declares, is
// merged, validated and compared without a crash, an overread or a leak, and
// the merge always leaves a whole record of the driver's own size. Seed it
// with tests/data/devmode_seeds and the records the tests write.
#include "framework/settings/setting_ids.h"
#include "tests/support/build_paths.h"
#include "winnt/ddi/graphics_driver_classes.h"
#include "framework/core/persistent.h"
#include "framework/services/stream_reader.h"
#include "framework/settings/configuration.h"
#include "framework/settings/resource_mapping.h"
#include "platform/toolsh/object_io.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/devmode/dev_mode_nt.h"
#include "winnt/services/printer_instance_nt.h"
#include "winnt/services/setting_values.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class FuzzPrinter : public GPrinterInstanceNT {
public:
    HANDLE printerHandle() const override { return nullptr; }
    GRenderDevice* owner() override { return nullptr; }
    GUISession* sessionOwner() override { return nullptr; }
    void releaseDeviceObjects() override {}
    std::unique_ptr<GPrinterRecord> createPrinterIdentity() const override { return nullptr; }
};

FuzzPrinter* printer() {
    static FuzzPrinter* instance = [] {
        registerGraphicsDriverClasses();
        auto* made = new FuzzPrinter;
        const auto stream = GStreamReader::overFile(kModelFile, 1);
        std::unique_ptr<MPersistent> root(stream ? rwReadObjectAs<MPersistent>(stream->stream()) : nullptr);
        if (root) {
            made->setPrinterName(u"Office Laser");
            made->setSettingsRoot(root->removeById(setting::settingsRoot));
            made->setFormIndexMap(
                dynamic_cast<GResourceMappingList*>(root->removeById(setting::formIndexMap)));
            settings::setValue(made->configuration(), 940, 1);
        }
        return made;
    }();
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < devmode::kHeaderBytes)
        return 0;
    const size_t declared =
        size_t{devmode::getWord(data, devmode::kSize)} + devmode::getWord(data, devmode::kDriverExtraAt);
    std::vector<BYTE> record(std::max(size, declared), 0);
    std::memcpy(record.data(), data, size);
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(record.data());
    GDevModeNT object(printer(), nullptr);
    object.mergeFrom(devmode);
    if (object.configuration() == nullptr || devmode::getWord(object.buffer(), devmode::kSize) != devmode::kPublicSize ||
        devmode::getWord(object.buffer(), devmode::kDriverExtraAt) != devmode::kDriverExtra)
        std::abort();
    DWORD errors = 0;
    object.validate(devmode, 1, errors);
    object.validate(devmode, 0, errors);
    object.isCurrentFormat(devmode);
    object.equals(devmode);
    return 0;
}

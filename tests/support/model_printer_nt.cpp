#include "tests/support/model_printer_nt.h"

#include "framework/core/persistent.h"
#include "framework/services/stream_reader.h"
#include "framework/settings/configuration.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "platform/spooler/printers.h"
#include "platform/toolsh/object_io.h"
#include "platform/win32/code_pages.h"
#include "tests/platform/installed_printer.h"
#include "tests/support/build_paths.h"
#include "winnt/services/setting_values.h"

#include <cstring>

namespace {

// Taken out rather than copied: the settings root shares the printer
// stage's configuration between two places, and a copy would split it.
GResourceMappingList* takeMapping(MPersistent& root, DWORD id) {
    MPersistent* taken = root.removeById(id);
    auto* mapping = dynamic_cast<GResourceMappingList*>(taken);
    if (!mapping)
        deleteIfUnheld(taken);
    return mapping;
}

}  // namespace

void ModelPrinterTest::SetUp() {
    EveryClassRegistered::SetUp();
    fRoot = std::make_unique<TemporaryRoot>();
    InstalledPrinter printer;
    printer.dataFile = widenText(kModelFile, CP_UTF8);
    ASSERT_TRUE(installPrinter(printer));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(printer.name.c_str(), &fHandle, &defaults));
    fFactory = &TestOSFactory::make();
    fFactory->fHandle = fHandle;
    fFactory->fDataFile = printer.dataFile;
}

void ModelPrinterTest::TearDown() {
    delete GOSFactory::instance();
    ClosePrinter(fHandle);
    fRoot.reset();
    EveryClassRegistered::TearDown();
}

std::unique_ptr<ModelPrinterNT> ModelPrinterTest::makePrinter() {
    auto printer = std::make_unique<ModelPrinterNT>(fHandle);
    printer->setPrinterName(u"Office Laser");
    return loadModel(*printer) ? std::move(printer) : nullptr;
}

bool ModelPrinterTest::loadModel(GPrinterInstance& printer) {
    const auto stream = GStreamReader::overFile(kModelFile, 1);
    std::unique_ptr<MPersistent> root(stream ? rwReadObjectAs<MPersistent>(stream->stream()) : nullptr);
    if (!root || !root->findById(setting::settingsRoot))
        return false;
    printer.setSettingsRoot(root->removeById(setting::settingsRoot));
    printer.setFormIndexMap(takeMapping(*root, setting::formIndexMap));
    printer.setOSTrayMap(takeMapping(*root, setting::windowsTrayMap));
    printer.setFormList(takeMapping(*root, setting::formList));
    return true;
}

void ModelPrinterTest::setCompactFlag(GPrinterInstance& printer, SHORT value) {
    MPersistent* options = printer.configuration()->findById(359)->findById(366);
    settings::setValue(options, 940, value);
}

std::vector<BYTE> devmodeBytes(const DEVMODEW* devmode, size_t size) {
    std::vector<BYTE> bytes(size);
    std::memcpy(bytes.data(), devmode, size);
    return bytes;
}

// libFuzzer entry point: the input as a mass-storage device's font data
// file, listed and enumerated. Inputs that break the reader go to
// tests/data/fdx, where the normal test run replays them.
#include "fonts/mass_storage_fonts.h"
#include "framework/core/framework_classes.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "tests/fonts/font_data_file_image.h"
#include "tests/fonts/font_test_factory.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/test_printer_instance.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// Destroyed when the process exits, which removes the state it kept.
std::optional<TemporaryRoot> gRoot;
TestPrinterInstance* gInstance = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registerFrameworkClasses();
    gRoot.emplace();
    installPrinter();
    FontTestFactory& factory = FontTestFactory::make();
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    OpenPrinterW(const_cast<WCHAR*>(u"Office Laser"), &factory.fPrinterHandle, &defaults);
    gInstance = new TestPrinterInstance;
    writeMassStorageFontPath(gInstance, 0, widenText(gRoot->path().string(), CP_UTF8) + u"\\fuzz.fdx");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    exerciseFontDataFile(gInstance, (gRoot->path() / "fuzz.fdx").string(), {data, size});
    return 0;
}

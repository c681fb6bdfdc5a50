// Fuzz entry point of the four entry points that take an application's
// DEVMODE (built with clang and libFuzzer when PD_FUZZ is on): any record,
// given exactly the room it declares, is answered without a crash, an
// overread or a leak, and every answer is the call's own kind. Seed it with
// tests/data/devmode_seeds.
#include "framework/services/os_factory.h"
#include "platform/gdi/devmode.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"
#include "winnt/ddi/graphics_driver_classes.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt40/ui_entry.h"
#include "winnt40/ui_module.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const WCHAR* kPrinter = u"Office Laser";
constexpr size_t kDevmodeSize = 1172;

/// The UI layer attached over the installed model printer, once per run.
HANDLE printer() {
    static HANDLE handle = [] {
        static TemporaryRoot root;
        registerGraphicsDriverClasses();
        InstalledPrinter installed;
        installed.dataFile = widenText(kModelFile, CP_UTF8);
        HANDLE opened = nullptr;
        if (!installPrinter(installed) || !OpenPrinterW(kPrinter, &opened, nullptr) || !attachUIModule(nullptr))
            std::abort();
        return opened;
    }();
    return handle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < devmode::kHeaderBytes)
        return 0;
    const size_t declared =
        size_t{devmode::getWord(data, devmode::kSize)} + devmode::getWord(data, devmode::kDriverExtraAt);
    std::vector<BYTE> record(std::max(size, declared), 0);
    std::memcpy(record.data(), data, size);
    auto* in = reinterpret_cast<DEVMODEW*>(record.data());
    HANDLE handle = printer();

    std::vector<BYTE> out(kDevmodeSize);
    auto* output = reinterpret_cast<DEVMODEW*>(out.data());
    const LONG properties = DrvDocumentProperties(nullptr, handle, kPrinter, output, in, DM_IN_BUFFER | DM_OUT_BUFFER);
    if (properties != 1 && properties != -1)
        std::abort();
    std::vector<WORD> papers(64);
    const DWORD count = DrvDeviceCapabilities(handle, kPrinter, DC_PAPERS, nullptr, in);
    if (count != GDI_ERROR && count <= papers.size())
        DrvDeviceCapabilities(handle, kPrinter, DC_PAPERS, papers.data(), in);
    std::vector<WCHAR> message(64);
    DEVQUERYPRINT_INFO query{sizeof(DEVQUERYPRINT_INFO), 1, handle, in, message.data(),
                             static_cast<DWORD>(message.size()), 0};
    DevQueryPrintEx(&query);
    LONG needed = static_cast<LONG>(out.size());
    if (DrvConvertDevMode(kPrinter, in, output, &needed, CDM_CONVERT) && needed != static_cast<LONG>(kDevmodeSize))
        std::abort();
    return 0;
}

// The PCL XL user-interface library beside pdui5: the same exports, and the
// further device capabilities answered only by it.
#include "platform/spooler/driver_ui_records.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/module_loader.h"
#include "platform/win32/wait_clock.h"
#include "tests/modules/defined_symbols.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using DeviceCapabilities = DWORD (*)(HANDLE, const WCHAR*, WORD, void*, const DEVMODEW*);

constexpr DWORD kPdui6HoldInterval = 500;
// The failure answer, -1 seen as a DWORD.
constexpr DWORD kNoAnswer = 0xFFFFFFFF;

TEST(Pdui6Exports, SameAsThoseOfPdui5) {
    // The names themselves are listed only in the pdui5 test, so an export added to one library
    // has to be added to the other.
    EXPECT_EQ(definedDynamicSymbols(kPdui6Path), definedDynamicSymbols(kPdui5Path));
}

TEST(Pdui6Library, AnswersPagesPerSheetWherePdui5AnswersNothing) {
    pinWaitClock();
    {
        // The inner block destroys the root while the clock is still pinned.
        TemporaryRoot root;
        InstalledPrinter printer;
        printer.dataFile = widenText(kModelFile, CP_UTF8);
        ASSERT_TRUE(installPrinter(printer));
        HANDLE handle = nullptr;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(printer.name.c_str(), &handle, &defaults));
        // Both libraries answer for the same open printer; 5 is the number of pages-per-sheet
        // choices expected from pdui6.
        for (const auto& [path, nup] : {std::pair{kPdui6Path, 5u}, std::pair{kPdui5Path, kNoAnswer}}) {
            SCOPED_TRACE(path);
            HMODULE module = LoadLibraryW(widenText(path, CP_UTF8).c_str());
            ASSERT_NE(module, nullptr);
            auto capabilities = reinterpret_cast<DeviceCapabilities>(GetProcAddress(module, "DrvDeviceCapabilities"));
            // Room for exactly the five choices pdui6 reports; a longer answer would need a larger
            // array.
            std::array<DWORD, 5> choices{};
            EXPECT_EQ(capabilities(handle, printer.name.c_str(), DC_NUP, choices.data(), nullptr), nup);
            // The unit follows from the same pair: 1 where five choices are expected, no answer
            // otherwise.
            EXPECT_EQ(capabilities(handle, printer.name.c_str(), DC_PRINTRATEUNIT, nullptr, nullptr),
                      nup == 5 ? 1u : kNoAnswer);
            FreeLibrary(module);
            // Runs out this library's hold before the next one is loaded, so that no wait of the
            // first is left pending, and before the printer is closed.
            for (int interval = 0; interval < 2 && awaitPendingWaits(1); ++interval)
                advanceWaitClock(kPdui6HoldInterval);
        }
        ClosePrinter(handle);
    }
    unpinWaitClock();
}

}  // namespace

/*
 * Loads the built driver library through the platform's loader and checks it from outside, as an
 * engine would. The export list is read from the ELF file itself, while the other tests call the
 * entry points found by name. Enabling is paired with disabling before the library is released,
 * since the last test checks that the process is left as it was found.
 */
#include "framework/device/extension_records.h"
#include "platform/gdi/ddi_functions.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/module_loader.h"
#include "tests/modules/defined_symbols.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

// Compared as a vector, so the order counts as well as the 28 values.
const std::vector<ULONG> kTableIndices = {0,  7,  1,  2,  3,  4,  35, 34, 33, 32, 12, 14, 15, 16,
                                          17, 18, 20, 19, 69, 23, 43, 47, 24, 25, 57, 58, 13, 75};

/// The library loaded through the platform's loader, with its exports.
class LoadedDriver {
public:
    // The entry pointers are filled in the body, once fModule holds the handle they are looked up
    // in.
    LoadedDriver() : fModule(LoadLibraryW(widenText(kPdgr5Path, CP_UTF8).c_str())) {
        enable = reinterpret_cast<PFN_DrvEnableDriver>(GetProcAddress(fModule, "DrvEnableDriver"));
        disable = reinterpret_cast<PFN_DrvDisableDriver>(GetProcAddress(fModule, "DrvDisableDriver"));
        query = reinterpret_cast<PFN_DrvQueryDriverInfo>(GetProcAddress(fModule, "DrvQueryDriverInfo"));
    }
    // The three entry pointers must not be called after this.
    ~LoadedDriver() { FreeLibrary(fModule); }
    // A copy would release the same module handle a second time.
    LoadedDriver(const LoadedDriver&) = delete;
    LoadedDriver& operator=(const LoadedDriver&) = delete;

    // Tests assert this before they call through any of the pointers.
    bool complete() const { return fModule && enable && disable && query; }

    PFN_DrvEnableDriver enable = nullptr;
    PFN_DrvDisableDriver disable = nullptr;
    PFN_DrvQueryDriverInfo query = nullptr;

private:
    HMODULE fModule;
};

// Only its address matters: it marks the new handler that was installed before the driver loaded.
void sentinelHandler() {}

TEST(Pdgr5Library, ExportsTheDriverEntriesAndTheExtensionServicesOnly) {
    const std::set<std::string> expected{"DrvDisableDriver",     "DrvEnableDriver",      "DrvQueryDriverInfo",
                                         "ZQDrv_GetExtSettings", "ZQDrv_GetValue",       "ZQDrv_QueryInterface",
                                         "ZQDrv_SetExtSettings"};
    // Set equality fails on an extra export as well as on a missing one.
    EXPECT_EQ(definedDynamicSymbols(kPdgr5Path), expected);
}

// An extension module that finds the library's query export is handed the
// library's own three services.
TEST(Pdgr5Library, ItsExtensionQueryHandsOutItsOwnServices) {
    const HMODULE module = LoadLibraryW(widenText(kPdgr5Path, CP_UTF8).c_str());
    ASSERT_NE(module, nullptr);
    const auto query = reinterpret_cast<ZQDrvQueryInterfaceFunction>(GetProcAddress(module, "ZQDrv_QueryInterface"));
    ASSERT_NE(query, nullptr);
    DriverServiceTable table{};
    // The first argument decides: 49 is refused with 5, while 50 returns 0 and fills the table.
    EXPECT_EQ(query(49, &table), 5);
    EXPECT_EQ(query(50, &table), 0);
    // Equal addresses show that the table points at the very functions the library exports.
    EXPECT_EQ(reinterpret_cast<FARPROC>(table.getValue), GetProcAddress(module, "ZQDrv_GetValue"));
    EXPECT_EQ(reinterpret_cast<FARPROC>(table.getExtSettings), GetProcAddress(module, "ZQDrv_GetExtSettings"));
    EXPECT_EQ(reinterpret_cast<FARPROC>(table.setExtSettings), GetProcAddress(module, "ZQDrv_SetExtSettings"));
    SHORT value = 0;
    EXPECT_EQ(table.getValue(10, &value, nullptr), 1) << "no manager";
    EXPECT_EQ(table.setExtSettings(nullptr, 0, "", nullptr), 5);
    FreeLibrary(module);
}

TEST(Pdgr5Library, EnablesForEnginesFromTheNT4VersionOn) {
    LoadedDriver driver;
    ASSERT_TRUE(driver.complete());
    DRVENABLEDATA data;
    // A non-zero fill makes a stray write visible, even one that only clears a field.
    std::memset(&data, 0xAB, sizeof data);
    const DRVENABLEDATA untouched = data;
    // 0x1FFFF is one below 0x20000, the version the driver reports for itself further down.
    EXPECT_EQ(driver.enable(0x1FFFF, sizeof data, &data), FALSE);
    EXPECT_EQ(std::memcmp(&data, &untouched, sizeof data), 0);

    ASSERT_EQ(driver.enable(0x30000, sizeof data, &data), TRUE);
    EXPECT_EQ(data.iDriverVersion, 0x20000u);
    // Must hold before the loop, which trusts data.c as the length of pdrvfn.
    ASSERT_EQ(data.c, 28u);
    std::vector<ULONG> indices;
    for (ULONG i = 0; i < data.c; ++i)
        indices.push_back(data.pdrvfn[i].iFunc);
    EXPECT_EQ(indices, kTableIndices);
    driver.disable();
}

TEST(Pdgr5Library, QueryDriverInfoLeavesItsErrorsForTheCaller) {
    LoadedDriver driver;
    ASSERT_TRUE(driver.complete());
    DWORD mode = 0;
    DWORD needed = 0;
    // Cleared first, so the code read after the failing call is one that call has set.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(driver.query(2, &mode, sizeof mode, &needed), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Three bytes is one short of a DWORD; the call fails but still reports the 4 it needs.
    EXPECT_EQ(driver.query(1, &mode, 3, &needed), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(needed, 4u);
    EXPECT_EQ(driver.query(1, &mode, 4, &needed), TRUE);
    EXPECT_EQ(mode, 1u);
}

// The second cycle repeats every check on a fresh load, so anything left behind by the first would
// show.
TEST(Pdgr5Library, LoadsAndUnloadsTwiceGivingBackTheNewHandler) {
    std::set_new_handler(&sentinelHandler);
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        {
            // The inner scope ends the driver's life, and so frees the library, before the dlopen
            // check below.
            LoadedDriver driver;
            ASSERT_TRUE(driver.complete());
            DRVENABLEDATA data{};
            ASSERT_EQ(driver.enable(0x30000, sizeof data, &data), TRUE);
            EXPECT_NE(std::get_new_handler(), &sentinelHandler);
            driver.disable();
            // Checked while the library is still loaded; a handler left inside it would dangle
            // after the unload.
            EXPECT_EQ(std::get_new_handler(), &sentinelHandler);
        }
        // RTLD_NOLOAD loads nothing and returns a handle only if the library is still resident, so
        // null means it is gone.
        EXPECT_EQ(dlopen(kPdgr5Path, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
    }
    // Puts the default back for later tests in the same process.
    std::set_new_handler(nullptr);
}

}  // namespace

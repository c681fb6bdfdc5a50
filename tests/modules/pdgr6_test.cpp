// The kernel-mode graphics library as the engine loads it: what it exports,
// what it takes from the platform, and its kernel runtime's heap report
// over an enable and disable.
#include "platform/gdi/ddi_functions.h"
#include "platform/win32k/engine_test_hooks.h"
#include "tests/modules/defined_symbols.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The user-mode library's table without the ROP stretch (69) and the
// per-band query (75).
const std::vector<ULONG> kPdgr6TableIndices = {0,  7,  1,  2,  3,  4,  35, 34, 33, 32, 12, 14, 15,
                                          16, 17, 18, 20, 19, 23, 43, 47, 24, 25, 57, 58, 13};

/// The library opened with the host's loader, as the engine opens it.
class KernelDriver {
public:
    KernelDriver() : fModule(dlopen(kPdgr6Path, RTLD_NOW | RTLD_LOCAL)) {}
    ~KernelDriver() {
        if (fModule)
            dlclose(fModule);
    }
    KernelDriver(const KernelDriver&) = delete;
    KernelDriver& operator=(const KernelDriver&) = delete;

    template <class Function>
    Function entry(const char* name) const {
        return fModule ? reinterpret_cast<Function>(dlsym(fModule, name)) : nullptr;
    }

private:
    void* fModule;
};

/// Every debug print of the engine while it lives.
class CapturedDebugPrint {
public:
    CapturedDebugPrint() {
        win32k::captureDebugPrint([this](std::string_view text) { fText += text; });
    }
    ~CapturedDebugPrint() { win32k::captureDebugPrint({}); }
    CapturedDebugPrint(const CapturedDebugPrint&) = delete;
    CapturedDebugPrint& operator=(const CapturedDebugPrint&) = delete;

    const std::string& text() const { return fText; }

private:
    std::string fText;
};

size_t reportOccurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(Pdgr6Library, ExportsTheDriverEntriesAndTheExtensionServicesOnly) {
    const std::set<std::string> expected{"DrvDisableDriver",     "DrvEnableDriver",      "ZQDrv_GetExtSettings",
                                         "ZQDrv_GetValue",       "ZQDrv_QueryInterface", "ZQDrv_SetExtSettings"};
    EXPECT_EQ(definedDynamicSymbols(kPdgr6Path), expected);
}

// Its memory is the kernel heap's and its files the kernel layer's: the C
// library's allocator and files, and the global operators, are never called.
TEST(Pdgr6Library, ImportsNoAllocatorAndNoFileCalls) {
    const std::set<std::string> imports = importedDynamicSymbols(kPdgr6Path);
    for (const char* name : {"malloc", "calloc", "realloc", "free", "_Znwm", "_Znam", "_ZdlPv", "_ZdaPv", "_ZdlPvm",
                             "_ZdaPvm", "_ZnwmRKSt9nothrow_t", "fopen", "fopen64", "fread", "fwrite", "fclose", "open",
                             "open64", "read", "write", "close", "lseek", "lseek64", "unlink"}) {
        EXPECT_EQ(imports.count(name), 0u) << name;
    }
}

TEST(Pdgr6Library, ImportsNothingOfTheUserModeSpoolerStandIn) {
    const std::set<std::string> imports = importedDynamicSymbols(kPdgr6Path);
    for (const std::string& name : definedDynamicSymbols(kSpoolerPath))
        EXPECT_EQ(imports.count(name), 0u) << name;
}

// The engine is its whole platform: text conversion, paths, locks and
// arithmetic come from the engine or its own code, never from the user-mode
// Win32 stand-in.
TEST(Pdgr6Library, ImportsNothingOfTheUserModeWin32StandIn) {
    const std::set<std::string> imports = importedDynamicSymbols(kPdgr6Path);
    const std::set<std::string> win32 = definedDynamicSymbols(kWin32Path);
    ASSERT_FALSE(win32.empty());
    for (const std::string& name : win32)
        EXPECT_EQ(imports.count(name), 0u) << name;
}

TEST(Pdgr6Library, EnablesWithATableOfTwentySixEntriesAndNoDriverInfoQuery) {
    const KernelDriver driver;
    const auto enable = driver.entry<PFN_DrvEnableDriver>("DrvEnableDriver");
    const auto disable = driver.entry<PFN_DrvDisableDriver>("DrvDisableDriver");
    ASSERT_NE(enable, nullptr);
    ASSERT_NE(disable, nullptr);
    EXPECT_EQ(driver.entry<void*>("DrvQueryDriverInfo"), nullptr);
    DRVENABLEDATA data{};
    ASSERT_EQ(enable(0x30000, sizeof data, &data), TRUE);
    EXPECT_EQ(data.iDriverVersion, 0x20000u);
    ASSERT_EQ(data.c, 26u);
    std::vector<ULONG> indices;
    for (ULONG i = 0; i < data.c; ++i)
        indices.push_back(data.pdrvfn[i].iFunc);
    EXPECT_EQ(indices, kPdgr6TableIndices);
    disable();
}

// Everything the enable made, the disable gives back before the runtime
// reports its heap.
TEST(Pdgr6Library, AnEnableAndDisableLeaveAHeapReportOfNothingAllocated) {
    const CapturedDebugPrint print;
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        const KernelDriver driver;
        const auto enable = driver.entry<PFN_DrvEnableDriver>("DrvEnableDriver");
        const auto disable = driver.entry<PFN_DrvDisableDriver>("DrvDisableDriver");
        ASSERT_NE(enable, nullptr);
        DRVENABLEDATA data{};
        ASSERT_EQ(enable(0x30000, sizeof data, &data), TRUE);
        disable();
    }
    EXPECT_EQ(reportOccurrences(print.text(), "MallocDebugReport"), 2u) << print.text();
    EXPECT_EQ(reportOccurrences(print.text(), "\tMemory currently allocated:                  0\n"), 2u) << print.text();
    EXPECT_EQ(print.text().find("--Leak"), std::string::npos) << print.text();
    EXPECT_EQ(print.text().find("Watchdog Altered"), std::string::npos) << print.text();
}

}  // namespace

// The user-interface library loaded as the spooler loads it, over the
// model printer installed in a fresh spooler state.
#include "platform/gdi/devmode.h"
#include "platform/spooler/driver_ui_records.h"
#include "platform/spooler/printers.h"
#include "platform/user/property_sheet.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/module_loader.h"
#include "platform/win32/wait_clock.h"
#include "tests/modules/defined_symbols.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using DeviceCapabilities = DWORD (*)(HANDLE, const WCHAR*, WORD, void*, const DEVMODEW*);
using DocumentProperties = LONG (*)(HWND, HANDLE, const WCHAR*, DEVMODEW*, DEVMODEW*, DWORD);
using ConvertDevMode = BOOL (*)(const WCHAR*, const DEVMODEW*, DEVMODEW*, LONG*, DWORD);
using QueryPrint = BOOL (*)(DEVQUERYPRINT_INFO*);
using UpgradePrinter = BOOL (*)(DWORD, BYTE*);
using DocumentEvent = int (*)(HANDLE, HDC, int, ULONG, void*, ULONG, void*);
using PropertySheets = LONG (*)(PROPSHEETUI_INFO*, LPARAM);

// Size of the whole DEVMODE: 220 public bytes and 952 private bytes behind them. Tests derive the
// private size as kDevmodeSize - 220.
constexpr DWORD kDevmodeSize = 1172;
constexpr SHORT kA4 = 9;
constexpr DWORD kFieldPaperSize = 0x2;
constexpr DWORD kFieldCopies = 0x100;

// One step of the pinned clock. A hold survives one step without a call and ends at the second, so
// 1000 in all.
constexpr DWORD kHoldInterval = 500;

/// True while the library is mapped in the process.
bool libraryLoaded() {
    // RTLD_NOLOAD maps nothing: it yields a handle only if the library is already resident. That
    // handle counts as a reference, so it must be closed, or the probe itself would keep the
    // library mapped.
    void* handle = dlopen(kPdui5Path, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// The library holds itself loaded for a while after each call; the wait
// clock is pinned, so each test moves it on to end the hold.
class Pdui5Library : public ::testing::Test {
protected:
    // The clock is pinned before the library is loaded, so that no hold can run out on real time.
    void SetUp() override {
        pinWaitClock();
        fRoot = std::make_unique<TemporaryRoot>();
        InstalledPrinter printer;
        printer.dataFile = widenText(kModelFile, CP_UTF8);
        ASSERT_TRUE(installPrinter(printer));
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(kPrinter, &fPrinter, &defaults));
        // Taken with the printer open but before the load, so a later difference comes from the
        // library and not from fPrinter.
        fHandlesBefore = openKernelHandleCount();
        load();
    }
    // The unload comes first because it moves the pinned clock to end the hold. The printer is
    // closed before the root that contains its state is removed.
    void TearDown() override {
        unload();
        EXPECT_FALSE(libraryLoaded());
        unpinWaitClock();
        ClosePrinter(fPrinter);
        fRoot.reset();
    }

    // A failed ASSERT leaves only this function, not the test that called it, and fModule is then
    // null.
    void load() {
        fModule = LoadLibraryW(widenText(kPdui5Path, CP_UTF8).c_str());
        ASSERT_NE(fModule, nullptr);
    }
    /// Gives back the test's load and lets the hold run out.
    void unload() {
        // Null when a test has already freed the module itself; the hold is still run out below.
        if (fModule)
            FreeLibrary(fModule);
        fModule = nullptr;
        // Moves the clock at most twice and stops early once no wait is pending, so it also works
        // when no hold was begun.
        for (int interval = 0; interval < 2 && awaitPendingWaits(1); ++interval)
            advanceWaitClock(kHoldInterval);
        EXPECT_FALSE(awaitPendingWaits(1)) << "the hold outlasted two intervals";
    }


    template <class Function>
    Function entry(const char* name) {
        // The cast checks nothing: the alias passed as Function has to match the export's real
        // signature. The pointer may be called only while the library is mapped.
        return reinterpret_cast<Function>(GetProcAddress(fModule, name));
    }

    /// The library's DEVMODE for the printer, with `fields` of `in` merged.
    std::vector<BYTE> documentProperties(const DEVMODEW* in, DWORD mode, LONG& answer) {
        // The 0xCD filling makes bytes the library did not write stand out, so a zero found later
        // was really written by it.
        std::vector<BYTE> out(kDevmodeSize, 0xCD);
        // The entry's type takes the input as a mutable pointer, hence the const_cast. The return
        // value goes to `answer`, for the caller to check before it reads the buffer.
        answer = entry<DocumentProperties>("DrvDocumentProperties")(nullptr, fPrinter, kPrinter,
                                                                    reinterpret_cast<DEVMODEW*>(out.data()),
                                                                    const_cast<DEVMODEW*>(in), mode);
        return out;
    }

    static constexpr const WCHAR* kPrinter = u"Office Laser";
    // Held by pointer so that TearDown can destroy it at a chosen moment, after the printer is
    // closed.
    std::unique_ptr<TemporaryRoot> fRoot;
    HANDLE fPrinter = nullptr;
    HMODULE fModule = nullptr;
    size_t fHandlesBefore = 0;
};

// A view into the vector, valid while the vector lives and is not resized. Copying the result
// takes the public part alone, without the private bytes.
const DEVMODEW& asDevmode(const std::vector<BYTE>& bytes) {
    return *reinterpret_cast<const DEVMODEW*>(bytes.data());
}

TEST(Pdui5Exports, ExportsTheSpoolerEntriesTheUIModuleAndTheExtensionServicesOnly) {
    const std::set<std::string> expected{"DevQueryPrintEx",
                                         "DrvAdvancedDocumentProperties",
                                         "DrvConvertDevMode",
                                         "DrvDeviceCapabilities",
                                         "DrvDevicePropertySheets",
                                         "DrvDocumentEvent",
                                         "DrvDocumentProperties",
                                         "DrvDocumentPropertySheets",
                                         "DrvPrinterEvent",
                                         "DrvUpgradePrinter",
                                         "PrinterProperties",
                                         "UI_CONFIGTOSETTINGS",
                                         "UI_DESTROY",
                                         "UI_INITIALIZE",
                                         "UI_INTERFACEVERSION",
                                         "UI_SETTINGSTOCONFIG",
                                         "ZQDrv_GetExtSettings",
                                         "ZQDrv_GetValue",
                                         "ZQDrv_QueryInterface",
                                         "ZQDrv_RegisterExtension",
                                         "ZQDrv_SetExtSettings",
                                         "ZQDrv_UIGetExtSettings",
                                         "ZQDrv_UIGetValue",
                                         "ZQDrv_UISetExtSettings"};
    // Comparing whole sets makes an additional export fail the test just as a missing one does.
    EXPECT_EQ(definedDynamicSymbols(kPdui5Path), expected);
}

TEST_F(Pdui5Library, TheHoldEndsTwoIntervalsAfterTheLastCallAndLeavesNoHandleOpen) {
    using RegisterExtension = WORD (*)(const char*, DWORD, const char*, DWORD);
    // Two of the calls are refused for their arguments, which shows that a refused call begins a
    // hold as well.
    const struct {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"a capability",
         [&] { entry<DeviceCapabilities>("DrvDeviceCapabilities")(fPrinter, kPrinter, DC_SIZE, nullptr, nullptr); }},
        {"a refused query", [&] { entry<QueryPrint>("DevQueryPrintEx")(nullptr); }},
        {"a refused upgrade", [&] { entry<UpgradePrinter>("DrvUpgradePrinter")(2, nullptr); }},
        {"an extension registration",
         [&] { entry<RegisterExtension>("ZQDrv_RegisterExtension")("Office Laser", 0, "", 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp's load serves the first case; each later case loads again because the one before
        // ended with the library unmapped.
        if (!fModule)
            load();
        c.call();
        // With the test's own reference gone, only the library's hold can keep it mapped from here
        // on.
        FreeLibrary(fModule);
        fModule = nullptr;
        ASSERT_TRUE(awaitPendingWaits(1));
        advanceWaitClock(kHoldInterval);
        ASSERT_TRUE(awaitPendingWaits(1)) << "one quiet interval keeps the hold";
        EXPECT_TRUE(libraryLoaded());
        advanceWaitClock(kHoldInterval);
        EXPECT_FALSE(awaitPendingWaits(1));
        EXPECT_FALSE(libraryLoaded());
        EXPECT_EQ(openKernelHandleCount(), fHandlesBefore) << "the holder thread's handle is closed with the hold";
    }
}

TEST_F(Pdui5Library, AnOpenDocumentKeepsTheHoldUntilItsDeviceContextIsDeleted) {
    const auto event = entry<DocumentEvent>("DrvDocumentEvent");
    DOCEVENT_CREATEDCPRE request{nullptr, nullptr, nullptr, FALSE};
    DEVMODEW* copy = nullptr;
    // The document is opened here. The `event` pointer stays usable after FreeLibrary below
    // because the open document keeps the library mapped.
    ASSERT_NE(event(fPrinter, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof request, &request, sizeof copy, &copy),
              DOCUMENTEVENT_FAILURE);
    FreeLibrary(fModule);
    fModule = nullptr;
    // Five steps make 2500 on the clock, well beyond the 1000 that would end a hold with no
    // document open.
    for (int interval = 0; interval < 5; ++interval) {
        ASSERT_TRUE(awaitPendingWaits(1)) << interval;
        advanceWaitClock(kHoldInterval);
    }
    ASSERT_TRUE(awaitPendingWaits(1));
    EXPECT_TRUE(libraryLoaded());
    // Closing the document lets the hold run out again; TearDown then ends it within two steps and
    // checks that the library is gone.
    EXPECT_NE(event(fPrinter, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr), DOCUMENTEVENT_FAILURE);
}

TEST_F(Pdui5Library, TheHoldEndsWithTheThreadThatBeganIt) {
    unload();
    // The loading thread has finished when join returns, so fModule can be read here without a
    // race.
    std::thread([this] { load(); }).join();
    // The clock is not moved between the load and this call, so a holder thread that still waited
    // for its intervals would not end here.
    joinCreatedThreads();
    EXPECT_TRUE(libraryLoaded()) << "the test's own load remains";
    unload();
    EXPECT_EQ(openKernelHandleCount(), fHandlesBefore);
}

TEST_F(Pdui5Library, DocumentPropertiesWithoutModeAnswersTheFullSize) {
    // Only the public structure, too small for 1172 bytes: the first call relies on mode 0 writing
    // nothing. The second asks for output but gives no buffer, and gets the size as well.
    DEVMODEW out{};
    EXPECT_EQ(entry<DocumentProperties>("DrvDocumentProperties")(nullptr, fPrinter, kPrinter, &out, nullptr, 0),
              static_cast<LONG>(kDevmodeSize));
    EXPECT_EQ(entry<DocumentProperties>("DrvDocumentProperties")(nullptr, fPrinter, kPrinter, nullptr, nullptr,
                                                                 DM_OUT_BUFFER),
              static_cast<LONG>(kDevmodeSize));
}

TEST_F(Pdui5Library, DocumentPropertiesMergesThePaperAndCopiesOfTheInput) {
    LONG answer = 0;
    std::vector<BYTE> defaults = documentProperties(nullptr, DM_OUT_BUFFER, answer);
    ASSERT_EQ(answer, 1);
    EXPECT_EQ(asDevmode(defaults).dmSize, 220);
    EXPECT_EQ(asDevmode(defaults).dmSize + asDevmode(defaults).dmDriverExtra, kDevmodeSize);
    DEVMODEW in = asDevmode(defaults);
    // The copy has no private bytes behind it, so the size must say 0, or a reader would look for
    // 952 bytes past its end.
    in.dmDriverExtra = 0;
    // Names the two members to be merged.
    in.dmFields = kFieldPaperSize | kFieldCopies;
    in.dmPaperSize = kA4;
    in.dmCopies = 3;
    const std::vector<BYTE> merged = documentProperties(&in, DM_IN_BUFFER | DM_OUT_BUFFER, answer);
    ASSERT_EQ(answer, 1);
    EXPECT_EQ(asDevmode(merged).dmPaperSize, kA4);
    EXPECT_EQ(asDevmode(merged).dmCopies, 3);
}

TEST_F(Pdui5Library, BarePrivateModeLeavesOnlyTheSignedPrivateHeader) {
    LONG answer = 0;
    // 0x100A holds the DM_OUT_BUFFER and DM_IN_BUFFER bits (2 and 8) and 0x1000. The input is null
    // although its bit is set.
    const std::vector<BYTE> out = documentProperties(nullptr, 0x100A, answer);
    ASSERT_EQ(answer, 1);
    const DEVMODEW& devmode = asDevmode(out);
    ASSERT_EQ(devmode.dmSize, 220);
    EXPECT_EQ(devmode.dmDriverExtra, kDevmodeSize - 220);
    const BYTE expectedStart[] = {0x51, 0x5A, 0x51, 0x5A, 152, 0};
    EXPECT_EQ(std::memcmp(out.data() + 220, expectedStart, sizeof expectedStart), 0);
    // Checks offsets 226 to 371, the rest of the 152 bytes. Since the buffer began as 0xCD, each
    // zero was written by the call.
    for (size_t i = 220 + sizeof expectedStart; i < 220 + 152; ++i)
        ASSERT_EQ(out[i], 0) << i;
}

TEST_F(Pdui5Library, ConvertDevModeAnswersEachModeAsTheSpoolerExpects) {
    const auto convert = entry<ConvertDevMode>("DrvConvertDevMode");
    std::vector<BYTE> out(kDevmodeSize, 0);
    struct Case {
        const char* what;
        DWORD mode;
        LONG needed;
        BOOL answer;
        DWORD error;
        LONG neededAfter;
    };
    // `needed` goes in as the buffer's size and comes back as the size required: 100 is refused
    // and becomes 1172.
    const Case cases[] = {
        {"defaults into a small buffer", CDM_DRIVER_DEFAULT, 100, FALSE, ERROR_INSUFFICIENT_BUFFER, 1172},
        {"defaults", CDM_DRIVER_DEFAULT, 1172, TRUE, 0, 1172},
        {"the old format leaves the error", CDM_CONVERT351, 1172, FALSE, 12345, 1172},
    };
    for (const Case& c : cases) {
        // A marker value: the last case expects to find 12345 again, so a call that set any other
        // error would show.
        SetLastError(12345);
        LONG needed = c.needed;
        EXPECT_EQ(convert(kPrinter, nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &needed, c.mode), c.answer)
            << c.what;
        if (!c.answer) {
            EXPECT_EQ(GetLastError(), c.error) << c.what;
        }
        EXPECT_EQ(needed, c.neededAfter) << c.what;
    }
    EXPECT_EQ(asDevmode(out).dmSize + asDevmode(out).dmDriverExtra, kDevmodeSize);

    DEVMODEW publicOnly = asDevmode(out);
    // DrvDocumentProperties merges an input of this shape, but CDM_CONVERT refuses one without its
    // private part.
    publicOnly.dmDriverExtra = 0;
    LONG needed = kDevmodeSize;
    SetLastError(0);
    EXPECT_FALSE(convert(kPrinter, &publicOnly, reinterpret_cast<DEVMODEW*>(out.data()), &needed, CDM_CONVERT));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Pdui5Library, ArgumentChecksAnswerBeforeAnySession) {
    // Cleared first, so that the error read afterwards must come from the refused call.
    SetLastError(0);
    EXPECT_FALSE(entry<UpgradePrinter>("DrvUpgradePrinter")(2, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(entry<PropertySheets>("DrvDocumentPropertySheets")(nullptr, 0), -1);
    EXPECT_EQ(entry<PropertySheets>("DrvDevicePropertySheets")(nullptr, 0), -1);
    EXPECT_FALSE(entry<QueryPrint>("DevQueryPrintEx")(nullptr));
    EXPECT_EQ(entry<DocumentEvent>("DrvDocumentEvent")(fPrinter, nullptr, 2, 0, nullptr, 0, nullptr), -1)
        << "a printer handle that never saw CREATEDCPRE";
}

TEST_F(Pdui5Library, DeviceCapabilitiesOfTheModel) {
    const auto capabilities = entry<DeviceCapabilities>("DrvDeviceCapabilities");
    const DWORD count = capabilities(fPrinter, kPrinter, DC_PAPERS, nullptr, nullptr);
    ASSERT_GT(count, 0u);
    // Also stops a failure answer of 0xFFFFFFFF before it is used as a vector size.
    ASSERT_LT(count, 1000u);
    std::vector<WORD> papers(count);
    EXPECT_EQ(capabilities(fPrinter, kPrinter, DC_PAPERS, papers.data(), nullptr), count);
    EXPECT_EQ(papers.back(), 256);

    // The record is a 2-byte word and three 512-byte text fields at 2, 514 and 1026, which makes
    // 1538. The 16 bytes behind it reveal a write past the end.
    std::vector<BYTE> record(1538 + 16, 0xEE);
    EXPECT_EQ(capabilities(fPrinter, kPrinter, 0x5048, nullptr, nullptr), 1538u);
    EXPECT_EQ(capabilities(fPrinter, kPrinter, 0x5048, record.data(), nullptr), 1538u);
    EXPECT_EQ(record[0] | record[1] << 8, 0x5049);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 2), "ZQGDI6");
    // The six characters fill offsets 2 to 7 and the NUL is at 8, so offset 9 must still hold the
    // caller's 0xEE.
    EXPECT_EQ(record[2 + 7], 0xEE) << "the caller's bytes after the NUL stay";
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 514), "syshnts.hlp");
    EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 1026), "hints_system");
    EXPECT_EQ(record[1538], 0xEE);

    EXPECT_EQ(capabilities(fPrinter, kPrinter, DC_SIZE, nullptr, nullptr), 220u);
    EXPECT_EQ(capabilities(fPrinter, kPrinter, DC_EXTRA, nullptr, nullptr), kDevmodeSize - 220);
    // Capabilities this library does not answer; DC_NUP (33) and DC_PRINTRATEUNIT (27) are among
    // them.
    for (const WORD index : {19, 25, 26, 27, 28, 29, 30, 31, 33, 35})
        EXPECT_EQ(capabilities(fPrinter, kPrinter, index, nullptr, nullptr), GDI_ERROR) << index;
}

TEST_F(Pdui5Library, ResolutionsSkipRepeatsAndNeverStartWithZero) {
    const auto capabilities = entry<DeviceCapabilities>("DrvDeviceCapabilities");
    const DWORD count = capabilities(fPrinter, kPrinter, DC_ENUMRESOLUTIONS, nullptr, nullptr);
    ASSERT_GT(count, 0u);
    ASSERT_LT(count, 100u);
    // Each resolution takes two values, x and then y.
    std::vector<LONG> pairs(2 * count);
    EXPECT_EQ(capabilities(fPrinter, kPrinter, DC_ENUMRESOLUTIONS, pairs.data(), nullptr), count);
    // Starting from 0, 0 lets one comparison cover both rules: a first pair of zeros counts as a
    // repeat. Only neighbours are compared, so 600, 300, 600 would pass.
    LONG previousX = 0, previousY = 0;
    for (DWORD i = 0; i < count; ++i) {
        EXPECT_FALSE(pairs[2 * i] == previousX && pairs[2 * i + 1] == previousY) << i;
        previousX = pairs[2 * i];
        previousY = pairs[2 * i + 1];
    }
}

}  // namespace

// The two user-interface libraries as the spooler and applications use
// them: the property sheets of each personality opened and closed with OK
// and Cancel, both libraries serving one process, a DC made without a
// DEVMODE, and two DCs' document events on two threads at once.
#include "platform/gdi/device_context.h"
#include "platform/gdi/devmode.h"
#include "platform/spooler/driver_ui_records.h"
#include "platform/spooler/printers.h"
#include "platform/user/property_sheet.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/module_loader.h"
#include "platform/win32/wait_clock.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using DocumentProperties = LONG (*)(HWND, HANDLE, const WCHAR*, DEVMODEW*, DEVMODEW*, DWORD);
using PrinterPropertiesEntry = BOOL (*)(HWND, HANDLE);
using DocumentEvent = int (*)(HANDLE, HDC, int, ULONG, void*, ULONG, void*);
using DeviceCapabilities = DWORD (*)(HANDLE, const WCHAR*, WORD, void*, const DEVMODEW*);

constexpr DWORD kLibrariesHoldInterval = 500;
constexpr DWORD kLibrariesDevmodeSize = 1172;
constexpr DWORD kPromptForOutput = DM_PROMPT | DM_OUT_BUFFER;
constexpr int kDocumentPages = 4;
constexpr int kPaperPage = 2;
constexpr int kPaperSizeList = 2015;
constexpr LONG kPageSize = 1000;
constexpr int kPortNameEscape = 0x303EB8E8;
constexpr const WCHAR* kPrinter = u"Office Laser";

std::mutex gEscapesLock;
std::vector<int> gEscapes;

/// Each page of the sheet shown in turn, then the closing button.
SheetScript visitEveryPage(int pages, SheetStep close) {
    SheetScript script;
    for (int page = 0; page < pages; ++page)
        script.steps.push_back(SheetStep::selectPage(page));
    script.steps.push_back(std::move(close));
    return script;
}

/// The document sheet's pages shown, another paper size chosen on the
/// Paper page (the settings the pages' code makes then live in the
/// sheet's record), then the closing button.
SheetScript changePaperSize(SheetStep close) {
    SheetScript script = visitEveryPage(kDocumentPages, SheetStep::selectPage(kPaperPage));
    script.steps.push_back(SheetStep::selectItem(kPaperSizeList, 1));
    script.steps.push_back(std::move(close));
    return script;
}

class UILibraries : public ::testing::Test {
protected:
    void SetUp() override {
        pinWaitClock();
        fRoot = std::make_unique<TemporaryRoot>();
        PrinterDeviceDescription device;
        device.width = kPageSize;
        device.height = kPageSize;
        device.escape = [](HDC, int code, int, const char*, int, char*) {
            const std::lock_guard<std::mutex> guard(gEscapesLock);
            gEscapes.push_back(code);
            return 0;
        };
        registerPrinterDevice(u"UI libraries DC", device);
        gEscapes.clear();
        takeSheetRecords();
    }
    void TearDown() override {
        for (HMODULE module : fModules)
            FreeLibrary(module);
        // Each library ends its own hold after two quiet intervals.
        const size_t intervals = 2 * fModules.size();
        for (size_t interval = 0; interval < intervals && awaitPendingWaits(1); ++interval)
            advanceWaitClock(kLibrariesHoldInterval);
        EXPECT_FALSE(awaitPendingWaits(1)) << "a hold outlasted two intervals";
        unpinWaitClock();
        for (HANDLE printer : fPrinters)
            ClosePrinter(printer);
        unregisterPrinterDevice(u"UI libraries DC");
        fRoot.reset();
    }

    /// Installs the printer over the data file; false when it cannot be.
    bool install(const char* dataFile) {
        InstalledPrinter printer;
        printer.dataFile = widenText(dataFile, CP_UTF8);
        return installPrinter(printer);
    }
    HANDLE open() {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(kPrinter, &printer, &defaults));
        fPrinters.push_back(printer);
        return printer;
    }
    HMODULE load(const char* path) {
        HMODULE module = LoadLibraryW(widenText(path, CP_UTF8).c_str());
        EXPECT_NE(module, nullptr) << path;
        fModules.push_back(module);
        return module;
    }
    template <class Function>
    static Function entry(HMODULE module, const char* name) {
        return reinterpret_cast<Function>(GetProcAddress(module, name));
    }

    /// The document sheet closed with `close`: DrvDocumentProperties'
    /// answer.
    static LONG documentSheet(HMODULE module, HANDLE printer, SheetStep close) {
        queueSheetScript(changePaperSize(std::move(close)));
        std::vector<BYTE> out(kLibrariesDevmodeSize);
        return entry<DocumentProperties>(module, "DrvDocumentProperties")(
            nullptr, printer, kPrinter, reinterpret_cast<DEVMODEW*>(out.data()), nullptr, kPromptForOutput);
    }
    /// The device sheet closed with `close`: PrinterProperties' answer.
    static BOOL deviceSheet(HMODULE module, HANDLE printer, SheetStep close) {
        queueSheetScript(visitEveryPage(1, std::move(close)));
        return entry<PrinterPropertiesEntry>(module, "PrinterProperties")(nullptr, printer);
    }

    /// A job on a DC made without a DEVMODE, event by event: the answers
    /// of CREATEDCPRE, CREATEDCPOST, STARTDOC, STARTPAGE, ENDPAGE, ENDDOC,
    /// ENDDOCPOST and DELETEDC.
    static std::vector<int> jobWithoutDevmode(HMODULE module, HANDLE printer) {
        const auto event = entry<DocumentEvent>(module, "DrvDocumentEvent");
        HDC dc = CreateDCW(nullptr, u"UI libraries DC", nullptr, nullptr);
        std::u16string device = u"UI libraries DC";
        DOCEVENT_CREATEDCPRE request{nullptr, device.data(), nullptr, FALSE};
        DEVMODEW* copy = reinterpret_cast<DEVMODEW*>(0x1);
        std::vector<int> answers;
        answers.push_back(event(printer, dc, DOCUMENTEVENT_CREATEDCPRE, sizeof request, &request, sizeof copy, &copy));
        // No copy was handed out (-2 says one was).
        answers.push_back(copy == nullptr
                              ? event(printer, dc, DOCUMENTEVENT_CREATEDCPOST, sizeof copy, &copy, 0, nullptr)
                              : -2);
        const DOCINFOW document{sizeof(DOCINFOW), u"without a DEVMODE", nullptr, nullptr, 0};
        const DOCINFOW* record = &document;
        answers.push_back(event(printer, dc, DOCUMENTEVENT_STARTDOC, sizeof record, &record, 0, nullptr));
        for (const int step : {DOCUMENTEVENT_STARTPAGE, DOCUMENTEVENT_ENDPAGE, DOCUMENTEVENT_ENDDOC,
                               DOCUMENTEVENT_ENDDOCPOST, DOCUMENTEVENT_DELETEDC})
            answers.push_back(event(printer, dc, step, 0, nullptr, 0, nullptr));
        DeleteDC(dc);
        return answers;
    }

    std::unique_ptr<TemporaryRoot> fRoot;
    std::vector<HANDLE> fPrinters;
    std::vector<HMODULE> fModules;
};

const std::vector<int> kJobAnswers = {1, 1, 1, 1, 1, 0, 0, 0};

class Pdui6Sheets : public UILibraries, public ::testing::WithParamInterface<const char*> {};

// The PCL XL printer names pdui6 for its sheets; pdui6 on a printer whose
// data file names pdui5 loads that sibling for the pages, whose settings
// outlive the pages until the sheet's record goes.
TEST_P(Pdui6Sheets, CloseWithOkAndCancel) {
    ASSERT_TRUE(install(GetParam()));
    HANDLE printer = open();
    HMODULE pdui6 = load(kPdui6Path);
    EXPECT_EQ(documentSheet(pdui6, printer, SheetStep::ok()), IDOK);
    EXPECT_EQ(documentSheet(pdui6, printer, SheetStep::cancel()), IDCANCEL);
    EXPECT_TRUE(deviceSheet(pdui6, printer, SheetStep::ok()));
    EXPECT_FALSE(deviceSheet(pdui6, printer, SheetStep::cancel()));
    const std::vector<SheetRecord> records = takeSheetRecords();
    ASSERT_EQ(records.size(), 4u);
    for (const SheetRecord& record : records)
        EXPECT_FALSE(record.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(ModelFiles, Pdui6Sheets, ::testing::Values(kPclxlModelFile, kModelFile));

TEST_F(UILibraries, Pdui5AndPdui6ServeOneProcessSideBySide) {
    ASSERT_TRUE(install(kPclxlModelFile));
    HANDLE printer = open();
    HMODULE pdui5 = load(kPdui5Path);
    HMODULE pdui6 = load(kPdui6Path);
    ASSERT_NE(pdui5, pdui6);
    constexpr DWORD kNoAnswer = 0xFFFFFFFF;
    for (const auto& [module, nup] : {std::pair{pdui6, 5u}, std::pair{pdui5, kNoAnswer}, std::pair{pdui6, 5u}}) {
        DWORD choices[5] = {};
        EXPECT_EQ(entry<DeviceCapabilities>(module, "DrvDeviceCapabilities")(printer, kPrinter, DC_NUP, choices,
                                                                           nullptr),
                  nup);
        EXPECT_EQ(documentSheet(module, printer, SheetStep::ok()), IDOK);
        EXPECT_EQ(jobWithoutDevmode(module, printer), kJobAnswers);
    }
}

TEST_F(UILibraries, ADcMadeWithoutADevmodeRunsItsWholeJob) {
    ASSERT_TRUE(install(kModelFile));
    HANDLE printer = open();
    HMODULE pdui5 = load(kPdui5Path);
    EXPECT_EQ(jobWithoutDevmode(pdui5, printer), kJobAnswers);
    // The job strings went out on the DC, the printer's port among them.
    const std::lock_guard<std::mutex> guard(gEscapesLock);
    EXPECT_NE(std::find(gEscapes.begin(), gEscapes.end(), kPortNameEscape), gEscapes.end());
}

// GDI sends each DC's events on the thread that made the DC: two
// applications' threads print at once, each on its own printer handle.
TEST_F(UILibraries, TwoThreadsPrintThroughOneLibraryAtOnce) {
    ASSERT_TRUE(install(kModelFile));
    HANDLE first = open();
    HANDLE second = open();
    HMODULE pdui5 = load(kPdui5Path);
    std::vector<int> firstAnswers;
    std::vector<int> secondAnswers;
    std::thread one([&] { firstAnswers = jobWithoutDevmode(pdui5, first); });
    std::thread two([&] { secondAnswers = jobWithoutDevmode(pdui5, second); });
    one.join();
    two.join();
    EXPECT_EQ(firstAnswers, kJobAnswers);
    EXPECT_EQ(secondAnswers, kJobAnswers);
}

}  // namespace

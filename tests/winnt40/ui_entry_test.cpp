// The entry points over sessions that record their calls: each export
// reaches one operation with the caller's arguments, answers its no-session
// value when no session opens, and the document events keep one session
// per printer handle from CREATEDCPRE to DELETEDC.
#include "framework/device/driver_server.h"
#include "platform/gdi/devmode.h"
#include "platform/win32/error_codes.h"
#include "tests/winnt40/ui_fixture.h"
#include "winnt/services/extension_registration_export.h"
#include "winnt/services/printer_record_nt.h"
#include "winnt40/ui_entry.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Filled by the spy sessions, one line per operation in call order. It is global because the
// factory creates the sessions and the tests never hold one.
std::vector<std::string> gCalls;
// What the spy answers to document events; a step sets it to act out a session that accepts,
// declines or fails.
int gEventAnswer = 1;

// Joins the operation and its values with spaces. Comparisons arrive as bool and print as 1 or 0,
// so deviceCapabilities with index 2 and both pointers right reads "deviceCapabilities 2 1 1".
template <class... Values>
void record(const char* operation, Values... values) {
    std::ostringstream line;
    line << operation;
    ((line << ' ' << values), ...);
    gCalls.push_back(line.str());
}

// This and the next three are made-up addresses that the spies only compare and never read
// through. They all differ, so arguments passed in the wrong order are recorded as 0.
const void* const kOutput = reinterpret_cast<const void*>(0x1000);
DEVMODEW* const kDevmode = reinterpret_cast<DEVMODEW*>(0x2000);
DEVMODEW* const kDevmodeIn = reinterpret_cast<DEVMODEW*>(0x3000);
HWND const kWindow = reinterpret_cast<HWND>(0x4000);

// Apart from documentEvent, each operation answers its own number from 11 to 19, so a test can
// tell which one an export reached and that the answer came back unchanged. This holds for the
// BOOL operations too: 14 must not be turned into TRUE.
class SpySession : public GUISession {
public:
    using GUISession::GUISession;

    DWORD deviceCapabilities(HANDLE, const WCHAR*, WORD index, void* output, const DEVMODEW* devmode) override {
        record("deviceCapabilities", index, output == kOutput, devmode == kDevmode);
        return 11;
    }
    LONG documentProperties(HWND window, HANDLE, const WCHAR*, DEVMODEW* out, DEVMODEW* in, DWORD mode) override {
        record("documentProperties", window == kWindow, out == kDevmode, in == kDevmodeIn, mode);
        return 12;
    }
    LONG advancedDocumentProperties(HWND window, HANDLE, const WCHAR*, DEVMODEW* out, DEVMODEW* in) override {
        record("advancedDocumentProperties", window == kWindow, out == kDevmode, in == kDevmodeIn);
        return 13;
    }
    BOOL printerProperties(HWND window, HANDLE) override {
        record("printerProperties", window == kWindow);
        return 14;
    }
    BOOL convertDevMode(const WCHAR*, const DEVMODEW* in, DEVMODEW* out, LONG* needed, DWORD mode) override {
        record("convertDevMode", in == kDevmodeIn, out == kDevmode, *needed, mode);
        return 15;
    }
    BOOL devQueryPrintEx(DEVQUERYPRINT_INFO* info) override {
        record("devQueryPrintEx", info->cchErrorStr);
        return 16;
    }
    BOOL upgradePrinter(DWORD level, DRIVER_UPGRADE_INFO_1W*) override {
        record("upgradePrinter", level);
        return 17;
    }
    BOOL printerEvent(const WCHAR*, int event, DWORD flags, LPARAM lParam) override {
        record("printerEvent", event, flags, lParam);
        return 18;
    }
    int documentEvent(HANDLE, HDC, int escape, ULONG inSize, void*, ULONG outSize, void*) override {
        record("documentEvent", escape, inSize, outSize);
        return gEventAnswer;
    }
    LONG documentPropertySheets(PROPSHEETUI_INFO* info, LPARAM) override {
        record("documentPropertySheets", info ? info->Reason : -1);
        return 19;
    }
};

class SpyFactory : public GUIOSFactoryNT {
public:
    // Needs the NT kind of printer record for its handle and names; any other record gives null,
    // which means no session.
    GPrinterInstance* createSession(const GPrinterRecord& record) override {
        const auto* given = dynamic_cast<const GPrinterRecordNT*>(&record);
        return given ? new SpySession(given->printerHandle(), given->printerName(), given->driverName(),
                                      given->portName())
                     : nullptr;
    }
};

class UIEntries : public UILayerTest {
protected:
    void SetUp() override {
        gCalls.clear();
        gEventAnswer = 1;
        // Nothing here keeps the pointer, so the base class has to make the factory known. It is
        // created before the base set-up runs.
        new SpyFactory;
        UILayerTest::SetUp();
    }
    DWORD sessions() const { return GDriverServer::instance()->sessionCount(); }
};

TEST_F(UIEntries, EachExportCallsItsSessionOperationWithTheCallersArguments) {
    ASSERT_TRUE(installModelPrinter());
    HANDLE printer = fPrinter;
    std::u16string name = kPrinter;
    std::u16string oldDirectory = u"C:\\old";
    DRIVER_UPGRADE_INFO_1W upgrade{name.data(), oldDirectory.data()};
    // The 77 is there to be recognised in the recorded line; the message pointer is null and the
    // spy writes nothing to it.
    DEVQUERYPRINT_INFO query{sizeof(DEVQUERYPRINT_INFO), 1, printer, nullptr, nullptr, 77, 0};
    // Gives the property-sheet export its printer handle and name through the LPARAM, since that
    // call passes a null info.
    DOCUMENTPROPERTYHEADER header{sizeof(DOCUMENTPROPERTYHEADER), 0, printer, kPrinter, nullptr, nullptr, 0, 0};
    struct Case {
        std::function<LONG()> call;
        LONG answer;
        const char* operation;
    };
    const Case cases[] = {
        {[&] { return static_cast<LONG>(DrvDeviceCapabilities(printer, kPrinter, 2,
                                                              const_cast<void*>(kOutput), kDevmode)); },
         11, "deviceCapabilities 2 1 1"},
        {[&] { return DrvDocumentProperties(kWindow, printer, kPrinter, kDevmode, kDevmodeIn, 10); }, 12,
         "documentProperties 1 1 1 10"},
        {[&] { return DrvAdvancedDocumentProperties(kWindow, printer, kPrinter, kDevmode, kDevmodeIn); }, 13,
         "advancedDocumentProperties 1 1 1"},
        {[&] { return static_cast<LONG>(PrinterProperties(kWindow, printer)); }, 14, "printerProperties 1"},
        {[&] {
             // The 321 must show up in the recorded line, which proves that the session sees the
             // caller's own value.
             LONG needed = 321;
             return static_cast<LONG>(DrvConvertDevMode(kPrinter, kDevmodeIn, kDevmode, &needed, 4));
         },
         15, "convertDevMode 1 1 321 4"},
        {[&] { return static_cast<LONG>(DevQueryPrintEx(&query)); }, 16, "devQueryPrintEx 77"},
        {[&] { return static_cast<LONG>(DrvUpgradePrinter(1, reinterpret_cast<BYTE*>(&upgrade))); }, 17,
         "upgradePrinter 1"},
        {[&] { return static_cast<LONG>(DrvPrinterEvent(kPrinter, 3, 5, 7)); }, 18, "printerEvent 3 5 7"},
        {[&] { return DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)); }, 19,
         "documentPropertySheets -1"},
    };
    for (const Case& c : cases) {
        // Emptied per case, so that comparing with a one-line list also proves that no second
        // operation was called.
        gCalls.clear();
        EXPECT_EQ(c.call(), c.answer) << c.operation;
        EXPECT_EQ(gCalls, std::vector<std::string>{c.operation});
        EXPECT_EQ(sessions(), 0u) << "each call gives its session back: " << c.operation;
    }
}

TEST_F(UIEntries, WithoutASessionTheExportsAnswerTheirOwnFailures) {
    // This test installs no printer, so neither this handle nor the name can lead to a session.
    HANDLE printer = reinterpret_cast<HANDLE>(0x99);
    std::u16string name = u"Nobody";
    std::u16string oldDirectory = u"C:\\old";
    DRIVER_UPGRADE_INFO_1W upgrade{name.data(), oldDirectory.data()};
    DEVQUERYPRINT_INFO query{sizeof(DEVQUERYPRINT_INFO), 1, printer, nullptr, nullptr, 0, 0};
    LONG needed = 0;
    // Set once before all the calls and read after the last one, so it covers the whole series.
    SetLastError(4242);
    EXPECT_EQ(DrvDeviceCapabilities(printer, u"Nobody", 2, nullptr, nullptr), 0u);
    EXPECT_EQ(DrvDocumentProperties(nullptr, printer, u"Nobody", nullptr, nullptr, 0), 0);
    EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, printer, u"Nobody", nullptr, nullptr), 0);
    EXPECT_EQ(PrinterProperties(nullptr, printer), FALSE);
    EXPECT_EQ(DrvConvertDevMode(u"Nobody", nullptr, nullptr, &needed, 4), FALSE);
    EXPECT_EQ(DevQueryPrintEx(&query), FALSE);
    EXPECT_EQ(DrvUpgradePrinter(1, reinterpret_cast<BYTE*>(&upgrade)), FALSE);
    EXPECT_EQ(DrvPrinterEvent(u"Nobody", 3, 0, 0), FALSE);
    // The failure values differ by export: -1 here and 1 for the extension call below, while the
    // others give 0 or FALSE.
    EXPECT_EQ(DrvDocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, 0, nullptr, 0, nullptr), -1);
    EXPECT_EQ(ZQDrv_RegisterExtension("Nobody", 0, "ext.dll", 0), 1);
    EXPECT_EQ(GetLastError(), 4242u) << "a missing session leaves the last error alone";
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(UIEntries, UpgradeAtLevelTwoIsRefusedBeforeAnySessionOpens) {
    // With the printer installed a session could be opened, so the refusals must come from the
    // check of the arguments.
    ASSERT_TRUE(installModelPrinter());
    std::u16string name = kPrinter;
    std::u16string oldDirectory = u"C:\\old";
    DRIVER_UPGRADE_INFO_1W upgrade{name.data(), oldDirectory.data()};
    DRIVER_UPGRADE_INFO_1W noDirectory{name.data(), nullptr};
    for (const auto& [level, info] : {std::pair<DWORD, DRIVER_UPGRADE_INFO_1W*>{2, &upgrade}, {1, &noDirectory},
                                      {1, nullptr}}) {
        SetLastError(0);
        EXPECT_EQ(DrvUpgradePrinter(level, reinterpret_cast<BYTE*>(info)), FALSE) << level;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(sessions(), 0u);
}

TEST_F(UIEntries, DocumentEventsKeepOneSessionPerPrinterHandle) {
    ASSERT_TRUE(installModelPrinter());
    HANDLE printer = fPrinter;
    // No session is ever opened for this handle, so an event on it shows that sessions are found
    // by handle and not shared.
    HANDLE other = reinterpret_cast<HANDLE>(0x77);
    const auto event = [&](HANDLE handle, int escape) {
        return DrvDocumentEvent(handle, nullptr, escape, 1, nullptr, 2, nullptr);
    };
    struct Step {
        const char* what;
        HANDLE handle;
        int escape;
        // What the spy would answer if reached. Where this is 1 and the expected answer is -1, the
        // -1 came from the export itself.
        int sessionAnswer;
        int answer;
        DWORD sessionsAfter;
    };
    // The steps build on each other and must stay in order. A repeated CREATEDCPRE leaves the
    // count at 1, since the earlier session is given back. After a CREATEDCPRE answered 0 or -1
    // the count is 0 and the next event gets -1, although the spy would have answered 1. In the
    // last two steps 0x10000 and 0x20000 lie above the low 16 bits and make no difference.
    const Step steps[] = {
        {"an event before CREATEDCPRE", printer, 2, 1, -1, 0},
        {"CREATEDCPRE opens a session", printer, DOCUMENTEVENT_CREATEDCPRE, 1, 1, 1},
        {"a repeated CREATEDCPRE gives the first back", printer, DOCUMENTEVENT_CREATEDCPRE, 1, 1, 1},
        {"another handle knows no session", other, 2, 1, -1, 1},
        {"a later event reaches the session", printer, 2, 5, 5, 1},
        {"DELETEDC gives it back", printer, DOCUMENTEVENT_DELETEDC, 1, 1, 0},
        {"after DELETEDC there is none", printer, 2, 1, -1, 0},
        {"CREATEDCPRE answered 0 keeps nothing", printer, DOCUMENTEVENT_CREATEDCPRE, 0, 0, 0},
        {"so the next event finds nothing", printer, 2, 1, -1, 0},
        {"a refused CREATEDCPRE keeps nothing either", printer, DOCUMENTEVENT_CREATEDCPRE, -1, -1, 0},
        {"nor does the event after it", printer, 2, 1, -1, 0},
        {"the high bits of the escape are ignored", printer, 0x10000 | DOCUMENTEVENT_CREATEDCPRE, 1, 1, 1},
        {"and DELETEDC likewise", printer, 0x20000 | DOCUMENTEVENT_DELETEDC, 1, 1, 0},
    };
    for (const Step& step : steps) {
        gEventAnswer = step.sessionAnswer;
        EXPECT_EQ(event(step.handle, step.escape), step.answer) << step.what;
        EXPECT_EQ(sessions(), step.sessionsAfter) << step.what;
    }
}

}  // namespace

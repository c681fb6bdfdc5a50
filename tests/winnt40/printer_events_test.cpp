// The printer events through the library: a printer the spooler has just
// installed is set up (default watermarks, settings and forms stored), with
// the pause the spooler needs taken on the wait clock; the other events
// answer as the spooler expects.
#include "framework/core/persistent.h"
#include "framework/device/driver_server.h"
#include "framework/settings/setting_ids.h"
#include "platform/spooler/driver_ui_records.h"
#include "platform/spooler/printers.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/threads.h"
#include "platform/win32/wait_clock.h"
#include "tests/winnt40/ui_fixture.h"
#include "winnt/services/printer_record_nt.h"
#include "winnt40/ui_data.h"
#include "winnt40/ui_entry.h"

#include <vector>

namespace {

class PrinterEvents : public UILayerTest {
protected:
    void SetUp() override {
        UILayerTest::SetUp();
        ASSERT_TRUE(installModelPrinter());
    }

    /// The number of watermarks in the document settings of a new session.
    DWORD storedWatermarks() {
        DWORD handle = 0;
        GUISession* session = GDriverServer::instance()->openSession(
            std::make_unique<GPrinterRecordNT>(fPrinter, kPrinter, nullptr), handle);
        if (!session)
            return 0;
        GUIData* record = session->createUIData();
        const MPersistent* options =
            record ? record->documentSettings->findById(setting::printerOptionsGroup) : nullptr;
        const MPersistent* list = options ? options->findById(setting::watermarkList) : nullptr;
        const DWORD count = list ? list->entries() : 0;
        session->deleteUIData(record);
        GDriverServer::instance()->closeSession(handle);
        return count;
    }

    bool printerHasDevmode() {
        DWORD needed = 0;
        GetPrinterW(fPrinter, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        if (needed < sizeof(PRINTER_INFO_2W) || !GetPrinterW(fPrinter, 2, buffer.data(), needed, &needed))
            return false;
        return reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode != nullptr;
    }
};

DWORD initialize(void* answer) {
    *static_cast<BOOL*>(answer) = DrvPrinterEvent(u"Office Laser", PRINTER_EVENT_INITIALIZE, 0, 0);
    return 0;
}

TEST_F(PrinterEvents, InitializeStoresTheWatermarksAndSettingsAfterTheSpoolersPause) {
    ASSERT_EQ(storedWatermarks(), 0u);
    ASSERT_FALSE(printerHasDevmode());
    pinWaitClock();
    BOOL answer = FALSE;
    HANDLE thread = CreateThread(nullptr, 0, initialize, &answer, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(awaitPendingWaits(1));
    advanceWaitClock(2999);
    EXPECT_TRUE(awaitPendingWaits(1)) << "still pausing";
    advanceWaitClock(1);
    joinCreatedThreads();
    CloseHandle(thread);
    unpinWaitClock();
    EXPECT_EQ(answer, TRUE);
    EXPECT_TRUE(printerHasDevmode());
    EXPECT_EQ(storedWatermarks(), 4u);
}

TEST_F(PrinterEvents, TheOtherEventsAnswerAsTheSpoolerExpects) {
    struct Case {
        int event;
        BOOL answer;
    };
    for (const Case& c : {Case{PRINTER_EVENT_ADD_CONNECTION, TRUE}, Case{PRINTER_EVENT_DELETE_CONNECTION, TRUE},
                          Case{PRINTER_EVENT_DELETE, TRUE}, Case{PRINTER_EVENT_CACHE_REFRESH, TRUE},
                          Case{PRINTER_EVENT_CACHE_DELETE, TRUE}, Case{99, FALSE}})
        EXPECT_EQ(DrvPrinterEvent(kPrinter, c.event, 0, 0), c.answer) << c.event;
    EXPECT_FALSE(printerHasDevmode()) << "only the set-up stores settings";
}

}  // namespace

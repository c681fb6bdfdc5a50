/*
 * Builds a complete printer environment around each test and dismantles it afterwards. SetUp
 * installs the printer, enables the driver and calls open(), which fills the first fPdevs entry,
 * the one fMain refers to. A test then calls ready() to get a locked surface, and the job helpers
 * run a page through fMain. The spooler's document and the device's document are separate: the
 * spooler's is started first and ended last.
 */
#include "tests/winnt/device/render_device_nt_fixture.h"

#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "pipeline/printer.h"
#include "platform/gdi/engine_devices.h"
#include "platform/gdi/palettes.h"
#include "platform/gdi/surfaces.h"
#include "platform/spooler/print_jobs.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/local_time.h"
#include "tests/platform/installed_printer.h"
#include "tests/support/build_paths.h"
#include "winnt/services/printer_record_nt.h"
#include "framework/services/os_factory.h"
#include "winnt/ddi/driver_entry.h"

#include <fstream>
#include <sstream>

void RenderDeviceNTTest::SetUp() {
    EveryClassRegistered::SetUp();
    InstalledPrinter printer;
    printer.dataFile = widenText(modelFile(), CP_UTF8);
    printer.port = u"FILE:";
    // A failed assertion leaves SetUp at once and the test body is skipped, but TearDown still
    // runs, which is why it checks each handle of a Pdev before releasing it.
    ASSERT_TRUE(installPrinter(printer));
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &fPrinter, nullptr));
    // SYSTEMTIME has the weekday third, before the day of the month: 6 is Saturday and the 12
    // after it is the day.
    pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
    delete GOSFactory::instance();
    DRVENABLEDATA data{};
    ASSERT_EQ(DrvEnableDriver(DDI_DRIVER_VERSION_NT5, sizeof data, &data), TRUE);
    fServer = GDriverServer::instance();
    ASSERT_NE(fServer, nullptr);
    ASSERT_NE(open().device, nullptr);
}

const char* RenderDeviceNTTest::modelFile() const {
    return kModelFile;
}

// Releases in reverse order of acquisition: the surface lock, the surface, the PDEV, the palette,
// then the engine device. It goes by pdev.device and not record.device, so each object is disabled
// once even after a reset has exchanged the records.
void RenderDeviceNTTest::TearDown() {
    for (Pdev& pdev : fPdevs) {
        if (pdev.surfaceObject)
            EngUnlockSurface(pdev.surfaceObject);
        if (pdev.device) {
            pdev.device->disableSurface();
            pdev.device->disablePDEV();
        }
        if (pdev.record.defaultPalette)
            EngDeletePalette(pdev.record.defaultPalette);
        if (pdev.engine)
            deleteEngineDevice(pdev.engine);
    }
    // A test that stops at an assertion can leave the write limit set, so it is lifted here.
    limitWritePrinter({});
    DrvDisableDriver();
    delete GDriverServer::instance();
    delete GOSFactory::instance();
    unpinClock();
    ClosePrinter(fPrinter);
    EveryClassRegistered::TearDown();
}

// fPdevs has two entries and SetUp takes the first, so a test may call this once at most. The
// engine device comes first because the printer record needs it; binding comes last, when the
// record holds its id and device.
RenderDeviceNTTest::Pdev& RenderDeviceNTTest::open() {
    Pdev& pdev = fPdevs[fOpened++];
    pdev.engine = createEngineDevice(fPrinter);
    DWORD handle = 0;
    pdev.device = dynamic_cast<GRenderDeviceNT*>(
        fServer->openDevice(std::make_unique<GPrinterRecordNT>(fPrinter, u"Office Laser", pdev.engine), handle));
    pdev.record.deviceId = static_cast<LONG>(handle);
    pdev.record.device = pdev.device;
    bindEngineDevice(pdev.engine, pdev.record.handle());
    return pdev;
}

ULONG RenderDeviceNTTest::enable(Pdev& pdev, DEVMODEW* devmode) {
    std::u16string port = u"FILE:";
    std::u16string name = u"Office Laser";
    return pdev.device->enablePDEV(&pdev.record, devmode, port.data(), 0, nullptr, sizeof pdev.gdiInfo,
                                   reinterpret_cast<ULONG*>(&pdev.gdiInfo), sizeof pdev.devInfo, &pdev.devInfo,
                                   pdev.engine, name.data(), fPrinter);
}

// A surface that was enabled but could not be locked stays in pdev.device, where TearDown disables
// it.
bool RenderDeviceNTTest::ready(Pdev& pdev, DEVMODEW* devmode) {
    if (enable(pdev, devmode) != 1)
        return false;
    pdev.device->completePDEV(pdev.engine);
    pdev.surface = pdev.device->enableSurface();
    pdev.surfaceObject = pdev.surface ? EngLockSurface(pdev.surface) : nullptr;
    return pdev.surfaceObject != nullptr;
}

DWORD RenderDeviceNTTest::writerId(GRenderDeviceNT& device) {
    GPeripheral* writer = static_cast<GPrinter*>(device.printerPeripheral())->writerStage();
    return writer ? writer->objectId() : 0;
}

std::unique_ptr<MPersistent> RenderDeviceNTTest::replaceWriter(GRenderDeviceNT& device, GPeripheral* stage) {
    auto* printer = static_cast<GPrinter*>(device.printerPeripheral());
    std::unique_ptr<MPersistent> writer(printer->remove(printer->writerStage()));
    printer->add(stage);
    printer->configurationChanged(printer);
    return writer;
}

// jobId is set before the device is asked, so the caller can still end the spooler document after
// a false.
bool RenderDeviceNTTest::startJobPage(DWORD& jobId) {
    jobId = startSpoolerJob();
    return fMain.device->startDoc(nullptr, jobId) && fMain.device->startPage(fMain.surfaceObject);
}

void RenderDeviceNTTest::endJobPage(DWORD jobId) {
    fMain.device->sendPage();
    fMain.device->endDoc(0);
    endSpoolerJob(jobId);
}

// The device must already have a writer, since the new stage is added beneath it.
RecordingStage& RenderDeviceNTTest::watchWriter(GRenderDeviceNT& device) {
    auto* printer = static_cast<GPrinter*>(device.printerPeripheral());
    auto* watcher = new RecordingStage(0);
    watcher->setName("watch");
    printer->writerStage()->add(watcher);
    return *watcher;
}

void RenderDeviceNTTest::setJobDefault(DWORD id, SHORT value, DWORD group) {
    MPersistent* job = fMain.device->configuration()->findById(setting::defaultSettingsSourceGroup)->findById(group);
    const GValueAttribute replacement(value, id);
    if (!job->replaceById(id, &replacement))
        job->add(new GValueAttribute(value, id));
    // The next enable builds the DEVMODE anew from the defaults.
    fMain.device->discardDevmode();
}

DWORD RenderDeviceNTTest::startSpoolerJob() {
    std::u16string name = u"job";
    DOC_INFO_1W info{name.data(), nullptr, nullptr};
    return StartDocPrinterW(fPrinter, 1, reinterpret_cast<BYTE*>(&info));
}

// The job file is read only once the document has ended, and in binary so that no line ending is
// translated. A failed end gives "(not ended)", which cannot be mistaken for the empty string of a
// job without data.
std::string RenderDeviceNTTest::endSpoolerJob(DWORD jobId) {
    if (!EndDocPrinter(fPrinter))
        return "(not ended)";
    std::ifstream file(jobFilePath(jobId), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

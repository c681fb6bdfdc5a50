/*
 * Checks the factory that supplies the render device with its NT services: the platform version,
 * spooler channels, devices made from printer records, and the path of a driver's data file. Most
 * tests call the factory directly, while one goes through the driver server, from an installed
 * printer to a device with its settings loaded. The factory also lives in a process-wide slot read
 * through GOSFactory::instance(), and deleting it empties that slot. Each test that makes a
 * factory therefore deletes it before it ends, so the next one starts with an empty slot.
 */
#include "tests/support/build_paths.h"
#include "winnt/device/render_os_factory_nt.h"

#include "platform/spooler/printers.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/plain_render_device.h"
#include "tests/support/test_printer_instance.h"
#include "framework/device/driver_server.h"
#include "platform/win32/code_pages.h"
#include "tests/winnt/every_class_registered.h"
#include "tests/winnt/recording_device.h"
#include "winnt/services/printer_record_nt.h"

#include <memory>

#include <gtest/gtest.h>

namespace {


TEST(RenderOSFactory, ReportsPlatformThirteenAndTheWindows2000Engine) {
    auto* factory = new GRenderOSFactoryNT;
    const GOSVersion before = factory->osVersion();
    EXPECT_EQ(before.platformCode, 13);
    EXPECT_EQ(before.version, 0x40000u);
    EXPECT_EQ(before.build, 0u);
    // The engine version changes both later answers: the reported version goes from 0x40000 to
    // 0x50000 and the build from 0 to 196608, which is 0x30000. The platform code stays 13.
    factory->setEngineVersion(0x20000);
    const GOSVersion after = factory->osVersion();
    EXPECT_EQ(after.platformCode, 13);
    EXPECT_EQ(after.version, 0x50000u);
    EXPECT_EQ(after.build, 196608u);
    delete factory;
}

TEST(RenderOSFactory, MakesSpoolerChannelsNamedAfterTheDevicesPort) {
    auto* factory = new GRenderOSFactoryNT;
    RecordingDevice device;
    const auto channel = factory->createSpoolerChannel(&device, u"ignored", 1);
    ASSERT_NE(channel, nullptr);
    // The name comes from the device's port; the name passed as the second argument has no effect.
    // A device of another kind, or none, gets no channel.
    EXPECT_EQ(channel->name(), u"FILE:");
    PlainRenderDevice other;
    EXPECT_EQ(factory->createSpoolerChannel(&other, u"ignored", 1), nullptr);
    EXPECT_EQ(factory->createSpoolerChannel(nullptr, u"ignored", 1), nullptr);
    delete factory;
}

TEST(RenderOSFactory, NamesTheChannelAfterThePortTheSpoolerReportsNow) {
    TemporaryRoot root;
    ASSERT_TRUE(installPrinter());
    // Full access is requested because the test later changes the printer's port through this same
    // handle.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &printer, &all));
    GRenderDeviceNT device(printer, u"Office Laser", u"PD Laser", u"FILE:", nullptr);
    auto* factory = new GRenderOSFactoryNT;
    // The device was built with FILE:, but the spooler has the printer on LPT1:, and the spooler's
    // answer wins.
    EXPECT_EQ(factory->createSpoolerChannel(&device, u"ignored", 1)->name(), u"LPT1:");

    // PRINTER_INFO_2W takes pointers to writable text, so the strings are kept in local variables
    // that outlive the SetPrinterW call.
    std::u16string name = u"Office Laser", port = u"USB001", driver = u"PD Laser";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<BYTE*>(&info), 0));
    EXPECT_EQ(factory->createSpoolerChannel(&device, u"ignored", 1)->name(), u"USB001");
    ClosePrinter(printer);
    // Making the channel also updated the device, which was built with FILE: and now reports the
    // new port.
    EXPECT_EQ(device.portName(), u"USB001");
    delete factory;
}

TEST(RenderOSFactory, MakesDevicesFromPrinterRecords) {
    auto* factory = new GRenderOSFactoryNT;
    // The handle and the engine value 8 are made up: they are only carried through the record into
    // the device and compared.
    HANDLE printer = reinterpret_cast<HANDLE>(std::uintptr_t{0x50});
    GPrinterRecordNT record(printer, u"Office Laser", u"PD Laser", u"LPT1:", reinterpret_cast<HDEV>(std::uintptr_t{8}));
    std::unique_ptr<GPrinterInstance> instance(factory->createRenderDevice(record));
    auto* device = dynamic_cast<GRenderDeviceNT*>(instance.get());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->printerName(), u"Office Laser");
    EXPECT_EQ(device->driverName(), u"PD Laser");
    EXPECT_EQ(instance->portName(), u"LPT1:");
    EXPECT_EQ(factory->printerHandle(instance.get()), printer);
    EXPECT_EQ(factory->printerName(instance.get()), u"Office Laser");
    std::u16string name;
    HANDLE handle = nullptr;
    HDEV engine = nullptr;
    device->printerIdentity(name, handle, engine);
    EXPECT_EQ(name, u"Office Laser");
    EXPECT_EQ(handle, printer);
    EXPECT_EQ(engine, reinterpret_cast<HDEV>(std::uintptr_t{8}));

    TestPrinterInstance notADevice;
    EXPECT_EQ(factory->printerHandle(&notADevice), nullptr);
    EXPECT_EQ(factory->printerHandle(nullptr), nullptr);
    // A record type the factory doesn't know. Its comparisons only make the class complete; what
    // counts is that it isn't a GPrinterRecordNT, so no device is made from it.
    struct ForeignRecord : GPrinterRecord {
        int isSame(const GPrinterRecord&) const override { return 0; }
        int isSameDriver(const GPrinterRecord&) const override { return 0; }
        int isSamePrinter(const GPrinterRecord&) const override { return 0; }
    };
    EXPECT_EQ(factory->createRenderDevice(ForeignRecord()), nullptr);
    delete factory;
}

TEST(RenderOSFactory, FindsTheDriversDataFileByHandleOrByName) {
    TemporaryRoot root;
    ASSERT_TRUE(installPrinter());
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &printer, nullptr));
    auto* factory = new GRenderOSFactoryNT;
    // With a null handle the file has to be found by the printer's name; an unknown or empty name
    // gives an empty path, not a failure.
    struct Case {
        const char* what;
        HANDLE handle;
        std::u16string name;
        std::u16string expected;
    };
    const Case cases[] = {
        {"handle", printer, u"Office Laser", u"C:\\drivers\\pdlaser.pmd"},
        {"name only", nullptr, u"Office Laser", u"C:\\drivers\\pdlaser.pmd"},
        {"unknown printer", nullptr, u"Nobody", u""},
        {"no name", nullptr, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GRenderDeviceNT device(c.handle, c.name, u"PD Laser", u"LPT1:", nullptr);
        EXPECT_EQ(factory->settingsFilePath(&device), c.expected);
    }
    TestPrinterInstance notADevice;
    // The name is that of an installed printer, so the empty path below is due to the object not
    // being a render device.
    notADevice.setPrinterName(u"Office Laser");
    EXPECT_EQ(factory->settingsFilePath(&notADevice), u"");
    ClosePrinter(printer);
    delete factory;
}

using RenderOSFactoryWithClasses = EveryClassRegistered;

// The whole path the graphics module takes to a device: the spooler's
// printer, its driver's data file as the build writes it, the driver server.
TEST_F(RenderOSFactoryWithClasses, OpensADeviceFromTheModelsDataFile) {
    TemporaryRoot root;
    InstalledPrinter printer;
    // The installed printer must point at the model's file before installPrinter() runs, since the
    // server reaches the settings through the printer's driver.
    printer.dataFile = widenText(kModelFile, CP_UTF8);
    ASSERT_TRUE(installPrinter(printer));
    // The pointer isn't kept: constructing the factory puts it in the slot, and the end of the
    // test deletes it from there.
    new GRenderOSFactoryNT;
    auto* server = new GDriverServer;
    DWORD handle = 0;
    GRenderDevice* device =
        server->openDevice(std::make_unique<GPrinterRecordNT>(nullptr, u"Office Laser", nullptr), handle);
    auto* deviceNT = dynamic_cast<GRenderDeviceNT*>(device);
    ASSERT_NE(deviceNT, nullptr);
    ASSERT_NE(deviceNT->settingsRoot(), nullptr);
    EXPECT_EQ(deviceNT->settingsRoot()->objectId(), 353u);
    EXPECT_EQ(deviceNT->driverName(), u"PD Laser");
    EXPECT_EQ(server->openDevice(std::make_unique<GPrinterRecordNT>(nullptr, u"Nobody", nullptr), handle), nullptr);
    delete server;
    delete GOSFactory::instance();
}

TEST(RenderOSFactory, IsInstalledOnlyIntoAnEmptySlot) {
    // Removes whatever factory is left in the slot; deleting null does nothing if there is none.
    delete GOSFactory::instance();
    ASSERT_EQ(GOSFactory::instance(), nullptr);
    installRenderFactory();
    GOSFactory* installed = GOSFactory::instance();
    EXPECT_NE(dynamic_cast<GRenderOSFactoryNT*>(installed), nullptr);
    installRenderFactory();
    // The second call must leave the first factory in place, since replacing it would break anyone
    // still holding the pointer.
    EXPECT_EQ(GOSFactory::instance(), installed);
    delete installed;
}

}  // namespace

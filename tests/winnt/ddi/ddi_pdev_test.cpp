/*
 * Enables and disables PDEVs through the DDI functions and checks which devices the driver server
 * then holds. The fixture installs a printer with a real data file, enables the driver over a
 * recording factory and keeps the driver server's instance. Tests go through one helper that makes
 * the enabling call, then compare the returned record, the server's device and the calls the
 * device recorded. The factory's switches make an enable fail or throw, and its lists show whether
 * a device was made anew, reused or deleted.
 */
#include "winnt/ddi/ddi_functions.h"

#include "framework/device/driver_server.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "tests/winnt/every_class_registered.h"
#include "tests/winnt/recording_factory.h"
#include "winnt/ddi/driver_entry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

// Turns a plain number into an engine handle, so that a test can tell by value which enable a
// device is bound to, as with 0x60 and 0x70.
HDEV engine(std::uintptr_t n) {
    return reinterpret_cast<HDEV>(n);
}

/// An enabled driver over the recording platform, with the printer "Office
/// Laser" installed whose driver's data file the driver server accepts.
class DdiPdev : public EveryClassRegistered {
protected:
    // The order matters: the data file exists before the printer that names it, and the printer
    // before it is opened. The server's instance is fetched only once the driver is enabled. A
    // failed assertion returns at once and leaves the later fields null.
    void SetUp() override {
        EveryClassRegistered::SetUp();
        const std::filesystem::path dataFile = fRoot.path() / "pdlaser.pmd";
        ASSERT_TRUE(writeDataFile(dataFile));
        InstalledPrinter printer;
        printer.dataFile = widenText(dataFile.string(), CP_UTF8);
        ASSERT_TRUE(installPrinter(printer));
        ASSERT_TRUE(OpenPrinterW(u"Office Laser", &fPrinter, nullptr));
        fFactory = &RecordingFactory::make();
        DRVENABLEDATA data{};
        ASSERT_EQ(DrvEnableDriver(0x30000, sizeof data, &data), TRUE);
        fServer = GDriverServer::instance();
        ASSERT_NE(fServer, nullptr);
    }
    // Disables the driver even when a test has already done so. The server outlives that call, so
    // it is deleted here, and its devices are gone before the printer handle they were bound to is
    // closed.
    void TearDown() override {
        DrvDisableDriver();
        delete GDriverServer::instance();
        ClosePrinter(fPrinter);
        EveryClassRegistered::TearDown();
    }

    // Static, so that the thread test can call it without a fixture object. The capability
    // buffer's size is passed in bytes: 80 values of 4 bytes make 320. The buffers and strings are
    // locals that end with the call, so only the returned handle can be used afterwards.
    static DHPDEV enable(HANDLE printer, const WCHAR* name, HDEV hdev = engine(0x60)) {
        std::u16string deviceName = name;
        std::u16string logAddress = u"FILE:";
        std::vector<ULONG> caps(80, 0);
        DEVINFO devInfo{};
        return DrvEnablePDEV(nullptr, logAddress.data(), 0, nullptr, static_cast<ULONG>(caps.size() * 4),
                             caps.data(), sizeof devInfo, &devInfo, hdev, deviceName.data(), printer);
    }

    TemporaryRoot fRoot;
    HANDLE fPrinter = nullptr;
    RecordingFactory* fFactory = nullptr;
    GDriverServer* fServer = nullptr;
};

TEST_F(DdiPdev, EnablingOpensTheDeviceAndDisablingClosesIt) {
    const DHPDEV pdev = enable(fPrinter, u"Office Laser");
    ASSERT_NE(pdev, nullptr);
    ASSERT_EQ(fFactory->fDevices.size(), 1u);
    RecordingDevice& device = *fFactory->fDevices[0];
    const GPdevRecord& record = *GPdevRecord::fromHandle(pdev);
    EXPECT_EQ(record.device, &device);
    EXPECT_EQ(fServer->device(static_cast<DWORD>(record.deviceId)), &device);
    EXPECT_EQ(device.deviceId(), record.deviceId);
    EXPECT_EQ(device.printerHandle(), fPrinter);
    EXPECT_EQ(device.driverName(), u"PD Laser");
    ASSERT_EQ(device.operations(), std::vector<std::string>{"enablePDEV"});
    // The record comes first and moves the DDI's own parameters one place on: the engine handle,
    // at index 8 of `DrvEnablePDEV`, is found at 9, and the printer handle, at index 10, at 11.
    EXPECT_EQ(device.fCalls[0].arguments[0], reinterpret_cast<std::uintptr_t>(&record));
    EXPECT_EQ(device.fCalls[0].arguments[9], reinterpret_cast<std::uintptr_t>(engine(0x60)));
    EXPECT_EQ(device.fCalls[0].arguments[11], reinterpret_cast<std::uintptr_t>(fPrinter));

    DrvDisablePDEV(pdev);
    // The device object can still be read although the server counts no device: a disabled device
    // is kept for reuse, outside the count.
    EXPECT_EQ(device.operations(), (std::vector<std::string>{"enablePDEV", "disablePDEV"}));
    EXPECT_EQ(fServer->deviceCount(), 0u);
}

TEST_F(DdiPdev, AFailedEnableLeavesNoDeviceRegistered) {
    fFactory->fEnableAnswer = 0;
    EXPECT_EQ(enable(fPrinter, u"Office Laser"), nullptr);
    EXPECT_EQ(fServer->deviceCount(), 0u);
    // The answer goes back to success first, so that the exception is the only cause of the second
    // failure. It must end as a null handle and not leave the DDI function.
    fFactory->fEnableAnswer = 1;
    fFactory->fThrows = true;
    EXPECT_EQ(enable(nullptr, u"Office Laser"), nullptr);
    EXPECT_EQ(fServer->deviceCount(), 0u);
}

// The engine reports the PDEV's failure with the thread's last error; a
// sizing call made before (122) must not be what it finds.
TEST_F(DdiPdev, ADamagedOrForeignDataFileFailsTheEnableWithInvalidData) {
    const std::filesystem::path dataFile = fRoot.path() / "pdlaser.pmd";
    std::ifstream good(dataFile, std::ios::binary);
    // The whole file is held in memory, because the loop overwrites it and the last step needs the
    // good bytes again.
    const std::string image{std::istreambuf_iterator<char>(good), {}};
    ASSERT_GT(image.size(), 8u);
    // The picture's bytes are given with their length of 16, since they contain zeros; without it
    // the string would end after the first 8.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"empty", ""},
        {"cut short", image.substr(0, image.size() / 2)},
        {"a picture", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // The stream is a temporary, closed at the end of the statement, so the bytes are on file
        // before the enable reads them.
        std::ofstream(dataFile, std::ios::binary | std::ios::trunc) << bytes;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(enable(fPrinter, u"Office Laser"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    }
    // With the good file back, only the device's own refusal can fail the enable, and it must give
    // the same error.
    std::ofstream(dataFile, std::ios::binary | std::ios::trunc) << image;
    fFactory->fEnableAnswer = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(enable(fPrinter, u"Office Laser"), nullptr) << "a data file without what the device describes";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(fServer->deviceCount(), 0u);
}

TEST_F(DdiPdev, UnknownOrUnreadablePrintersGetNoPdev) {
    EXPECT_EQ(enable(nullptr, u"Nobody"), nullptr);
    EXPECT_EQ(enable(reinterpret_cast<HANDLE>(std::uintptr_t{0x1230}), u""), nullptr);
    EXPECT_EQ(enable(nullptr, u""), nullptr);
    EXPECT_EQ(fServer->deviceCount(), 0u);
    // Holds whether or not a device was made before the refusal: each one made must have been
    // deleted.
    EXPECT_EQ(fFactory->fDeleted, static_cast<int>(fFactory->fDevices.size()));
}

TEST_F(DdiPdev, TheSamePrinterEnabledAgainReusesItsDeviceRebound) {
    DHPDEV first = enable(fPrinter, u"Office Laser", engine(0x60));
    ASSERT_NE(first, nullptr);
    DrvDisablePDEV(first);
    // A second handle to the same printer, together with another engine handle, shows a device
    // still bound to its first enable. One entry in the factory's list proves that it was reused.
    HANDLE again = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &again, nullptr));
    DHPDEV second = enable(again, u"Office Laser", engine(0x70));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(fFactory->fDevices.size(), 1u);
    RecordingDevice& device = *fFactory->fDevices[0];
    EXPECT_EQ(GPdevRecord::fromHandle(second)->device, &device);
    EXPECT_EQ(device.printerHandle(), again);
    std::u16string name;
    HANDLE handle = nullptr;
    HDEV hdev = nullptr;
    device.printerIdentity(name, handle, hdev);
    EXPECT_EQ(hdev, engine(0x70));
    DrvDisablePDEV(second);
    ClosePrinter(again);
}

TEST_F(DdiPdev, DisablingTheDriverReleasesEveryDevice) {
    const DHPDEV pdev = enable(fPrinter, u"Office Laser");
    ASSERT_NE(pdev, nullptr);
    // The driver goes while the PDEV is still enabled, so the server has to delete a device in
    // use.
    DrvDisableDriver();
    EXPECT_EQ(fFactory->fDeleted, 1);
    EXPECT_EQ(fServer->deviceCount(), 0u);
    // The record survives the driver's disabling, but its device is gone, so the test frees the
    // record itself instead of calling `DrvDisablePDEV`.
    delete GPdevRecord::fromHandle(pdev);
}

// The engine enables and disables PDEVs of different printers on its own
// threads; the DDI layer takes no lock of its own.
TEST_F(DdiPdev, PdevsOfTwoPrintersComeAndGoOnTwoThreads) {
    InstalledPrinter second;
    second.name = u"Second Laser";
    second.dataFile = widenText((fRoot.path() / "pdlaser.pmd").string(), CP_UTF8);
    ASSERT_TRUE(installPrinter(second));
    // No printer handle is passed, so the name alone selects the printer. Each thread counts in
    // its own variable, read only after the joins.
    const auto cycle = [](const WCHAR* name, int& enabled) {
        for (int i = 0; i < 20; ++i) {
            if (const DHPDEV pdev = enable(nullptr, name)) {
                ++enabled;
                DrvDisablePDEV(pdev);
            }
        }
    };
    int first = 0;
    int other = 0;
    std::thread one([&] { cycle(u"Office Laser", first); });
    std::thread two([&] { cycle(u"Second Laser", other); });
    one.join();
    two.join();
    EXPECT_EQ(first, 20);
    EXPECT_EQ(other, 20);
    EXPECT_EQ(fServer->deviceCount(), 0u);
}

}  // namespace

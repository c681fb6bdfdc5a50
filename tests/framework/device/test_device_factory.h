// A platform flavour for the tests of the printer instance and the driver
// server: `createRenderDevice` makes a test device that derives from the
// rendering front end and, virtually, from the printer instance, as the
// graphics module's device does; `createSession` a test session the same
// way; `settingsFilePath` answers the file the test names. Every instance
// made and deleted, every settings-file lookup and every job release is
// counted, with a log of the order of releases and deletions.
#pragma once

#include "framework/device/printer_instance.h"
#include "framework/device/printer_record.h"
#include "pipeline/render_device.h"
#include "winnt/services/os_factory_nt.h"

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

/// Names a printer: its handle, printer name and driver name.
class TestPrinterRecord : public GPrinterRecord {
public:
    TestPrinterRecord(std::u16string printer, std::u16string driver, int handle = 0)
        : fPrinter(std::move(printer)), fDriver(std::move(driver)), fHandle(handle) {}

    int isSame(const GPrinterRecord& other) const override;
    int isSameDriver(const GPrinterRecord& other) const override;
    int isSamePrinter(const GPrinterRecord& other) const override;

    std::u16string fPrinter;
    std::u16string fDriver;
    int fHandle;
};

class DeviceTestFactory;

/// What the test instances share: the record they were made for and the
/// factory that counts them.
class TestInstanceBase : public virtual GPrinterInstance {
public:
    TestInstanceBase(DeviceTestFactory& factory, const TestPrinterRecord& record);
    ~TestInstanceBase() override;

    void clearDerivedFlag() override { setFlags(0); }
    std::unique_ptr<MPersistent> buildSettingsGroup360() const override;
    std::unique_ptr<MPersistent> createDocumentSettings() override;
    void releaseDeviceObjects() override;
    std::unique_ptr<GPrinterRecord> createPrinterIdentity() const override;
    void invalidate(const GPrinterRecord* record) override;
    int releaseMemory() override;
    int isRemotePrinter() override { return fRemote; }

    DeviceTestFactory& fFactory;
    TestPrinterRecord fRecord;
    int fInvalidations = 0;
    int fRemote = 0;
};

class TestRenderDevice : public GRenderDevice, public TestInstanceBase {
public:
    using TestInstanceBase::TestInstanceBase;

    LONG deviceId() const override { return 0; }
    WORD pendingError() override { return 0; }
    LONG currentStateValue(LONG) override { return 0; }
    int isStateTwo(const SHORT*) override { return 0; }
    GRenderDevice* owner() override { return this; }
    GUISession* sessionOwner() override { return nullptr; }
    void releaseDeviceObjects() override { TestInstanceBase::releaseDeviceObjects(); }
};

class TestSession : public TestInstanceBase {
public:
    using TestInstanceBase::TestInstanceBase;

    GRenderDevice* owner() override { return nullptr; }
    GUISession* sessionOwner() override { return reinterpret_cast<GUISession*>(this); }
};

class DeviceTestFactory : public GOSFactoryNT {
public:
    static DeviceTestFactory& make() { return *new DeviceTestFactory; }

    GPrinterInstance* createRenderDevice(const GPrinterRecord& record) override;
    GPrinterInstance* createSession(const GPrinterRecord& record) override;
    HANDLE printerHandle(const GPrinterInstance*) override { return nullptr; }
    std::u16string printerName(const GPrinterInstance* instance) override;
    std::u16string settingsFilePath(const GPrinterInstance* instance) override;
    int userCountry(LONG& country) override;
    std::unique_ptr<GFontDataReader> createFontDataReader(const GPrinterInstance* instance, int device) override;

    void note(const std::string& event);
    std::vector<std::string> events();

    std::u16string fDataFile;
    /// The country the locale reports; none when negative.
    LONG fCountry = 1;
    int fReleasedMemory = 0;
    /// What each mass-storage device reports: font data, and a list with
    /// this source id and stamp (none when the id is 0).
    struct FontData {
        bool hasData = false;
        DWORD listId = 0;
        DWORD stamp = 0;
    };
    std::array<FontData, 10> fFontData;
    std::atomic<int> fMade{0};
    std::atomic<int> fDeleted{0};
    std::atomic<int> fFileLookups{0};
    std::atomic<int> fJobReleases{0};

private:
    DeviceTestFactory() = default;

    std::mutex fEventsLock;
    std::vector<std::string> fEvents;
};

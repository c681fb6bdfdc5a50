// The platform services as a module's final flavour would complete them, for
// tests: an instance stands for the printer it names, and one without a name
// (or none) for the printer `fPrinterName`; the test sets the handle (null:
// none) that every instance answers. Made with `make`, which installs it;
// the next one made deletes it. The clock and the OS record can be pinned,
// so that output carrying them is the same on every run.
#pragma once

#include "framework/device/printer_instance.h"
#include "winnt/services/os_factory_nt.h"

#include <optional>

class TestOSFactory : public GOSFactoryNT {
public:
    static TestOSFactory& make() { return *new TestOSFactory; }

    HANDLE printerHandle(const GPrinterInstance*) override { return fHandle; }
    std::u16string printerName(const GPrinterInstance* instance) override {
        return instance && !instance->printerName().empty() ? instance->printerName() : fPrinterName;
    }
    std::u16string settingsFilePath(const GPrinterInstance*) override { return fDataFile; }
    /// A plain device for a plain printer record, so that a driver server
    /// of the test's own keeps it (tests/support/served_devices.h).
    GPrinterInstance* createRenderDevice(const GPrinterRecord& record) override;
    std::unique_ptr<GOutputChannel> createSpoolerChannel(GRenderDevice* device, const std::u16string& name,
                                                         DWORD mask) override;
    std::unique_ptr<GLock> newLock() override {
        ++fLocksMade;
        return GOSFactoryNT::newLock();
    }

    int vetoesDocumentFlag() override { return fVetoesDocumentFlag; }

    /// The pinned local time, or no time at all when `fNoTime` is set; the
    /// adjusted record is not pinned.
    int currentTime(GDateTime& local, GDateTime& adjusted, SHORT& offsetMinutes) override;
    GOSVersion osVersion() override { return fPinnedVersion ? *fPinnedVersion : GOSFactoryNT::osVersion(); }
    /// The driver directory the test gives, else the module's own.
    std::u16string moduleDirectory() override {
        return fModuleDirectory ? *fModuleDirectory : GOSFactoryNT::moduleDirectory();
    }

    HANDLE fHandle = nullptr;
    std::u16string fDataFile;
    int fVetoesDocumentFlag = 0;
    std::u16string fPrinterName = u"Office Laser";
    int fLocksMade = 0;
    std::optional<GDateTime> fPinnedTime;
    SHORT fPinnedOffset = 0;
    bool fNoTime = false;
    std::optional<GOSVersion> fPinnedVersion;
    std::optional<std::u16string> fModuleDirectory;

protected:
    TestOSFactory() = default;
};

// The platform services as a module's final flavour would complete them, for
// tests: the printer instance stands for one printer, named `printerName`,
// whose handle (null: none) the test sets. Made with `make`, which installs
// it; the next one made deletes it.
#pragma once

#include "winnt/os_factory_nt.h"

class TestOSFactory : public GOSFactoryNT {
public:
    static TestOSFactory& make() { return *new TestOSFactory; }

    HANDLE printerHandle(const GPrinterInstance*) override { return fHandle; }
    std::u16string printerName(const GPrinterInstance*) override { return fPrinterName; }
    std::u16string settingsFilePath(const GPrinterInstance*) override { return {}; }
    std::unique_ptr<GOutputChannel> createSpoolerChannel(GRenderDevice* device, const std::u16string& name,
                                                         DWORD mask) override;
    std::unique_ptr<GLock> newLock() override {
        ++fLocksMade;
        return GOSFactoryNT::newLock();
    }

    int vetoesDocumentFlag() override { return fVetoesDocumentFlag; }

    HANDLE fHandle = nullptr;
    int fVetoesDocumentFlag = 0;
    std::u16string fPrinterName = u"Office Laser";
    int fLocksMade = 0;

private:
    TestOSFactory() = default;
};

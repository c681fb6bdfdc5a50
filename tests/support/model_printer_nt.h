// A Windows printer instance over the built printer model, for the tests of
// the DEVMODE and the printer instance: the printer is installed in the
// spooler stand-in under a fresh state root, opened with full access, and
// its settings are read from the model's data file. The platform services
// are the test's own (TestOSFactory) with that printer's handle.
#pragma once

#include "tests/platform/temporary_root.h"
#include "tests/winnt/every_class_registered.h"
#include "tests/winnt/test_os_factory.h"
#include "winnt/services/printer_instance_nt.h"

#include <memory>
#include <vector>

class ModelPrinterNT : public GPrinterInstanceNT {
public:
    explicit ModelPrinterNT(HANDLE printer) : fPrinter(printer) {}

    HANDLE printerHandle() const override { return fPrinter; }
    GRenderDevice* owner() override { return nullptr; }
    GUISession* sessionOwner() override { return nullptr; }
    void releaseDeviceObjects() override {}
    std::unique_ptr<GPrinterRecord> createPrinterIdentity() const override { return nullptr; }

private:
    HANDLE fPrinter;
};

class ModelPrinterTest : public EveryClassRegistered {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A new instance of the installed printer with the model's settings.
    std::unique_ptr<ModelPrinterNT> makePrinter();
    /// Gives `printer` the model's settings root and maps, read from the
    /// data file; false when the file cannot be read.
    static bool loadModel(GPrinterInstance& printer);
    /// Sets setting 940 (the compact encoding of the DEVMODE's image and
    /// the stored groups) in the instance's settings.
    static void setCompactFlag(GPrinterInstance& printer, SHORT value);

    std::unique_ptr<TemporaryRoot> fRoot;
    TestOSFactory* fFactory = nullptr;
    HANDLE fHandle = nullptr;
};

/// The bytes of a DEVMODE laid out in memory of exactly `size` bytes.
std::vector<BYTE> devmodeBytes(const DEVMODEW* devmode, size_t size);

/*
 * Checks how a printer record fills its names from the spooler and how two records compare. The
 * fixture installs two printers that differ in name and port, so the comparisons can tell a shared
 * driver from a shared printer. Records built from a handle or a name look the rest up, while the
 * constructor that is given all the values keeps them as they are.
 */
#include "winnt/services/printer_record_nt.h"

#include "platform/spooler/printers.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

namespace {

// Turns a number into an engine handle; the tests only compare it and never use it as a device.
HDEV recordEngine(std::uintptr_t n) {
    return reinterpret_cast<HDEV>(n);
}

class PrinterRecord : public ::testing::Test {
protected:
    // Only the name and port of the second printer are changed, so both keep the same default
    // driver.
    void SetUp() override {
        ASSERT_TRUE(installPrinter());
        InstalledPrinter second;
        second.name = u"Second Laser";
        second.port = u"USB001";
        ASSERT_TRUE(installPrinter(second));
        ASSERT_TRUE(OpenPrinterW(u"Office Laser", &fPrinter, nullptr));
    }
    void TearDown() override { ClosePrinter(fPrinter); }

    // As a member it exists before SetUp installs the printers and outlives TearDown, which closes
    // the handle.
    TemporaryRoot fRoot;
    HANDLE fPrinter = nullptr;
};

TEST_F(PrinterRecord, ReadsTheSpoolersNamesThroughAHandleOrByName) {
    struct Case {
        const char* what;
        bool withHandle;
        std::u16string name;
        bool closedHandle;
        std::u16string expectedName, expectedDriver, expectedPort;
    };
    // A working handle decides all three names, even against a different name passed with it.
    // Without a handle the name is looked up. When the lookup fails, the name given is kept, and
    // driver and port stay empty.
    const Case cases[] = {
        {"name only", false, u"Office Laser", false, u"Office Laser", u"PD Laser", u"LPT1:"},
        {"unknown printer", false, u"Nobody", false, u"Nobody", u"", u""},
        {"no name, no handle", false, u"", false, u"", u"", u""},
        {"handle with empty name", true, u"", false, u"Office Laser", u"PD Laser", u"LPT1:"},
        {"handle with another name", true, u"Old Name", false, u"Office Laser", u"PD Laser", u"LPT1:"},
        {"handle the spooler refuses", true, u"Office Laser", true, u"Office Laser", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE handle = nullptr;
        if (c.withHandle)
            handle = c.closedHandle ? reinterpret_cast<HANDLE>(std::uintptr_t{0x1230}) : fPrinter;
        const GPrinterRecordNT record(handle, c.name, recordEngine(9));
        EXPECT_EQ(record.printerHandle(), handle);
        EXPECT_EQ(record.printerName(), c.expectedName);
        EXPECT_EQ(record.driverName(), c.expectedDriver);
        EXPECT_EQ(record.portName(), c.expectedPort);
        EXPECT_EQ(record.engineDevice(), recordEngine(9));
    }
}

TEST_F(PrinterRecord, PrintersOfOneDriverShareTheDriverOnly) {
    const GPrinterRecordNT office(nullptr, u"Office Laser", recordEngine(1));
    const GPrinterRecordNT second(nullptr, u"Second Laser", recordEngine(1));
    const GPrinterRecordNT officeAgain(nullptr, u"Office Laser", recordEngine(1));
    const GPrinterRecordNT officeOtherEngine(nullptr, u"Office Laser", recordEngine(2));
    EXPECT_EQ(office.isSameDriver(second), 1);
    EXPECT_EQ(office.isSame(second), 0);
    EXPECT_EQ(office.isSame(officeAgain), 1);
    // isSamePrinter ignores the engine device, whereas isSame also requires it to match.
    EXPECT_EQ(office.isSamePrinter(officeOtherEngine), 1);
    EXPECT_EQ(office.isSamePrinter(second), 0);
    EXPECT_EQ(office.isSame(officeOtherEngine), 0);
    // An empty record does not count as sharing a driver with a real one.
    EXPECT_EQ(office.isSameDriver(GPrinterRecordNT()), 0);
}

// Runs without the fixture, so no printer is installed for these names: the values can come only
// from the arguments.
TEST(PrinterRecordValues, KeepsWhatItIsGiven) {
    const GPrinterRecordNT record(reinterpret_cast<HANDLE>(std::uintptr_t{0x40}), u"P", u"D", u"Port", recordEngine(3));
    EXPECT_EQ(record.printerHandle(), reinterpret_cast<HANDLE>(std::uintptr_t{0x40}));
    EXPECT_EQ(record.printerName(), u"P");
    EXPECT_EQ(record.driverName(), u"D");
    EXPECT_EQ(record.portName(), u"Port");
    EXPECT_EQ(record.engineDevice(), recordEngine(3));
    const GPrinterRecordNT empty;
    EXPECT_EQ(empty.printerHandle(), nullptr);
    EXPECT_TRUE(empty.printerName().empty() && empty.driverName().empty() && empty.portName().empty());
    EXPECT_EQ(empty.engineDevice(), nullptr);
}

}  // namespace

// The engine's spooler services reach the printers, data, forms and jobs of
// the spooler stand-in through the handle the engine gives a driver.
#include "platform/win32k/engine_printer.h"

#include "platform/gdi/engine_devices.h"
#include "platform/spooler/forms.h"
#include "platform/spooler/print_jobs.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printers.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_store.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class EnginePrinter : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(installPrinter());
        // Opened without defaults, so the handle has ordinary rights: enough to read and print,
        // but not to write printer data.
        ASSERT_TRUE(OpenPrinterW(u"Office Laser", &fPrinter, nullptr));
    }
    void TearDown() override { ClosePrinter(fPrinter); }

    // A member, so it is in place before SetUp installs the printer.
    TemporaryRoot fRoot;
    HANDLE fPrinter = nullptr;
};

TEST_F(EnginePrinter, ReadsThePrinterRecordAsTheSpoolerGivesIt) {
    DWORD needed = 0;
    // The first call has no buffer and fails, but answers the size for the second.
    EXPECT_FALSE(EngGetPrinter(fPrinter, 2, nullptr, 0, &needed));
    // The size exceeds the bare structure when texts follow it: the record's pointers lead to
    // them, so the buffer must live as long as info is used.
    ASSERT_GE(needed, sizeof(PRINTER_INFO_2W));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EngGetPrinter(fPrinter, 2, buffer.data(), needed, &needed));
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    EXPECT_EQ(std::u16string(info->pPrinterName), u"Office Laser");
    EXPECT_EQ(std::u16string(info->pDriverName), u"PD Laser");
    EXPECT_EQ(std::u16string(info->pPortName), u"LPT1:");
}

// Writing needs the right to administer the printer, as the spooler's call does.
TEST_F(EnginePrinter, PrinterDataWrittenByTheEngineReadsBackThroughTheSpooler) {
    std::u16string name = u"Pool";
    BYTE data[] = {1, 2, 3};
    EXPECT_EQ(EngSetPrinterData(fPrinter, name.data(), REG_BINARY, data, sizeof data), ERROR_ACCESS_DENIED);
    HANDLE administered = nullptr;
    // Asks for full access in a second handle to the same printer, because the rights belong to
    // the handle.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &administered, &defaults));
    EXPECT_EQ(EngSetPrinterData(administered, name.data(), REG_BINARY, data, sizeof data), ERROR_SUCCESS);
    ClosePrinter(administered);
    DWORD type = 0;
    DWORD needed = 0;
    BYTE back[3] = {};
    // Read through the first handle, after the one that wrote is closed: the value is kept with
    // the printer and not with a handle.
    ASSERT_EQ(GetPrinterDataW(fPrinter, name.c_str(), &type, back, sizeof back, &needed), ERROR_SUCCESS);
    EXPECT_EQ(std::vector<BYTE>(back, back + 3), std::vector<BYTE>(data, data + 3));
    BYTE small[2] = {};
    // Two bytes cannot hold the three stored, so the call answers ERROR_MORE_DATA and still tells
    // the size needed.
    EXPECT_EQ(EngGetPrinterData(fPrinter, name.data(), &type, small, sizeof small, &needed), ERROR_MORE_DATA);
    EXPECT_EQ(needed, 3u);
    std::u16string missing = u"Missing";
    EXPECT_EQ(EngGetPrinterData(fPrinter, missing.data(), &type, back, sizeof back, &needed), ERROR_FILE_NOT_FOUND);
}

TEST_F(EnginePrinter, EnumeratesAndFindsTheSpoolersForms) {
    DWORD needed = 0;
    DWORD count = 0;
    // As with the printer record, the failing call provides the buffer size, here for the whole
    // list of forms.
    EXPECT_FALSE(EngEnumForms(fPrinter, 1, nullptr, 0, &needed, &count));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EngEnumForms(fPrinter, 1, buffer.data(), needed, &needed, &count));
    ASSERT_GT(count, 0u);
    const auto* first = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    // A copy, because the engine call takes a writable pointer and the name in the list should
    // stay as it is.
    std::u16string name = first->pName;
    // The size needed for the whole list is ample for one form.
    std::vector<BYTE> form(needed);
    ASSERT_TRUE(EngGetForm(fPrinter, name.data(), 1, form.data(), needed, &needed));
    EXPECT_EQ(reinterpret_cast<const FORM_INFO_1W*>(form.data())->Size.cx, first->Size.cx);
}

TEST_F(EnginePrinter, WritesIntoTheCurrentJob) {
    std::u16string document = u"Report";
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    // The job is started through the spooler's own call and written through the engine's, on one
    // handle, which is what ties the two together.
    const DWORD job = StartDocPrinterW(fPrinter, 1, reinterpret_cast<BYTE*>(&info));
    ASSERT_NE(job, 0u);
    char bytes[] = "page";
    DWORD written = 0;
    // The length of 4 leaves out the terminating zero of the array, so the job's file must hold
    // exactly these four letters.
    ASSERT_TRUE(EngWritePrinter(fPrinter, bytes, 4, &written));
    EXPECT_EQ(written, 4u);
    // The document is ended before its file is read, so that what was written is complete.
    ASSERT_TRUE(EndDocPrinter(fPrinter));
    const auto file = pdstore::readFile(jobFilePath(job));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(std::string(file->begin(), file->end()), "page");
}

TEST_F(EnginePrinter, NamesTheDataFileOfTheDriverOfAnEngineDevice) {
    // The device is tied to the open printer, and it is through the device, not the printer
    // handle, that the name is asked for.
    const HDEV device = createEngineDevice(fPrinter);
    const WCHAR* name = EngGetPrinterDataFileName(device);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name), u"C:\\drivers\\pdlaser.pmd");
    // This compares pointers, not letters: a second call must answer the very same text, so a
    // driver may keep the pointer while the device lives.
    EXPECT_EQ(EngGetPrinterDataFileName(device), name) << "the same text each time";
    deleteEngineDevice(device);
    // A deleted device is no longer known and answers null, as does a null handle. The earlier
    // pointer should not be read after this point.
    EXPECT_EQ(EngGetPrinterDataFileName(device), nullptr);
    EXPECT_EQ(EngGetPrinterDataFileName(nullptr), nullptr);
}

}  // namespace

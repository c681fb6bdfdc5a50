/*
 * Checks the values kept with a printer: writing, reading, probing for the size and deleting.
 * These functions answer the error code itself, so the tests compare the return value and do not
 * ask GetLastError. SetUp opens fPrinter with full access for the writes, while the test of rights
 * lowers what is granted and opens a second handle for use only.
 */
#include "platform/spooler/printer_data.h"

#include "platform/spooler/printers.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/registry.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class PrinterData : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(installPrinter());
        fPrinter = open(PRINTER_ALL_ACCESS);
        ASSERT_NE(fPrinter, nullptr);
    }
    // The granted rights are not tied to a handle, so they are put back for the tests that follow.
    void TearDown() override {
        ClosePrinter(fPrinter);
        grantPrinterRights(PRINTER_ALL_ACCESS);
    }

    // Answers nullptr when the printer does not open with this access, which lets a test check for
    // refusal and opening alike.
    static HANDLE open(DWORD access) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE printer = nullptr;
        return OpenPrinterW(u"Office Laser", &printer, &defaults) ? printer : nullptr;
    }

    TemporaryRoot fRoot;
    HANDLE fPrinter = nullptr;
};

struct Value {
    DWORD type;
    std::vector<BYTE> bytes;
};

// Besides a number and a text with its two-byte terminator, the values include one with no bytes
// at all and one of 1000 bytes. All are written under one name, so each also replaces one of
// another size or type.
const Value kValues[] = {
    {REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
    {REG_SZ, {'a', 0, 'b', 0, 0, 0}},
    {REG_BINARY, {}},
    {REG_BINARY, std::vector<BYTE>(1000, 0xA5)},
};

TEST_F(PrinterData, EveryTypeReadsBackAsWritten) {
    for (const Value& value : kValues) {
        SCOPED_TRACE(value.bytes.size());
        ASSERT_EQ(SetPrinterDataW(fPrinter, u"Value", value.type, value.bytes.data(),
                                  static_cast<DWORD>(value.bytes.size())),
                  ERROR_SUCCESS);
        // The buffer is 4 bytes longer than the value, so needed must come from the stored size
        // and not from the room offered. It also gives the empty value a real buffer to be read
        // into.
        std::vector<BYTE> read(value.bytes.size() + 4, 0xEE);
        DWORD type = 0, needed = 0;
        // The value was written as "Value"; reading it as "VALUE" shows that case does not matter.
        ASSERT_EQ(GetPrinterDataW(fPrinter, u"VALUE", &type, read.data(), static_cast<DWORD>(read.size()), &needed),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, value.type);
        ASSERT_EQ(needed, value.bytes.size());
        EXPECT_TRUE(std::equal(value.bytes.begin(), value.bytes.end(), read.begin()));
    }
}

TEST_F(PrinterData, ShortBuffersAreProbedWithMoreData) {
    const BYTE bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(SetPrinterDataW(fPrinter, u"Block", REG_BINARY, bytes, 10), ERROR_SUCCESS);
    DWORD type = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(fPrinter, u"Block", &type, nullptr, 0, &needed), ERROR_MORE_DATA);
    EXPECT_EQ(needed, 10u);
    BYTE read[10] = {};
    // One byte too few is refused whole: needed is still 10, and the zero in read[0] shows that
    // the first byte was not copied.
    EXPECT_EQ(GetPrinterDataW(fPrinter, u"Block", &type, read, 9, &needed), ERROR_MORE_DATA);
    EXPECT_EQ(needed, 10u);
    EXPECT_EQ(read[0], 0);
    EXPECT_EQ(GetPrinterDataW(fPrinter, u"Missing", &type, read, 10, &needed), ERROR_FILE_NOT_FOUND);
}

TEST_F(PrinterData, WritingNeedsTheRightToAdministerReadingDoesNot) {
    const DWORD one = 1;
    ASSERT_EQ(SetPrinterDataW(fPrinter, u"Flag", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    grantPrinterRights(PRINTER_READ);
    // PRINTER_ALL_ACCESS would be refused now, so the reader asks only for the right to use the
    // printer.
    HANDLE reader = open(PRINTER_ACCESS_USE);
    ASSERT_NE(reader, nullptr);
    DWORD type = 0, value = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(reader, u"Flag", &type, reinterpret_cast<BYTE*>(&value), 4, &needed), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    // The value written is the one already there, yet it is refused: the right is what counts, not
    // whether anything would change.
    EXPECT_EQ(SetPrinterDataW(reader, u"Flag", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DeletePrinterDataW(reader, u"Flag"), ERROR_ACCESS_DENIED);
    ClosePrinter(reader);
}

TEST_F(PrinterData, DeletedValuesAreGone) {
    const DWORD one = 1;
    SetPrinterDataW(fPrinter, u"Flag", REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    EXPECT_EQ(DeletePrinterDataW(fPrinter, u"FLAG"), ERROR_SUCCESS);
    // The first deletion removed the value under its other spelling, so the second finds nothing.
    EXPECT_EQ(DeletePrinterDataW(fPrinter, u"Flag"), ERROR_FILE_NOT_FOUND);
}

}  // namespace

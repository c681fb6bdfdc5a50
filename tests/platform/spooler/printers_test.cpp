/*
 * Checks opening, describing, installing and changing printers. SetUp installs the default printer
 * in a fresh root, and each test opens the handles it needs with the access it wants to try. The
 * queries follow one pattern: a call without a buffer gives the size, and a second call fills a
 * buffer of that size with a structure whose pointers lead into the same buffer. What SetPrinterW
 * stores is read back through GetPrinterW.
 */
#include "platform/spooler/printers.h"

#include "platform/win32/error_codes.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

class Printers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(installPrinter()); }
    // Rights lowered by a test would otherwise keep later ones from opening the printer with full
    // access.
    void TearDown() override { grantPrinterRights(PRINTER_ALL_ACCESS); }

    static HANDLE open(const WCHAR* name, DWORD access) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE printer = nullptr;
        return OpenPrinterW(name, &printer, &defaults) ? printer : nullptr;
    }

    TemporaryRoot fRoot;
};

TEST_F(Printers, OpeningChecksTheNameAndTheRights) {
    EXPECT_EQ(open(u"Nowhere", PRINTER_ACCESS_USE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    // With only reading granted, full access is refused while plain use is still allowed, so the
    // same printer gives both answers.
    grantPrinterRights(PRINTER_READ);
    EXPECT_EQ(open(u"Office Laser", PRINTER_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The printer is found by its name in any case.
    HANDLE printer = open(u"office laser", PRINTER_ACCESS_USE);
    ASSERT_NE(printer, nullptr);
    EXPECT_TRUE(ClosePrinter(printer));
    // The first close ends the handle, so closing it again must fail.
    EXPECT_FALSE(ClosePrinter(printer));
}

TEST_F(Printers, LevelTwoInformationNamesTheDriverAndPort) {
    HANDLE printer = open(u"Office Laser", PRINTER_ACCESS_USE);
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(printer, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The texts lie behind the structure in the same buffer, so the size must exceed that of the
    // structure alone.
    ASSERT_GT(needed, sizeof(PRINTER_INFO_2W));
    std::vector<BYTE> buffer(needed);
    // A single byte too few is already refused; nothing is filled in part and called a success.
    EXPECT_FALSE(GetPrinterW(printer, 2, buffer.data(), needed - 1, &needed));
    ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
    const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    EXPECT_EQ(std::u16string(info.pPrinterName), u"Office Laser");
    EXPECT_EQ(std::u16string(info.pDriverName), u"PD Laser");
    EXPECT_EQ(std::u16string(info.pPortName), u"LPT1:");
    EXPECT_EQ(info.pShareName, nullptr);
    // The buffer is large enough for level 2, so the refusal is about the level and not the room.
    EXPECT_FALSE(GetPrinterW(printer, 1, buffer.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    ClosePrinter(printer);
}

TEST_F(Printers, TheDriverInformationNamesTheDataFile) {
    HANDLE printer = open(u"Office Laser", PRINTER_ACCESS_USE);
    DWORD needed = 0;
    // Called only for the size, so its failure is expected and left unchecked.
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed));
    const auto& info = *reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    // The version, like the names below, is what installPrinter passed in its DRIVER_INFO_2W.
    EXPECT_EQ(info.cVersion, 3u);
    EXPECT_EQ(std::u16string(info.pName), u"PD Laser");
    EXPECT_EQ(std::u16string(info.pDataFile), u"C:\\drivers\\pdlaser.pmd");
    ClosePrinter(printer);
}

TEST_F(Printers, InstallingRefusesDuplicatesAndUnknownDrivers) {
    // SetUp has installed this printer already. Its driver is accepted a second time, so the error
    // is the printer's.
    EXPECT_FALSE(installPrinter());
    EXPECT_EQ(GetLastError(), ERROR_PRINTER_ALREADY_EXISTS);
    std::u16string name = u"Other", port = u"COM1:", driver = u"Unknown";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
}

// A printer is kept under its name as a key, where "a\b" and "a,b" are one
// key: the second printer replaced the first.
TEST_F(Printers, InstallingRefusesANameHoldingABackslashOrComma) {
    std::u16string port = u"COM1:", driver = u"PD Laser";
    // Each name is tried with a driver that is installed, so the name is the only thing left to
    // refuse.
    for (std::u16string name : {u"a\\b", u"a,b"}) {
        PRINTER_INFO_2W info{};
        info.pPrinterName = name.data();
        info.pPortName = port.data();
        info.pDriverName = driver.data();
        EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info)), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    }
}

// The spooling filters keep their page files in the spooler's directory,
// which a new store gets with its first driver and gets back with the next.
TEST_F(Printers, InstallingADriverMakesTheSpoolersDirectory) {
    const std::filesystem::path directory = fRoot.path() / "SystemRoot" / "System32" / "Spool" / "Printers";
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    // Takes the directory away while the printer stays in the store, so only installing the driver
    // can bring it back.
    std::filesystem::remove_all(fRoot.path() / "SystemRoot");
    EXPECT_FALSE(installPrinter()) << "the printer is there already, the driver is installed again";
    EXPECT_TRUE(std::filesystem::is_directory(directory));
}

TEST_F(Printers, SettingMovesThePrinterForAnAdministratorOnly) {
    std::u16string name = u"Office Laser", port = u"USB001", driver = u"PD Laser", unknown = u"Unknown";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    // Full access is still granted here; this handle simply did not ask for it. The refusal below
    // therefore depends on how the handle was opened.
    HANDLE user = open(u"Office Laser", PRINTER_ACCESS_USE);
    EXPECT_FALSE(SetPrinterW(user, 2, reinterpret_cast<BYTE*>(&info), 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HANDLE administrator = open(u"Office Laser", PRINTER_ALL_ACCESS);
    EXPECT_FALSE(SetPrinterW(administrator, 2, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A printer may only move to a driver that is installed. Pointing back to the known one
    // afterwards lets the same structure succeed.
    info.pDriverName = unknown.data();
    EXPECT_FALSE(SetPrinterW(administrator, 2, reinterpret_cast<BYTE*>(&info), 0));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
    info.pDriverName = driver.data();
    ASSERT_TRUE(SetPrinterW(administrator, 2, reinterpret_cast<BYTE*>(&info), 0));

    DWORD needed = 0;
    // Reads through the handle opened before the change, which shows that it sees the stored port
    // and not a copy from when it was opened.
    GetPrinterW(user, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(user, 2, buffer.data(), needed, &needed));
    EXPECT_EQ(std::u16string(reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pPortName), u"USB001");
    ClosePrinter(user);
    ClosePrinter(administrator);
}

// Level 4 answers the names alone: what the driver's printer-data lock
// names its mutex after, without the DEVMODE.
TEST_F(Printers, LevelFourHoldsThePrinterAndServerNamesAlone) {
    HANDLE administrator = open(u"Office Laser", PRINTER_ALL_ACCESS);
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(administrator, 4, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(administrator, 4, buffer.data(), needed, &needed));
    const auto* names = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    EXPECT_EQ(std::u16string(names->pPrinterName), u"Office Laser");
    EXPECT_EQ(names->pServerName, nullptr);
    // The literal's size counts its terminator: 13 units of 2 bytes make 26. The missing server
    // name adds nothing to the size.
    EXPECT_EQ(needed, sizeof(PRINTER_INFO_4W) + sizeof(u"Office Laser"));

    std::u16string port = u"LPT1:", driver = u"PD Laser", server = u"\\\\HOST";
    // pPrinterName stays null, and the printer is still changed, since the handle says which one
    // is meant.
    PRINTER_INFO_2W info{};
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pServerName = server.data();
    ASSERT_TRUE(SetPrinterW(administrator, 2, reinterpret_cast<BYTE*>(&info), 0));
    GetPrinterW(administrator, 4, nullptr, 0, &needed);
    // The server name makes the answer longer than before, so the buffer is sized anew and names
    // must be taken from it again.
    buffer.assign(needed, 0);
    ASSERT_TRUE(GetPrinterW(administrator, 4, buffer.data(), needed, &needed));
    names = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    EXPECT_EQ(std::u16string(names->pServerName), server);
    // Level 4 can be read but not set, even with the very structure that was just filled.
    EXPECT_FALSE(SetPrinterW(administrator, 4, buffer.data(), 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    ClosePrinter(administrator);
}

}  // namespace

namespace {

TEST_F(Printers, LevelTwoKeepsTheServerTheDataTypeAndTheDevmodeAtItsSize) {
    std::u16string port = u"LPT1:", driver = u"PD Laser", server = u"\\\\HOST", type = u"NT EMF 1.008";
    // The filler byte differs from zero, so bytes of the DEVMODE that were lost or cleared would
    // show in the comparison.
    std::vector<BYTE> devmode(300, 0x5A);
    // These are the low and high bytes of dmSize, 220, and dmDriverExtra, 80. Together they give
    // the 300 bytes to be kept; the length is passed nowhere else, so a wrong sum would cut the
    // block or read past it.
    devmode[68] = 220;
    devmode[69] = 0;
    devmode[70] = 80;
    devmode[71] = 0;
    PRINTER_INFO_2W info{};
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pServerName = server.data();
    info.pDatatype = type.data();
    info.pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    HANDLE administrator = open(u"Office Laser", PRINTER_ALL_ACCESS);
    ASSERT_TRUE(SetPrinterW(administrator, 2, reinterpret_cast<BYTE*>(&info), 0));
    DWORD needed = 0;
    GetPrinterW(administrator, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(administrator, 2, buffer.data(), needed, &needed));
    const auto* read = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    EXPECT_EQ(std::u16string(read->pServerName), server);
    EXPECT_EQ(std::u16string(read->pDatatype), type);
    ASSERT_NE(read->pDevMode, nullptr);
    const auto* bytes = reinterpret_cast<const BYTE*>(read->pDevMode);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 300), std::vector<BYTE>(devmode.begin(), devmode.begin() + 300));
    // The DEVMODE is the last thing in the buffer and ends exactly with it, so needed counts all
    // 300 bytes and no more.
    EXPECT_EQ(bytes + 300, buffer.data() + buffer.size());
    ClosePrinter(administrator);
}

}  // namespace

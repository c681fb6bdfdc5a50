/*
 * Checks the operating system services of the NT factory against a simulated printer, registry,
 * clock and temporary root on the host. The fixture takes its factory from make(), and the tests
 * steer it by setting fHandle or fPrinterName and by changing outside state such as printer
 * rights, environment variables or the pinned clock. TearDown puts the handle, clock and rights
 * back, because they would otherwise reach the next test. Printer strings work only once fHandle
 * is set, while printer numbers also work by opening the printer by name.
 */
#include "tests/winnt/test_os_factory.h"

#include "framework/core/critical_error.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/local_time.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_key.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "winnt/services/locale_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

// UTF-8 form of a name, so that a failure message shows readable text.
std::string narrow(const std::u16string& text) {
    return narrowText(text, CP_UTF8);
}

// fRoot is declared before fFactory, so the temporary root stands before make() runs.
class OSFactoryNT : public ::testing::Test {
protected:
    void TearDown() override {
        // The handle stays null in tests that never open a printer; where a test stored one, the
        // fixture closes it.
        if (fFactory.fHandle)
            ClosePrinter(fFactory.fHandle);
        unpinClock();
        grantPrinterRights(PRINTER_ALL_ACCESS);
    }

    // A failed open is recorded but does not stop the test, since the fatal assertions cannot be
    // used in a function that returns a value.
    HANDLE openPrinter(DWORD access = PRINTER_ALL_ACCESS) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(fFactory.fPrinterName.c_str(), &printer, &defaults));
        return printer;
    }

    // The root in the UTF-16 form the factory takes; hostPath() leads back from such names to the
    // host's files.
    std::u16string rootPath() const { return widenText(fRoot.path().string(), CP_UTF8); }

    TemporaryRoot fRoot;
    TestOSFactory& fFactory = TestOSFactory::make();
};

TEST_F(OSFactoryNT, BecomesTheInstalledInstance) {
    EXPECT_EQ(GOSFactory::instance(), &fFactory);
}

TEST_F(OSFactoryNT, EnsureLockMakesOneLockAndKeepsIt) {
    GLockHolder holder;
    // The count is compared with its value before the call, so locks made earlier by the factory
    // do not matter.
    const int before = fFactory.fLocksMade;
    fFactory.ensureLock(holder);
    GLock* lock = holder.get();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(fFactory.fLocksMade, before + 1);
    // The holder is already filled, so neither the pointer nor the count may change.
    fFactory.ensureLock(holder);
    EXPECT_EQ(holder.get(), lock);
    EXPECT_EQ(fFactory.fLocksMade, before + 1);
}

TEST_F(OSFactoryNT, TheSemaphoreLockIsReleasedOnlyWhenHeld) {
    const auto lock = fFactory.newLock();
    EXPECT_EQ(lock->lock(), 0);
    EXPECT_EQ(lock->unlock(), 0);
    // One lock() allows one unlock(). The second finds nothing held and must answer -2 instead of
    // success.
    EXPECT_EQ(lock->unlock(), -2);
}

/// The directory, one backslash, eight base-36 digits, a dot, three more.
bool hasDefaultShape(const std::u16string& name, const std::u16string& directory) {
    // Only upper-case letters count as digits, so a lower-case name fails the check.
    const auto digit = [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'); };
    // 13 is the backslash, eight digits, the dot and three digits. With a directory of 10
    // characters the name has 23, the backslash is at 10 and the dot at 19. The length is compared
    // first, which keeps the index of the dot inside the name.
    if (name.size() != directory.size() + 13 || !name.starts_with(directory + u"\\") || name[directory.size() + 9] != u'.')
        return false;
    // Starts just after the backslash and steps over the dot, whose place is already checked.
    for (size_t i = directory.size() + 1; i < name.size(); ++i) {
        if (i != directory.size() + 9 && !digit(name[i]))
            return false;
    }
    return true;
}

TEST_F(OSFactoryNT, UniqueNamesFollowTheTemplate) {
    const std::u16string plain = fFactory.uniqueTempName(rootPath(), u"", 0);
    EXPECT_TRUE(hasDefaultShape(plain, rootPath())) << narrow(plain);
    // A directory that already ends in a backslash must not get a second one, so the result is
    // measured against the root without it.
    const std::u16string trailing = fFactory.uniqueTempName(rootPath() + u"\\", u"", 0);
    EXPECT_TRUE(hasDefaultShape(trailing, rootPath())) << narrow(trailing);
    // Each ampersand is replaced by one character and the rest of the template is kept. With an
    // empty directory nothing is put in front, so the name is as long as the template: 8.
    const std::u16string custom = fFactory.uniqueTempName(u"", u"pd&&.spl", 0);
    EXPECT_EQ(custom.size(), 8u);
    EXPECT_TRUE(custom.starts_with(u"pd") && custom.ends_with(u".spl")) << narrow(custom);
}

TEST_F(OSFactoryNT, UniqueNamesDifferAndCreatedOnesExist) {
    std::set<std::u16string> names;
    for (int i = 0; i < 20; ++i) {
        // The last argument 1 asks for the file to be created too, which the existence check below
        // relies on.
        const std::u16string name = fFactory.uniqueTempName(rootPath(), u"&&&&&&&&.&&&", 1);
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(std::filesystem::exists(hostPath(name)));
        names.insert(name);
    }
    // A repeated name would collapse in the set and leave fewer than 20.
    EXPECT_EQ(names.size(), 20u);
}

TEST_F(OSFactoryNT, UniqueNamesGiveUpInADirectoryWhereNothingCanBeCreated) {
    // The parent directory is missing, so no candidate can be created. The call has to end with an
    // empty string instead of trying names without end.
    EXPECT_EQ(fFactory.uniqueTempName(rootPath() + u"\\missing\\dir", u"", 1), u"");
}

TEST_F(OSFactoryNT, CreatingAFileRefusesOneThatExists) {
    const std::u16string path = rootPath() + u"\\taken.tmp";
    EXPECT_FALSE(fFactory.fileExists(path));
    EXPECT_TRUE(fFactory.createEmptyFile(path));
    EXPECT_TRUE(fFactory.fileExists(path));
    // The second call must fail although the path is writable, because the file made by the first
    // is still there.
    EXPECT_FALSE(fFactory.createEmptyFile(path));
}

TEST_F(OSFactoryNT, TheTemporaryDirectoryFallsBackThroughTheEnvironment) {
    ASSERT_TRUE(installPrinter());
    // Writing the printer value below needs the instance's own handle.
    fFactory.fHandle = openPrinter();
    const struct {
        const char16_t* printerValue;
        const char* tmp;
        const char* temp;
        const char16_t* expected;
    } cases[] = {
        {u"D:\\spool", "/tmp/a", "/tmp/b", u"D:\\spool"},
        {nullptr, "/tmp/a", "/tmp/b", u"/tmp/a"},
        {u"", "/tmp/a", "/tmp/b", u"/tmp/a"},
        {nullptr, nullptr, "/tmp/b", u"/tmp/b"},
        {nullptr, "", "/tmp/b", u"/tmp/b"},
        {nullptr, nullptr, nullptr, u"\\SystemRoot\\System32\\Spool\\Printers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.expected));
        // Clears what the previous row stored, so a null printerValue means a value that is
        // absent, unlike the row with an empty string. The result is ignored because there may be
        // nothing to delete.
        DeletePrinterDataW(fFactory.fHandle, u"TempDirectoryLocation");
        if (c.printerValue) {
            ASSERT_EQ(fFactory.setPrinterDataString(nullptr, u"TempDirectoryLocation", c.printerValue), 1);
        }
        // A null entry unsets the variable and an empty one sets it to nothing. Both must be
        // passed over: with TMP empty and TEMP at /tmp/b the answer is /tmp/b.
        c.tmp ? ::setenv("TMP", c.tmp, 1) : ::unsetenv("TMP");
        c.temp ? ::setenv("TEMP", c.temp, 1) : ::unsetenv("TEMP");
        EXPECT_EQ(fFactory.tempDirectory(nullptr), c.expected);
        // The list has to begin with the directory the single call chooses, or the two would
        // disagree about the order.
        EXPECT_EQ(fFactory.tempDirectories(nullptr).front(), c.expected);
    }
    // Every one that is set, in the same order, for a user that finds one
    // it cannot use.
    ASSERT_EQ(fFactory.setPrinterDataString(nullptr, u"TempDirectoryLocation", u"D:\\spool"), 1);
    ::setenv("TMP", "/tmp/a", 1);
    ::setenv("TEMP", "/tmp/b", 1);
    EXPECT_EQ(fFactory.tempDirectories(nullptr),
              (std::vector<std::u16string>{u"D:\\spool", u"/tmp/a", u"/tmp/b",
                                           u"\\SystemRoot\\System32\\Spool\\Printers"}));
    // The environment belongs to the process and TearDown does not restore it, so the test removes
    // its own values.
    DeletePrinterDataW(fFactory.fHandle, u"TempDirectoryLocation");
    ::unsetenv("TMP");
    ::unsetenv("TEMP");
    // The last fallback names a directory that exists on the host.
    EXPECT_TRUE(std::filesystem::is_directory(hostPath(u"\\SystemRoot\\System32\\Spool\\Printers")));
}

TEST_F(OSFactoryNT, CurrentTimeOffsetsComeFromTheZoneOnBothSidesOfMidnight) {
    // UTC is local time plus the bias, plus another -60 when daylight time is on; the offset is
    // that sum negated. For 1:00 with bias -60 and daylight the sum is -120, which gives 23:00 and
    // an offset of 120.
    const struct {
        WORD hour, minute;
        LONG bias;
        bool daylight;
        WORD utcHour, utcMinute;
        SHORT offset;
    } cases[] = {
        {23, 30, 60, false, 0, 30, -60},   {0, 30, -60, false, 23, 30, 60},  {22, 59, 60, false, 23, 59, -60},
        {0, 15, 0, true, 23, 15, 60},      {12, 0, -330, false, 6, 30, 330}, {23, 59, 1, false, 0, 0, -1},
        {0, 0, 0, false, 0, 0, 0},         {1, 0, -60, true, 23, 0, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hour * 100 + c.minute);
        // SYSTEMTIME has the weekday before the day, so 1 is Monday and 31 the day of the month.
        const SYSTEMTIME local{2001, 12, 1, 31, c.hour, c.minute, 45, 0};
        pinClock({local, c.bias, c.daylight, -60});
        GDateTime now, utc;
        SHORT offset = 0;
        ASSERT_EQ(fFactory.currentTime(now, utc, offset), 1);
        EXPECT_EQ(now, (GDateTime{2001, 12, 31, c.hour, c.minute, 45, 0, 1}));
        EXPECT_EQ(utc.hour, c.utcHour);
        EXPECT_EQ(utc.minute, c.utcMinute);
        // The day is expected to be the local one in each row, also where the hour passes
        // midnight: 23:30 with bias 60 gives 0:30 and still day 31.
        EXPECT_EQ(utc.day, 31);
        EXPECT_EQ(offset, c.offset);
    }
}

TEST_F(OSFactoryNT, RegistryReadsFallBackUnlessTheValueHasTheRightType) {
    auto key = RegistryKey::create(u"Software\\PD", HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(key->setString(u"Text", u"value"));
    const DWORD number = 17;
    // Stored through the raw API as a REG_DWORD, so that the string reader meets a value of
    // another type.
    RegSetValueExW(key->handle(), u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    EXPECT_EQ(fFactory.machineRegistryString(u"Software\\PD", u"Text", u"-"), u"value");
    // A value of the wrong type counts as missing: the caller's default comes back, not a
    // converted number.
    EXPECT_EQ(fFactory.machineRegistryString(u"Software\\PD", u"Number", u"-"), u"-");
    EXPECT_EQ(fFactory.machineRegistryNumber(u"Software\\PD", u"Number", 3), 17u);
    EXPECT_EQ(fFactory.machineRegistryNumber(u"Software\\PD", u"Text", 3), 3u);
    // Key names are matched without regard to case.
    EXPECT_TRUE(fFactory.machineRegistryKeyExists(u"software\\pd"));
    // The key exists under the machine root alone, so a reader that looked in the wrong root would
    // show up here and in the next check.
    EXPECT_FALSE(fFactory.userRegistryKeyExists(u"Software\\PD"));
    EXPECT_EQ(fFactory.userRegistryNumber(u"Software\\PD", u"Number", 3), 3u);
}

TEST_F(OSFactoryNT, PrinterStringsReadBackWholeAndNeedTheInstancesHandle) {
    ASSERT_TRUE(installPrinter());
    // Without fHandle the string calls do not open the printer themselves: the write answers 0 and
    // the read gives the default.
    EXPECT_EQ(fFactory.setPrinterDataString(nullptr, u"Owner", u"Finance"), 0);
    EXPECT_EQ(fFactory.printerDataString(nullptr, u"Owner", u"none"), u"none");
    fFactory.fHandle = openPrinter();
    ASSERT_EQ(fFactory.setPrinterDataString(nullptr, u"Owner", u"Finance"), 1);
    // The value name is found in another case than it was stored in.
    EXPECT_EQ(fFactory.printerDataString(nullptr, u"owner", u"none"), u"Finance");
    ASSERT_EQ(fFactory.setPrinterDataNumber(nullptr, u"Count", 5), 1);
    EXPECT_EQ(fFactory.printerDataString(nullptr, u"Count", u"none"), u"none");
    EXPECT_EQ(fFactory.printerDataNumber(nullptr, u"Owner", 9), 9u);
}

TEST_F(OSFactoryNT, PrinterNumbersOpenThePrinterForReadingWithUseAccessOnly) {
    ASSERT_TRUE(installPrinter());
    // fHandle is still null here, so the factory opens the printer by fPrinterName for the call.
    EXPECT_EQ(fFactory.setPrinterDataNumber(nullptr, u"Count", 5), 1);
    // With read rights left, a read that asked for full access would fail to open and return 0
    // instead of 5. The write does need more and answers 0.
    grantPrinterRights(PRINTER_READ);
    EXPECT_EQ(fFactory.printerDataNumber(nullptr, u"Count", 0), 5u);
    EXPECT_EQ(fFactory.setPrinterDataNumber(nullptr, u"Count", 6), 0);
    grantPrinterRights(PRINTER_ALL_ACCESS);
    // A printer that cannot be opened gives the default, just as a missing value does.
    fFactory.fPrinterName = u"Unknown";
    EXPECT_EQ(fFactory.printerDataNumber(nullptr, u"Count", 7), 7u);
}

TEST_F(OSFactoryNT, TheModuleDirectoryIsTheProgramsDirectory) {
    const std::u16string directory = fFactory.moduleDirectory();
    EXPECT_EQ(hostPath(directory), std::filesystem::canonical("/proc/self/exe").parent_path().string());
    // A repeated call must give the same text as the first.
    EXPECT_EQ(fFactory.moduleDirectory(), directory);
}

TEST_F(OSFactoryNT, StreamsOfEveryKindRoundTrip) {
    for (int kind = 0; kind <= 2; ++kind) {
        SCOPED_TRACE(kind);
        BYTE buffer[64] = {};
        auto writer = fFactory.createMemoryOutputStream(buffer, sizeof buffer, kind);
        ASSERT_NE(writer, nullptr);
        writer->stream() << DWORD{0x12345678} << WORD{7};
        ASSERT_TRUE(writer->stream().good());
        // The length comes from the writer, so the test does not depend on how many bytes a kind
        // uses.
        const auto written = static_cast<DWORD>(writer->position());
        // The reader gets exactly the bytes written. A kind that read one byte more than it wrote
        // would go bad, and one that read less would end at another position.
        auto reader = fFactory.createMemoryInputStream(buffer, written, kind);
        DWORD number = 0;
        WORD small = 0;
        reader->stream() >> number >> small;
        EXPECT_TRUE(reader->stream().good());
        EXPECT_EQ(number, 0x12345678u);
        EXPECT_EQ(small, 7);
        EXPECT_EQ(reader->position(), written);
    }
    // Kinds run from 0 to 2, and one outside that range gives a null stream.
    EXPECT_EQ(fFactory.createMemoryOutputStream(nullptr, 0, 3), nullptr);
}

TEST_F(OSFactoryNT, AMemoryStreamGoesBadPastItsCapacity) {
    BYTE buffer[6] = {};
    auto writer = fFactory.createMemoryOutputStream(buffer, sizeof buffer, 1);
    // The first DWORD takes 4 of the 6 bytes and the second would need 8. The stream goes bad, and
    // the position stays at 4 instead of counting the 2 bytes that were left.
    writer->stream() << DWORD{1} << DWORD{2};
    EXPECT_TRUE(writer->stream().bad());
    EXPECT_EQ(writer->position(), 4u);
}

TEST_F(OSFactoryNT, FileStreamsTruncateAndReadBack) {
    const std::u16string path = rootPath() + u"\\stream.bin";
    // Each writer is destroyed at the end of its turn, which closes the file before it is opened
    // again or measured. A size of 4 then proves truncation, as appending would give 8.
    for (DWORD value : {0xAAAAAAAAu, 0x01020304u}) {
        auto writer = fFactory.createFileOutputStream(path, 1);
        ASSERT_NE(writer, nullptr);
        writer->stream() << value;
    }
    EXPECT_EQ(std::filesystem::file_size(hostPath(path)), 4u);
    auto reader = fFactory.createFileInputStream(path, 1);
    DWORD value = 0;
    reader->stream() >> value;
    EXPECT_EQ(value, 0x01020304u);
    EXPECT_EQ(fFactory.createFileInputStream(rootPath() + u"\\missing", 1), nullptr);
}

TEST_F(OSFactoryNT, LocaleInformationComesFromTheIntlProfile) {
    const std::unique_ptr<GLocaleInfo> defaults(fFactory.createLocaleInfo());
    // With no profile values stored, the result must equal a default-constructed object.
    EXPECT_TRUE(defaults->equalContents(std::make_unique<GLocaleInfo>().get()));
    auto key = RegistryKey::create(u"Control Panel\\International", HKEY_CURRENT_USER);
    key->setString(u"iCountry", u"49");
    key->setString(u"Locale", u"00000407");
    key->setString(u"sDecimal", u",");
    const std::unique_ptr<GLocaleInfo> german(fFactory.createLocaleInfo());
    EXPECT_EQ(german->country(), 49);
    // The text 00000407 is read as decimal digits, giving 407 and not the 1031 that hexadecimal
    // would give.
    EXPECT_EQ(german->number(GLocaleInfo::kLocale), 407);
    EXPECT_EQ(german->text(GLocaleInfo::kDecimalSeparator).str(), ",");
    // No time separator was stored, so the default remains beside the values that were.
    EXPECT_EQ(german->text(GLocaleInfo::kTimeSeparator).str(), ":");
}

}  // namespace

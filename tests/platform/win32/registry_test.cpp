#include "platform/win32/registry.h"

#include "platform/win32/error_codes.h"
#include "platform/win32/profile.h"
#include "platform/win32/registry_key.h"
#include "platform/win32/registry_values.h"
#include "platform/win32/state_store.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class Registry : public ::testing::Test {
protected:
    void TearDown() override { pdstore::failWritesAfter(-1); }

    static void setNumber(HKEY key, const WCHAR* name, DWORD value) {
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
    }

    TemporaryRoot fRoot;
};

TEST_F(Registry, KeysAndValuesIgnoreCase) {
    auto key = RegistryKey::create(u"Software\\Vendor\\Driver", HKEY_CURRENT_USER);
    ASSERT_TRUE(key);
    setNumber(key->handle(), u"Copies", 7);
    const auto reopened = RegistryKey::open(u"SOFTWARE\\vendor\\DRIVER", HKEY_CURRENT_USER);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->readNumber(u"COPIES"), 7u);
    EXPECT_FALSE(RegistryKey::open(u"Software\\Vendor\\Driver", HKEY_LOCAL_MACHINE));
}

TEST_F(Registry, QueriesAnswerSizesAndRefuseShortBuffers) {
    auto key = RegistryKey::create(u"Settings");
    ASSERT_TRUE(key->setString(u"Name", u"abc"));
    DWORD type = 0;
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueExW(key->handle(), u"name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 8u);
    BYTE data[8] = {};
    size = 7;
    EXPECT_EQ(RegQueryValueExW(key->handle(), u"name", nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(data[0], 0);
    size = 8;
    EXPECT_EQ(RegQueryValueExW(key->handle(), u"name", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::memcmp(data, u"abc", 8), 0);
    EXPECT_EQ(RegQueryValueExW(key->handle(), u"missing", nullptr, &type, data, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, DeletedValuesAreGone) {
    auto key = RegistryKey::create(u"Settings");
    setNumber(key->handle(), u"Value", 1);
    EXPECT_EQ(RegDeleteValueW(key->handle(), u"VALUE"), ERROR_SUCCESS);
    EXPECT_FALSE(key->readNumber(u"Value"));
    EXPECT_EQ(RegDeleteValueW(key->handle(), u"Value"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, AFailedWriteKeepsTheOldValue) {
    auto key = RegistryKey::create(u"Settings");
    setNumber(key->handle(), u"Value", 1);
    pdstore::failWritesAfter(0);
    const DWORD two = 2;
    EXPECT_NE(RegSetValueExW(key->handle(), u"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
              ERROR_SUCCESS);
    pdstore::failWritesAfter(-1);
    EXPECT_EQ(key->readNumber(u"Value"), 1u);
}

// Temporary files are named after the process id; one that a killed process
// of the same id left behind must not stop a later write.
TEST(StateStore, TemporaryFilesAKilledProcessLeftDoNotBlockAWrite) {
    TemporaryRoot root;
    const std::filesystem::path file = root.path() / "value";
    const std::string stale = ".tmp." + std::to_string(getpid()) + ".";
    for (int i = 0; i < 1024; ++i)
        std::ofstream(root.path() / (stale + std::to_string(i))) << "left";
    const std::vector<BYTE> bytes{1, 2, 3};
    ASSERT_TRUE(pdstore::replaceFile(file, bytes));
    EXPECT_EQ(pdstore::readFile(file), bytes);
}

// The names on disk are the stored form: they must not change, whether the
// name is plain ASCII or not.
TEST(StateStore, NamesFoldToLowerCaseUtf8WithOtherBytesEscaped) {
    const struct {
        std::u16string name;
        std::string folded;
    } cases[] = {
        {u"Copies", "copies"},
        {u"a-b_c9", "a-b_c9"},
        {u"Two Words.x", "two%20words%2Ex"},
        {u"", ""},
        {u"Caf\u00E9", "caf%C3%A9"},
        {u"\u00C9t\u00E9 \U0001F600", "%C3%89t%C3%A9%20%F0%9F%98%80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pdstore::foldedName(c.name), c.folded);
}

TEST_F(Registry, ClosedAndForeignHandlesAreRefused) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, AValueWrittenByOneProcessIsReadByAnother) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto key = RegistryKey::create(u"Shared");
        _exit(key && key->setString(u"Text", u"from the child") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(RegistryKey::open(u"Shared")->string(u"Text"), u"from the child");
}

// ---- values kept in memory ----

// A key whose directory was last changed an hour ago: its values are
// trusted across opens from the first read on.
class SettledKey : public Registry {
protected:
    void SetUp() override {
        auto key = RegistryKey::create(u"Printers\\Laser");
        ASSERT_TRUE(key && key->setString(u"Port", u"LPT1:"));
        settle();
    }

    static std::filesystem::path directory() {
        return pdstore::root() / "registry/hklm/k_printers/k_laser";
    }

    static void settle() {
        const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, directory().c_str(), anHourAgo, 0), 0);
    }

    static std::u16string port() { return RegistryKey::open(u"Printers\\Laser")->string(u"Port"); }

    /// Runs `change` in a child process, as another program sharing the store.
    static void inAnotherProcess(bool (*change)()) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(change() ? 0 : 1);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }
};

TEST_F(SettledKey, AValueAnotherProcessReplacesIsReadAnewAtTheNextOpen) {
    EXPECT_EQ(port(), u"LPT1:");
    inAnotherProcess([] { return RegistryKey::open(u"Printers\\Laser")->setString(u"Port", u"LPT2:"); });
    EXPECT_EQ(port(), u"LPT2:");
}

TEST_F(SettledKey, ValuesAnotherProcessAddsOrDeletesAreSeenAtTheNextOpen) {
    EXPECT_FALSE(RegistryKey::open(u"Printers\\Laser")->readString(u"Driver"));
    inAnotherProcess([] {
        auto key = RegistryKey::open(u"Printers\\Laser");
        return key->setString(u"Driver", u"PD Laser") && RegDeleteValueW(key->handle(), u"Port") == ERROR_SUCCESS;
    });
    const auto key = RegistryKey::open(u"Printers\\Laser");
    EXPECT_EQ(key->readString(u"Driver"), u"PD Laser");
    EXPECT_FALSE(key->readString(u"Port"));
}

TEST_F(SettledKey, AHandleOpenBeforeAWriteOfThisProcessReadsTheNewValue) {
    const auto before = RegistryKey::open(u"Printers\\Laser");
    EXPECT_EQ(before->string(u"Port"), u"LPT1:");
    ASSERT_TRUE(RegistryKey::open(u"Printers\\Laser")->setString(u"Port", u"LPT2:"));
    EXPECT_EQ(before->string(u"Port"), u"LPT2:");
}

// Another program's writes reach a handle this process holds open, as they
// do on the platform, once the handle's values are older than a write could
// hide in: the read looks at the key's stamp again.
TEST_F(SettledKey, AHandleHeldOpenSeesAnotherProcesssWrites) {
    const auto held = RegistryKey::open(u"Printers\\Laser");
    EXPECT_EQ(held->string(u"Port"), u"LPT1:");
    EXPECT_FALSE(held->readString(u"Driver"));
    inAnotherProcess([] {
        auto key = RegistryKey::open(u"Printers\\Laser");
        return key->setString(u"Port", u"LPT2:") && key->setString(u"Driver", u"PD Laser");
    });
    std::this_thread::sleep_for(pdstore::kSettledAge + std::chrono::milliseconds(100));
    EXPECT_EQ(held->string(u"Port"), u"LPT2:");
    EXPECT_EQ(held->readString(u"Driver"), u"PD Laser");
}

// Only writes through the store stamp the key; a file changed in place
// behind its back is not looked at again while the key is unchanged. That
// is what spares the job its file reads.
TEST_F(SettledKey, AValueReadOnceIsAnsweredFromMemoryWhileItsKeyIsUnchanged) {
    EXPECT_EQ(port(), u"LPT1:");
    const std::filesystem::path file = directory() / "v_port";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "bad";
    EXPECT_EQ(port(), u"LPT1:");
    const std::vector<BYTE> stamp = {1, 0, 0, 0};
    ASSERT_TRUE(pdstore::replaceFile(directory() / "v_other", stamp));
    EXPECT_EQ(port(), u"");  // three bytes hold no type: the damaged value is missing
}

TEST_F(SettledKey, AKeyChangedWithinTheLastSecondsIsReadFromItsFiles) {
    EXPECT_EQ(port(), u"LPT1:");
    ASSERT_TRUE(RegistryKey::open(u"Printers\\Laser")->setString(u"Port", u"LPT2:"));
    const std::filesystem::path file = directory() / "v_port";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write("\1\0\0\0L\0\0\0", 8);
    EXPECT_EQ(port(), u"L");
}

// Writing what a value holds leaves its file and its key's stamp, so the
// readers' memory stays good; it is still a write a full store refuses.
TEST_F(SettledKey, WritingTheSameValueAgainLeavesTheKeyAsItWas) {
    struct stat before {};
    ASSERT_EQ(::stat(directory().c_str(), &before), 0);
    EXPECT_TRUE(RegistryKey::open(u"Printers\\Laser")->setString(u"Port", u"LPT1:"));
    struct stat after {};
    ASSERT_EQ(::stat(directory().c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    pdstore::failWritesAfter(0);
    EXPECT_FALSE(RegistryKey::open(u"Printers\\Laser")->setString(u"Port", u"LPT1:"));
}

TEST_F(Registry, ProfileIntlSectionLivesInTheUsersInternationalKey) {
    auto key = RegistryKey::create(u"Control Panel\\International", HKEY_CURRENT_USER);
    ASSERT_TRUE(key->setString(u"Locale", u"00000409"));
    ASSERT_TRUE(key->setString(u"sCountry", u"Deutschland"));
    ASSERT_TRUE(key->setString(u"iDate", u"x1"));
    EXPECT_EQ(GetProfileIntA("intl", "Locale", 5), 409u);
    EXPECT_EQ(GetProfileIntA("Intl", "iDate", 5), 5u);
    EXPECT_EQ(GetProfileIntA("Intl", "iCountry", 1), 1u);
    EXPECT_EQ(GetProfileIntA("Other", "Locale", 3), 3u);
    char text[8];
    EXPECT_EQ(GetProfileStringA("Intl", "sCountry", "", text, sizeof text), 7u);
    EXPECT_STREQ(text, "Deutsch");
    EXPECT_EQ(GetProfileStringA("Intl", "sTime", ":", text, sizeof text), 1u);
    EXPECT_STREQ(text, ":");
}

}  // namespace

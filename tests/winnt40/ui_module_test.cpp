// The library's attach: the application flags come from the helper library
// beside the program's module, and the runtime locale follows the system's
// language.
#include "framework/services/os_factory.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/registry.h"
#include "platform/win32/image_name.h"
#include "platform/win32/system_language.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"
#include "winnt40/ui_module.h"
#include "winnt40/ui_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <optional>
#include <string>

namespace {

/// Attaches with the program standing in `directory`, and detaches.
class AttachedIn {
public:
    // The program's name has to be set before the attach, which looks for the helper library in
    // that directory. The name only places the program; no `program.exe` is created here.
    explicit AttachedIn(const std::filesystem::path& directory) {
        std::u16string path = widenText((directory / "program.exe").string(), CP_UTF8);
        // The path is built with the host's separators, while a Windows program gets its own file
        // name with backslashes.
        std::replace(path.begin(), path.end(), u'/', u'\\');
        setProgramFileName(path);
        attached = attachUIModule(nullptr);
    }
    // Puts the process-wide state back, so that the next attach begins with no factory and no
    // program name left from this one. In the loops below, each case's object is destroyed before
    // the next one is built.
    ~AttachedIn() {
        detachUIModule();
        delete GOSFactory::instance();
        setProgramFileName(u"");
    }
    // A copy would detach the module and delete the factory a second time.
    AttachedIn(const AttachedIn&) = delete;
    AttachedIn& operator=(const AttachedIn&) = delete;

    bool attached = false;
};

TEST(UIModuleAttach, ApplicationFlagsComeFromTheHelperBesideTheModuleOrAreZero) {
    TemporaryRoot root;
    const std::filesystem::path helperDirectory = std::filesystem::path(kPdaux32Path).parent_path();
    struct Case {
        std::filesystem::path directory;
        DWORD flags;
    };
    // Nothing in this test puts a helper library into the temporary root, so the second case finds
    // none and the flags are 0.
    for (const Case& c : {Case{helperDirectory, 0x100}, Case{root.path(), 0}}) {
        AttachedIn attach(c.directory);
        ASSERT_TRUE(attach.attached);
        EXPECT_EQ(uiApplicationFlags(), c.flags) << c.directory;
    }
}

TEST(UIModuleAttach, EastAsianLanguagesSetTheWholeLocaleOthersOnlyTheCharacterTypes) {
    TemporaryRoot root;
    struct Case {
        LANGID language;
        int category;
    };
    // 0x411 is Japanese, 0x804 Chinese (PRC) and 0x412 Korean; 0x409 is US English and 0x407
    // German.
    for (const Case& c : {Case{0x411, LC_ALL}, Case{0x804, LC_ALL}, Case{0x412, LC_ALL}, Case{0x409, LC_CTYPE},
                          Case{0x407, LC_CTYPE}}) {
        // The language must be in place before the attach, since the locale is chosen there.
        setSystemDefaultLangID(c.language);
        AttachedIn attach(root.path());
        ASSERT_TRUE(attach.attached);
        EXPECT_EQ(lastRuntimeLocale().category, c.category) << std::hex << c.language;
        EXPECT_EQ(lastRuntimeLocale().locale, ".ACP");
    }
    // The language is process-wide, so US English is put back for the tests that follow.
    setSystemDefaultLangID(0x409);
}

}  // namespace

namespace {

// Writes the switch, or removes it for an empty optional. The results of the write and the removal
// are not checked: the value may well be absent already.
void setAppFlagSwitch(std::optional<DWORD> value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvane-Tellick\\ZQ Orin Drivers", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (value)
        RegSetValueExW(key, u"EnableDevmodeAppflag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value),
                       sizeof(DWORD));
    else
        RegDeleteValueW(key, u"EnableDevmodeAppflag");
    RegCloseKey(key);
}

TEST(UIModuleAttach, PublicOnlyFlagsReachASessionOnlyWhileTheSwitchAllowsThem) {
    TemporaryRoot root;
    AttachedIn attach(std::filesystem::path(kPdaux32Path).parent_path());
    ASSERT_TRUE(attach.attached);
    // With the module's own flags known to be 0x100, a session that shows 0 can only have lost
    // them to the switch.
    ASSERT_EQ(uiApplicationFlags(), 0x100u);
    struct Case {
        std::optional<DWORD> value;
        DWORD flags;
    };
    for (const Case& c : {Case{std::nullopt, 0x100}, Case{1, 0x100}, Case{0, 0}}) {
        setAppFlagSwitch(c.value);
        // A new session is made after each change of the switch, so that no flags carry over from
        // the case before.
        GUISession session(nullptr, u"Office Laser", u"PD Laser", u"FILE:");
        EXPECT_EQ(session.flags(), c.flags) << (c.value ? static_cast<long>(*c.value) : -1L);
        EXPECT_EQ(session.refreshProcessFlags(), 0) << "the same program keeps its flags";
    }
}

TEST(UIModuleAttach, ASessionReadsTheFlagsAgainForAnotherProgram) {
    TemporaryRoot root;
    AttachedIn attach(std::filesystem::path(kPdaux32Path).parent_path());
    ASSERT_TRUE(attach.attached);
    setAppFlagSwitch(1);
    GUISession session(nullptr, u"Office Laser", u"PD Laser", u"FILE:");
    // 7 differs from the module's 0x100, so it shows whether the flags were read again: it
    // survives the first `clearDerivedFlag` and is replaced once the program's name has changed.
    session.setFlags(0x7);
    session.clearDerivedFlag();
    EXPECT_EQ(session.flags(), 0x7u) << "same program";
    setProgramFileName(u"\\elsewhere\\other.exe");
    session.clearDerivedFlag();
    EXPECT_EQ(session.flags(), 0x100u);
}

}  // namespace

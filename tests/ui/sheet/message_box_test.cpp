/*
 * Writes small resource files to a temporary directory, loads them as the resource module and
 * checks the type a message box is shown with and the version information read from the file.
 * loadModule() has to come before shownType(), which frees the module again, so each case loads
 * its own.
 */
#include "ui/sheet/message_box.h"

#include "platform/user/ui_automation.h"
#include "platform/win32/code_pages.h"
#include "ui/sheet/file_version_info.h"
#include "ui/sheet/resource_module.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

class MessageBoxDirection : public ::testing::Test {
protected:
    void SetUp() override {
        resetUserState();
        // Named after the running test, so tests do not share files.
        fDirectory = std::filesystem::path(::testing::TempDir()) /
                     ("pdmessagebox-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(fDirectory);
    }
    void TearDown() override {
        EXPECT_EQ(takeUiFaults(), std::vector<std::string>{});
        resetUserState();
        std::filesystem::remove_all(fDirectory);
    }

    /// A resource module whose file holds `lines`, loaded as the sheets'.
    void loadModule(const std::string& lines) {
        fFile = (fDirectory / "module.rc").string();
        // The string line keeps the file from being empty when a case passes no version line.
        std::ofstream(fFile) << "string 1 \"text\"\n" << lines;
        ASSERT_TRUE(loadResourceModule(widenText(fFile, CP_UTF8)));
    }

    /// The type the box was shown with.
    UINT shownType(UINT type) {
        // Queued first, because messageBox() returns this answer as the user's choice.
        queueMessageBoxAnswer(IDOK);
        EXPECT_EQ(messageBox(nullptr, u"Incompatible", u"Caption", type), IDOK);
        const auto boxes = takeMessageBoxes();
        freeResourceModule();
        // No case expects 0xDEAD, so no box or several boxes fail the comparison.
        return boxes.size() == 1 ? boxes[0].type : 0xDEADu;
    }

    std::filesystem::path fDirectory;
    std::string fFile;
};

TEST_F(MessageBoxDirection, HebrewAndArabicResourcesReadRightToLeft) {
    struct Case {
        const char* version;
        UINT type;
    };
    // 0x180000 is MB_RIGHT with MB_RTLREADING; the other languages, and a file without a version,
    // leave the type as passed.
    const Case cases[] = {
        {"version 0x040D 1255\n", MB_OKCANCEL | 0x180000},
        {"version 0x0401 1256\n", MB_OKCANCEL | 0x180000},
        {"version 0x0409 1252\n", MB_OKCANCEL},
        {"version 0x0419 1251\n", MB_OKCANCEL},
        {"", MB_OKCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        loadModule(c.version);
        EXPECT_EQ(shownType(MB_OKCANCEL), c.type);
    }
}

TEST_F(MessageBoxDirection, ResourceFileDamagedAfterLoadingGivesAPlainBox) {
    loadModule("version 0x0401 1256\n");
    const GFileVersionInfo intact(resourceModule());
    // The code page is in the high word, 1256 being 0x04E8, and the language 0x0401 in the low
    // word.
    EXPECT_EQ(intact.translation(), 0x04E80401u);
    EXPECT_EQ(intact.translationCount(), 1u);
    std::ofstream(fFile, std::ios::trunc) << "version \"not a number\n\x01\x02";
    // The rewrite may fall within the resolution of file times; an hour's shift makes the time
    // differ for certain.
    std::filesystem::last_write_time(fFile, std::filesystem::last_write_time(fFile) + std::chrono::hours(1));
    const GFileVersionInfo damaged(resourceModule());
    EXPECT_FALSE(damaged.hasBlock());
    EXPECT_EQ(damaged.translation(), 0u);
    EXPECT_EQ(shownType(MB_OK), MB_OK);
}

TEST(FileVersionInfo, WithoutModuleHoldsNothing) {
    const GFileVersionInfo none(nullptr);
    EXPECT_FALSE(none.hasBlock());
    EXPECT_EQ(none.translationCount(), 0u);
    EXPECT_EQ(none.translation(), 0u);
}

}  // namespace

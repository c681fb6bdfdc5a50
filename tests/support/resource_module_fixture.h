// A fresh screen with a UI resource module for the dialog framework's
// tests: the test page's resources (tests/data/ui/sheet/page.rc) or the
// library's own (pdui5.rc), loaded as the sheets load theirs, and at the
// end no window, no unanswered box or open dialog, no user of the module.
#pragma once

#include "platform/user/ui_automation.h"
#include "platform/win32/code_pages.h"
#include "tests/support/build_paths.h"
#include "ui/sheet/resource_module.h"

#include <gtest/gtest.h>

#include <string>

/// A dialog procedure that shows its dialog as it is and handles nothing.
inline INT_PTR quietProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

/// The test page's resource file.
inline std::string testPageResources() {
    return std::string(kSheetDataDir) + "/page.rc";
}
/// The user-interface library's resource file.
inline std::string libraryResources() {
    return kUiResourceFile;
}

class ResourceModuleTest : public ::testing::Test {
protected:
    /// Which resource file the test runs with.
    virtual std::string resourceFile() const { return testPageResources(); }

    void SetUp() override {
        resetUserState();
        ASSERT_TRUE(loadResourceModule(widenText(resourceFile(), CP_UTF8)));
    }
    void TearDown() override {
        EXPECT_EQ(takeUiFaults(), std::vector<std::string>{});
        resetUserState();
        freeResourceModule();
        EXPECT_EQ(resourceModuleUsers(), 0);
    }
};

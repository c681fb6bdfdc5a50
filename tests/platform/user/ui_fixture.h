// A fresh screen for each window test: the test dialogs' resource module
// loaded as a data module, and at the end no fault left unexamined (a
// message box nobody answered, a dialog left open) and no window left.
#pragma once

#include "platform/user/dialogs.h"
#include "platform/user/ui_automation.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/resource_modules.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <string>

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = std::string(kUiDataDir) + "/controls.rc";
        fModule = LoadLibraryExW(widenText(path, CP_UTF8).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(fModule, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(takeUiFaults(), std::vector<std::string>{});
        resetUserState();
        FreeLibrary(fModule);
    }

    HMODULE fModule = nullptr;
};

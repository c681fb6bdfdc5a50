#pragma once

// A test of its own store with the PostScript printer installed as
// `host install --model postscript` sets it up, the clock pinned, and its
// jobs played there.

#include "platform/win32/local_time.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <string>

class PostScriptPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        ASSERT_EQ(installModels({"postscript"}), "");
    }
    void TearDown() override { unpinClock(); }

    /// `script` played on "Office Laser PS"; the job must play.
    PlayedJob playOnPostScript(const std::string& script) {
        PlayedJob played = playOnPrinter(fRoot.path(), script, "Office Laser PS");
        EXPECT_EQ(played.exitCode, 0) << played.errors;
        return played;
    }

    TemporaryRoot fRoot;
};

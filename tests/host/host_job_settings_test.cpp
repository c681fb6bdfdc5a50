// Job settings of the model played on the three printers as installed: a
// setting the printer has no use for prints the job as without it, and the
// media types of a job's pages reach every page.
#include "host/install.h"

#include "platform/win32/local_time.h"
#include "tests/host/installed_printers.h"
#include "tests/host/played_job.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kPrinters[] = {"Office Laser", "Office Laser XL", "Office Laser PS"};

class HostJobSettings : public ::testing::Test {
protected:
    void SetUp() override {
        pinClock({SYSTEMTIME{2026, 12, 6, 12, 9, 5, 7, 0}, 0, false, 0});
        ASSERT_EQ(installModels({"pcl5e", "pclxl", "postscript"}), "");
    }
    void TearDown() override { unpinClock(); }

    PlayedJob play(const std::string& script, const char* printer) {
        return playOnPrinter(fRoot.path(), script, printer);
    }

    TemporaryRoot fRoot;
};

// None of the models keeps another media set whose margins a job could
// emulate: asking for it leaves each page on its own paper where it was.
TEST_F(HostJobSettings, EmulatedMarginsWithoutAnotherMediaSetPrintTheJobUnchanged) {
    const std::string page = "page\nrect 300 300 1200 600 grey 50\nline 0 0 2400 3000 width 4\n";
    for (const char* printer : kPrinters) {
        SCOPED_TRACE(printer);
        const PlayedJob plain = play("document \"m\"\n" + page, printer);
        const PlayedJob emulated = play("document \"m\"\nsetting 711 1\n" + page, printer);
        ASSERT_EQ(plain.exitCode, 0) << plain.errors;
        ASSERT_EQ(emulated.exitCode, 0) << emulated.errors;
        EXPECT_EQ(emulated.bytes, plain.bytes);
    }
}

}  // namespace

#include "tests/support/build_paths.h"
#include "winnt40/dmc_bridge.h"

#include "platform/user/ui_automation.h"
#include "tests/winnt40/dmc_stand_in.h"
#include "winnt40/dmc_buffer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each forwarder with harmless arguments; the ones without a caller first.
std::vector<int32_t> answersOfEveryForwarder(GDMCBridge& bridge) {
    // Braced lists are evaluated left to right, so the order below is the call order: eleven
    // forwarders without a caller, then the start calls, the calls that work on what was started,
    // and the two end calls.
    GDMCBuffer buffer(254);
    char narrow[64] = {};
    return {bridge.setListSeparator(0), bridge.setContextRelative(0), bridge.getOptionAttribute(0, 0),
            bridge.getNamedOptionAttribute(0, 0, 0), bridge.getListSeparator(0), bridge.getFeatureAttribute(0, 0),
            bridge.getContext(0), bridge.getPRV(0, 0), bridge.enumOptions(0, 0), bridge.enumOptionAttributes(0, 0),
            bridge.enumFeatureAttributes(0, 0),
            bridge.startConfig(u"Laser", 0, u"DMC_DRIVER", 0), bridge.startExport(u"Laser", u"DMC_DRIVER", 1),
            bridge.setContext(u"printing/Orientation"), bridge.get(nullptr, buffer.data()),
            bridge.setExport(u"printing/Orientation", u"Portrait"),
            bridge.getNamedFeatureAttribute(u"printing/Orientation", u"lock", buffer.data()),
            bridge.enumFeatures(u"printing", buffer.data()), bridge.enumListToken(buffer.data(), buffer.data()),
            bridge.charToWide(buffer.data(), narrow), bridge.wideToChar(narrow, u""), bridge.endConfig(),
            bridge.endExport()};
}

TEST(DMCBridge, MissingLibraryLeavesEveryForwarderAnsweringZero) {
    // Starts logged by earlier tests are dropped, so the registration attempt is the one entry
    // expected at the end.
    takeProgramStarts();
    GDMCBridge bridge(u"/nowhere at all");
    EXPECT_EQ(bridge.ready(), 0);
    EXPECT_EQ(bridge.bound(), 0);
    for (const int32_t answer : answersOfEveryForwarder(bridge))
        EXPECT_EQ(answer, 0);
    EXPECT_EQ(takeProgramStarts(), std::vector<std::string>{"regsvr32 /s \"/nowhere at all\\pdcomm32.dll\""});
}

TEST(DMCBridge, BindsTheStandInAndForwardsEachExport) {
    DMCStandIn standIn("printing/Orientation=Landscape\n");
    GDMCBridge bridge(standIn.directory());
    ASSERT_EQ(bridge.ready(), 1);
    EXPECT_EQ(bridge.bound(), 1);
    const std::vector<int32_t> answers = answersOfEveryForwarder(bridge);
    EXPECT_EQ(std::vector<int32_t>(answers.begin(), answers.begin() + 11), std::vector<int32_t>(11, 0));
    EXPECT_EQ(std::vector<int32_t>(answers.begin() + 11, answers.end()),
              (std::vector<int32_t>{1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1}));
    // The eleven calls made before startConfig fill entries 0 to 10 of the log, which puts it at
    // index 11.
    EXPECT_EQ(standIn.takeCalls().at(11), "DMCStartConfig Laser 0 DMC_DRIVER 0");
}

TEST(DMCBridge, MissingExportsAnswerZeroWhileTheOthersWork) {
    // The bridge still counts as ready when exports are absent; a forwarder without its export
    // answers 0 instead of calling through a null pointer.
    DMCStandIn standIn("", kPdcomm32PartialDir);
    GDMCBridge bridge(standIn.directory());
    ASSERT_EQ(bridge.ready(), 1);
    EXPECT_EQ(bridge.startConfig(u"Laser", 0, u"DMC_DRIVER", 0), 1);
    EXPECT_EQ(bridge.endConfig(), 0);
    EXPECT_EQ(bridge.endExport(), 0);
}

TEST(DMCBridge, RegistrationQuotesAPathWithSpaces) {
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / "dmc bridge test dir";
    std::filesystem::create_directories(directory);
    std::filesystem::copy_file(std::filesystem::path(kPdcomm32Dir) / "pdcomm32.dll", directory / "pdcomm32.dll",
                               std::filesystem::copy_options::overwrite_existing);
    takeProgramStarts();
    {
        const std::string name = directory.string();
        // The bridge lives in this inner scope so that it is gone before the directory holding its
        // library is removed. Widening the name char by char is right only for an ASCII path.
        GDMCBridge bridge(std::u16string(name.begin(), name.end()));
        EXPECT_EQ(bridge.ready(), 1);
        EXPECT_EQ(takeProgramStarts(), std::vector<std::string>{"regsvr32 /s \"" + name + "\\pdcomm32.dll\""});
    }
    std::filesystem::remove_all(directory);
}

TEST(DMCBridge, StandInLogsABufferThatArrivesUnprepared) {
    DMCStandIn standIn("printing/Orientation=Landscape\n");
    GDMCBridge bridge(standIn.directory());
    bridge.startConfig(u"Laser", 0, u"DMC_DRIVER", 0);
    GDMCBuffer prepared(31);
    ASSERT_EQ(bridge.setContext(u"printing/Orientation"), 1);
    EXPECT_EQ(bridge.get(nullptr, prepared.data()), 1);
    EXPECT_EQ(prepared.text(), u"Landscape");
    // This buffer bypasses GDMCBuffer and begins with a stray x. The expected count of 1 covers it
    // alone, so the prepared buffer used before must not be logged.
    WCHAR dirty[8] = {u'x', 0x2020, 0x2020, 0x2020, 0x2020, 0x2020, 0x2020, 0};
    bridge.get(nullptr, dirty);
    const DMCCallLog calls = standIn.takeCalls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("unprepared"); }),
              1);
}

TEST(DMCBridge, OptionLongerThanItsBufferIsCutToTheRoom) {
    DMCStandIn standIn("printing/Orientation=RotatedLandscape\n");
    GDMCBridge bridge(standIn.directory());
    bridge.startConfig(u"Laser", 0, u"DMC_DRIVER", 0);
    // There is room for 7 characters, so RotatedLandscape comes back as Rotated, and get still
    // answers 1.
    GDMCBuffer small(7);
    bridge.setContext(u"printing/Orientation");
    EXPECT_EQ(bridge.get(nullptr, small.data()), 1);
    EXPECT_EQ(small.text(), u"Rotated");
}

}  // namespace

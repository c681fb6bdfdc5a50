// Two devices spooling at once on two threads, as two jobs of one process
// do: each replay is what the job gives alone, no page file is shared, and
// a job aborted in mid-page lets the other go on.
#include "filters/reverse_filter.h"
#include "fonts/download_table.h"
#include "framework/settings/setting_ids.h"
#include "spooling_filter_support.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace spooltest;

std::string reversedTwentyPages() {
    std::string line = "S";
    for (int page = 20; page >= 1; --page)
        line += " p" + std::to_string(page);
    return line + " E";
}

// The device's reversed job through a filter of its own, read back at
// once; `leftFile` tells whether a page file of the device outlived it.
std::string spoolAlone(SpoolDevice& device, const SpoolDirectory& directory, bool& leftFile) {
    GReverseFilter filter;
    const std::string prefix = std::to_string(device.deviceId()) + "-";
    std::string replay;
    {
        const auto answers = feed(filter, job(documentStart(device, {{setting::pageOrder, 1}}), 20));
        replay = replayOf(answers);
    }
    for (const std::string& name : directory.files()) {
        if (name.rfind(prefix, 0) == 0 && name.find(".rpg") != std::string::npos)
            leftFile = true;
    }
    return replay;
}

TEST(SpoolingThreads, TwoDevicesSpoolTheirOwnPagesAtOnce) {
    SpoolDirectory directory;
    SpoolDevice first(3);
    SpoolDevice second(4);
    bool leftFirst = false;
    bool leftSecond = false;
    std::string firstReplay;
    std::string secondReplay;
    std::thread one([&] { firstReplay = spoolAlone(first, directory, leftFirst); });
    std::thread two([&] { secondReplay = spoolAlone(second, directory, leftSecond); });
    one.join();
    two.join();
    EXPECT_EQ(firstReplay, reversedTwentyPages());
    EXPECT_EQ(secondReplay, reversedTwentyPages());
    EXPECT_FALSE(leftFirst);
    EXPECT_FALSE(leftSecond);
    first.downloadTable()->releaseAll();
    second.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

TEST(SpoolingThreads, AnAbortInMidPageFreesTheLockForTheOtherDevice) {
    SpoolDirectory directory;
    SpoolDevice aborted(5);
    SpoolDevice going(6);
    bool left = false;
    std::string replay;
    GReverseFilter filter;
    auto commands = job(documentStart(aborted, {{setting::pageOrder, 1}}), 3);
    // The first job stops inside its second page, holding the lock.
    auto answers = feed(filter, {commands.begin(), commands.begin() + 5});
    answers.push_back(feed(filter, {new GJobAbort(0)}).front());
    for (GCommand* rest : std::vector<GCommand*>(commands.begin() + 5, commands.end()))
        GCountedRef dropped(rest);
    std::thread other([&] { replay = spoolAlone(going, directory, left); });
    other.join();
    EXPECT_EQ(replay, reversedTwentyPages());
    EXPECT_EQ(replayOf(answers), "A");
    answers.clear();
    aborted.downloadTable()->releaseAll();
    going.downloadTable()->releaseAll();
    EXPECT_TRUE(directory.files().empty());
}

}  // namespace

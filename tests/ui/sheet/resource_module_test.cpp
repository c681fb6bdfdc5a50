/*
 * Tests the user count around the one shared resource module: the first load brings the module in,
 * later loads only count, and the last free lets it go. loadString reads from that module and
 * gives an empty text without it. The count is shared by the whole process, so each test has to
 * end with no user left.
 */
#include "ui/sheet/resource_module.h"

#include "platform/win32/code_pages.h"
#include "tests/support/resource_module_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::u16string pagePath() {
    return widenText(testPageResources(), CP_UTF8);
}

TEST(ResourceModule, LoadsForTheFirstUserAndFreesWithTheLast) {
    ASSERT_TRUE(loadResourceModule(pagePath()));
    const HMODULE first = resourceModule();
    ASSERT_NE(first, nullptr);
    // The path cannot be loaded, so success here proves that it is not even tried while a user
    // holds the module.
    ASSERT_TRUE(loadResourceModule(u"no such file.rc"));
    EXPECT_EQ(resourceModule(), first) << "a later user loads nothing";
    EXPECT_EQ(resourceModuleUsers(), 2);
    freeResourceModule();
    EXPECT_EQ(resourceModule(), first);
    freeResourceModule();
    EXPECT_EQ(resourceModule(), nullptr);
    freeResourceModule();
    EXPECT_EQ(resourceModuleUsers(), 0) << "a free without a user must not wrap the count";
    // Had the extra free left the count at -1, this load would bring it to 0 and not 1.
    ASSERT_TRUE(loadResourceModule(pagePath()));
    EXPECT_EQ(resourceModuleUsers(), 1);
    freeResourceModule();
}

TEST(ResourceModule, FailedLoadIsTriedAgainByTheNextUser) {
    EXPECT_FALSE(loadResourceModule(u"no such file.rc"));
    EXPECT_EQ(resourceModule(), nullptr);
    EXPECT_TRUE(loadResourceModule(pagePath()));
    EXPECT_NE(resourceModule(), nullptr);
    // One free for each load call. The count ends at 0 whether or not the failed load was counted,
    // because a free at 0 changes nothing.
    freeResourceModule();
    freeResourceModule();
    EXPECT_EQ(resourceModule(), nullptr);
    EXPECT_EQ(resourceModuleUsers(), 0);
}

// Sheets of different printers open and close on their own threads; every
// one must find the module loaded while it holds it.
TEST(ResourceModule, SheetsOnManyThreadsEachFindTheModuleAndLeaveNoUser) {
    std::atomic<int> missing{0};
    std::vector<std::thread> sheets;
    for (int t = 0; t < 4; ++t) {
        sheets.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // The module is asked for only after a successful load, while this thread still
                // counts as a user.
                if (!loadResourceModule(pagePath()) || !resourceModule())
                    ++missing;
                freeResourceModule();
            }
        });
    }
    for (std::thread& sheet : sheets)
        sheet.join();
    EXPECT_EQ(missing.load(), 0);
    EXPECT_EQ(resourceModuleUsers(), 0);
    EXPECT_EQ(resourceModule(), nullptr);
}

class LoadString : public ResourceModuleTest {};

TEST_F(LoadString, AnswersTheTextOrNothing) {
    std::u16string text = u"left over";
    // 24 is the number of characters without the terminator.
    EXPECT_EQ(loadString(600, text), 24);
    EXPECT_EQ(text, u"Name of the setting set:");
    EXPECT_EQ(loadString(601, text), 0);
    EXPECT_EQ(text, u"");
}

// No fixture loads the module here, yet the caller's old text must still be cleared.
TEST(LoadStringWithoutModule, AnswersAnEmptyText) {
    std::u16string text = u"left over";
    EXPECT_EQ(loadString(600, text), 0);
    EXPECT_EQ(text, u"");
}

}  // namespace

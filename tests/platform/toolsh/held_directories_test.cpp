// The registry of held directories: a name in a held directory is reached
// through its handle, any other spelling of that directory is refused
// rather than opened by name, and a hold belongs to its handle alone.
#include "platform/toolsh/held_directories.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kNone = -1;
constexpr int kRefused = -2;
constexpr int kJob = 7;

// What `at` gives a path: the handle it goes through (kNone: by name) or
// kRefused, and the name it goes by.
std::string reached(const RWHeldDirectories<int>& held, const char* path) {
    return held.at(path, std::string("refused"), [](int directory, const char* name) {
        return (directory == kNone ? std::string("by name ") : "held " + std::to_string(directory) + " ") + name;
    });
}

TEST(HeldDirectories, ANameInAHeldDirectoryGoesThroughItsHandleAndAnyOtherSpellingIsRefused) {
    RWHeldDirectories<int> held("/", kNone);
    ASSERT_TRUE(held.hold("/spool/job.rdr", kJob));
    EXPECT_EQ(reached(held, "/spool/job.rdr/1.rpg"), "held 7 1.rpg");
    EXPECT_EQ(reached(held, "/spool/job.rlk"), "by name /spool/job.rlk");
    EXPECT_EQ(reached(held, "/spool/job.rdr"), "by name /spool/job.rdr");
    EXPECT_EQ(reached(held, "/spool/other.rdr/1.rpg"), "by name /spool/other.rdr/1.rpg");
    for (const char* otherwise : {"/spool//job.rdr/1.rpg", "/spool/job.rdr//1.rpg", "/spool/./job.rdr/1.rpg",
                                  "/spool/job.rdr/./1.rpg", "/spool/x/../job.rdr/1.rpg", "//spool/job.rdr/1.rpg",
                                  "/spool/job.rdr/x/../1.rpg"})
        EXPECT_EQ(reached(held, otherwise), "refused") << otherwise;
    EXPECT_EQ(held.of("/spool/job.rdr", kRefused, [](int directory) { return directory; }), kJob);
    EXPECT_EQ(held.of("/spool/./job.rdr", kRefused, [](int directory) { return directory; }), kRefused);
    EXPECT_EQ(held.of("/spool", kRefused, [](int directory) { return directory; }), kNone);
}

TEST(HeldDirectories, ASecondHoldIsRefusedAndOnlyTheHoldingHandleReleases) {
    RWHeldDirectories<int> held("/", kNone);
    ASSERT_TRUE(held.hold("/spool/job.rdr", kJob));
    EXPECT_FALSE(held.hold("/spool/job.rdr", 8));
    EXPECT_FALSE(held.hold("/spool//job.rdr/", 8));
    held.release("/spool/job.rdr", 8);
    EXPECT_EQ(reached(held, "/spool/job.rdr/1.rpg"), "held 7 1.rpg");
    held.release("/spool/job.rdr", kJob);
    EXPECT_EQ(reached(held, "/spool/job.rdr/1.rpg"), "by name /spool/job.rdr/1.rpg");
    EXPECT_TRUE(held.hold("/spool/job.rdr", 8));
}

// Where names ignore case, and either separator ends a part, so does the
// registry.
TEST(HeldDirectories, WhereNamesIgnoreCaseAnotherCaseIsAnotherSpelling) {
    RWHeldDirectories<int> held("\\/", kNone, true);
    ASSERT_TRUE(held.hold("C:\\Spool\\Job.rdr", kJob));
    EXPECT_EQ(reached(held, "C:\\Spool\\Job.rdr\\1.rpg"), "held 7 1.rpg");
    for (const char* otherwise : {"c:\\spool\\job.RDR\\1.rpg", "C:/Spool/Job.rdr/1.rpg", "C:\\Spool\\\\Job.rdr\\1.rpg"})
        EXPECT_EQ(reached(held, otherwise), "refused") << otherwise;
    EXPECT_FALSE(held.hold("c:\\SPOOL\\job.rdr", 8));
}

}  // namespace

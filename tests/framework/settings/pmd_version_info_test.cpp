/*
 * Exercises a version record with two packed words, each with a major number in the upper 16 bits
 * and a minor number in the lower 16, plus further values and a list of strings. The counters
 * answer the number held before the step and stand still once it is 0xFFFF.
 */
#include "framework/settings/pmd_version_info.h"

#include <gtest/gtest.h>

namespace {

using Word = GPMDVersionInfo::VersionWord;

TEST(PMDVersionInfo, CountersAnswerTheOldNumberAndStopAtTheLast) {
    const struct {
        const char* what;
        bool major;
        DWORD word;
        WORD answer;
        DWORD after;
    } cases[] = {
        {"minor", false, 0x00030004, 4, 0x00030005},
        {"last minor", false, 0x0003FFFF, 0xFFFF, 0x0003FFFF},
        {"major", true, 0x00030004, 3, 0x00040000},
        {"major with the last minor", true, 0x0003FFFF, 3, 0x00040000},
        {"last major", true, 0xFFFF0007, 0xFFFF, 0xFFFF0007},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (Word which : {Word::A, Word::B}) {
            // Both words start alike, so the one not chosen can be checked against c.word. From
            // 0x0003FFFF a major step answers 3 and leaves 0x00040000: the minor number restarts
            // at 0, whereas a minor step there changes nothing.
            GPMDVersionInfo info(c.word, c.word, 1, 0);
            const WORD answer = c.major ? info.nextMajor(which) : info.nextMinor(which);
            EXPECT_EQ(answer, c.answer);
            EXPECT_EQ(which == Word::A ? info.wordA() : info.wordB(), c.after);
            EXPECT_EQ(which == Word::A ? info.wordB() : info.wordA(), c.word);  // the other word stays
        }
    }
}

TEST(PMDVersionInfo, EqualityComparesEveryFieldAndTheStringsInOrder) {
    GPMDVersionInfo info(1, 2, 3, 4);
    info.addString("a");
    info.addString("b");
    GPMDVersionInfo same(1, 2, 3, 4);
    same.addString("a");
    same.addString("b");
    EXPECT_TRUE(info.equalContents(&same));
    // Holds the same numbers and the same two strings, so only their order can make it unequal.
    GPMDVersionInfo reordered(1, 2, 3, 4);
    reordered.addString("b");
    reordered.addString("a");
    EXPECT_FALSE(info.equalContents(&reordered));
    same.setSecondValue(9);
    EXPECT_FALSE(info.equalContents(&same));
    same.setSecondValue(0);
    same.clearStrings();
    EXPECT_FALSE(info.equalContents(&same));
    EXPECT_EQ(GPMDVersionInfo().number(), 1);
}

}  // namespace

/*
 * Checks how forms are listed, added, changed and deleted through a printer handle. Each test
 * starts on a fresh root with the default printer installed and opened, so the list begins with
 * the 20 built-in forms alone. The helpers add and forms both work through fPrinter, and a test
 * that wants to look through another handle has to put that one in its place. The last test forks
 * processes that add forms to the same store, then counts the names left.
 */
#include "platform/spooler/forms.h"

#include "platform/spooler/printers.h"
#include "platform/win32/error_codes.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

namespace {

class Forms : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(installPrinter());
        ASSERT_TRUE(OpenPrinterW(u"Office Laser", &fPrinter, nullptr));
    }
    void TearDown() override { ClosePrinter(fPrinter); }

    // Asks for the size with no buffer, then fills one of just that size. The returned entries are
    // copies, but their pName still points into the buffer, so the caller must keep it alive and
    // unresized while reading them.
    std::vector<FORM_INFO_1W> forms(std::vector<BYTE>& buffer) {
        DWORD needed = 0, count = 0;
        EXPECT_FALSE(EnumFormsW(fPrinter, 1, nullptr, 0, &needed, &count));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        buffer.resize(needed);
        EXPECT_TRUE(EnumFormsW(fPrinter, 1, buffer.data(), needed, &needed, &count));
        const auto* first = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
        return {first, first + count};
    }

    // The name is taken by value because the structure needs a mutable pointer. The imageable area
    // is the whole sheet, from 0,0 to width and height.
    BOOL add(std::u16string name, LONG width, LONG height) {
        FORM_INFO_1W form{FORM_USER, name.data(), {width, height}, {0, 0, width, height}};
        return AddFormW(fPrinter, 1, reinterpret_cast<BYTE*>(&form));
    }

    // As a member it is built before SetUp and destroyed after TearDown, so PD_ROOT is set before
    // the printer is installed and its directory outlasts the handle.
    TemporaryRoot fRoot;
    HANDLE fPrinter = nullptr;
};

TEST_F(Forms, TheNthBuiltInFormIsPaperCodeN) {
    std::vector<BYTE> buffer;
    const std::vector<FORM_INFO_1W> list = forms(buffer);
    ASSERT_EQ(list.size(), 20u);
    const struct {
        size_t code;
        const char16_t* name;
        LONG width;
        LONG height;
    } cases[] = {{1, u"Letter", 215900, 279400}, {5, u"Legal", 215900, 355600}, {9, u"A4", 210000, 297000},
                 {11, u"A5", 148000, 210000},    {20, u"Envelope #10", 104775, 241300}};
    for (const auto& c : cases) {
        // Paper codes count from 1 and the list from 0, so A4, code 9, is list[8]. Putting a form
        // in between would shift the codes of those after it.
        const FORM_INFO_1W& form = list[c.code - 1];
        EXPECT_EQ(std::u16string(form.pName), c.name);
        EXPECT_EQ(form.Flags, FORM_BUILTIN);
        EXPECT_EQ(form.Size.cx, c.width);
        EXPECT_EQ(form.Size.cy, c.height);
        EXPECT_EQ(form.ImageableArea.right, c.width);
    }
}

TEST_F(Forms, UserFormsFollowTheBuiltInOnesInTheOrderAdded) {
    ASSERT_TRUE(add(u"Label", 100000, 150000));
    ASSERT_TRUE(add(u"Poster", 400000, 600000));
    // Names are compared without regard to case, so "label" clashes with "Label"; the name of a
    // built-in form is taken as well.
    EXPECT_FALSE(add(u"label", 1, 1));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_FALSE(add(u"A4", 1, 1));
    // One side of 0 is enough for the size to be refused, and a refused form must not show up in
    // the count of 22 below.
    EXPECT_FALSE(add(u"Flat", 0, 10));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FORM_SIZE);
    // Another handle, as another process would open it, sees the same list.
    HANDLE other = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Office Laser", &other, nullptr));
    // forms reads through fPrinter, so the handles trade places for the listing and trade back
    // after it, leaving TearDown the handle that SetUp opened.
    std::swap(other, fPrinter);
    std::vector<BYTE> buffer;
    const std::vector<FORM_INFO_1W> list = forms(buffer);
    std::swap(other, fPrinter);
    ClosePrinter(other);
    ASSERT_EQ(list.size(), 22u);
    // The built-in forms fill places 0 to 19, so the first one added is at 20.
    EXPECT_EQ(std::u16string(list[20].pName), u"Label");
    EXPECT_EQ(list[20].Flags, FORM_USER);
    EXPECT_EQ(std::u16string(list[21].pName), u"Poster");
}

TEST_F(Forms, OnlyUserFormsChangeOrGo) {
    ASSERT_TRUE(add(u"Label", 100000, 150000));
    std::u16string name = u"Label";
    FORM_INFO_1W bigger{FORM_USER, name.data(), {110000, 160000}, {0, 0, 110000, 160000}};
    // The form is found by "label" although it was added as "Label".
    ASSERT_TRUE(SetFormW(fPrinter, u"label", 1, reinterpret_cast<BYTE*>(&bigger)));
    DWORD needed = 0;
    EXPECT_FALSE(GetFormW(fPrinter, u"Label", 1, nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetFormW(fPrinter, u"Label", 1, buffer.data(), needed, &needed));
    EXPECT_EQ(reinterpret_cast<const FORM_INFO_1W*>(buffer.data())->Size.cx, 110000);
    EXPECT_FALSE(SetFormW(fPrinter, u"Letter", 1, reinterpret_cast<BYTE*>(&bigger)));
    EXPECT_FALSE(DeleteFormW(fPrinter, u"Letter"));
    EXPECT_FALSE(DeleteFormW(fPrinter, u"Nothing"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FORM_NAME);
    ASSERT_TRUE(DeleteFormW(fPrinter, u"Label"));
    // The buffer just held this form, so only the missing name can make the call fail now.
    EXPECT_FALSE(GetFormW(fPrinter, u"Label", 1, buffer.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FORM_NAME);
    EXPECT_FALSE(EnumFormsW(fPrinter, 2, nullptr, 0, &needed, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

// Each add read the list, appended its form and stored the list whole:
// of two sheets saving a size each at once, one size was often lost.
TEST_F(Forms, FormsAddedByProcessesAtOnceAreAllKept) {
    constexpr int kProcesses = 4;
    constexpr int kFormsEach = 12;
    std::vector<pid_t> children;
    for (int process = 0; process < kProcesses; ++process) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child opens a handle of its own, so the additions meet in the store and not in
            // one shared handle.
            HANDLE printer = nullptr;
            bool added = OpenPrinterW(u"Office Laser", &printer, nullptr);
            for (int i = 0; added && i < kFormsEach; ++i) {
                // The names never clash between processes: process 2 with i 3 adds "FormCd".
                std::u16string name = u"Form" + std::u16string(1, static_cast<char16_t>(u'A' + process)) +
                                      std::u16string(1, static_cast<char16_t>(u'a' + i));
                FORM_INFO_1W form{FORM_USER, name.data(), {100000, 150000}, {0, 0, 100000, 150000}};
                added = AddFormW(printer, 1, reinterpret_cast<BYTE*>(&form));
            }
            // _exit skips destructors and the test framework's own ending, so the child does not
            // remove the temporary root the others still use.
            _exit(added ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<BYTE> buffer;
    std::set<std::u16string> names;
    for (const FORM_INFO_1W& form : forms(buffer))
        names.insert(form.pName);
    // A lost form or one listed twice in place of another lowers the count from 20 + 4 * 12 = 68,
    // because the set holds each name once.
    EXPECT_EQ(names.size(), 20u + kProcesses * kFormsEach);
}

}  // namespace

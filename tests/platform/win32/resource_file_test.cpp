/*
 * Checks the resource text reader by itself, then through the Windows calls that load its files as
 * modules or read their version blocks. The first tests hand text straight to readResourceText,
 * which answers either a file or an error naming a line. The ResourceModule tests write text to a
 * temporary folder and reach it by path, so the same sample is followed from its lines up to
 * LoadLibraryW, fileResources and VerQueryValueW. A module's resources can be reached from the
 * load until FreeLibrary, and the tests look at both sides of that point.
 */
#include "platform/win32/resource_file.h"

#include "platform/win32/code_pages.h"
#include "platform/win32/image_name.h"
#include "platform/win32/module_loader.h"
#include "platform/win32/resource_modules.h"
#include "platform/win32/version_info.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <vector>

namespace {

// Several tests read these exact values back, so a change here must be carried into them. The
// string has escaped quotes, the language is hexadecimal but the code page decimal, and the first
// control alone ends in the word group.
const char* const kSample =
    "# a sample\n"
    "string 7 \"Seven \\\"quoted\\\"\"\n"
    "bitmap 20 \"art/logo.png\"\n"
    "cursor 21 \"hand.cur\"\n"
    "version 0x0409 1256\n"
    "version-string FileVersion \"4.0\"\n"
    "dialog 100 0 0 200 120 0x80C80000 \"Sample\"\n"
    "  font 9 \"Arial\"\n"
    "  control 1 BUTTON 0x50010001 10 10 50 14 \"OK\" group\n"
    "  control 2 msctls_updown32 0x50000000 70 10 12 14 \"\"\n"
    "end\n";

TEST(ResourceFile, ReadsEveryKindOfResource) {
    const ResourceReading reading = readResourceText(kSample, "/dir");
    ASSERT_TRUE(reading.file) << reading.error;
    const ResourceFile& file = *reading.file;
    EXPECT_EQ(file.strings.at(7), u"Seven \"quoted\"");
    // Paths are joined to the folder given as the second argument. The test creates no such
    // folder, so reading must not depend on the images being there.
    EXPECT_EQ(file.bitmaps.at(20), "/dir/art/logo.png");
    EXPECT_EQ(file.cursors.at(21), "/dir/hand.cur");
    EXPECT_TRUE(file.version.present);
    EXPECT_EQ(file.version.language, 0x409);
    EXPECT_EQ(file.version.codePage, 1256);
    const DialogTemplate& dialog = file.dialogs.at(100);
    EXPECT_EQ(dialog.caption, u"Sample");
    EXPECT_EQ(dialog.cx, 200);
    EXPECT_EQ(dialog.fontPoints, 9);
    EXPECT_EQ(dialog.fontFace, u"Arial");
    ASSERT_EQ(dialog.controls.size(), 2u);
    // The class is written BUTTON in the sample and comes back in lower case.
    EXPECT_EQ(dialog.controls[0].className, "button");
    // The trailing word group is or-ed into the written style; the second control lacks the word
    // and must lack the bit.
    EXPECT_EQ(dialog.controls[0].style, 0x50010001u | kGroupStyle);
    EXPECT_EQ(dialog.controls[1].className, "msctls_updown32");
    EXPECT_EQ(dialog.controls[1].style & kGroupStyle, 0u);
}

TEST(ResourceFile, MalformedTextIsRefusedNamingTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A text ends at its line, and an escaped quote does not close it. A dialog without an end is
    // reported at the last line read, here 2, not at the line that opened it, while a repeated id
    // is reported at the second definition. 70000 and 99999 are well-formed numbers beyond 16 bits
    // and are called too large; the code page of 23 nines does not fit 64 bits either and is
    // called a bad number.
    const Case cases[] = {
        {"string 1 \"open\n", "line 1: unterminated text"},
        {"string 1 \"a\"\nstring 2 \"b\\\"\n", "line 2: unterminated text"},
        {"string 70000 \"x\"\n", "line 1: id is too large: 70000"},
        {"string x1 \"x\"\n", "line 1: bad number for id: x1"},
        {"string 1\n", "line 1: missing text"},
        {"string 1 \"a\" extra\n", "line 1: unexpected \"extra\" at the end"},
        {"dialog 1 0 0 99999 10 0 \"c\"\nend\n", "line 1: width is too large: 99999"},
        {"dialog 1 0 0 10 10 0 \"c\"\ncontrol 1 fancy 0 0 0 1 1 \"\"\nend\n", "line 2: unknown control class fancy"},
        {"dialog 1 0 0 10 10 0 \"c\"\ncontrol 1 button 0 0 0 1 1 \"\"\n", "line 2: dialog 1 has no end"},
        {"dialog 1 0 0 10 10 0 \"c\"\nend\ndialog 1 0 0 10 10 0 \"c\"\nend\n", "line 3: dialog 1 is defined twice"},
        {"widget 1\n", "line 1: unknown keyword widget"},
        {"string 1 \"\\q\"\n", "line 1: unknown escape \\q"},
        {"version 0x409 99999999999999999999999\n", "line 1: bad number for code page: 99999999999999999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ResourceReading reading = readResourceText(c.text, ".");
        EXPECT_FALSE(reading.file);
        EXPECT_EQ(reading.error, c.error);
    }
}

TEST(ResourceFile, HugeTextIsRefused) {
    // The quoted part alone is one letter over the limit, and even this refusal has to name a
    // line.
    const std::string text = "string 1 \"" + std::string(kMaxResourceText + 1, 'a') + "\"\n";
    const ResourceReading reading = readResourceText(text, ".");
    EXPECT_FALSE(reading.file);
    EXPECT_EQ(reading.error, "line 1: text is too long");
}

TEST(ResourceFile, SeededMutationsNeverCrashAndAnswerAFileOrALine) {
    // The fixed seed repeats the same 3000 texts on each run, so a failure can be reproduced.
    std::mt19937 random(49);
    const std::string sample = kSample;
    // Characters that open, close, escape, separate or comment, with a few digits and letters. The
    // terminating zero is left out below by taking one from the size.
    const char alphabet[] = "\"\\ \n0x9azZ#";
    for (int round = 0; round < 3000; ++round) {
        std::string text = sample;
        const int edits = 1 + static_cast<int>(random() % 4);
        // An erase can empty the text, and the remainder by a size of zero would be undefined.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            switch (random() % 3) {
            case 0: text[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
            // Near the end this may ask for more characters than are left; erase stops at the end
            // of the string.
            case 1: text.erase(at, 1 + random() % 8); break;
            default: text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]); break;
            }
        }
        const ResourceReading reading = readResourceText(text, ".");
        // An edit may leave the text valid, for instance inside a caption, so a file is as good an
        // answer as an error.
        if (!reading.file) {
            EXPECT_TRUE(reading.error.starts_with("line ")) << reading.error;
        }
    }
}

class ResourceModule : public ::testing::Test {
protected:
    // Answers the path in UTF-16 for the wide calls. The stream is a temporary, so the text is
    // written out and the file closed before the path is used.
    std::u16string write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = fRoot.path() / name;
        std::ofstream(path) << text;
        return widenText(path.string(), CP_UTF8);
    }

    TemporaryRoot fRoot;
};

TEST_F(ResourceModule, DataModuleHasResourcesAndNoExports) {
    const std::u16string path = write("sample.rc", kSample);
    const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    // Data modules have handles below 4 GiB, but a low value alone does not make a handle one of
    // them, as the next test shows.
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(module), std::uintptr_t{1} << 32);
    const auto resources = moduleResources(module);
    ASSERT_TRUE(resources);
    EXPECT_EQ(resources->strings.at(7), u"Seven \"quoted\"");
    EXPECT_EQ(GetProcAddress(module, "anything"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    // The single load was undone by the first call, so the handle is no longer known, neither here
    // nor to moduleResources.
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(moduleResources(module), nullptr);
}

// A library's handle is the loader's aligned record, which a memory checker
// may place below 4 GiB: no such address may pass for a data module.
TEST(ResourceModuleHandles, AnAlignedAddressBelow4GiBIsNeverADataModule) {
    // Each value is a multiple of 16, as an aligned record's address would be; the last is the
    // highest such address below 4 GiB.
    for (const std::uintptr_t address : {0x10000u, 0x10010u, 0x4000000u, 0xFFFFFFF0u})
        EXPECT_FALSE(isDataModuleHandle(reinterpret_cast<HMODULE>(address))) << std::hex << address;
}

TEST_F(ResourceModule, DataModuleFileNameLeadsToItsVersionBlock) {
    const std::u16string path = write("sample.rc", kSample);
    // No data file flag is given here: a resource file loads as a data module through the plain
    // call too.
    const HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    WCHAR name[520];
    // The size counts characters, not bytes. The name answered must be good enough to find the
    // version block of the same file again.
    const DWORD length = GetModuleFileNameW(module, name, 520);
    ASSERT_GT(length, 0u);
    EXPECT_GT(GetFileVersionInfoSizeW(name, nullptr), 0u);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleFileNameW(module, name, 520), 0u);
}

TEST_F(ResourceModule, LibraryResourcesAreTheFileOfItsStem) {
    write("libsample.rc", kSample);
    // The library itself is never written. The lookup has to go from libsample.so to libsample.rc
    // beside it.
    const std::u16string library = widenText((fRoot.path() / "libsample.so").string(), CP_UTF8);
    const auto resources = fileResources(library.c_str());
    ASSERT_TRUE(resources);
    EXPECT_TRUE(resources->dialogs.contains(100));
}

TEST_F(ResourceModule, MalformedOrMissingFileGivesNoModule) {
    const std::u16string bad = write("bad.rc", "string 1 \"open\n");
    EXPECT_EQ(LoadLibraryExW(bad.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    const std::u16string missing = widenText((fRoot.path() / "none.rc").string(), CP_UTF8);
    EXPECT_EQ(LoadLibraryW(missing.c_str()), nullptr);
}

TEST_F(ResourceModule, VersionBlockAnswersTranslationAndStrings) {
    const std::u16string path = write("sample.rc", kSample);
    // Starts as 7 to show that the call really stores the zero.
    DWORD handle = 7;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    // One byte less than the size asked for is refused, not filled in part.
    EXPECT_FALSE(GetFileVersionInfoW(path.c_str(), 0, size - 1, block.data()));
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
    // For the translation the length is in bytes: two words of two bytes, language first and code
    // page second.
    ASSERT_EQ(length, 4u);
    WORD translation[2];
    std::memcpy(translation, value, 4);
    EXPECT_EQ(translation[0], 0x409);
    EXPECT_EQ(translation[1], 1256);
    // The key is the language and code page as four hexadecimal digits each: 0x0409, and 1256,
    // which is 0x04E8.
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904E8\\FileVersion", &value, &length));
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(value)), u"4.0");
    // For a string the length counts characters with the terminating zero: three for 4.0 and one
    // more, not the eight bytes they take.
    EXPECT_EQ(length, 4u);
    EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904E8\\Other", &value, &length));
    const std::u16string plain = write("plain.rc", "string 1 \"x\"\n");
    // A readable file without version lines has no block, which is told by a size of zero.
    EXPECT_EQ(GetFileVersionInfoSizeW(plain.c_str(), nullptr), 0u);
}

}  // namespace

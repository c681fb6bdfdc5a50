/*
 * Checks the engine calls that load images, map files as modules, open files through native calls
 * and convert text between code page 1252 and UTF-16. Native functions are not linked to: their
 * addresses are looked up by name in the ntdll.dll image and cast to the matching function type.
 * The file tests work in a folder of their own and compare what a call answers with what is then
 * on the disk. Exports withheld and growth refused through the test hooks are state of the whole
 * program, so the tests that set them put them back.
 */
#include "platform/win32k/engine_images.h"

#include "platform/win32k/engine_memory.h"
#include "platform/win32k/engine_test_hooks.h"
#include "platform/win32k/native_types.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A call of the native image, loaded once for the program.
void* nativeCall(const char* name) {
    // The image is never unloaded, so the addresses answered stay usable in each test that asks
    // for one.
    static HANDLE image = [] {
        std::u16string native = u"ntdll.dll";
        return EngLoadImage(native.data());
    }();
    return EngFindImageProcAddress(image, const_cast<char*>(name));
}

// Widens one byte to one character, which is right for ASCII text; a path with other characters
// would not survive it.
std::u16string wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

class EngineFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run side by side out of each other's folder.
        fFolder = std::filesystem::temp_directory_path() / ("win32k_" + std::to_string(::getpid()));
        std::filesystem::create_directories(fFolder);
    }
    void TearDown() override { std::filesystem::remove_all(fFolder); }

    std::string path(const char* name) const { return (fFolder / name).string(); }

    static void writeFile(const std::string& path, const Bytes& bytes) {
        // The stream is a temporary and closes at the end of the statement, so the bytes are in
        // the file before an engine call opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    static Bytes contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path fFolder;
};

TEST(EngineImages, TheNativeImageOffersItsCallsUnlessWithheld) {
    // The native image is known by its last path part in either case: this name and the plain
    // ntdll.dll of nativeCall both reach it.
    std::u16string name = u"\\SystemRoot\\System32\\NTDLL.DLL";
    HANDLE image = EngLoadImage(name.data());
    ASSERT_NE(image, nullptr);
    char create[] = "ZwCreateFile";
    char add[] = "RtlLargeIntegerAdd";
    char unknown[] = "ZwDeleteFile";
    EXPECT_NE(EngFindImageProcAddress(image, create), nullptr);
    EXPECT_EQ(EngFindImageProcAddress(image, unknown), nullptr);
    auto* largeAdd = reinterpret_cast<PFN_RtlLargeIntegerAdd>(EngFindImageProcAddress(image, add));
    ASSERT_NE(largeAdd, nullptr);
    // The sum wraps instead of saturating: the largest value plus 1 is the smallest.
    EXPECT_EQ(largeAdd({INT64_MAX}, {1}).QuadPart, INT64_MIN);
    // The image is already loaded here, so the lookup has to consult the withheld names on each
    // call, not just at load.
    win32k::withholdNativeExport("ZwCreateFile");
    EXPECT_EQ(EngFindImageProcAddress(image, create), nullptr);
    // Without this, later tests in the same program would miss ZwCreateFile as well.
    win32k::offerAllNativeExports();
    EXPECT_NE(EngFindImageProcAddress(image, create), nullptr);
    EngUnloadImage(image);
    // Unloading null is allowed and does nothing the test could see.
    EngUnloadImage(nullptr);
}

TEST(EngineImages, OtherImagesAreHostLibraries) {
    std::u16string library = wide(kWin32kPath);
    HANDLE image = EngLoadImage(library.data());
    ASSERT_NE(image, nullptr);
    char name[] = "EngAllocMem";
    // The library is already part of this program, so loading it must lead to that same copy and
    // not to a second one with its own state.
    EXPECT_EQ(EngFindImageProcAddress(image, name), reinterpret_cast<void*>(&EngAllocMem));
    EngUnloadImage(image);
    std::u16string missing = u"/no/such/image.dll";
    EXPECT_EQ(EngLoadImage(missing.data()), nullptr);
    EXPECT_EQ(EngLoadImage(nullptr), nullptr);
}

TEST_F(EngineFiles, AModuleForWriteHasExactlyTheSizeAskedAndKeepsWhatIsWritten) {
    const std::string file = path("module.bin");
    writeFile(file, Bytes{1, 2, 3, 4, 5, 6});
    std::u16string name = wide(file);
    struct Case {
        ULONG asked;
        ULONG size;
    };
    // The cases run in order on one file: asking 0 keeps the 6 bytes, 10 grows it, 3 cuts it down,
    // and the last 0 keeps those 3.
    for (const Case c : {Case{0, 6}, Case{10, 10}, Case{3, 3}, Case{0, 3}}) {
        SCOPED_TRACE(c.asked);
        HANDLE module = EngLoadModuleForWrite(name.data(), c.asked);
        ASSERT_NE(module, nullptr);
        ULONG size = 0;
        auto* view = static_cast<std::uint8_t*>(EngMapModule(module, &size));
        ASSERT_EQ(size, c.size);
        ASSERT_NE(view, nullptr);
        // The first byte becomes the size asked for, which marks the round that wrote it.
        view[0] = static_cast<std::uint8_t>(c.asked);
        // The module is freed before the file is read back, so the checks see what is left after
        // the mapping is gone.
        EngFreeModule(module);
        EXPECT_EQ(std::filesystem::file_size(file), c.size);
        EXPECT_EQ(contents(file)[0], c.asked);
    }
    // The last round wrote 0 over the first byte; 2 and 3 are from the start and have survived
    // growing and cutting.
    EXPECT_EQ(contents(file), (Bytes{0, 2, 3}));
}

// A store into a page with no disk block behind it kills the writer when
// the disk is full; every byte a grown module offers has its block.
TEST_F(EngineFiles, AGrownModuleHasItsDiskBlocksReserved) {
    const std::string file = path("reserved.bin");
    writeFile(file, Bytes{1, 2, 3});
    std::u16string name = wide(file);
    constexpr ULONG kSize = 1 << 20;
    HANDLE module = EngLoadModuleForWrite(name.data(), kSize);
    ASSERT_NE(module, nullptr);
    struct stat info {};
    // Asked while the module is still mapped and nothing has been stored in it, so the blocks
    // counted are those the load reserved.
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, kSize);
    // st_blocks counts units of 512 bytes whatever the file system's block size, so 1 MiB needs at
    // least 2048 of them. A sparse file would have the right size but fewer blocks.
    EXPECT_GE(static_cast<std::uint64_t>(info.st_blocks) * 512, kSize);
    EngFreeModule(module);
    const Bytes kept = contents(file);
    ASSERT_EQ(kept.size(), kSize);
    EXPECT_EQ(Bytes(kept.begin(), kept.begin() + 3), (Bytes{1, 2, 3}));
}

// A full disk refuses the growth: the load fails and the file keeps its
// size and bytes; a module that does not grow still loads.
TEST_F(EngineFiles, AGrowthTheDiskRefusesFailsTheLoadAndLeavesTheFile) {
    const std::string file = path("full.bin");
    writeFile(file, Bytes{1, 2, 3, 4, 5, 6});
    std::u16string name = wide(file);
    std::vector<ULONG> asked;
    // The hook is asked with the path and the wanted size, and true refuses. It notes each
    // question, which later shows when the loader asks.
    win32k::refuseModuleGrowth([&](std::string_view refused, ULONG size) {
        asked.push_back(size);
        return refused == file;
    });
    EXPECT_EQ(EngLoadModuleForWrite(name.data(), 4096), nullptr);
    EXPECT_EQ(contents(file), (Bytes{1, 2, 3, 4, 5, 6}));
    // A size of 0 keeps the file as it is, so there is no growth to refuse although the hook is
    // still set.
    HANDLE same = EngLoadModuleForWrite(name.data(), 0);
    ASSERT_NE(same, nullptr);
    EngFreeModule(same);
    // An empty function removes the hook. It holds references to locals of this test, so it must
    // not outlive them.
    win32k::refuseModuleGrowth({});
    // One question was asked, for the growth to 4096; the load that kept the size asked none.
    EXPECT_EQ(asked, (std::vector<ULONG>{4096}));
    HANDLE grown = EngLoadModuleForWrite(name.data(), 4096);
    ASSERT_NE(grown, nullptr);
    EngFreeModule(grown);
    EXPECT_EQ(std::filesystem::file_size(file), 4096u);
}

TEST_F(EngineFiles, ModulesMapOnlyFilesThatExist) {
    std::u16string missing = wide(path("missing.bin"));
    EXPECT_EQ(EngLoadModule(missing.data()), nullptr);
    // Asking for a size does not create the file, which the next check confirms on the disk.
    EXPECT_EQ(EngLoadModuleForWrite(missing.data(), 100), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path("missing.bin")));
    // An empty name gives the folder itself, which exists but cannot be mapped.
    std::u16string folder = wide(path(""));
    EXPECT_EQ(EngLoadModule(folder.data()), nullptr);

    const std::string empty = path("empty.bin");
    writeFile(empty, {});
    std::u16string name = wide(empty);
    HANDLE module = EngLoadModule(name.data());
    ASSERT_NE(module, nullptr);
    ULONG size = 7;
    // An empty file does load, but it has no bytes to map: the view is null and the size, preset
    // to 7, is set to 0. A null view is therefore no sign of a bad module.
    EXPECT_EQ(EngMapModule(module, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EngFreeModule(module);
    EngFreeModule(nullptr);
}

TEST_F(EngineFiles, NativeCallsAnswerStatusesForEndsAndBadRequests) {
    std::u16string name = u"\\??\\" + wide(path("native.bin"));
    // The lengths count bytes, two for each character, and leave out a terminating zero.
    UNICODE_STRING unicode{static_cast<USHORT>(name.size() * 2), static_cast<USHORT>(name.size() * 2),
                           name.data()};
    OBJECT_ATTRIBUTES attributes{sizeof(OBJECT_ATTRIBUTES), nullptr, &unicode, 0x40, nullptr, nullptr};
    IO_STATUS_BLOCK io{};
    HANDLE file = nullptr;
    auto* create = reinterpret_cast<PFN_ZwCreateFile>(nativeCall("ZwCreateFile"));
    auto* read = reinterpret_cast<PFN_ZwReadFile>(nativeCall("ZwReadFile"));
    auto* query = reinterpret_cast<PFN_ZwQueryInformationFile>(nativeCall("ZwQueryInformationFile"));
    auto* close = reinterpret_cast<PFN_ZwClose>(nativeCall("ZwClose"));
    // The create calls on this name differ in the argument after the 3. 9 is refused outright, 1
    // finds no file, 2 makes it, and 2 again collides with it. The order matters, because the file
    // must be absent for the second call and present for the last.
    EXPECT_EQ(create(&file, 0xC0100000, &attributes, &io, nullptr, 0x80, 3, 9, 0x60, nullptr, 0),
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(create(&file, 0xC0100000, &attributes, &io, nullptr, 0x80, 3, 1, 0x60, nullptr, 0),
              STATUS_OBJECT_NAME_NOT_FOUND);
    ASSERT_EQ(create(&file, 0xC0100000, &attributes, &io, nullptr, 0x80, 3, 2, 0x60, nullptr, 0), STATUS_SUCCESS);
    HANDLE second = nullptr;
    EXPECT_EQ(create(&second, 0xC0100000, &attributes, &io, nullptr, 0x80, 3, 2, 0x60, nullptr, 0),
              STATUS_OBJECT_NAME_COLLISION);
    // A failed call must leave the handle variable untouched.
    EXPECT_EQ(second, nullptr);
    char buffer[4];
    // The file has just been made and is empty, so the first read is already at its end: a status
    // of its own and a count of 0, not a success with no bytes.
    EXPECT_EQ(read(file, nullptr, nullptr, nullptr, &io, buffer, 4, nullptr, nullptr), STATUS_END_OF_FILE);
    EXPECT_EQ(io.Information, 0u);
    FILE_STANDARD_INFORMATION standard{};
    // 23 is one byte short of the 24 that succeeds below.
    EXPECT_EQ(query(file, &io, &standard, 23, FileStandardInformation), STATUS_INFO_LENGTH_MISMATCH);
    EXPECT_EQ(query(file, &io, &standard, 24, 99), STATUS_INVALID_INFO_CLASS);
    EXPECT_EQ(query(file, &io, &standard, 24, FileStandardInformation), STATUS_SUCCESS);
    EXPECT_EQ(standard.EndOfFile.QuadPart, 0);
    EXPECT_EQ(close(file), STATUS_SUCCESS);
    EXPECT_EQ(close(nullptr), STATUS_INVALID_HANDLE);
    // Three bytes are one and a half UTF-16 characters, so the name is refused before a file is
    // looked for.
    unicode.Length = 3;
    EXPECT_EQ(create(&second, 0x80100000, &attributes, &io, nullptr, 0x80, 3, 1, 0x60, nullptr, 0),
              STATUS_INVALID_PARAMETER);
}

TEST(EngineStrings, AnsiTextBecomesUtf16InTheWesternCodePage) {
    const char text[] = "A\x80\xE9z";
    WCHAR out[8] = {};
    ULONG bytes = 99;
    // The room is given in bytes, as is the count answered: four characters make 8. Byte 0x80
    // becomes the euro sign, U+20AC, and not U+0080, which tells code page 1252 from Latin-1.
    EngMultiByteToUnicodeN(out, sizeof out, &bytes, text, 4);
    EXPECT_EQ(bytes, 8u);
    EXPECT_EQ(std::u16string(out, 4), u"A\u20AC\u00E9z");
    // Room for 4 bytes holds two characters; the rest of the text is dropped without an error.
    EngMultiByteToUnicodeN(out, 4, &bytes, text, 4);
    EXPECT_EQ(bytes, 4u);
    EngMultiByteToUnicodeN(nullptr, 4, &bytes, text, 4);
    EXPECT_EQ(bytes, 0u);

    auto* toUnicode =
        reinterpret_cast<PFN_RtlAnsiStringToUnicodeString>(nativeCall("RtlAnsiStringToUnicodeString"));
    auto* initAnsi = reinterpret_cast<PFN_RtlInitAnsiString>(nativeCall("RtlInitAnsiString"));
    auto* freeUnicode = reinterpret_cast<PFN_RtlFreeUnicodeString>(nativeCall("RtlFreeUnicodeString"));
    ANSI_STRING ansi{};
    initAnsi(&ansi, "caf\xE9");
    EXPECT_EQ(ansi.Length, 4);
    UNICODE_STRING unicode{};
    // The last argument of 1 has the call allocate the buffer, which must then be released with
    // freeUnicode. With 0, as below, the caller's own buffer is used.
    ASSERT_EQ(toUnicode(&unicode, &ansi, 1), STATUS_SUCCESS);
    EXPECT_EQ(std::u16string(unicode.Buffer, unicode.Length / 2), u"caf\u00E9");
    // A zero follows the four characters although Length does not count it.
    EXPECT_EQ(unicode.Buffer[4], 0);
    freeUnicode(&unicode);
    EXPECT_EQ(unicode.Buffer, nullptr);
    WCHAR small[2];
    UNICODE_STRING tooSmall{0, sizeof small, small};
    // The text needs 8 bytes without its terminator and the buffer has 4, so this call fails where
    // EngMultiByteToUnicodeN would cut the text short.
    EXPECT_NE(toUnicode(&tooSmall, &ansi, 0), STATUS_SUCCESS);
}

TEST(EngineStrings, Utf16BecomesAnsiTextInTheWesternCodePageWithinTheRoomGiven) {
    // Five characters, 10 bytes, of which the fourth does not exist in code page 1252.
    const WCHAR wide[] = u"A\u20AC\u00E9\u4E00z";
    const struct {
        ULONG room;
        ULONG inputBytes;
        const char* expected;
    } cases[] = {
        {8, 10, "A\x80\xE9?z"},   // a character the code page lacks becomes '?'
        {3, 10, "A\x80\xE9"},     // no more bytes than the room
        {8, 4, "A\x80"},           // no more characters than given
        {8, 3, "A"},                // half a character is not converted
        {0, 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        char out[8] = {};
        ULONG bytes = 99;
        EngUnicodeToMultiByteN(out, c.room, &bytes, wide, c.inputBytes);
        // The string is built from the count answered, so a wrong count shows up as wrong text.
        // The preset 99 would even reach past the buffer if the call did not store one.
        EXPECT_EQ(std::string(out, bytes), c.expected);
    }
    ULONG bytes = 99;
    // With no buffer nothing is converted, whatever room is claimed, and the count is 0.
    EngUnicodeToMultiByteN(nullptr, 8, &bytes, wide, 10);
    EXPECT_EQ(bytes, 0u);
}

}  // namespace

/*
 * Checks the handle-based file calls: which flags create, truncate or refuse, how positions are
 * counted, how handles share a file, and how each call answers bad input. An open fails with a
 * null handle, while the other calls answer -1. The last test restarts the runtime with one engine
 * export withheld at a time, since the calls are bound at start, and expects the whole group of
 * calls to refuse. Results are compared with the host's view of the same file through
 * std::filesystem, flock and the fixture's helpers.
 */
#include "kernel/native_file.h"

#include "kernel/file_flags.h"
#include "kernel/map_file_stream.h"
#include "kernel/runtime.h"
#include "platform/win32k/engine_test_hooks.h"
#include "tests/kernel/file_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

class KernelNativeFile : public KernelFileTest {};

TEST_F(KernelNativeFile, OpenFlagsCreateTruncateAndRefuseAsTheirDispositionSays) {
    // One open: whether the file stands beforehand, the flags, whether a handle comes back and the
    // size left behind. A row that ends without a file expects 0, so sizeOf has to answer 0 for a
    // missing file.
    struct Case {
        const char* name;
        bool exists;
        int flags;
        bool opens;
        std::uint64_t sizeAfter;   // of a 5-byte file when it existed
    };
    // Creating keeps the five bytes of an existing file unless truncation is asked too, and
    // truncation alone does not create. Exclusive counts only together with create: alone it opens
    // an existing file. A refused open leaves the five bytes as they were.
    const Case cases[] = {
        {"open missing", false, KM_O_RDONLY, false, 0},
        {"open existing", true, KM_O_RDONLY, true, 5},
        {"create missing", false, KM_O_WRONLY | KM_O_CREAT, true, 0},
        {"create existing", true, KM_O_WRONLY | KM_O_CREAT, true, 5},
        {"truncate existing", true, KM_O_WRONLY | KM_O_TRUNC, true, 0},
        {"truncate missing", false, KM_O_WRONLY | KM_O_TRUNC, false, 0},
        {"create truncate existing", true, KM_O_RDWR | KM_O_CREAT | KM_O_TRUNC, true, 0},
        {"exclusive create existing", true, KM_O_WRONLY | KM_O_CREAT | KM_O_EXCL, false, 5},
        {"exclusive create missing", false, KM_O_WRONLY | KM_O_CREAT | KM_O_EXCL, true, 0},
        {"exclusive alone existing", true, KM_O_RDONLY | KM_O_EXCL, true, 5},
        {"bad access", true, KM_O_ACCESS, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("flags.bin");
        // The rows share one file name, so what the row before left has to go first; removing a
        // missing file is no error.
        std::filesystem::remove(file);
        if (c.exists)
            writeFile(file, Bytes{1, 2, 3, 4, 5});
        HANDLE handle = KMFileOpen(file.c_str(), c.flags, KM_S_IWRITE);
        EXPECT_EQ(handle != nullptr, c.opens);
        if (handle) {
            EXPECT_EQ(KMFileClose(handle), 0);
        }
        // A file stands afterwards if it did before or if a successful open was allowed to create
        // it. For "truncate missing" both are false, so the refused open may leave no new file.
        EXPECT_EQ(std::filesystem::exists(file), c.exists || (c.opens && (c.flags & KM_O_CREAT)));
        EXPECT_EQ(sizeOf(file), c.sizeAfter);
    }
}

TEST_F(KernelNativeFile, ReadsWritesAndSeeksLikeTheHostFile) {
    const std::string file = path("rw.bin");
    HANDLE handle = KMFileOpen(file.c_str(), KM_O_RDWR | KM_O_CREAT, KM_S_IWRITE);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(KMFileWrite(handle, "hello world", 11), 11);
    EXPECT_EQ(KMFileLength(handle), 11);
    EXPECT_EQ(KMFileTell(handle), 11);
    // Five back from the end of 11 bytes is 6, where "world" begins.
    EXPECT_EQ(KMFileSeek(handle, -5, 2), 6);
    char buffer[16] = {};
    // Sixteen bytes are asked and five remain, so the count is 5. The buffer starts zeroed, which
    // is what ends the string compared next.
    EXPECT_EQ(KMFileRead(handle, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer), "world");
    // At the end a read answers 0; -1 is kept for failures.
    EXPECT_EQ(KMFileRead(handle, buffer, sizeof buffer), 0);
    // The position is 11 after the reads, so three back from it gives 8.
    EXPECT_EQ(KMFileSeek(handle, -3, 1), 8);
    EXPECT_EQ(KMFileSeek(handle, 2, 0), 2);
    EXPECT_EQ(KMFileSeek(handle, -3, 0), -1);
    // From position 2 the target would be 2147483649, above the largest signed 32-bit value, so
    // the seek is refused instead of wrapping to a negative position.
    EXPECT_EQ(KMFileSeek(handle, 0x7FFFFFFF, 1), -1);
    EXPECT_EQ(KMFileSeek(handle, 0, 7), -1);
    // None of the three refused seeks may have moved the position from 2.
    EXPECT_EQ(KMFileTell(handle), 2);
    EXPECT_EQ(KMFileClose(handle), 0);
    EXPECT_EQ(contents(file), (Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}));
}

TEST_F(KernelNativeFile, ATemporaryFileGoesAtClose) {
    const std::string file = path("temporary.bin");
    HANDLE handle = KMFileOpen(file.c_str(), KM_O_RDWR | KM_O_CREAT | KM_O_TEMPORARY, KM_S_IWRITE);
    ASSERT_NE(handle, nullptr);
    // The file keeps its name while the handle is open and goes only with the close.
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(KMFileClose(handle), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(KernelNativeFile, ShareValuesOutsideTheFourAreRefused) {
    const std::string file = path("share.bin");
    writeFile(file, Bytes{1});
    // Zero is no default here: it is refused like the other values that are none of the four
    // constants.
    for (int share : {0, 15, 17, 80}) {
        EXPECT_EQ(KMFileOpenShare(file.c_str(), KM_O_RDONLY, share, 0), nullptr) << share;
    }
    for (int share : {KM_SH_DENYRW, KM_SH_DENYWR, KM_SH_DENYRD, KM_SH_DENYNO}) {
        HANDLE handle = KMFileOpenShare(file.c_str(), KM_O_RDONLY, share, 0);
        EXPECT_NE(handle, nullptr) << share;
        KMFileClose(handle);
    }
}

// A handle that shares nothing holds the file alone, and any open handle
// keeps one that shares nothing out: a deletion, which shares nothing,
// leaves a file another handle holds. The host's advisory locks carry the
// sharing, so other processes see it too.
TEST_F(KernelNativeFile, AHandleThatSharesNothingWaitsForNoOtherAndKeepsOthersOut) {
    const std::string file = path("held.bin");
    writeFile(file, Bytes{1});
    HANDLE held = KMFileOpenShare(file.c_str(), KM_O_RDONLY, KM_SH_DENYNO, 0);
    ASSERT_NE(held, nullptr);
    // The open handle shares everything, yet the new one would share nothing, so the request fails
    // on its own terms.
    EXPECT_EQ(KMFileOpenShare(file.c_str(), KM_O_RDONLY, KM_SH_DENYRW, 0), nullptr);
    EXPECT_EQ(KMFileDelete(file.c_str()), -1);
    EXPECT_TRUE(std::filesystem::exists(file));
    const int host = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // A flock belongs to the open file description, so a second open of the same file conflicts
    // even inside one process. LOCK_NB makes the conflict fail at once; without it the test would
    // wait for a handle that it closes itself further down.
    EXPECT_NE(::flock(host, LOCK_EX | LOCK_NB), 0) << "the host's locks see the handle";
    ::close(host);
    EXPECT_EQ(KMFileClose(held), 0);
    HANDLE alone = KMFileOpenShare(file.c_str(), KM_O_RDONLY, KM_SH_DENYRW, 0);
    ASSERT_NE(alone, nullptr);
    // The same rule from the other side: a request that shares everything is still kept out by a
    // handle that shares nothing.
    EXPECT_EQ(KMFileOpenShare(file.c_str(), KM_O_RDONLY, KM_SH_DENYNO, 0), nullptr);
    EXPECT_EQ(KMFileClose(alone), 0);
    EXPECT_EQ(KMFileDelete(file.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(KernelNativeFile, BadHandlesAndPathsAreRefused) {
    EXPECT_EQ(KMFileOpen(nullptr, KM_O_RDONLY, 0), nullptr);
    EXPECT_EQ(KMFileOpen("", KM_O_RDONLY, 0), nullptr);
    // The path has 32768 characters. In 16-bit characters that is 65536 bytes, one more than the
    // 16-bit length field of a UNICODE_STRING can hold.
    EXPECT_EQ(KMFileOpen(std::string(0x8000, 'a').c_str(), KM_O_RDONLY, 0), nullptr);
    EXPECT_EQ(KMFileOpen(path("").c_str(), KM_O_RDONLY, 0), nullptr);   // a folder
    EXPECT_EQ(KMFileClose(nullptr), -1);
    EXPECT_EQ(KMFileRead(nullptr, nullptr, 1), -1);
    EXPECT_EQ(KMFileWrite(nullptr, "x", 1), -1);
    EXPECT_EQ(KMFileSeek(nullptr, 0, 0), -1);
    EXPECT_EQ(KMFileLength(nullptr), -1);
    EXPECT_EQ(KMFileTell(nullptr), -1);
    EXPECT_EQ(KMFileDelete(nullptr), -1);
}

// A restart binds the calls again, now from an image that lacks one.
TEST_F(KernelNativeFile, AWithheldBindingNameRefusesEveryCall) {
    const std::string file = path("bound.bin");
    writeFile(file, Bytes{1, 2, 3});
    // The binding holds as a whole: with one name lacking, even calls that have no use for it
    // refuse. Without RtlLargeIntegerAdd, for example, a close still answers -1.
    for (const char* name : {"ZwCreateFile", "ZwClose", "ZwReadFile", "ZwWriteFile", "ZwQueryInformationFile",
                             "ZwSetInformationFile", "RtlAnsiStringToUnicodeString", "RtlFreeUnicodeString",
                             "RtlInitAnsiString", "RtlInitUnicodeString", "RtlConvertLongToLargeInteger",
                             "RtlLargeIntegerAdd", "RtlLargeIntegerSubtract"}) {
        SCOPED_TRACE(name);
        // Opened while the binding is complete, so that the refusals below come from the missing
        // name and not from a bad handle.
        HANDLE opened = KMFileOpen(file.c_str(), KM_O_RDWR, 0);
        ASSERT_NE(opened, nullptr);
        stop();
        // Withheld between stop and start because the names are looked up at start. The start
        // itself must still answer 1.
        win32k::withholdNativeExport(name);
        ASSERT_EQ(start(), 1);
        char byte = 0;
        EXPECT_EQ(KMFileOpen(file.c_str(), KM_O_RDONLY, 0), nullptr);
        EXPECT_EQ(KMFileRead(opened, &byte, 1), -1);
        EXPECT_EQ(KMFileWrite(opened, &byte, 1), -1);
        EXPECT_EQ(KMFileSeek(opened, 0, 0), -1);
        EXPECT_EQ(KMFileLength(opened), -1);
        EXPECT_EQ(KMFileTell(opened), -1);
        EXPECT_EQ(KMFileClose(opened), -1);
        EXPECT_EQ(KMFileDelete(file.c_str()), -1);
        EXPECT_EQ(KMRemove(file.c_str()), -1);
        // Offered again before the restart, or the handle could not be closed and the next name
        // would begin with the binding still incomplete.
        win32k::offerAllNativeExports();
        stop();
        ASSERT_EQ(start(), 1);
        // The handle opened before is still the engine's: closed now.
        EXPECT_EQ(KMFileClose(opened), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace

/*
 * Checks the path of a print job from StartDocPrinterW through WritePrinter to EndDocPrinter, and
 * the file that is left at the end. The tests take the job number from startDocument, write
 * through fPrinter and compare the file by way of jobBytes. limitWritePrinter makes the spooler
 * take less, fail, run out of room or drop bytes. A limit holds until the next call replaces it,
 * so tests lift it before the steps that should run unhindered.
 */
#include "platform/spooler/print_jobs.h"

#include "platform/spooler/printers.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/state_store.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

class PrintJobs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(installPrinter());
        ASSERT_TRUE(OpenPrinterW(u"Office Laser", &fPrinter, nullptr));
    }
    void TearDown() override {
        ClosePrinter(fPrinter);
        // The limit belongs to no handle, so without this it would still be in force for the next
        // test in the process.
        limitWritePrinter({});
    }

    DWORD startDocument() {
        std::u16string name = u"Report";
        DOC_INFO_1W info{name.data(), nullptr, nullptr};
        return StartDocPrinterW(fPrinter, 1, reinterpret_cast<BYTE*>(&info));
    }

    // A missing file gives a text of its own, which tells it apart from a job that ended with no
    // bytes.
    static std::string jobBytes(DWORD job) {
        const auto bytes = pdstore::readFile(jobFilePath(job));
        return bytes ? std::string(bytes->begin(), bytes->end()) : "<no job file>";
    }

    TemporaryRoot fRoot;
    HANDLE fPrinter = nullptr;
};

TEST_F(PrintJobs, TheJobFileHoldsTheBytesOnceTheDocumentEnds) {
    const DWORD job = startDocument();
    ASSERT_NE(job, 0u);
    DWORD written = 0;
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the escape.
    ASSERT_TRUE(WritePrinter(fPrinter, "\x1B" "E", 2, &written));
    EXPECT_EQ(written, 2u);
    EXPECT_TRUE(EndPagePrinter(fPrinter));
    ASSERT_TRUE(WritePrinter(fPrinter, "page", 4, &written));
    // Until the document ends there is no file under the job's path, so a reader never finds half
    // a job there.
    EXPECT_FALSE(pdstore::readFile(jobFilePath(job)));
    ASSERT_TRUE(EndDocPrinter(fPrinter));
    EXPECT_EQ(jobBytes(job), "\x1B" "Epage");
}

TEST_F(PrintJobs, WithoutADocumentNothingIsWritten) {
    // Starting at 7 shows that the failing call itself sets the count to 0.
    DWORD written = 7;
    EXPECT_FALSE(WritePrinter(fPrinter, "x", 1, &written));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);
    EXPECT_FALSE(EndPagePrinter(fPrinter));
    EXPECT_FALSE(EndDocPrinter(fPrinter));
}

TEST_F(PrintJobs, ALimitedSpoolerTakesFewerBytesOrFails) {
    const DWORD job = startDocument();
    DWORD written = 0;
    // At most 3 bytes are taken by a call: of "abcdef" the spooler keeps "abc" and still answers
    // success, so callers must look at written.
    limitWritePrinter({false, 3});
    ASSERT_TRUE(WritePrinter(fPrinter, "abcdef", 6, &written));
    EXPECT_EQ(written, 3u);
    // The first member makes the call fail even though the count would let all the bytes through.
    limitWritePrinter({true, 0xFFFFFFFF});
    EXPECT_FALSE(WritePrinter(fPrinter, "ghi", 3, &written));
    EXPECT_EQ(written, 0u);
    limitWritePrinter({});
    ASSERT_TRUE(EndDocPrinter(fPrinter));
    EXPECT_EQ(jobBytes(job), "abc");
}

// Half a job kept on a full disk left it full for every job after it.
TEST_F(PrintJobs, AFullDiskFailsTheWriteAndTheJobIsNotKept) {
    const DWORD job = startDocument();
    DWORD written = 0;
    // The disk has room for 5 bytes: "abc" takes 3, "defg" gets 2 in and fails, and "h" finds none
    // left.
    limitWritePrinter({false, 0xFFFFFFFF, false, 5});
    ASSERT_TRUE(WritePrinter(fPrinter, "abc", 3, &written));
    EXPECT_FALSE(WritePrinter(fPrinter, "defg", 4, &written));
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_FALSE(WritePrinter(fPrinter, "h", 1, &written));
    EXPECT_EQ(written, 0u);
    // Lifting the limit does not mend the job: a write has failed, so ending the document still
    // reports the full disk.
    limitWritePrinter({});
    EXPECT_FALSE(EndDocPrinter(fPrinter));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_FALSE(std::filesystem::exists(jobFilePath(job)));
    EXPECT_TRUE(std::filesystem::is_empty(jobFilePath(job).parent_path())) << "nothing of the job is left";
    const DWORD next = startDocument();
    ASSERT_TRUE(WritePrinter(fPrinter, "next", 4, &written));
    ASSERT_TRUE(EndDocPrinter(fPrinter));
    EXPECT_EQ(jobBytes(next), "next");
}

TEST_F(PrintJobs, ADiscardingSpoolerTakesTheBytesAndKeepsNone) {
    const DWORD job = startDocument();
    DWORD written = 0;
    // The call reports 4 of the 6 bytes as taken, but they are dropped, so only the later "kept"
    // reaches the file.
    limitWritePrinter({false, 4, true});
    ASSERT_TRUE(WritePrinter(fPrinter, "abcdef", 6, &written));
    EXPECT_EQ(written, 4u);
    limitWritePrinter({});
    ASSERT_TRUE(WritePrinter(fPrinter, "kept", 4, &written));
    ASSERT_TRUE(EndDocPrinter(fPrinter));
    EXPECT_EQ(jobBytes(job), "kept");
}

TEST_F(PrintJobs, JobsOfTwoProcessesGetTheirOwnIds) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HANDLE printer = nullptr;
        std::u16string name = u"Child";
        DOC_INFO_1W info{name.data(), nullptr, nullptr};
        DWORD written = 0;
        const bool done = OpenPrinterW(u"Office Laser", &printer, nullptr) &&
                          StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info)) != 0 &&
                          WritePrinter(printer, "child", 5, &written) && EndDocPrinter(printer);
        // Leaves without running destructors, since the child's copy of fRoot would remove the
        // directory the parent is still using.
        _exit(done ? 0 : 1);
    }
    const DWORD job = startDocument();
    DWORD written = 0;
    WritePrinter(fPrinter, "parent", 6, &written);
    ASSERT_TRUE(EndDocPrinter(fPrinter));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(jobBytes(job), "parent");
    // A fresh root numbers its jobs from 1, so the two jobs are 1 and 2 in whichever order the
    // processes started them.
    const DWORD other = job == 1 ? 2 : 1;
    EXPECT_EQ(jobBytes(other), "child");
}

}  // namespace

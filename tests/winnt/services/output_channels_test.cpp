/*
 * Checks the channels that carry print data to the spooler or to a file, and the provider that
 * chooses between them. A spooler test borrows the printer handle and the document begun in SetUp,
 * writes through a channel, and then reads the job's file back with jobBytes(). File channel tests
 * compare the bytes on disk. In both kinds a channel must be opened before it takes data, and once
 * aborted it refuses more.
 */
#include "tests/winnt/test_os_factory.h"

#include "framework/services/provider_registry.h"
#include "platform/spooler/print_jobs.h"
#include "platform/spooler/printers.h"
#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/object_io.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/state_store.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/plain_render_device.h"
#include "winnt/services/file_channel.h"
#include "winnt/services/spooler_channel_nt.h"
#include "winnt/services/spooler_provider.h"
#include "winnt/winnt_classes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sends a string, embedded zero bytes included, and always hands the channel a place for the
// count, even when the test does not want it.
WORD write(GOutputChannel& channel, const std::string& bytes, DWORD* written = nullptr) {
    DWORD taken = 0;
    const WORD status = channel.write(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                                      written ? written : &taken);
    return status;
}

class SpoolerChannel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(installPrinter());
        ASSERT_TRUE(OpenPrinterW(u"Office Laser", &fPrinter, nullptr));
        // The structure takes a pointer to writable text, so the name lives in a local string that
        // lasts through the call.
        std::u16string document = u"Report";
        DOC_INFO_1W info{document.data(), nullptr, nullptr};
        // The document is begun here and not by the channel. The job number finds the spool file
        // later, and 0 means failure.
        fJob = StartDocPrinterW(fPrinter, 1, reinterpret_cast<BYTE*>(&info));
        ASSERT_NE(fJob, 0u);
    }
    void TearDown() override {
        // The limit is held outside the fixture and would cut short the writes of the next test.
        limitWritePrinter({});
        ClosePrinter(fPrinter);
    }

    // Ends the document before reading, so it belongs after the last write of a test.
    std::string jobBytes() {
        EndDocPrinter(fPrinter);
        return fileBytes(jobFilePath(fJob));
    }

    TemporaryRoot fRoot;
    HANDLE fPrinter = nullptr;
    DWORD fJob = 0;
};

TEST_F(SpoolerChannel, OpeningStartsTheJobAndWritesReachTheSpooler) {
    GSpoolerChannelNT channel(u"LPT1:", fPrinter);
    EXPECT_EQ(write(channel, "early"), 1) << "a closed channel";
    ASSERT_EQ(channel.open(u"Report"), 0);
    EXPECT_EQ(channel.state(), GOutputChannel::kStarted);
    DWORD written = 0;
    // The literal is split because E is a hexadecimal digit and would otherwise be taken into the
    // escape.
    EXPECT_EQ(write(channel, "\x1B" "E", &written), 0);
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(write(channel, ""), 0);
    EXPECT_EQ(channel.writeString("@PJL\r\n", &written), 0);
    // 2 bytes for the escape sequence and 6 for the string. The refused write and the empty one
    // add nothing.
    EXPECT_EQ(channel.bytesWritten(), 8u);
    EXPECT_EQ(channel.endJob(), 0);
    // Ending the job leaves the channel open, which is why the next write can start it again
    // without open().
    EXPECT_EQ(channel.state(), GOutputChannel::kOpen);
    EXPECT_EQ(write(channel, "more"), 0) << "the job starts again";
    EXPECT_EQ(channel.close(), 0);
    EXPECT_EQ(jobBytes(), "\x1B" "E@PJL\r\nmore");
}

TEST_F(SpoolerChannel, ASpoolerThatTakesFewerBytesAnswersFive) {
    GSpoolerChannelNT channel(u"LPT1:", fPrinter);
    channel.open(u"Report");
    // The spooler now takes at most 3 bytes of a call and still reports success, so the channel
    // has to compare the counts itself.
    limitWritePrinter({false, 3});
    DWORD written = 0;
    EXPECT_EQ(write(channel, "abcdef", &written), GSpoolerChannelNT::kShortWrite);
    EXPECT_EQ(written, 3u);
    // Now the call itself fails. The answer is the same code, but with a count of 0.
    limitWritePrinter({true, 0xFFFFFFFF});
    EXPECT_EQ(write(channel, "ghi", &written), GSpoolerChannelNT::kShortWrite);
    EXPECT_EQ(written, 0u);
    limitWritePrinter({});
    EXPECT_EQ(jobBytes(), "abc");
}

TEST_F(SpoolerChannel, AbortedAndHandlelessChannelsWriteNothing) {
    GSpoolerChannelNT aborted(u"LPT1:", fPrinter);
    aborted.open(u"Report");
    EXPECT_EQ(aborted.abort(), 0);
    EXPECT_FALSE(aborted.isUsable());
    EXPECT_EQ(write(aborted, "lost"), 1);
    EXPECT_EQ(aborted.writeString("lost", nullptr), 1);

    // A missing handle is not noticed when the channel is made; it shows when a job is started or
    // bytes are written.
    GSpoolerChannelNT handleless(u"LPT1:", nullptr);
    EXPECT_TRUE(handleless.isUsable());
    handleless.open(u"Report");
    EXPECT_EQ(write(handleless, "lost"), 1);
    EXPECT_EQ(handleless.startJob(), 1);
    // Covers both channels, since they share the fixture's job.
    EXPECT_EQ(jobBytes(), "");
}

TEST_F(SpoolerChannel, EndingAJobWithoutASpoolerDocumentFails) {
    // Ends the fixture's document early, so the channel's endJob() finds none to end and must
    // report 1.
    EndDocPrinter(fPrinter);
    GSpoolerChannelNT channel(u"LPT1:", fPrinter);
    channel.open(u"Report");
    EXPECT_EQ(channel.endJob(), 1);
}

class FileChannel : public ::testing::Test {
protected:
    // The name may contain directories, which are not created.
    std::u16string pathOf(const char* name) const {
        return widenText((fRoot.path() / name).string(), CP_UTF8);
    }

    TemporaryRoot fRoot;
};

TEST_F(FileChannel, WritesTheFileByteForByteAndTruncatesAtOpen) {
    const std::u16string path = pathOf("job.prn");
    {
        // This channel is never closed by hand; leaving the block destroys it before the same path
        // is opened again. Its 100 bytes would show up in the final comparison if open() did not
        // truncate.
        GFileChannel first(path);
        first.open(u"one");
        write(first, std::string(100, 'x'));
    }
    GFileChannel channel(path);
    EXPECT_TRUE(channel.isUsable());
    ASSERT_EQ(channel.open(u"two"), 0);
    std::string bytes;
    // All 256 byte values, so that a zero, a line feed or any other control byte would reveal text
    // translation or an early stop.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    DWORD written = 0;
    EXPECT_EQ(write(channel, bytes, &written), 0);
    EXPECT_EQ(written, 256u);
    EXPECT_EQ(channel.writeString("\r\n", &written), 0);
    EXPECT_EQ(channel.bytesWritten(), 258u);
    EXPECT_EQ(channel.close(), 0);
    EXPECT_EQ(fileBytes(hostPath(path)), bytes + "\r\n");
    EXPECT_EQ(write(channel, "late"), 1);
}

TEST_F(FileChannel, AFileThatCannotBeCreatedRefusesTheChannel) {
    GFileChannel channel(pathOf("missing/dir/job.prn"));
    // The failure is reported by open(), and the channel is unusable from then on.
    EXPECT_EQ(channel.open(u"doc"), 1);
    EXPECT_FALSE(channel.isUsable());
    EXPECT_EQ(write(channel, "x"), 1);
}

// The full device takes bytes into the C library's buffer and refuses them
// when they are flushed.
TEST_F(FileChannel, BytesAFullDeviceRefusesAreNeverReportedWritten) {
    GFileChannel channel(u"/dev/full");
    ASSERT_EQ(channel.open(u"doc"), 0);
    // Starts at 99 so that the 0 below proves the channel stored a count on failure.
    DWORD written = 99;
    // The refusal has to surface in this very call, so write() cannot count bytes that are merely
    // buffered.
    EXPECT_EQ(write(channel, "lost", &written), 1);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(channel.bytesWritten(), 0u);
    EXPECT_FALSE(channel.isUsable());
}

TEST_F(FileChannel, AbortClosesTheFileAndKeepsWhatWasWritten) {
    const std::u16string path = pathOf("aborted.prn");
    GFileChannel channel(path);
    channel.open(u"doc");
    write(channel, "partial");
    EXPECT_EQ(channel.abort(), 0);
    EXPECT_EQ(channel.state(), GOutputChannel::kAborted);
    EXPECT_EQ(write(channel, "more"), 1);
    // The channel still exists here, so the bytes must have reached the file through abort() and
    // not through the destructor.
    EXPECT_EQ(fileBytes(hostPath(path)), "partial");
}

TEST(SpoolerProvider, MakesChannelsOnly) {
    const GSpoolerProvider provider;
    EXPECT_EQ(provider.capabilities(), 3u);
    // A mask is supported when it has no bit outside 3. That includes 0, while 4 is refused.
    for (DWORD mask : {0u, 1u, 2u, 3u})
        EXPECT_TRUE(provider.supports(mask)) << mask;
    EXPECT_FALSE(provider.supports(4));
    const GSpoolerProvider other;
    EXPECT_TRUE(provider.equalContents(&provider));
    // Two providers made alike are still unequal; the comparison holds for the same object.
    EXPECT_FALSE(provider.equalContents(&other));
}

TEST(SpoolerProvider, WithoutADeviceMakesAFileChannelWithADeviceAsksTheServices) {
    TemporaryRoot root;
    // Puts a factory in place before the registry is asked for a channel on a device.
    TestOSFactory& factory = TestOSFactory::make();
    GSpoolerProvider provider;
    auto& registry = GProviderRegistry::instance();
    ASSERT_EQ(registry.add(&provider, GSpoolerProvider::kRegisteredName), 0);
    // The name is taken, so a second registration answers 1, even for the same provider.
    EXPECT_EQ(registry.add(&provider, GSpoolerProvider::kRegisteredName), 1);

    const std::u16string path = widenText((root.path() / "out.prn").string(), CP_UTF8);
    // Without a device the name is used as a file path; with one, as below, it is the name of a
    // port.
    const auto file = registry.createChannel(nullptr, path, 0);
    ASSERT_NE(dynamic_cast<GFileChannel*>(file.get()), nullptr);
    EXPECT_EQ(file->name(), path);

    PlainRenderDevice device;
    const auto spooler = registry.createChannel(&device, u"LPT1:", 0);
    ASSERT_NE(dynamic_cast<GSpoolerChannelNT*>(spooler.get()), nullptr);
    EXPECT_EQ(spooler->name(), u"LPT1:");
    // The registry outlives this test but the provider is a local, so the entry has to go before
    // the function returns.
    registry.remove(GSpoolerProvider::kRegisteredName);
    EXPECT_EQ(registry.createChannel(nullptr, path, 0), nullptr);
    (void)factory;
}

TEST(SpoolerProvider, StoresItsClassVersionAndIsRecreatedByNumber) {
    // Reading the object back depends on its class being registered, and the matching call at the
    // end removes the classes again.
    registerWinntClasses();
    const GSpoolerProvider provider;
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    rwWriteObject(out, &provider);
    RWMemoryReader source(buffer.bytes());
    RWbistream in(source);
    std::unique_ptr<GSpoolerProvider> restored(rwReadObjectAs<GSpoolerProvider>(in));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(in.good());

    RWMemoryBuffer guts;
    RWbostream gutsOut(guts);
    provider.saveGuts(gutsOut);
    // binaryStoreSize() must match what saveGuts() writes to the byte. The version comes last, as
    // a little-endian 1.
    ASSERT_EQ(guts.bytes().size(), provider.binaryStoreSize());
    const std::vector<BYTE> version(guts.bytes().end() - 4, guts.bytes().end());
    EXPECT_EQ(version, (std::vector<BYTE>{1, 0, 0, 0}));
    unregisterWinntClasses();
}

}  // namespace

/*
 * Sends whole print jobs through the PCL 5e writer and compares the exact bytes that reach a
 * memory channel. Fixture tests build a printer from a silent PJL stage and the writer, then send
 * document start, pages and document end in that order. The channel travels on the document start
 * command, so that command has to go first. Other tests use a writer alone to check channel
 * errors, flush pacing, storing and the device font list. Expected streams are joined from shared
 * string constants, so a change in the job or page start shows up in several tests at once.
 */
#include "pcl5e/pcl5e.h"

#include "framework/core/framework_classes.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/services/provider_registry.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/graphics_classes.h"
#include "graphics/state.h"
#include "pcl5e/pcl5e_classes.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/pipeline_classes.h"
#include "pipeline/printer.h"
#include "pipeline/state_commands.h"
#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/object_io.h"
#include "tests/pcl5e/writer_fixture.h"
#include "tests/support/class_registration.h"
#include "tests/support/memory_channel.h"
#include "tests/support/memory_provider.h"

#include <gtest/gtest.h>

namespace {

// A namespace-scope constant is initialised before main, so the request to register these classes
// is in place before a test body runs. Each pair joins a registering function with the one that
// undoes it.
const auto* const gPcl5eRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerPcl5eClasses, unregisterPcl5eClasses},
});

/// A PJL stage stand-in that writes nothing.
class SilentStage : public GPeripheral {
public:
    explicit SilentStage(const DWORD& id) : GPeripheral(id) {}
    DWORD featureFlags() const override { return 0; }
    GPeripheral* newSpecies() const override { return new SilentStage(0); }
    GPeripheral* copy() const override { return new SilentStage(*this); }
};

/// A printer stage with a silent PJL stage and a PCL 5e writer, printing
/// into a memory channel.
class Pcl5eJob : public ::testing::Test {
protected:
    // Has to run before a command is sent, because fWriter is null until then. fWriter is a second
    // pointer to the stage given to the printer; the fixture itself does not delete it. A null
    // configuration is allowed, and the job then runs at 600 with no capability set.
    void build(GConfiguration* writerConfiguration = nullptr) {
        fPrinter.add(new SilentStage(setting::pjlStage));
        fWriter = new GPcl5e("PCL", nullptr, writerConfiguration, setting::writerStage, 0, 6, 2);
        fPrinter.add(fWriter);
        fChannel.open(u"job");
    }

    /// Sends the command; answers the error code it came back with, or 0.
    WORD send(GCommand* command) {
        // The printer may answer the command itself or a new one. The unique_ptr frees a new
        // answer, while the command sent belongs to its reference in fCommands.
        std::unique_ptr<GCommand> result(fPrinter.process(command));
        WORD code = 0;
        if (result.get() != command && result->isA() == GErrorCommand::kClassNumber)
            code = static_cast<GErrorCommand*>(result.get())->errorCode();
        // Without this release the command would be deleted here and once more through fCommands.
        if (result.get() == command)
            result.release();
        return code;
    }

    // The counted reference is taken before sending, so the command outlives the call. The channel
    // must be set first, because the job start already produces output.
    WORD startDocument(GState* documentState = nullptr) {
        auto* start = new GDocumentStart(u"job", u"LPT1:", nullptr, documentState, 0);
        start->setOutputChannel(&fChannel);
        fCommands.emplace_back(start);
        return send(start);
    }

    WORD sendNew(GCommand* command) {
        fCommands.emplace_back(command);
        return send(command);
    }

    // Members are destroyed in reverse order: commands first, then the printer, then the channel.
    // Commands and stages therefore do not outlive the channel they write to.
    MemoryChannel fChannel;
    GPrinter fPrinter{1};
    GPcl5e* fWriter = nullptr;
    std::vector<GCountedRef> fCommands;
};

// The literal is split after \x1b because E is a hex digit, and the escape would otherwise swallow
// it.
const std::string kJobStart = "\x1b" "E" "\x1b&u600D" "\x1b*t600R";
// A page without media: orientation, the pattern reference point, the
// picture frame and its anchor.
const std::string kBlankPageStart =
    "\x1b&l0O" "\x1b&l0E" "\x1b*p1x14Y" "\x1b*pR" "\x1b*c0x0Y" "\x1b*p0x0Y" "\x1b*c0T";
const std::string kPageEnd = "\x1b&l1X\f";

// The comparison waits for document end, when whatever the writer still buffers has gone out. The
// whole stream is matched, so one extra or missing sequence fails the test.
TEST_F(Pcl5eJob, AJobStartsWithResetAndResolution) {
    build();
    EXPECT_EQ(startDocument(), 0);
    EXPECT_EQ(sendNew(new GPageStart(0)), 0);
    EXPECT_EQ(sendNew(new GPageEnd(0)), 0);
    EXPECT_EQ(sendNew(new GDocumentEnd(0)), 0);
    EXPECT_EQ(fChannel.fBytes, kJobStart + kBlankPageStart + kPageEnd);
    EXPECT_EQ(fWriter->isInJob(), 0);
}

// The additional ESC*l1R has its fixed place: after the reset, which would undo it, and before the
// resolution sequences.
TEST_F(Pcl5eJob, CapabilityOneAddsTheResolutionReset) {
    build(configurationWithCapabilities({1}));
    startDocument();
    sendNew(new GDocumentEnd(0));
    EXPECT_EQ(fChannel.fBytes, "\x1b" "E" "\x1b*l1R" "\x1b&u600D" "\x1b*t600R");
}

// One axis is not enough. With 300 and 1200 the stream carries 1200, while a lone 300 is ignored
// and the job keeps the default of 600, just as with an empty group.
TEST_F(Pcl5eJob, ResolutionComesFromTheDocumentWhenBothAxesAreThere) {
    const struct {
        std::vector<std::pair<DWORD, SHORT>> axes;
        std::string expected;
    } cases[] = {
        {{{323, 300}, {324, 1200}}, "\x1b" "E" "\x1b&u1200D" "\x1b*t1200R"},
        {{{323, 300}}, kJobStart},
        {{}, kJobStart},
    };
    // Each case gets its own printer and channel, so no resolution or bytes carry over from the
    // case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        GPrinter printer(1);
        printer.add(new SilentStage(setting::pjlStage));
        printer.add(new GPcl5e("PCL", nullptr, nullptr, setting::writerStage, 0, 6, 2));
        MemoryChannel channel;
        channel.open(u"job");
        auto* state = new GState(setting::documentState);
        auto* resolution = new GAttributeComposite(setting::resolutionGroup);
        for (auto [id, value] : c.axes)
            resolution->add(new GValueAttribute(value, id));
        state->add(resolution);
        GCountedRef start(new GDocumentStart(u"job", u"LPT1:", nullptr, state, 0));
        static_cast<GDocumentStart*>(start.get())->setOutputChannel(&channel);
        printer.process(static_cast<GCommand*>(start.get()));
        GCountedRef end(new GDocumentEnd(0));
        printer.process(static_cast<GCommand*>(end.get()));
        EXPECT_EQ(channel.fBytes, c.expected);
    }
}

// The same strings go out twice, once after the job start and once at the end. They follow in the
// order they were added, with nothing between them.
TEST_F(Pcl5eJob, RawStringsGoOutAtStartAndEndAfterWhatWasBuffered) {
    build();
    auto* state = new GState(setting::documentState);
    auto* strings = new GAttributeComposite(setting::extensionWriterBytes);
    strings->add(new GStringAttribute("<one>", 1));
    strings->add(new GStringAttribute("<two>", 2));
    state->add(strings);
    startDocument(state);
    // In the text given to send, #1B stands for the escape byte, as the expected \x1b&l1X shows.
    // It is still buffered when document end arrives, and it must come out ahead of the closing
    // strings.
    fWriter->send("#1B&l1X");
    sendNew(new GDocumentEnd(0));
    EXPECT_EQ(fChannel.fBytes, kJobStart + "<one><two>" + "\x1b&l1X" + "<one><two>");
}

TEST_F(Pcl5eJob, TheGl2DefaultsGoOutOnceUntilAPageStartRearmsThem) {
    build();
    startDocument();
    const std::string entry = "\x1b%B";
    // 1016 / 600 + 1/10000 as format F6.
    const std::string defaults = "SC0,1.6934,0,-1.6934,2RO0IR0,100,0,100WUAC1,4SP1PW0TD1IW";
    // The first call writes the entry and the defaults, and the second writes nothing because the
    // mode is already on. After the return to PCL, the third writes the entry alone. The page
    // start then leaves GL/2 by itself with ESC%0A, and the entry after it carries the defaults
    // again.
    fWriter->enterGl2Mode(0);
    fWriter->enterGl2Mode(0);
    fWriter->enterPclMode(0, false);
    fWriter->enterGl2Mode(0);
    sendNew(new GPageStart(0));
    fWriter->enterGl2Mode(0);
    sendNew(new GDocumentEnd(0));
    EXPECT_EQ(fChannel.fBytes,
              kJobStart + entry + defaults + "\x1b%0A" + entry + "\x1b%0A" + kBlankPageStart + entry + defaults);
}

// The error code is reported by the command that met the failure. Later commands answer 0 although
// their output is dropped, so a caller has to note the first answer.
TEST_F(Pcl5eJob, AFailedWriteSurfacesOnceAndStopsTheOutput) {
    build();
    startDocument();
    fChannel.fFailWrites = true;
    auto* raw = new GPassThroughCommand(reinterpret_cast<const BYTE*>("raw"), 3, GPcl5e::kClassNumber, 0);
    raw->ownData();
    EXPECT_EQ(sendNew(raw), 5);
    // Writes work again from here on, so unchanged bytes show that the writer itself stopped, not
    // that the channel refused.
    fChannel.fFailWrites = false;
    const std::string before = fChannel.fBytes;
    EXPECT_EQ(sendNew(new GPageStart(0)), 0);
    fWriter->send("#1BE");
    EXPECT_EQ(sendNew(new GDocumentEnd(0)), 0);
    EXPECT_EQ(fChannel.fBytes, before);
}

TEST_F(Pcl5eJob, PassThroughIsHonouredOnlyForThisWritersClass) {
    build();
    startDocument();
    // Data meant for another class is dropped without an error: each of the three sends answers 0,
    // and only the last one leaves bytes in the channel.
    for (RWClassID target : {RWClassID{767}, RWClassID{768}, GPcl5e::kClassNumber}) {
        auto* raw = new GPassThroughCommand(reinterpret_cast<const BYTE*>("[raw]"), 5, target, 0);
        raw->ownData();
        EXPECT_EQ(sendNew(raw), 0);
    }
    EXPECT_EQ(fChannel.fBytes, kJobStart + "[raw]");
}

TEST(Pcl5eWriter, AnUnusableChannelGives0x259) {
    MemoryProvider provider(false);
    ASSERT_EQ(GProviderRegistry::instance().add(&provider, "Unusable"), 0);
    GPcl5e writer;
    // No output channel is set on this command, unlike in the other tests, so the writer has none
    // handed to it. Its answer is a separate error command, which the unique_ptr frees.
    auto* start = new GDocumentStart(u"job", u"NUL:", nullptr, 0);
    std::unique_ptr<GCommand> result(writer.process(start));
    ASSERT_EQ(result->isA(), GErrorCommand::kClassNumber);
    EXPECT_EQ(static_cast<GErrorCommand*>(result.get())->errorCode(), 0x259);
    // The provider lives on the stack, so its entry has to leave the process-wide registry before
    // the test returns.
    GProviderRegistry::instance().remove("Unusable");
}

TEST(Pcl5eWriter, PageFlushesFollowEveryBufferThenEveryHundredThousandBytes) {
    GPcl5e writer;
    MemoryChannel channel;
    channel.open(u"job");
    GCountedRef start(new GDocumentStart(u"job", u"LPT1:", nullptr, 0));
    static_cast<GDocumentStart*>(start.get())->setOutputChannel(&channel);
    writer.process(static_cast<GCommand*>(start.get()));
    // Below 100,000 bytes in total, each buffer is followed by an end of job on the channel. From
    // there on, more than 100,000 bytes must have passed since the last one. The limit is strict:
    // at 300,000 exactly 100,000 have passed since 200,000 and the count stays 3, and one more
    // byte makes it 4.
    const struct {
        DWORD bytes;
        int endJobsAfter;
    } steps[] = {
        {99'998, 1}, {1, 2},        // 99,999 written: still every buffer
        {1, 2},                     // 100,000: 1 since the last flush
        {100'000, 3},               // 200,000: 100,001 since the last
        {100'000, 3}, {1, 4},       // 300,001: 100,001 since the last
    };
    for (const auto& step : steps) {
        const std::vector<BYTE> data(step.bytes, 'x');
        // There is no PclBuffer behind this data, so null is passed and the writer has nothing to
        // empty.
        writer.flush(nullptr, 0, data.data(), static_cast<DWORD>(data.size()));
        SCOPED_TRACE(channel.bytesWritten());
        EXPECT_EQ(channel.fEndJobs, step.endJobsAfter);
    }
}

// The claimed size covers just what saveGuts writes, so that part is measured in a buffer of its
// own. The round trip uses a second buffer, because rwWriteObject stores the whole object for
// rwReadObjectAs to rebuild.
TEST(Pcl5eWriter, StoresTheSizeItClaimsAndRestoresItsSettings) {
    GPcl5e writer("PCL", nullptr, configurationWithCapabilities({2}), 101, 0, 6, 2);
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    writer.saveGuts(out);
    EXPECT_EQ(writer.binaryStoreSize(), buffer.bytes().size());

    RWMemoryBuffer image;
    RWbostream imageOut(image);
    rwWriteObject(imageOut, &writer);
    RWMemoryReader source(image.bytes());
    RWbistream in(source);
    std::unique_ptr<GPcl5e> restored(rwReadObjectAs<GPcl5e>(in));
    ASSERT_TRUE(in.good());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->name(), RWCString("PCL"));
    EXPECT_TRUE(restored->hasCapability(2));
    EXPECT_EQ(restored->xResolution(), 600);
    EXPECT_TRUE(restored->isKindOf(765));
}

TEST(Pcl5eWriter, TheDeviceFontListFollowsAReplacedConfiguration) {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    configuration->add(new GDeviceFontListComposite());
    GPcl5e writer("PCL", nullptr, configuration, 101, 0, 6, 2);
    const GDeviceFontListComposite* first = writer.deviceFonts();
    // Pointer equality shows that the writer uses the configuration's own list and not a copy, so
    // the list lives only as long as that configuration.
    EXPECT_EQ(first, configuration->findById(setting::deviceFontLists));

    writer.setConfiguration(
        new GConfiguration(setting::stageConfiguration));  // the first list goes with its configuration
    // From here on the old pointer may only be compared, not followed. A configuration that brings
    // no list still gives the writer an empty one instead of null.
    ASSERT_NE(writer.deviceFonts(), first);
    EXPECT_EQ(writer.deviceFonts()->entries(), 0u);
}

}  // namespace

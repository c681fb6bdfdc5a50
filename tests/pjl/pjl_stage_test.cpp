// The PJL stage as a pipeline stage: exact header and footer bytes, what it
// lets through, its channel and its errors, its stored form, and its place
// in the printer stage ahead of the writer.
#include "framework/core/framework_classes.h"
#include "framework/device/media.h"
#include "framework/services/provider_registry.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/graphics_classes.h"
#include "pcl5e/pcl5e.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/pipeline_classes.h"
#include "pipeline/printer.h"
#include "pipeline/state_commands.h"
#include "pjl/pjl_classes.h"
#include "tests/support/pjl_checker.h"
#include "tests/pjl/pjl_job.h"
#include "tests/support/class_registration.h"
#include "tests/support/memory_provider.h"
#include "tests/support/stored_bytes.h"

namespace {

using stored::operator+;

// Each entry pairs a registration with the function that undoes it. As a namespace-scope constant
// it is initialised while the program loads, so the classes are known before a test restores a
// stored stage from bytes.
const auto* const kClasses = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerPjlClasses, unregisterPjlClasses},
});

using PjlStage = PjlJobTest;

// The fixture's helpers return the bytes that one command produced, so header and footer can be
// compared whole. The last check runs the two expected constants through the framing checker too,
// so a mistake in the constants themselves would show.
TEST_F(PjlStage, AJobWithoutSettingsIsFramedExactly) {
    EXPECT_EQ(startJob(), kDefaultHeader);
    EXPECT_EQ(fError, 0);
    EXPECT_TRUE(fStage.isInDocument());
    EXPECT_EQ(endJob(), kDefaultFooter);
    EXPECT_EQ(fError, 0);
    EXPECT_EQ(pjlFramingFault(kDefaultHeader, kDefaultFooter), "");
}

// The document asks for a date line of its own as well, so the test covers both places where the
// time would appear: the accounting record and the line made from the format string.
TEST_F(PjlStage, WithoutAClockTheJobCarriesNoTimeStamp) {
    fFactory.fNoTime = true;
    const std::string header = startJob(documentWith({text(setting::pjlDateTime, "@DATE=#D")}));
    EXPECT_EQ(header.find("JobAcct4"), std::string::npos);
    EXPECT_EQ(header.find("DATE"), std::string::npos);
}

// The second and third numbers are split into high and low words. 0x4000A gives 4 and 10, printed
// as "4.10"; 0x80000 gives 8 and 0, printed as "8.0"; 2195 has an empty high word and becomes
// "0.2195". The first number picks the name, and for 5 the third number decides between WinMe and
// Win9x.
TEST_F(PjlStage, TheOsRecordNamesThePlatform) {
    const struct {
        GOSVersion version;
        const char* comment;
    } cases[] = {
        {{13, 0x50000, 2195}, "OS Info:Win2k;5.0;0.2195;"},
        {{5, 0x4000A, 0x80000}, "OS Info:WinMe;4.10;8.0;"},
        {{5, 0x4000A, 1998}, "OS Info:Win9x;4.10;0.1998;"},
        {{9, 0x40000, 1381}, "OS Info:WinNT;4.0;0.1381;"},
        {{0, 0, 0}, "OS Info: (n/a);0.0;0.0;"},
        {{7, 0x4005A, 3000}, "OS Info:(n/a);4.90;0.3000;"},
    };
    for (const auto& item : cases) {
        fFactory.fPinnedVersion = item.version;
        const std::string header = startJob();
        // The search includes the quotes and the line end, so a record with extra text after the
        // last semicolon would not match.
        EXPECT_NE(header.find(std::string("@PJL COMMENT \"") + item.comment + "\"\r\n"), std::string::npos)
            << header;
        // Closes the job before the next round, so that each version is written by a job start of
        // its own.
        endJob();
    }
}

TEST_F(PjlStage, AnOwnOsCommentTakesThePlaceOfTheOsRecord) {
    const std::string header = startJob(documentWith({text(setting::accountingOsInfo, "Print server")}));
    EXPECT_NE(header.find("@PJL COMMENT \"Print server\"\r\n"), std::string::npos);
    EXPECT_EQ(header.find("OS Info"), std::string::npos);
}

TEST_F(PjlStage, ADocumentNameThatCouldBreakTheLineLeavesTheJobNameEmpty) {
    // The third name is built with an explicit length, because construction from a plain literal
    // would stop at the NUL and leave just "a".
    const std::u16string names[] = {u"say \"hi\"", u"a\nb", std::u16string(u"a\0b", 3)};
    for (const std::u16string& name : names) {
        const std::string header = startJob(nullptr, name);
        EXPECT_TRUE(header.starts_with("\x1B%-12345X@PJL JOB NAME=\"\"\r\n"));
        const std::string footer = endJob();
        // The end of job repeats the name given at the start, so it has to be empty here as well.
        EXPECT_EQ(footer, "\x1B%-12345X@PJL EOJ NAME=\"\"\r\n\x1B%-12345X");
        EXPECT_EQ(pjlFramingFault(header, footer), "");
    }
}

// The helpers' results cover each step, and the channel's own buffer is checked at the end to show
// that nothing reached it over the whole job.
TEST_F(PjlStage, WithFramingOffEveryCommandPassesUntouched) {
    EXPECT_EQ(startJob(documentWith({value(setting::pjlFraming, 0)})), "");
    EXPECT_EQ(fError, 0);
    EXPECT_EQ(endJob(), "");
    EXPECT_EQ(fChannel.fBytes, "");
}

// Getting the same pointer back means the command goes on to the next stage unchanged. The
// commands live on the stack, so the stage must not delete what it passes on.
TEST_F(PjlStage, OnlyDocumentStartsEndsAndAbortsConcernIt) {
    GPageStart page(0);
    EXPECT_EQ(fStage.process(&page), &page);
    GPageEnd pageEnd(0);
    EXPECT_EQ(fStage.process(&pageEnd), &pageEnd);
    EXPECT_EQ(fChannel.fBytes, "");
}

TEST_F(PjlStage, ExtensionLinesGoBeforeTheEndOfJob) {
    startJob();
    // Two lines go in and one comes out: the second opens a quote without closing it and is left
    // out, while the good line before it is still sent. The expected bytes put that line between
    // the exit sequence and EOJ.
    auto* lines = new GAttributeComposite(setting::extensionJobLines);
    lines->add(text(0, "@PJL SET DONE=1"));
    lines->add(text(0, "@PJL \"broken"));
    EXPECT_EQ(endJob(documentWith({lines})),
              "\x1B%-12345X@PJL SET DONE=1\r\n@PJL EOJ NAME=\"doc\"\r\n\x1B%-12345X");
}

// The exit sequence in front of EOJ stays; what goes is the one after its line end, which the
// default footer carries.
TEST_F(PjlStage, ConfigurationObject1006LeavesOutTheClosingExit) {
    configure({value(setting::jobEndWithoutUel, 1)});
    startJob();
    EXPECT_EQ(endJob(), "\x1B%-12345X@PJL EOJ NAME=\"doc\"\r\n");
}

TEST_F(PjlStage, TheManualDuplexFlagIsWrittenBackAndChoicesThatDoNotApplyCleared) {
    // The flag has to exist in the printer's settings beforehand, since the test looks for the
    // result in that same attribute. It starts at 0, so the 1 read afterwards comes from the job
    // start.
    fDevice.fPrinter->add(value(setting::manualDuplexHeaderFlag, 0));
    startJob(documentWith({value(setting::outputBin, 9), value(setting::bookletMaker, 1)}));
    EXPECT_EQ(static_cast<GValueAttribute*>(fDevice.fPrinter->findById(setting::manualDuplexHeaderFlag))->value(), 1);
    // Ends the first job, so that the second start begins from a stage outside a document.
    endJob();

    startJob(
        documentWith({value(setting::outputBin, 9), value(setting::bookletMaker, 2), value(setting::binderChoice, 3)}));
    // Reads the settings the stage holds after the start, where cleared choices show. The casts
    // below are unchecked: both ids must be present and must be value attributes.
    GAttributeComposite* document = fStage.attributesFor(setting::documentState);
    EXPECT_EQ(static_cast<GValueAttribute*>(document->findById(setting::bookletMaker))->value(), 0);
    EXPECT_EQ(static_cast<GValueAttribute*>(document->findById(setting::binderChoice))->value(),
              3);  // a processing bin: no binder
}

// The same binder value 3 that survives beside output bin 9 in the test above is set to 0 when no
// output bin is given.
TEST_F(PjlStage, ABinderSwitchedOffIsCleared) {
    startJob(documentWith({value(setting::binderChoice, 3)}));
    GAttributeComposite* document = fStage.attributesFor(setting::documentState);
    EXPECT_EQ(static_cast<GValueAttribute*>(document->findById(setting::binderChoice))->value(), 0);
}

// A start whose header could not be written must leave the stage outside the document; otherwise a
// later end would try to send a footer for a job that never began.
TEST_F(PjlStage, AFailedWriteBecomesAnErrorCommand) {
    fChannel.fFailWrites = true;
    startJob();
    EXPECT_EQ(fError, 5);
    EXPECT_FALSE(fStage.isInDocument());
}

TEST_F(PjlStage, AChannelItMakesItOpensAndClosesAndAnUnusableOneFails) {
    MemoryProvider usable(true);
    // The registry is shared by the whole program and is handed the address of a local object, so
    // the provider has to be taken out again before this function returns.
    ASSERT_EQ(GProviderRegistry::instance().add(&usable, "Test Memory"), 0);
    // No output channel is set on the command, which is what makes the stage look for a provider
    // and open a channel itself.
    auto* start = new GDocumentStart(u"doc", u"MEM:", nullptr, 0);
    std::unique_ptr<GCommand> result(fStage.process(start));
    ASSERT_EQ(result.get(), start);
    auto* channel = static_cast<MemoryChannel*>(fStage.outputChannel());
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(fStage.ownsOutputChannel());
    EXPECT_EQ(start->outputChannel(), nullptr) << "taken back: the stage deletes it at the document end";
    // Read before the end command is processed: the stage deletes its channel there, and this
    // pointer is not valid afterwards.
    EXPECT_TRUE(channel->fBytes.starts_with("\x1B%-12345X@PJL JOB NAME=\"doc\""));
    GDocumentEnd end(0);
    fStage.process(&end);
    EXPECT_EQ(fStage.outputChannel(), nullptr);
    // Also clears the way for the second half, where the same port name must meet the unusable
    // provider.
    GProviderRegistry::instance().remove("Test Memory");

    MemoryProvider unusable(false);
    ASSERT_EQ(GProviderRegistry::instance().add(&unusable, "Test Unusable"), 0);
    auto* failing = new GDocumentStart(u"doc", u"MEM:", nullptr, 0);
    std::unique_ptr<GCommand> error(fStage.process(failing));
    // Asserted before the downcast below, which is valid only for an error command.
    ASSERT_EQ(error->isA(), GErrorCommand::kClassNumber);
    EXPECT_EQ(static_cast<GErrorCommand*>(error.get())->errorCode(), 0x259);
    GProviderRegistry::instance().remove("Test Unusable");
}

// After the abort the stage is outside the document, so the end command that still follows finds
// no job to close. It must produce neither a footer nor an error.
TEST_F(PjlStage, AnAbortAnswersZeroAndTheEndAfterItSendsNoFooter) {
    startJob();
    GJobAbort abort(0);
    EXPECT_EQ(fStage.process(&abort), &abort);
    EXPECT_FALSE(fStage.isInDocument());
    EXPECT_EQ(endJob(), "");
    EXPECT_EQ(fError, 0);
}

TEST_F(PjlStage, KeepsACopyOfEveryMediumItIsSentUntilTheNextJob) {
    GMedia letter("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, 0, 1, 600, 600, 190, 0, "", "");
    EXPECT_EQ(letter.dispatchTo(&fStage), 0);
    ASSERT_EQ(fStage.mediaList().entries(), 1u);
    // A different address shows that the list holds its own object, so the sender may destroy its
    // medium after the dispatch.
    EXPECT_NE(fStage.mediaList().findById(setting::mediaPoolEntry), &letter);
    startJob();
    EXPECT_EQ(fStage.mediaList().entries(), 0u);
}

// ---- stored form ----

TEST(PjlStoredForm, ComesBackWithItsMediaAndJobName) {
    GPJL stage(106);
    GMedia letter("Letter", {5100, 6600}, {4900, 6400}, {100, 100}, 0, 1, 600, 600, 190, 0, "", "");
    // This medium is dropped again by the document start below, which empties the list. The one
    // sent after the start is the single entry expected in the restored stage.
    stage.handleMedia(&letter);
    MemoryChannel channel;
    channel.open(u"x");
    stage.workingAttributes()->add(new GStringAttribute("PCL", 373));
    GDocumentStart start(u"report", u"LPT1:", nullptr, 0);
    // With a channel supplied, the stage has no need to find a provider for the port name.
    start.setOutputChannel(&channel);
    stage.handleDocumentStart(&start);
    stage.handleMedia(&letter);
    stage.leaveDocument();

    const std::vector<std::uint8_t> image = storeToBytes(&stage);
    RWMemoryBuffer buffer;
    RWbostream out(buffer);
    stage.saveGuts(out);
    // The size announced beforehand must equal what saveGuts writes, byte for byte.
    EXPECT_EQ(stage.binaryStoreSize(), buffer.bytes().size());
    // The stage's own part is a version number of 1, the media list and the job name, in that
    // order. It is compared from the end of the image, so the test need not know how long the
    // composite part before it is.
    const std::vector<std::uint8_t> tail = stored::bytesOf(DWORD{1}) + storeToBytes(&stage.mediaList()) +
                                           stored::bytesOf(RWCString("report"));
    ASSERT_GE(image.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), image.end() - static_cast<std::ptrdiff_t>(tail.size())));

    const auto restored = restoreFromBytes<GPJL>(image);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->jobName(), "report");
    ASSERT_EQ(restored->mediaList().entries(), 1u);
    EXPECT_TRUE(restored->mediaList().findById(setting::mediaPoolEntry)->equalContents(&letter));
}

TEST(PjlStoredForm, FailsCleanlyAtEveryCutAndForAnotherVersion) {
    GPJL stage(106);
    const std::vector<std::uint8_t> image = storeToBytes(&stage);
    // Tries each proper prefix, from no bytes up to one byte short of the full image, so a read
    // that fails at whatever field must end in a null result.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(restoreFromBytes<GPJL>(std::span(image).first(cut)), nullptr);
    }
    // The version follows the composite part, which ends where the stored
    // media list begins.
    const std::vector<std::uint8_t> tail = stored::bytesOf(DWORD{1}) + storeToBytes(&stage.mediaList()) +
                                           stored::bytesOf(RWCString(""));
    // The two neighbours of the current version 1: an older and a newer form are both refused.
    for (const DWORD version : {0u, 2u}) {
        std::vector<std::uint8_t> other = image;
        // Counting back by the length of the tail gives the offset of the version number, its
        // first field. Only those bytes are overwritten, so the refusal can come from nothing
        // else.
        const auto at = other.size() - tail.size();
        const auto bytes = stored::bytesOf(version);
        std::copy(bytes.begin(), bytes.end(), other.begin() + static_cast<std::ptrdiff_t>(at));
        EXPECT_EQ(restoreFromBytes<GPJL>(other), nullptr) << version;
    }
}

// ---- in the printer stage ----

TEST_F(PjlStage, InThePrinterStageTheHeaderGoesBeforeTheWriterAndTheFooterAfter) {
    GPrinter printer(76);
    printer.add(new GPJL(106));
    printer.add(new GPcl5e("PCL", nullptr, nullptr, setting::writerStage, 64, 6, 2));
    auto* start = new GDocumentStart(u"doc", u"USB001", nullptr, 0);
    // The preset channel catches the bytes of both stages, so no device is opened for the port
    // named in the command.
    start->setOutputChannel(&fChannel);
    std::unique_ptr<GCommand> started(printer.process(start));
    EXPECT_EQ(started.get(), start);
    auto* page = new GPageStart(0);
    std::unique_ptr<GCommand> paged(printer.process(page));
    auto* pageEnd = new GPageEnd(0);
    std::unique_ptr<GCommand> ended(printer.process(pageEnd));
    auto* end = new GDocumentEnd(0);
    std::unique_ptr<GCommand> finished(printer.process(end));
    EXPECT_EQ(finished.get(), end);

    const std::string& bytes = fChannel.fBytes;
    ASSERT_TRUE(bytes.starts_with(kDefaultHeader)) << bytes;
    ASSERT_TRUE(bytes.ends_with(kDefaultFooter));
    // The assertions above must hold first: they guarantee that both parts are present, and
    // without them the unsigned subtraction could wrap to a huge length.
    const std::string writer =
        bytes.substr(kDefaultHeader.size(), bytes.size() - kDefaultHeader.size() - kDefaultFooter.size());
    // The literal is split because E is a hexadecimal digit: written together, the compiler would
    // read \x1BE as one escape. Escape E is the PCL printer reset.
    EXPECT_TRUE(writer.starts_with("\x1B" "E")) << writer;
}

}  // namespace

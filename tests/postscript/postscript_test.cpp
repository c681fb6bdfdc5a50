// The PostScript writer as an object, its job and its pages, and what it
// does when the channel fails. Every whole job also runs in Ghostscript and
// passes the structuring-conventions checker.
#include "postscript/postscript.h"

#include "framework/core/framework_classes.h"
#include "framework/settings/setting_ids.h"
#include "graphics/graphics_classes.h"
#include "graphics/huewise_attribute.h"
#include "graphics/mapped_value.h"
#include "pipeline/pipeline_classes.h"
#include "postscript/postscript_classes.h"
#include "raster/dither_matrix.h"
#include "raster/raster_classes.h"
#include "tests/postscript/postscript_fixture.h"
#include "tests/support/class_registration.h"
#include "tests/support/dsc_checker.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/stored_bytes.h"

#include <random>

namespace {

const auto* const gPostscriptRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerRasterClasses, unregisterRasterClasses},
    {registerPostScriptClasses, unregisterPostScriptClasses},
});

// Trays 1, 2, 3 and 4 map to positions 1, manual feed, "none" and "any".
GConfiguration* trayConfiguration() {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    // Tray numbers outside this map are a case of their own: the tray test uses 9 for it.
    configuration->add(mapOf(setting::pdlTrayMap, {{1, new GValueAttribute(1, 0)},
                                                   {2, new GValueAttribute(0xFD, 0)},
                                                   {3, new GValueAttribute(0xFF, 0)},
                                                   {4, new GValueAttribute(0xFE, 0)}}));
    return configuration;
}

// The job's PostScript runs in Ghostscript with `pages` pages and keeps the
// conventions.
/// How often the job holds the standard procedure set as a resource.
size_t resourcesOf(const std::string& job) {
    // The name stops before the version, so a resource counts whatever follows the name on its
    // line.
    constexpr std::string_view kResource = "%%BeginResource: procset ZQ_Standard_Proc";
    size_t count = 0;
    // Each search starts one character past the last hit, so no resource is counted twice.
    for (size_t at = job.find(kResource); at != std::string::npos; at = job.find(kResource, at + 1))
        ++count;
    return count;
}

// Checks the conventions, the run and the page count apart from each other. None of them stops the
// test, so one call can report all three. Both tools get the text that postScriptOf takes from the
// job, not the raw channel bytes.
void expectRuns(const std::string& job, int pages) {
    const std::string program = postScriptOf(job);
    EXPECT_EQ(dscFault(program), "");
    const GhostscriptRun run = runGhostscript(program);
    EXPECT_EQ(run.fault(), "");
    EXPECT_EQ(run.pages, pages);
}

// Returns the text from the start of `from` up to but not including `to`, or up to the end when
// `to` does not follow. Without `from` the result is empty, so a check that something is absent
// from it proves nothing unless another check finds text in the same section.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    const size_t start = text.find(from);
    if (start == std::string::npos)
        return {};
    // Looking from the section's own start keeps an earlier page's end mark from being taken for
    // this one's.
    const size_t end = text.find(to, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

// ---- the object ----

// The writer's own part is its last 20 bytes; the stamps before it are drawn
// anew by each restore.
TEST(PostScriptWriter, StoredAndRestoredItKeepsItsFieldsAndAnotherVersionFails) {
    GPostScript writer("POSTSCRIPT", nullptr, new GConfiguration(setting::stageConfiguration), 101, 0, 6, 2);
    const std::vector<uint8_t> image = storeToBytes(&writer);
    const auto restored = restoreFromBytes<GPostScript>(image);
    ASSERT_NE(restored, nullptr);
    const std::vector<uint8_t> again = storeToBytes(restored.get());
    // Equal sizes are required first, so that the last 20 bytes of both images stand for the same
    // fields in the comparison below.
    ASSERT_EQ(again.size(), image.size());
    // Only the tail is compared between the two images, because the part before it differs with
    // each restore.
    EXPECT_TRUE(std::equal(image.end() - 20, image.end(), again.end() - 20));
    EXPECT_TRUE(std::equal(image.end() - 20, image.end(), std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                                                                 0, 0, 0, 0, 0, 0, 0, 0}
                                                                .begin()))
        << "version 1, reserved word 1, no pending status, output on, no resolution, grey";
    EXPECT_EQ(restored->binaryStoreSize(), writer.binaryStoreSize());
    EXPECT_NE(restored->downloadedFontList(), nullptr);
    // The writer reports 768 as its own class and also answers to 765, so it counts as a kind of a
    // class with another number.
    EXPECT_TRUE(writer.isKindOf(765));
    EXPECT_EQ(writer.isA(), 768);

    // The writer's own version is the int right before its last 16 bytes.
    std::vector<uint8_t> other = image;
    // This is the low byte of the version, changed from 1 to 2. Nothing else differs from an image
    // that restores well, so a failure here comes from the version alone.
    other[other.size() - 20] = 2;
    const auto newer = restoreFromBytes<GPostScript>(other);
    EXPECT_EQ(newer, nullptr) << "the bytes after an unknown version are not read";
}

TEST(PostScriptWriter, AStoredWriterCutAtAnyByteFailsToRestore) {
    GPostScript writer("POSTSCRIPT", nullptr, new GConfiguration(setting::stageConfiguration), 101, 0, 6, 2);
    const std::vector<uint8_t> image = storeToBytes(&writer);
    // The lengths run from 0 to one byte short of the full image. The full image is left out
    // because it does restore.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        SCOPED_TRACE(cut);
        // A short image must give no object at all, not one with only part of its fields read.
        EXPECT_EQ(restoreFromBytes<GPostScript>(std::span(image).first(cut)), nullptr);
    }
}

TEST(PostScriptWriter, ACopyWritesThroughAnEmitterOfItsOwn) {
    GPostScript writer;
    const GPostScript copy(writer);
    EXPECT_NE(&copy.emitter(), &writer.emitter());
    // The copy is equal although its emitter is another object, so equality does not depend on
    // which emitter a writer holds.
    EXPECT_TRUE(copy.isEqual(&writer));
    std::string name;
    EXPECT_EQ(writer.standardProcSetName(7, name), 1);
    EXPECT_EQ(name, "ZQ_Standard_Proc");
}

// Handed to the printer stage as an attribute, the writer puts a copy of
// itself in the writer's place.
TEST(PostScriptWriter, DispatchedToThePrinterStageItBecomesItsWriter) {
    GPrinter printer(1);
    // The printer starts with a stage under another id and none under the writer's, so what
    // findById returns later was put there by the dispatch.
    printer.add(new QuietStage(setting::pjlStage));
    // The writer carries the id of the writer stage, and the installed object is looked up under
    // that same id.
    GPostScript writer("POSTSCRIPT", nullptr, new GConfiguration(setting::stageConfiguration), setting::writerStage,
                       0, 6, 2);
    EXPECT_EQ(writer.dispatchTo(&printer), 0);
    MPersistent* installed = printer.findById(setting::writerStage);
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->isA(), GPostScript::kClassNumber);
    // The local writer dies with this function, so the printer has to hold an object of its own.
    EXPECT_NE(installed, &writer);
}

// ---- the job ----

TEST(PostScriptJob, FrameSettingsReachTheText) {
    // `document` and `page` are functions and not objects, so each job gets newly made states; an
    // empty one stands for no state at all. `present` and `absent` are texts the finished job must
    // and must not hold.
    struct Case {
        const char* name;
        std::function<GState*()> document;
        std::function<GState*()> page;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // The resolution sits in a group of its own inside the document's state. A group holding 0 and
    // -5 must lead to the same 600 by 600 as a document without the group.
    const auto resolution = [](SHORT x, SHORT y) {
        auto* document = settingsOf(setting::documentState, {{setting::postScriptErrorHandler, 1}});
        auto* group = new GState(setting::resolutionGroup);
        group->add(new GValueAttribute(x, setting::xResolution));
        group->add(new GValueAttribute(y, setting::yResolution));
        document->add(group);
        return document;
    };
    const Case cases[] = {
        {"no resolution group",
         [] { return settingsOf(setting::documentState, {}); },
         nullptr,
         {"/HWResolution [600 600]"},
         {}},
        {"resolution group", [&] { return resolution(1200, 600); }, nullptr, {"/HWResolution [1200 600]"}, {}},
        {"resolutions below 1", [&] { return resolution(0, -5); }, nullptr, {"/HWResolution [600 600]"}, {}},
        {"copies collated",
         [] {
             // With PJL framing off, the writer itself has to ask for the three collated copies.
             // The next case turns the framing on: PostScript then asks for one copy, as otherwise
             // the copies would be requested twice.
             return settingsOf(setting::documentState, {{setting::printerCopies, 3}, {setting::pjlFraming, 0}});
         },
         nullptr,
         {"/NumCopies 3\r\n/Collate true"},
         {}},
        {"copies the job language asks for",
         [] {
             return settingsOf(setting::documentState, {{setting::printerCopies, 3}, {setting::pjlFraming, 1}});
         },
         nullptr,
         {"/NumCopies 1\r\n/Collate false"},
         {"/NumCopies 3"}},
        {"one copy",
         [] {
             // A single copy leaves nothing to collate, so the text says false even though PJL
             // framing is not set.
             return settingsOf(setting::documentState, {{setting::printerCopies, 1}});
         },
         nullptr,
         {"/NumCopies 1\r\n/Collate false"},
         {}},
        {"letter media",
         nullptr,
         [] {
             auto* page = settingsOf(setting::pageState, {});
             page->add(letterMedia());
             return page;
         },
         {"/PageSize [612 792] /ImagingBBox null"},
         {}},
        {"no media", nullptr, nullptr, {"/PageSize [612 792] /ImagingBBox null"}, {}},
        {"landscape A4",
         nullptr,
         [] {
             auto* page = settingsOf(setting::pageState, {{setting::orientation, 90}});
             // Sizes become points at 72 to the inch: 4960 at 600 dpi is 595.2 and 7016 is 841.92,
             // rounded to 595 and 842. The orientation of 90 then swaps them to [842 595].
             page->add(new GMedia("A4", {4960, 7016}, {4760, 6816}, {100, 100}, 0, 23, 600, 600, 259, 0, "", ""));
             return page;
         },
         {"/PageSize [842 595] /ImagingBBox null"},
         {}},
        {"error handler",
         [] {
             return settingsOf(setting::documentState, {{setting::postScriptErrorHandler, 1}});
         },
         nullptr,
         {"%%BeginResource: file ZQ_PS_ErrorHandler 1.0 0", "languagelevel where", "%%+ file ZQ_PS_ErrorHandler"},
         {}},
        {"level check only",
         [] {
             // Turning the handler off removes its resource but not the language level check,
             // which stays in the job.
             return settingsOf(setting::documentState, {{setting::postScriptErrorHandler, 0}});
         },
         nullptr,
         {"languagelevel where"},
         {"ZQ_PS_ErrorHandler"}},
        {"grey",
         [] {
             return settingsOf(setting::documentState, {{setting::colorMode, 1}});
         },
         nullptr,
         {"/ProcessColorModel /DeviceGray"},
         {}},
        {"colour",
         [] {
             return settingsOf(setting::documentState, {{setting::colorMode, 0}});
         },
         nullptr,
         {"/ProcessColorModel /DeviceCMYK"},
         {}},
        {"rendering setup off",
         [] {
             return settingsOf(setting::documentState, {{setting::renderingSetupOff, 1}});
         },
         nullptr,
         {},
         {"currentscreen"}},
        {"screen",
         [] {
             // Frequency and angle are given in tenths: 850 becomes 85.0 and 150 becomes 15.0.
             return settingsOf(setting::documentState, {{setting::screenFrequency, 850}, {setting::screenAngle, 150}});
         },
         nullptr,
         {"85.0 15.0 currentscreen"},
         {}},
        {"duplex",
         [] {
             return settingsOf(setting::documentState, {{setting::duplex, 2}});
         },
         nullptr,
         {"/Duplex true /Tumble false"},
         {}},
        {"negative print",
         [] {
             // Colour mode 0 on its own gives DeviceCMYK, as the colour case shows; a negative
             // print overrides it with DeviceGray.
             return settingsOf(setting::documentState, {{setting::negativePrint, 1}, {setting::colorMode, 0}});
         },
         nullptr,
         {"{1 exch sub} settransfer erasepage", "/ProcessColorModel /DeviceGray"},
         {}},
        {"media type",
         nullptr,
         [] {
             auto* page = settingsOf(setting::pageState, {});
             page->add(letterMedia("Bond"));
             return page;
         },
         {"/MediaType (Bond)"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostScriptRig rig;
        // A case without a document function passes null, which also covers a job started without
        // document settings.
        rig.startJob(nullptr, c.document ? c.document() : nullptr);
        rig.printPages(1, c.page);
        for (const std::string& text : c.present)
            EXPECT_NE(rig.bytes().find(text), std::string::npos) << text;
        for (const std::string& text : c.absent)
            EXPECT_EQ(rig.bytes().find(text), std::string::npos) << text;
        // Finding the right text is not enough: the job must also run with that setting in it. One
        // page is expected in each case, also where three copies are asked for.
        expectRuns(rig.bytes(), 1);
    }
}

TEST(PostScriptJob, HeaderCtrlDWithTheBinaryProtocolStartsTheJob) {
    PostScriptRig rig;
    rig.startJob(nullptr, settingsOf(setting::documentState, {{setting::ctrlDBeforeHeader, 1},
                                                              {setting::binaryProtocolOff, 0},
                                                              {setting::ctrlDAfterTrailer, 1}}));
    rig.printPages(2);
    // The Ctrl-D comes first, then the two bytes that switch on the binary protocol, then the
    // header: 3 bytes and 14 characters make the 17 compared.
    EXPECT_EQ(rig.bytes().substr(0, 17), "\x04\x01M%!PS-Adobe-3.0");
    EXPECT_EQ(rig.bytes().back(), '\x04');
    expectRuns(rig.bytes(), 2);
}

TEST(PostScriptJob, PageCopiesOverrideTheDocumentsAndStopCollating) {
    PostScriptRig rig;
    rig.startJob(nullptr,
                 settingsOf(setting::documentState,
                            {{setting::printerCopies, 3}, {setting::binaryProtocolOff, 1}, {setting::pjlFraming, 0}}));
    int page = 0;
    // Counts its own calls, so it relies on being asked once for each page in page order. Page 1
    // has no copies setting of its own and page 2 asks for 2.
    rig.printPages(2, [&] {
        return ++page == 1 ? settingsOf(setting::pageState, {})
                           : settingsOf(setting::pageState, {{setting::driverCopies, 2}});
    });
    const std::string page2 = between(rig.bytes(), "%%Page: 2 2", "%%EndPageSetup");
    // The document's own request stays in the document setup, 3 copies and collated; only the
    // second page's setup departs from it.
    EXPECT_NE(between(rig.bytes(), "%%BeginSetup", "%%EndSetup").find("/NumCopies 3\r\n/Collate true"),
              std::string::npos);
    EXPECT_NE(page2.find("/NumCopies 2\r\n/Collate false"), std::string::npos) << page2;
    expectRuns(rig.bytes(), 2);
}

TEST(PostScriptJob, TraysMapToManualFeedAndPositionsOrToNothing) {
    struct Case {
        SHORT tray;
        std::string text;
    };
    // Tray 2 maps to manual feed, which is written together with position 3. Trays 3 and 4 are in
    // the map but write neither key, and neither does 9, which the map does not hold.
    const Case cases[] = {
        {1, "/ManualFeed false\r\n/MediaPosition 1\r\n"},
        {2, "/ManualFeed true\r\n/MediaPosition 3\r\n"},
        {3, ""},
        {4, ""},
        {9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tray);
        PostScriptRig rig;
        rig.startJob(trayConfiguration(), settingsOf(setting::documentState, {{setting::binaryProtocolOff, 1}}));
        rig.printPages(2, [&] { return settingsOf(setting::pageState, {{258, c.tray}}); });
        // Only the text from the document setup on is searched, so a mention of these keys in the
        // prologue cannot be taken for a tray request.
        const std::string pages = rig.bytes().substr(rig.bytes().find("%%BeginSetup"));
        const size_t first = pages.find("/MediaPosition");
        if (c.text.empty()) {
            EXPECT_EQ(pages.find("/ManualFeed"), std::string::npos);
            EXPECT_EQ(first, std::string::npos);
        } else {
            EXPECT_NE(pages.find(c.text), std::string::npos);
            // Both pages ask for the same tray, so a second /MediaPosition would mean that the
            // writer repeats a choice already in force.
            EXPECT_EQ(pages.find("/MediaPosition", first + 1), std::string::npos) << "the same tray goes once";
        }
        expectRuns(rig.bytes(), 2);
    }
}

TEST(PostScriptJob, FormOutputWritesNoFrameAndPassesDataStraightThrough) {
    PostScriptRig rig;
    rig.startJob(nullptr, settingsOf(setting::documentState, {{setting::postScriptFormOutput, 1}}));
    ASSERT_EQ(rig.startPage(), 0);
    EXPECT_EQ(rig.passThrough("%form data\n"), 0);
    ASSERT_EQ(rig.endPage(), 0);
    EXPECT_EQ(rig.fWriter->formOutput(), 1);
    // The end of the page leaves the writer in raw mode; only the end of the document takes it
    // back to no mode.
    EXPECT_EQ(rig.fWriter->outputMode(), GPostScript::kRawMode);
    ASSERT_EQ(rig.endDocument(), 0);
    // The comparison is with the complete output, so a header, page comment or trailer of any kind
    // would fail it.
    EXPECT_EQ(rig.bytes(), "%form data\n");
    EXPECT_EQ(rig.fWriter->outputMode(), GPostScript::kNoMode);
}

TEST(PostScriptJob, PassThroughForAnotherWriterIsIgnored) {
    // Data is addressed by class number, and the writer's is 768. The data for another number is
    // dropped, and the call still returns 0, so it does not count as an error.
    for (const RWClassID other : {RWClassID{767}, RWClassID{788}}) {
        PostScriptRig rig;
        rig.startJob();
        ASSERT_EQ(rig.startPage(), 0);
        const std::string before = rig.bytes();
        EXPECT_EQ(rig.passThrough("%other\n", other), 0);
        // Text still held by the emitter has not reached the rig's bytes. Without the flush the
        // search could miss data the writer had wrongly accepted.
        rig.fWriter->emitter().flush();
        EXPECT_EQ(rig.bytes().find("%other"), std::string::npos);
    }
}

TEST(PostScriptJob, PassThroughDataJoinsThePageOnce) {
    PostScriptRig rig;
    rig.startJob(nullptr, settingsOf(setting::documentState, {{setting::binaryProtocolOff, 1}}));
    ASSERT_EQ(rig.startPage(), 0);
    // A page starts in device mode and the first pass-through moves the writer to raw mode. The
    // second one finds it there already and must not write the font procedures again.
    EXPECT_EQ(rig.fWriter->outputMode(), GPostScript::kDeviceMode);
    EXPECT_EQ(rig.passThrough("newpath 72 72 moveto 144 144 lineto stroke\n"), 0);
    EXPECT_EQ(rig.fWriter->outputMode(), GPostScript::kRawMode);
    EXPECT_EQ(rig.passThrough("% again\n"), 0);
    ASSERT_EQ(rig.endPage(), 0);
    ASSERT_EQ(rig.endDocument(), 0);
    const std::string& text = rig.bytes();
    EXPECT_NE(text.find("moveto 144 144 lineto"), std::string::npos);
    const std::string fontProcedures = "ZQ_Standard_Proc begin\r\n/StdWinLatin1Encoding [";
    EXPECT_NE(text.find(fontProcedures), std::string::npos);
    // The first and last hit are the same place, which together with the check above means exactly
    // one.
    EXPECT_EQ(text.find(fontProcedures), text.rfind(fontProcedures));
    expectRuns(text, 1);
}

TEST(PostScriptJob, DownloadHeaderNineteenWritesTheStandardSetAgain) {
    struct Case {
        LONG code;
        size_t resources;
    };
    // An ordinary job holds the set once. Code 19 adds a second copy, while code 0 makes do with
    // the one already written.
    for (const Case c : {Case{19, 2}, Case{0, 1}}) {
        SCOPED_TRACE(c.code);
        PostScriptRig rig;
        rig.startJob();
        ASSERT_EQ(rig.startPage(), 0);
        EXPECT_EQ(rig.send(new GDownloadHeaderCommand(c.code, 0)), 0);
        ASSERT_EQ(rig.endPage(), 0);
        ASSERT_EQ(rig.endDocument(), 0);
        EXPECT_EQ(resourcesOf(rig.bytes()), c.resources);
        expectRuns(rig.bytes(), 1);
    }
}

// Data before the first page went out ahead of the document header: the
// job no longer began as a document, and the font procedures it opened the
// standard set for were not yet defined.
TEST(PostScriptJob, DataBeforeTheFirstPageFollowsTheDocumentHeader) {
    struct Case {
        const char* name;
        std::function<WORD(PostScriptRig&)> send;
    };
    const Case cases[] = {
        {"pass-through", [](PostScriptRig& rig) { return rig.passThrough("/myflag true def\n"); }},
        {"download header", [](PostScriptRig& rig) { return rig.send(new GDownloadHeaderCommand(0, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostScriptRig rig;
        rig.startJob(nullptr, settingsOf(setting::documentState, {{setting::binaryProtocolOff, 1}}));
        // The data is sent after the job starts but before its first page, at a time when no
        // document header has been written yet.
        EXPECT_EQ(c.send(rig), 0);
        ASSERT_EQ(rig.startPage(), 0);
        ASSERT_EQ(rig.endPage(), 0);
        ASSERT_EQ(rig.endDocument(), 0);
        EXPECT_EQ(rig.bytes().substr(0, 16), "%!PS-Adobe-3.0\r\n");
        // The search starts at the second character and so skips the header at the front. A hit
        // would mean a second header later in the job.
        EXPECT_EQ(rig.bytes().find("%!PS", 1), std::string::npos);
        expectRuns(rig.bytes(), 1);
    }
}

// The standard set a form's file holds is the form's: the job writes its
// own when it asks for it after the form.
TEST(PostScriptJob, TheStandardSetAFormHoldsIsNotTheJobs) {
    PostScriptRig rig;
    // With form output on, the first download header writes its set into the form. The
    // pass-through line then closes the form, and what follows belongs to the job again.
    rig.startJob(nullptr, settingsOf(setting::documentState, {{setting::postScriptFormOutput, 1}}));
    ASSERT_EQ(rig.startPage(), 0);
    EXPECT_EQ(rig.send(new GDownloadHeaderCommand(19, 0)), 0);
    EXPECT_EQ(rig.passThrough("%%VDP_ENDFORM\n"), 0);
    // Code 0 adds no set when the job already has one, as the test above shows. Here it must write
    // one, which makes two: the form's and the job's.
    EXPECT_EQ(rig.send(new GDownloadHeaderCommand(0, 0)), 0);
    ASSERT_EQ(rig.endPage(), 0);
    ASSERT_EQ(rig.endDocument(), 0);
    EXPECT_EQ(resourcesOf(rig.bytes()), 2u);
}

// A job that ended before any page wrote a trailer without its header.
TEST(PostScriptJob, AJobWithoutPagesWritesNothing) {
    PostScriptRig rig;
    // Ctrl-D is asked for at both ends, so the empty output shows that not even these bytes are
    // sent for a job without pages.
    rig.startJob(nullptr, settingsOf(setting::documentState,
                                     {{setting::ctrlDBeforeHeader, 1}, {setting::ctrlDAfterTrailer, 1}}));
    ASSERT_EQ(rig.endDocument(), 0);
    EXPECT_EQ(rig.bytes(), "");
}

TEST(PostScriptJob, AChannelFailingMidPageReportsOnceAndWritesNothingMore) {
    PostScriptRig rig;
    rig.startJob();
    ASSERT_EQ(rig.startPage(), 0);
    // The channel fails only after the page has started, so the error turns up when the page's end
    // is written.
    rig.fChannel.fFailWrites = true;
    EXPECT_EQ(rig.endPage(), 5);
    // The channel works again from here on, so whatever stays unwritten below is held back by the
    // writer and not by the channel.
    rig.fChannel.fFailWrites = false;
    const size_t written = rig.bytes().size();
    // The error was already reported by endPage. Later calls return 0 and leave the byte count
    // alone instead of reporting it again.
    EXPECT_EQ(rig.startPage(), 0);
    EXPECT_EQ(rig.endPage(), 0);
    EXPECT_EQ(rig.endDocument(), 0);
    EXPECT_EQ(rig.bytes().size(), written);
}

TEST(PostScriptJob, EveryPageCountsInGhostscript) {
    PostScriptRig rig;
    rig.startJob(nullptr, settingsOf(setting::documentState,
                                     {{setting::postScriptErrorHandler, 1}, {setting::binaryProtocolOff, 1}}));
    // Each page has its own orientation and media type, so page setup code runs between the pages
    // while the error handler is installed. All five must still be counted.
    rig.printPages(5, [] {
        auto* page = settingsOf(setting::pageState, {{setting::orientation, 90}});
        page->add(letterMedia("Plain"));
        return page;
    });
    expectRuns(rig.bytes(), 5);
}

// Names, media types and setup code from outside, with every byte that has
// a meaning in PostScript or in a comment line: each job still runs and
// keeps the conventions.
TEST(PostScriptJob, MutatedNamesMediaTypesAndSetupCodeKeepJobsSound) {
    // The seed is fixed, and this generator gives the same sequence on every platform, so a
    // failing round can be repeated.
    std::mt19937 random(4141);
    // The length is given because the text holds a zero byte, at which a string built from the
    // bare literal would end.
    const std::string alphabet("()\\\r\n\0%<>{}[]/ aZ\x7F\xE9", 20);
    const auto mutated = [&] {
        std::string text;
        // About one text in four is 1000 bytes long, far more than the 255 characters the
        // structuring conventions allow on a line. The others have 0 to 39 bytes, so empty names
        // and empty setup code occur too.
        const size_t length = random() % 4 == 0 ? 1000 : random() % 40;
        for (size_t i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // The four texts are drawn in this order from one generator. A change to the order or to
        // the number of draws changes the texts of all later rounds.
        const std::string name = mutated(), mediaType = mutated(), setup1 = mutated(), setup2 = mutated();
        auto* configuration = new GConfiguration(setting::stageConfiguration);
        // Setup code reaches the job through the printer's maps, here under key 1, the value that
        // settings 605, 608 and 581 are given below.
        configuration->add(
            mapOf(setting::postScriptSizeRecoveryMap, {{1, new GStringAttribute(RWCString(setup1), 0)}}));
        configuration->add(
            mapOf(setting::postScriptCopyStackingMap, {{1, new GStringAttribute(RWCString(setup2), 0)}}));
        std::u16string wideName;
        // Going through unsigned char keeps the byte 0xE9 at 0x00E9. Where char is signed, a
        // direct cast would extend the sign and give 0xFFE9.
        for (const char c : name)
            wideName += static_cast<char16_t>(static_cast<unsigned char>(c));
        PostScriptRig rig;
        rig.startJob(configuration,
                     settingsOf(setting::documentState, {{605, 1}, {608, 1}, {581, 1}, {574, round % 2}}), wideName);
        rig.printPages(2, [&] {
            auto* page = settingsOf(setting::pageState, {});
            page->add(new GMedia("Letter", {5100, 6600}, {4800, 6360}, {150, 120}, 0, 1, 600, 600, 259, 0, "",
                                 RWCString(mediaType)));
            return page;
        });
        expectRuns(rig.bytes(), 2);
    }
}

// The error handler reports the error and the command that raised it, on
// the page and in the printer's log, instead of dropping the job silently.
TEST(PostScriptJob, TheErrorHandlerReportsAnApplicationsError) {
    PostScriptRig rig;
    rig.startJob(nullptr, settingsOf(setting::documentState,
                                     {{setting::postScriptErrorHandler, 1}, {setting::binaryProtocolOff, 1}}));
    ASSERT_EQ(rig.startPage(), 0);
    // The unknown operator stands for an application's mistake in data the writer passes on
    // without changing it.
    EXPECT_EQ(rig.passThrough("72 72 moveto noSuchOperator\n"), 0);
    ASSERT_EQ(rig.endPage(), 0);
    ASSERT_EQ(rig.endDocument(), 0);
    // expectRuns would fail here, since the job is meant to raise an error. The run's output is
    // read for the handler's message instead.
    const GhostscriptRun run = runJob(rig.bytes());
    EXPECT_NE(run.output.find("%%[ Error: undefined; OffendingCommand: noSuchOperator ]%%"), std::string::npos)
        << run.output;
}

TEST(PostScriptJob, TheSameMediaTypeOnConsecutivePagesGoesOnce) {
    PostScriptRig rig;
    rig.startJob(trayConfiguration(), settingsOf(setting::documentState, {{setting::binaryProtocolOff, 1}}));
    rig.printPages(3, [] {
        auto* page = settingsOf(setting::pageState, {{setting::paperSource, 1}});
        page->add(letterMedia("Bond"));
        return page;
    });
    const std::string& text = rig.bytes();
    EXPECT_NE(text.find("/MediaType (Bond)"), std::string::npos);
    // First and last hit coincide, so three pages with the same media type name it once, on the
    // first page that needs it.
    EXPECT_EQ(text.find("/MediaType (Bond)"), text.rfind("/MediaType (Bond)"));
    // The tray map turns paper source 1 into position 1, and that request is not repeated either.
    EXPECT_EQ(text.find("/MediaPosition 1"), text.rfind("/MediaPosition 1"));
    expectRuns(text, 3);
}

// An aborted job's document is closed as a finished one's is: the printer
// must not wait for the rest of a program that never comes.
TEST(PostScriptJob, AnAbortedJobEndsWithTheTrailer) {
    PostScriptRig rig;
    rig.startJob(nullptr, settingsOf(setting::documentState, {{setting::binaryProtocolOff, 1}}));
    ASSERT_EQ(rig.startPage(), 0);
    // The abort comes in the middle of a page. This test ends neither the page nor the document,
    // so the trailer found below is the abort's own work.
    EXPECT_EQ(rig.send(new GJobAbort(0)), 0);
    EXPECT_NE(rig.bytes().find("%%Page: 1 1"), std::string::npos) << "what was written reaches the channel";
    EXPECT_NE(rig.bytes().find("%%Trailer"), std::string::npos);
    EXPECT_TRUE(rig.bytes().ends_with("%%EOF\r\n"));
    // The writer has left the job, so no end of the document is needed after an abort.
    EXPECT_EQ(rig.fWriter->isInJob(), 0);
}

TEST(PostScriptJob, TheHalftoneMatrixIsTheOneForTheResolutionElseTheLast) {
    const BYTE thresholds[] = {1, 2, 3, 4};
    struct Case {
        SHORT resolution;
        WORD chosen;
    };
    // 600 and 300 each find their own matrix. 1200 has none and gets the last one in the list,
    // which is the one for 600.
    for (const Case c : {Case{600, 600}, Case{300, 300}, Case{1200, 600}}) {
        SCOPED_TRACE(c.resolution);
        auto* configuration = new GConfiguration(setting::stageConfiguration);
        auto* matrices = new GConfiguration(setting::ditherMatrixList);
        // The order matters to the third case: with 600 added first, the matrix for 300 would be
        // the last one and so the one chosen.
        for (const WORD resolution : {WORD{300}, WORD{600}})
            matrices->add(new GDitherMatrix(2, 2, thresholds, resolution, resolution, 1, 2, -1, resolution));
        configuration->add(matrices);
        auto* document = settingsOf(setting::documentState, {});
        auto* group = new GState(setting::resolutionGroup);
        group->add(new GValueAttribute(c.resolution, setting::xResolution));
        group->add(new GValueAttribute(c.resolution, setting::yResolution));
        document->add(group);
        PostScriptRig rig;
        rig.startJob(configuration, document);
        ASSERT_NE(rig.fWriter->halftoneMatrix(), nullptr);
        EXPECT_EQ(rig.fWriter->halftoneMatrix()->xResolution(), c.chosen);
        // The writer keeps the resolution it was asked for. At 1200 it still reports 1200,
        // although its matrix was made for 600.
        EXPECT_EQ(rig.fWriter->xResolution(), c.resolution);
        EXPECT_EQ(rig.fWriter->yResolution(), c.resolution);
    }
}

namespace {

// Two upper-case digits for each byte, the form in which the job carries the setup code: a slash
// becomes 2F.
std::string hexOf(const std::string& text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : text) {
        // The cast keeps bytes above 0x7F from becoming a negative index where char is signed. The
        // low digit needs none, as masking with 15 always gives 0 to 15.
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

}  // namespace

// The page's colour-control choices, looked up in the printer's tables of
// PostScript for them, run in each page's setup in kind order; on the
// first page another attribute may stand in.
TEST(PostScriptJob, ColourControlChoicesRunTheirTablesCodeOnEveryPage) {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    // The keys are the choice numbers a colour control attribute can hold. 70, 80 and 91 are the
    // colour map choices expected on page 2, and 71 is there only for the first page.
    configuration->add(mapOf(setting::colorMapChoiceMap, {{70, new GStringAttribute("/pdK0 1 def", 0)},
                                                          {71, new GStringAttribute("/pdFirst 1 def", 0)},
                                                          {80, new GStringAttribute("/pdK1 1 def", 0)},
                                                          {91, new GStringAttribute("/pdK2 1 def", 0)}}));
    configuration->add(mapOf(setting::halftoneChoiceMap, {{41, new GStringAttribute("/pdH0 1 def", 0)},
                                                          {51, new GStringAttribute("/pdH1 1 def", 0)},
                                                          {61, new GStringAttribute("/pdH2 1 def", 0)}}));
    auto* document =
        settingsOf(setting::documentState, {{setting::colorControlMode, 10}, {setting::binaryProtocolOff, 1}});
    document->add(new GHuewiseEnhancedAttribute(295));
    // This second attribute stands in on page 1. Its first colour map choice becomes 71, so page 1
    // runs /pdFirst where page 2 runs /pdK0.
    auto* firstPage = new GHuewiseEnhancedAttribute(208);
    firstPage->setValue(0, 0, 71);
    document->add(firstPage);
    PostScriptRig rig;
    rig.startJob(configuration, document);
    rig.printPages(2);
    const std::string& text = rig.bytes();
    const std::string page1 = between(text, "%%Page: 1 1", "%%EndPageSetup");
    const std::string page2 = between(text, "%%Page: 2 2", "%%EndPageSetup");
    size_t at = 0;
    // The expected order goes kind by kind, with the colour map's code before the halftone's: K0,
    // H0, K1, H1, K2, H2.
    for (const char* code : {"/pdK0 1 def", "/pdH0 1 def", "/pdK1 1 def", "/pdH1 1 def", "/pdK2 1 def", "/pdH2 1 def"}) {
        SCOPED_TRACE(code);
        // The code is sent as a hexadecimal string that cvx makes executable and exec runs, so the
        // plain text of the code would not be found in the job.
        const size_t found = page2.find("<" + hexOf(code) + ">\r\ncvx exec", at);
        EXPECT_NE(found, std::string::npos);
        // The next search starts where this code was found, so one that comes too early is missed
        // and the order is checked as well.
        at = found;
    }
    EXPECT_NE(page1.find(hexOf("/pdFirst 1 def")), std::string::npos);
    EXPECT_EQ(page1.find(hexOf("/pdK0 1 def")), std::string::npos);
    expectRuns(text, 2);
}

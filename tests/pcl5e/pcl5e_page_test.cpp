// Page setup and page end of the PCL 5e writer.
#include "framework/core/framework_classes.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "graphics/graphics_classes.h"
#include "pcl5e/pcl5e_classes.h"
#include "pipeline/pipeline_classes.h"
#include "tests/pcl5e/writer_fixture.h"
#include "tests/support/class_registration.h"

namespace {

// The pointer is held only so that its initializer runs before main: by the time a test builds
// printers, writers and settings, the class groups named here have been handed over for
// registration, each paired with the function that takes it back.
const auto* const gPcl5ePageRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerPcl5eClasses, unregisterPcl5eClasses},
});

constexpr SHORT kLetter = 2;

/// Letter at 600 dpi with quarter-inch margins left and right.
GMedia* letter(const char* mediaType = "Plain", LONG orientation = 0, SHORT id = kLetter) {
    // The four lengths fit together: 150 + 4800 + 150 = 5100 dots across and 120 + 6360 + 120 =
    // 6600 down. At 600 dpi a dot is 1.2 decipoints, so the printable area comes out as 5760 x
    // 7632 and the margins as 180 and 144, the figures expected further down. Changing a length
    // here changes those.
    return new GMedia("Letter", {5100, 6600}, {4800, 6360}, {150, 120}, orientation, id, 600, 600, 259, 0, "",
                      mediaType);
}

/// A custom size: 6000 x 7200 dots, 5800 x 7000 printable.
GMedia* custom(LONG orientation) {
    // Margins of 100 dots on all sides: 100 + 5800 + 100 = 6000 and 100 + 7000 + 100 = 7200. In
    // decipoints the page is 7200 x 8640, its printable width 6960 and a margin 120.
    return new GMedia("Custom", {6000, 7200}, {5800, 7000}, {100, 100}, orientation, 16390, 600, 600, 259, 0,
                      "", "");
}

GConfiguration* printerConfiguration(std::initializer_list<DWORD> capabilities = {}) {
    GConfiguration* configuration = configurationWithCapabilities(capabilities);
    // The map is keyed by the id that letter() gives its medium, so the two must stay equal for
    // the size command to be found. In the map's string, #1B stands for the escape byte: the page
    // sends ESC&l2A.
    configuration->add(mapOf(setting::mediaSizeMap, {{kLetter, new GSelectionString("#1B&l2A", kLetter, 0)}}));
    return configuration;
}

// The defaults describe a plain upright Letter page. For duplex, 0 is a real value that switches
// it off, so absence needs -1; for copies, 0 can mark absence.
struct PageSettings {
    SHORT orientation = 0;
    SHORT source = 1;
    SHORT duplex = -1;  // -1: no setting
    SHORT copies = 0;   // 0: no setting
    GMedia* media = nullptr;
};

// Duplex and copies are left out of the state altogether when they hold their "no setting" values,
// so the writer meets a missing attribute, not a zero. Without a medium given, a new plain Letter
// is made for the call.
GState* pageState(const PageSettings& settings) {
    auto* page = new GState(setting::pageState);
    page->add(new GValueAttribute(settings.orientation, setting::orientation));
    page->add(new GValueAttribute(settings.source, setting::paperSource));
    if (settings.duplex >= 0)
        page->add(new GValueAttribute(settings.duplex, setting::duplex));
    if (settings.copies > 0)
        page->add(new GValueAttribute(settings.copies, setting::driverCopies));
    page->add(settings.media ? settings.media : letter());
    return page;
}

// Both helpers run a whole page, start and end, through the fixture's printer and differ in which
// bytes they return. The job has to be started first with startJob. The writer keeps what it has
// sent from one call to the next, so in a test of several pages their order is part of what is
// tested.
class Pcl5ePage : public WriterTest {
protected:
    std::string page(const PageSettings& settings = {}) {
        EXPECT_EQ(startPage(pageState(settings)), 0);
        EXPECT_EQ(send(new GPageEnd(0)), 0);
        return take();
    }

    // The start's bytes are taken before the page end goes out, and the end's bytes are then taken
    // and dropped. The page still has to be ended: the next call then begins a new page, on the
    // next side of the sheet in duplex, with nothing left over in its output.
    std::string pageStart(const PageSettings& settings = {}) {
        EXPECT_EQ(startPage(pageState(settings)), 0);
        const std::string bytes = take();
        EXPECT_EQ(send(new GPageEnd(0)), 0);
        take();
        return bytes;
    }
};

// The second page leaves out the paper source and the size command, as neither has changed; the
// rest is repeated. The 6 before W counts the letter d and the five of Plain. The area is 4800 x
// 6360 dots times 1.2, or 5760 x 7632 decipoints.
TEST_F(Pcl5ePage, TheSecondOfTwoEqualPagesSendsOnlyWhatEveryPageNeeds) {
    startJob(printerConfiguration());
    EXPECT_EQ(page(),
              "\x1b&l0O"        // orientation
              "\x1b&l7H"        // source 1 has no tray map entry
              "\x1b&n6WdPlain"  // the media type by name
              "\x1b&a0P"
              "\x1b&l2A"        // the size from the media map
              "\x1b&l0u0Z"      // standard registration
              "\x1b&l0E"
              "\x1b*p1x14Y"     // the pattern reference point
              "\x1b*pR"
              "\x1b*c5760x7632Y"  // the printable area in decipoints
              "\x1b*p0x120Y"
              "\x1b*c0T"
              "\x1b&l1X\f");
    EXPECT_EQ(page(),
              "\x1b&l0O"
              "\x1b&n6WdPlain"  // every page names its media type
              "\x1b&a0P"
              "\x1b&l0u0Z"
              "\x1b&l0E"
              "\x1b*p1x14Y"
              "\x1b*pR"
              "\x1b*c5760x7632Y"
              "\x1b*p0x120Y"
              "\x1b*c0T"
              "\x1b&l1X\f");
}

// One job runs through all five rows, so a row's result depends on those before it. Row 2 asks for
// the long edge on the back of the first sheet and gets nothing; row 3, a front, sends it. Row 4
// is a back again, yet switching off does not wait. The setting and the command number cross over:
// 1 sends 2S and 2 sends 1S.
TEST_F(Pcl5ePage, DuplexGoesOffAtOnceAndChangesOnlyAtTheFrontOfASheet) {
    startJob(printerConfiguration());
    const struct {
        SHORT duplex;
        const char* sent;  // the duplex command of the page, or null
    } pages[] = {
        {1, "\x1b&l2S"},  // short edge
        {2, nullptr},     // back of the sheet: waits
        {2, "\x1b&l1S"},  // long edge on the next front
        {0, "\x1b&l0S"},  // off at once
        {0, nullptr},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.duplex);
        PageSettings settings;
        settings.duplex = p.duplex;
        const PclReadResult read = readPcl5e(pageStart(settings));
        ASSERT_TRUE(read.ok);
        const auto commands = read.escapes('&', 'l', 'S');
        if (!p.sent) {
            EXPECT_TRUE(commands.empty());
            continue;
        }
        ASSERT_EQ(commands.size(), 1u);
        // The reader's text spells the escape byte as the letters ESC, so the first byte of the
        // expected command is skipped and the word put in its place.
        EXPECT_EQ(commands[0]->text(), std::string("ESC") + (p.sent + 1));
    }
}

// Having capability 11 is what holds the command back: the same duplex value sends ESC&l2S at the
// first page of a printer without it.
TEST_F(Pcl5ePage, WithoutCapabilityElevenBeingClearDuplexIsNeverSent) {
    startJob(printerConfiguration({11}));
    PageSettings settings;
    settings.duplex = 1;
    EXPECT_TRUE(readPcl5e(pageStart(settings)).escapes('&', 'l', 'S').empty());
}

// Source 3 is mapped to 4, while 5 has no entry and falls back to 7. The sources alternate because
// an unchanged one is not sent again; the return to 3 shows that a mapped code goes out anew after
// another source was in use.
TEST_F(Pcl5ePage, APaperSourceGoesByTheTrayMap) {
    GConfiguration* configuration = printerConfiguration();
    configuration->add(mapOf(setting::pdlTrayMap, {{3, new GValueAttribute(4, 0)}}));
    startJob(configuration);
    for (const auto& [source, code] : {std::pair{3, 4}, {5, 7}, {3, 4}}) {
        PageSettings settings;
        settings.source = static_cast<SHORT>(source);
        const PclReadResult read = readPcl5e(pageStart(settings));
        const auto sent = read.escapes('&', 'l', 'H');
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->number(), code);
    }
}

TEST_F(Pcl5ePage, CopiesEndThePageWithTheirCountAndAFormFeed) {
    startJob(printerConfiguration());
    PageSettings settings;
    settings.copies = 3;
    const std::string bytes = page(settings);
    EXPECT_TRUE(bytes.ends_with("\x1b&l3X\f"));
}

// The first page uses the channel job that startJob opened, so it adds neither an end nor a start.
// Page 2 adds one of both before its own data, and page 3 another, which gives pages - 1 starts in
// total. The count of ends is taken before the page start so that only the ends this start causes
// are compared.
TEST_F(Pcl5ePage, EachLaterPageEndsTheChannelsJobAndStartsAnother) {
    startJob(printerConfiguration());
    for (int pages = 1; pages <= 3; ++pages) {
        const int endsBefore = fChannel.fEndJobs;
        EXPECT_EQ(startPage(pageState({})), 0);
        // The page's own flushes end no job before it starts.
        EXPECT_EQ(fChannel.fStartJobs, pages - 1);
        EXPECT_EQ(fChannel.fEndJobs - endsBefore, pages == 1 ? 0 : 1);
        EXPECT_EQ(send(new GPageEnd(0)), 0);
    }
}

// In the media size map #1B becomes a byte, but a media type name is not read that way: #41 must
// not turn into A, and the percent signs must come through as two. The data is the letter d
// followed by the untouched name.
TEST_F(Pcl5ePage, AMediaTypeNameIsSentAsItIs) {
    startJob(printerConfiguration());
    PageSettings settings;
    settings.media = letter("A#41%%");
    const PclReadResult read = readPcl5e(pageStart(settings));
    ASSERT_TRUE(read.ok);
    const auto named = read.escapes('&', 'n', 'W');
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0]->data, "dA#41%%");
}

// The map is searched by its text and the key is what gets sent: the default medium's type, Plain,
// is found under 7, so ESC&l7M goes out.
TEST_F(Pcl5ePage, AMediaTypeMapSendsTheTypesNumber) {
    GConfiguration* configuration = printerConfiguration();
    configuration->add(
        mapOf(setting::mediaTypeMap, {{5, new GStringAttribute("Bond", 0)}, {7, new GStringAttribute("Plain", 0)}}));
    startJob(configuration);
    const PclReadResult read = readPcl5e(pageStart());
    const auto sent = read.escapes('&', 'l', 'M');
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->number(), 7);
}

// Heavy is not among the map's texts, so no number is sent and the type falls back to the named
// form, just as if there were no map.
TEST_F(Pcl5ePage, AMediaTypeTheMapDoesNotNumberGoesByName) {
    GConfiguration* configuration = printerConfiguration();
    configuration->add(mapOf(setting::mediaTypeMap, {{5, new GStringAttribute("Bond", 0)}}));
    startJob(configuration);
    PageSettings settings;
    settings.media = letter("Heavy");
    const PclReadResult read = readPcl5e(pageStart(settings));
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.escapes('&', 'l', 'M').empty());
    const auto named = read.escapes('&', 'n', 'W');
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0]->data, "dHeavy");
}

// A custom page on a printer without the custom-size capabilities 9 and 10:
// registration offsets from the page against the reference medium of the
// media pool (its turned sizes only; upright pages take the page itself),
// with s = 600 / 6. The page is 6000 x 7200 dots, the reference 8400 x 5100
// turned: in decipoints W 7200, H 8640, RW 10080, RH 6120, (s + W) 7320.
TEST_F(Pcl5ePage, CustomRegistrationFollowsOrientationSideAndCapabilityFour) {
    // Turned, the offsets are differences between page and reference: H - RH = 8640 - 6120 = 2520
    // for U and RW - W = 10080 - 7200 = 2880 for Z. Upright, U works with 120 decipoints, the 100
    // dots of s. Without capability 4 the two sides take half the amount with opposite signs, as
    // in 1260 and -1260; with it one side takes the whole and the other 0.
    const struct {
        SHORT orientation;
        std::initializer_list<DWORD> capabilities;
        LONG width;  // A: the page's width across the feed, in decipoints
        const char* front;
        const char* back;
    } cases[] = {
        {0, {}, 7200, "ESC&l-60U ESC&l0Z", "ESC&l60U ESC&l0Z"},
        {0, {4}, 7200, "ESC&l0U ESC&l0Z", "ESC&l120U ESC&l0Z"},
        {180, {}, 7200, "ESC&l60U ESC&l0Z", "ESC&l-60U ESC&l0Z"},
        {180, {4}, 7200, "ESC&l-120U ESC&l0Z", "ESC&l0U ESC&l0Z"},
        {90, {}, 8640, "ESC&l1260U ESC&l0Z", "ESC&l-1260U ESC&l2880Z"},
        {90, {4}, 8640, "ESC&l2520U ESC&l0Z", "ESC&l0U ESC&l2880Z"},
        {270, {}, 8640, "ESC&l-1260U ESC&l-2880Z", "ESC&l1260U ESC&l0Z"},
        {270, {4}, 8640, "ESC&l0U ESC&l-2880Z", "ESC&l2520U ESC&l0Z"},
        // Capability 3 takes 90 degrees by the rule of 270.
        {90, {3}, 8640, "ESC&l-1260U ESC&l-2880Z", "ESC&l1260U ESC&l0Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.orientation) + " with " + std::to_string(c.capabilities.size()));
        GConfiguration* configuration = printerConfiguration(c.capabilities);
        auto* pool = new GMediaPool(189);
        for (LONG turned : {90, 270})
            pool->add(new GMedia("Reference", {8400, 5100}, {8200, 4900}, {100, 100}, turned, 17384, 600, 600, 0, 0,
                                 "", ""));
        configuration->add(pool);
        // A printer of its own for each row keeps the rows apart: the capabilities belong to the
        // writer's configuration, and the first page has to be the front of a fresh sheet.
        GPrinter printer(1);
        printer.add(new QuietStage(setting::pjlStage));
        auto* writer = new GPcl5e("PCL", nullptr, configuration, setting::writerStage, 0, 6, 2);
        printer.add(writer);
        MemoryChannel channel;
        channel.open(u"job");
        std::vector<GCountedRef> held;
        // The counted reference keeps the command alive while it is processed and afterwards. The
        // result may be that same command, in which case the unique_ptr must let go of it or it
        // would be freed twice; a different result is freed here.
        auto run = [&](GCommand* command) {
            held.emplace_back(command);
            std::unique_ptr<GCommand> result(printer.process(command));
            if (result.get() == command)
                result.release();
        };
        auto* start = new GDocumentStart(u"job", u"LPT1:", nullptr, nullptr, 0);
        start->setOutputChannel(&channel);
        run(start);
        std::vector<std::string> registrations;
        for (int side = 0; side < 2; ++side) {
            // The channel gathers the bytes of the whole job, so the page's share is cut out from
            // this mark on. Nothing is flushed by hand in this loop: the page end has to bring the
            // buffered bytes to the channel before they are read.
            const size_t before = channel.fBytes.size();
            PageSettings settings;
            settings.orientation = c.orientation;
            settings.duplex = 1;  // a simplex page is always a front
            settings.media = custom(c.orientation);
            run(new GPageStart(pageState(settings), 0));
            run(new GPageEnd(0));
            const PclReadResult read = readPcl5e(std::string_view(channel.fBytes).substr(before));
            ASSERT_TRUE(read.ok);
            const auto sizes = read.escapes('&', 'f', 'G');
            ASSERT_EQ(sizes.size(), 1u);
            EXPECT_EQ(sizes[0]->number(), c.width);
            const auto offsets = read.escapes('&', 'l', 'U');
            ASSERT_EQ(offsets.size(), 1u);
            const auto* offset = offsets[0];
            // The Z offset is read as the token right after U. This works because escapes returns
            // pointers into the reader's own token sequence, so read must outlive them and the
            // writer must send Z directly behind U.
            registrations.push_back(offset->text() + " " + (offset + 1)->text());
        }
        EXPECT_EQ(registrations[0], c.front);
        EXPECT_EQ(registrations[1], c.back);
    }
}

// The page of 6000 x 7200 dots is sent as 7200 x 8640 decipoints, followed by the margin record in
// big-endian 16-bit values: 0x0078 is 120, 0x1b30 is 6960 and 0x21c0 is 8640. The width is the
// printable one but the height is the whole page's. The record holds zero bytes, so the expected
// string needs its length of 10 given.
TEST_F(Pcl5ePage, CapabilityTenSizesACustomPageAndSendsItsMargins) {
    startJob(printerConfiguration({10}));
    PageSettings settings;
    settings.media = custom(0);
    const PclReadResult read = readPcl5e(pageStart(settings));
    ASSERT_TRUE(read.ok);
    EXPECT_NE(read.summary().find("ESC&f7200I ESC&f8640J ESC&l101A ESC&a10W[10]"), std::string::npos)
        << read.summary();
    // Left margin 120, orientation 0, printable width 6960, height 8640.
    EXPECT_EQ(read.escapes('&', 'a', 'W')[0]->data, std::string("\x00\x78\x00\x00\x00\x00\x1b\x30\x21\xc0", 10));
    EXPECT_TRUE(read.escapes('&', 'l', 'U').empty());  // no registration
}

// The page asks for 270 degrees and first gets 3O, then 1O after the paper source. Half an inch is
// 300 dots, so the frame is 5700 x 6900 dots, in decipoints 6840 x 8280. Unlike Letter, whose size
// command is left out on an equal second page, the custom size is sent again.
TEST_F(Pcl5ePage, CapabilityNineTurnsA270DegreeCustomPageAndFramesThePaper) {
    startJob(printerConfiguration({9}));
    PageSettings settings;
    settings.orientation = 270;
    settings.media = custom(90);
    const PclReadResult read = readPcl5e(pageStart(settings));
    ASSERT_TRUE(read.ok);
    const std::string summary = read.summary();
    EXPECT_EQ(summary.rfind("ESC&l3O ESC&l7H ESC&l1O", 0), 0u) << summary;
    // The frame is the paper less half an inch: 5700 x 6900 dots.
    EXPECT_NE(summary.find("ESC*c6840X ESC*c8280Y ESC*c0T ESC&l1C ESC&l17E"), std::string::npos) << summary;
    // The same custom size again is selected again.
    EXPECT_EQ(readPcl5e(pageStart(settings)).escapes('&', 'l', 'A').size(), 1u);
}

TEST_F(Pcl5ePage, TheTopOffsetFollowsCapabilityBitsFiveToSeven) {
    // Capability 5 gives the offset in both orientations, 6 only at 90 degrees and 7 only upright.
    // The value is a margin in negative decipoints: 120 x 1.2 = 144 upright and 150 x 1.2 = 180
    // when turned.
    const struct {
        std::initializer_list<DWORD> capabilities;
        SHORT orientation;
        const char* offset;  // null: none
    } cases[] = {
        {{5}, 0, "ESC&l-144Z"},   // the top margin, 120 dots
        {{5}, 90, "ESC&l-180Z"},  // the right margin, 150 dots
        {{6}, 0, nullptr},
        {{6}, 90, "ESC&l-180Z"},
        {{7}, 0, "ESC&l-144Z"},
        {{7}, 90, nullptr},
        {{}, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.orientation) + " with " + std::to_string(c.capabilities.size()));
        GPrinter printer(1);
        auto* writer = new GPcl5e("PCL", nullptr, printerConfiguration(c.capabilities), setting::writerStage, 0,
                                  6, 2);
        printer.add(writer);
        MemoryChannel channel;
        channel.open(u"job");
        std::vector<GCountedRef> held;
        auto run = [&](GCommand* command) {
            held.emplace_back(command);
            std::unique_ptr<GCommand> result(printer.process(command));
            if (result.get() == command)
                result.release();
        };
        auto* start = new GDocumentStart(u"job", u"LPT1:", nullptr, nullptr, 0);
        start->setOutputChannel(&channel);
        run(start);
        PageSettings settings;
        settings.orientation = c.orientation;
        settings.media = letter("Plain", c.orientation);
        run(new GPageStart(pageState(settings), 0));
        // No page end is sent here, so the writer still holds bytes in its buffer and has to hand
        // them to the channel before they can be read.
        writer->flushBuffer();
        const PclReadResult read = readPcl5e(channel.fBytes);
        ASSERT_TRUE(read.ok);
        const auto offsets = read.escapes('&', 'l', 'Z');
        std::vector<std::string> texts;
        for (const PclToken* token : offsets) {
            // The standard registration ends in Z too, with the value 0, so only negative values
            // count as a top offset.
            if (token->value.starts_with("-"))
                texts.push_back(token->text());
        }
        if (c.offset)
            EXPECT_EQ(texts, std::vector<std::string>{c.offset});
        else
            EXPECT_TRUE(texts.empty());
    }
}

// The setting sits in the document's state, not the page's. The record has the layout of the one
// capability 10 sends, but its height is the printable one: 0x00b4 is 180, 0x1680 is 5760 and
// 0x1dd0 is 7632.
TEST_F(Pcl5ePage, EdgeToEdgeSendsThePrintableAreaAsARecord) {
    auto* document = new GState(setting::documentState);
    document->add(new GValueAttribute(1, setting::edgeToEdge));
    startJob(printerConfiguration(), document);
    const PclReadResult read = readPcl5e(pageStart());
    ASSERT_TRUE(read.ok);
    const auto records = read.escapes('&', 'a', 'W');
    ASSERT_EQ(records.size(), 1u);
    // Left 180, 0, orientation 0, 0, width 5760, height 7632 decipoints.
    EXPECT_EQ(records[0]->data, std::string("\x00\xb4\x00\x00\x00\x00\x16\x80\x1d\xd0", 10));
    EXPECT_NE(read.summary().find("ESC&a10W[10] ESC&l0E ESC&a0L"), std::string::npos);
}

// A move sends only the coordinate that changed, so the second one sends y alone. The third goes
// to the place where the cursor already was and would otherwise need nothing; after GL/2 it first
// leaves that mode with ESC%0A and then sends both coordinates.
TEST_F(Pcl5ePage, LeavingGl2MakesTheCursorUnknown) {
    startJob(printerConfiguration());
    startPage(pageState({}));
    take();
    fWriter->moveCursor(10, 20, false, false);
    EXPECT_EQ(take(), "\x1b*p10x20Y");
    fWriter->moveCursor(10, 30, false, false);
    EXPECT_EQ(take(), "\x1b*p30Y");
    fWriter->enterGl2Mode(0);
    fWriter->moveCursor(10, 30, false, false);
    const std::string bytes = take();
    EXPECT_TRUE(bytes.ends_with("\x1b%0A\x1b*p10x30Y")) << bytes;
}

// The full command, ESC*p1234x5678Y, takes 13 bytes. In the buffer of 8 it is cut after the x, and
// the position stops at the buffer's size. The array has no room for a terminating zero, so the
// string is built with a length. The cut call still counts as a move: the next one, with the same
// x, writes only y.
TEST_F(Pcl5ePage, FormattedCursorsStayInsideTheirBuffer) {
    startJob(printerConfiguration());
    BYTE buffer[8];
    size_t position = 0;
    fWriter->formatCursor(1234, 5678, true, true, buffer, position);
    EXPECT_EQ(position, sizeof buffer);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), "\x1b*p1234x");
    BYTE roomy[32];
    position = 0;
    fWriter->formatCursor(1234, 9, false, false, roomy, position);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(roomy), position), "\x1b*p9Y");
}

}  // namespace

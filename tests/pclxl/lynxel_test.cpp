// The PCL XL writer as an object, its job and its pages, and what it does
// when the channel or its own stream fails.
#include "framework/core/framework_classes.h"
#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "graphics/graphics_classes.h"
#include "pclxl/pclxl_classes.h"
#include "pclxl/xl_stream.h"
#include "pipeline/pipeline_classes.h"
#include "raster/dither_matrix.h"
#include "raster/raster_classes.h"
#include "tests/pclxl/lynxel_fixture.h"
#include "tests/pclxl/xl_protocol.h"
#include "tests/support/class_registration.h"
#include "tests/support/plain_render_device.h"

#include <new>

// The writer makes its stream with the non-throwing forms of new; these
// replacements let a test make them fail.
namespace {
// Stays true only inside the writer construction and document start of one test. The operators
// below replace the global ones, so while it is true any non-throwing allocation in the whole
// program gets null, and it must be set back as soon as the step under test is over.
bool gNothrowAllocationsFail = false;
}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (gNothrowAllocationsFail)
        return nullptr;
    // Takes the memory from the ordinary throwing form, so the ordinary delete can free it. The
    // function is noexcept, so an escaping bad_alloc would end the program; it becomes null
    // instead.
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

// The array form needs a replacement of its own that obeys the same flag, so that a buffer
// allocation fails together with a single-object one.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (gNothrowAllocationsFail)
        return nullptr;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// The pointer is only kept to have something to initialize: the call runs as part of static
// initialization, so no test has to register the classes for itself.
const auto* const gLynxelRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerRasterClasses, unregisterRasterClasses},
    {registerPclxlClasses, unregisterPclxlClasses},
});

using Bytes = std::vector<uint8_t>;

// Two paper codes that take different routes through a page start. Code 2 has a name in
// printerConfiguration() and goes out as text; 0x4001 has none there and goes out as a width and
// height.
constexpr SHORT kLetter = 2;
constexpr SHORT kCustom = 0x4001;

// Class 2, revision 0 is what the header says when the configuration sets no protocol. Tests that
// configure another class spell out their own start.
const std::string kHeaderStart = ") ZQ-PCL XL;2;0;Comment";
// BeginSession at 600 x 600 units an inch, ErrorReport 3; OpenDataSource.
const std::string kSessionAt600 =
    "D1 58 02 58 02 F8 89 C0 00 F8 86 C0 03 F8 8F 41 C0 00 F8 88 C0 01 F8 82 48";

std::string textOf(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The header is the one text line ahead of the binary data. Without a line feed, find() gives npos
// and the whole text comes back, so a missing line end shows up in the failure message.
std::string headerOf(const Bytes& bytes) {
    const std::string text = textOf(bytes);
    return text.substr(0, text.find('\n'));
}

// 8.5 x 11 inches at 600 dpi is 5100 x 6600 dots. The printable 4800 x 6360 leaves 300 and 240
// dots, halved into the 150 and 120 offset.
GMedia* letter(const char* mediaType = "Plain") {
    return new GMedia("Letter", {5100, 6600}, {4800, 6360}, {150, 120}, 0, kLetter, 600, 600, 259, 0, "",
                      mediaType);
}

/// 4 x 6 inches at 600 dpi, a custom size.
GMedia* fourBySix() {
    // The empty media type is why the expected bytes of custom pages carry no type string, while
    // Letter pages carry "Plain".
    return new GMedia("Card", {2400, 3600}, {2300, 3500}, {50, 50}, 0, kCustom, 600, 600, 259, 0, "", "");
}

/// Trays 1 and 2 with MediaSource codes 1 and 4; Letter's size name.
GConfiguration* printerConfiguration() {
    // The two tray codes differ from each other and tray 2 differs from its code, so a page that
    // sent the raw tray number 2 instead of the mapped 4 would be caught.
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    configuration->add(mapOf(setting::pdlTrayMap, {{1, new GValueAttribute(1, 0)}, {2, new GValueAttribute(4, 0)}}));
    configuration->add(mapOf(setting::mediaSizeMap, {{kLetter, new GStringAttribute("LETTER", 0)}}));
    return configuration;
}

// Tests fill this by position, as in {0, 2, 0, nullptr}, so the order of the fields matters. A
// null media stands for a new Letter; a page with other media gets an object made just for it.
struct PageSettings {
    SHORT orientation = 0;
    SHORT tray = 1;  // 0: no tray setting
    SHORT copies = 0;  // 0: no setting
    GMedia* media = nullptr;
};

// Zero for tray or copies leaves the attribute out altogether instead of adding it with value 0,
// which is how the tests reach the writer's handling of an absent setting. The orientation goes in
// even when it is 0.
GState* pageState(const PageSettings& settings) {
    auto* page = new GState(setting::pageState);
    page->add(new GValueAttribute(settings.orientation, setting::orientation));
    if (settings.tray)
        page->add(new GValueAttribute(settings.tray, setting::paperSource));
    if (settings.copies)
        page->add(new GValueAttribute(settings.copies, setting::driverCopies));
    page->add(settings.media ? settings.media : letter());
    return page;
}

// ---- the object ----

TEST(Lynxel, RasterOperationCodesComeFromItsOwnTable) {
    const GLynxel writer;
    // Codes 16 and 17 give the same results as 0 and 1, so a code past 15 wraps round instead of
    // reading beyond the sixteen binary operations.
    const std::vector<std::pair<WORD, BYTE>> cases = {{0, 51}, {1, 204}, {13, 252}, {16, 51}, {17, 204}};
    for (auto [binary, ternary] : cases)
        EXPECT_EQ(writer.rasterOperationCode(binary), ternary) << binary;
}

TEST(Lynxel, TakesComplexClipsAndMarksTextByAnExclamationMark) {
    const GLynxel writer;
    EXPECT_EQ(writer.takesComplexClips(), 1);
    EXPECT_EQ(writer.containsMarkerCharacter("a!b"), 1);
    // The literal is in two pieces because a hex escape takes in as many hex digits as follow;
    // "\x1bab" would be read as one oversized character.
    EXPECT_EQ(writer.containsMarkerCharacter("\x1b" "ab"), 0);
}

TEST(Lynxel, ACopyWritesThroughAStreamOfItsOwn) {
    GLynxel writer;
    const GLynxel copy(writer);
    EXPECT_NE(copy.stream(), nullptr);
    EXPECT_NE(copy.stream(), writer.stream());
    // Equality holds although the two stream pointers differ, so isEqual() must leave the stream
    // out of the comparison.
    EXPECT_TRUE(copy.isEqual(&writer));
}

// ---- the header and the job ----

class LynxelJob : public LynxelTest {};

TEST_F(LynxelJob, StartsWithTheHeaderAndTheSession) {
    startJob();
    const Bytes bytes = take();
    EXPECT_TRUE(headerOf(bytes).starts_with(kHeaderStart + " ")) << headerOf(bytes);
    EXPECT_EQ(hexOf(afterHeader(bytes)), kSessionAt600);
    EXPECT_EQ(readXL(bytes).fault, "");
}

TEST_F(LynxelJob, SendsTheResolutionOfTheJob) {
    auto* document = new GState(setting::documentState);
    auto* resolution = new GState(setting::resolutionGroup);
    resolution->add(new GValueAttribute(300, setting::xResolution));
    resolution->add(new GValueAttribute(1200, setting::yResolution));
    document->add(resolution);
    startJob(nullptr, document);
    // Numbers go low byte first: 300 is 0x012C and becomes 2C 01, 1200 is 0x04B0 and becomes B0
    // 04. Unequal values also prove that x goes before y.
    EXPECT_EQ(hexOf(afterHeader(take())),
              "D1 2C 01 B0 04 F8 89 C0 00 F8 86 C0 03 F8 8F 41 C0 00 F8 88 C0 01 F8 82 48");
}

TEST(LynxelSession, AResolutionThatCannotBeOneCountsAsAbsent) {
    // Zero and a negative value both fall back to 600 x 600. Taken as an unsigned 16-bit number,
    // -600 would have gone out as 64936 dots an inch.
    for (SHORT bad : {SHORT{0}, SHORT{-600}}) {
        SCOPED_TRACE(bad);
        auto* document = new GState(setting::documentState);
        auto* resolution = new GState(setting::resolutionGroup);
        resolution->add(new GValueAttribute(bad, setting::xResolution));
        resolution->add(new GValueAttribute(bad, setting::yResolution));
        document->add(resolution);
        LynxelRig rig;
        rig.startJob(nullptr, document);
        EXPECT_EQ(hexOf(afterHeader(rig.take())), kSessionAt600);
    }
}

TEST_F(LynxelJob, HeaderCarriesTheProtocolClassOfTheConfiguration) {
    auto* configuration = new GConfiguration(setting::stageConfiguration);
    configuration->add(new GValueAttribute(3, setting::protocolClass));
    configuration->add(new GValueAttribute(0, setting::protocolRevision));
    startJob(configuration);
    EXPECT_TRUE(headerOf(take()).starts_with(") ZQ-PCL XL;3;0;Comment"));
    // The class is compared before the revision: 3.0 satisfies 2.1 although its revision is lower,
    // but it does not satisfy 3.1.
    EXPECT_EQ(fWriter->protocolAtLeast(2, 1), 1);
    EXPECT_EQ(fWriter->protocolAtLeast(3, 1), 0);
}

TEST(LynxelSession, APrinterFlaggedForTheFirstClassGetsClassTwoWhateverIsConfigured) {
    for (const DWORD flags : {DWORD{0}, DWORD{0x2000}}) {
        SCOPED_TRACE(flags);
        auto* configuration = new GConfiguration(setting::stageConfiguration);
        configuration->add(new GValueAttribute(3, setting::protocolClass));
        configuration->add(new GValueAttribute(0, setting::protocolRevision));
        // Declared before the rig, so it is destroyed after it; the job uses the device and is
        // ended below while both still exist.
        PlainRenderDevice device;
        device.setFlags(flags);
        LynxelRig rig;
        rig.startJob(configuration, nullptr, &device);
        EXPECT_TRUE(headerOf(rig.take()).starts_with(flags ? ") ZQ-PCL XL;2;0;" : ") ZQ-PCL XL;3;0;"));
        rig.endDocument();
    }
}

TEST(LynxelSession, HeaderEndsWithTheLastPartOfTheJobsTail) {
    // Only what follows the last semicolon is kept, so "a;b;T" yields T and a text without a
    // semicolon yields nothing. The last case is split before its "c" because "\x01c" would be a
    // single escape.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a;b;T", " ;T"},
        {"no separator", ""},
        // A line feed would end the header early; control bytes are dropped.
        {"x;a\nb\r\x01" "c", " ;abc"},
    };
    for (const auto& [tail, ending] : cases) {
        SCOPED_TRACE(tail);
        auto* document = new GState(setting::documentState);
        document->add(new GStringAttribute(tail.c_str(), 956));
        LynxelRig rig;
        rig.startJob(nullptr, document);
        const Bytes bytes = rig.take();
        const std::string header = headerOf(bytes);
        // The fixed start has semicolons of its own, so the search for an added one begins after
        // it.
        if (ending.empty())
            EXPECT_EQ(header.find(';', kHeaderStart.size()), std::string::npos) << header;
        else
            EXPECT_TRUE(header.ends_with(ending)) << header;
        // The session bytes must still follow directly. A line feed let through from the tail
        // would end the header early and put the rest of the tail in front of them.
        EXPECT_EQ(hexOf(afterHeader(bytes)), kSessionAt600);
    }
}

TEST_F(LynxelJob, EndClosesTheDataSourceAndTheSession) {
    startJob();
    take();
    EXPECT_EQ(endDocument(), 0);
    EXPECT_EQ(hexOf(take()), "49 42");
}

TEST_F(LynxelJob, AbortClosesTheSessionOnlyInAJob) {
    startJob();
    take();
    EXPECT_EQ(send(new GJobAbort(0)), 0);
    // Reads the channel itself instead of calling take(), so the check sees what the abort has
    // already delivered.
    EXPECT_EQ(hexOf(Bytes(fChannel.fBytes.begin() + static_cast<std::ptrdiff_t>(fTaken), fChannel.fBytes.end())),
              "49 42");
    fTaken = fChannel.fBytes.size();
    // The first abort ended the job, so the second has no session to close: it still answers 0 but
    // adds no bytes.
    EXPECT_EQ(send(new GJobAbort(0)), 0);
    EXPECT_EQ(fChannel.fBytes.size(), fTaken);
}

TEST_F(LynxelJob, AbortInsideAPageEndsThePageBeforeTheSession) {
    startJob(printerConfiguration());
    ASSERT_EQ(startPage(pageState({})), 0);
    EXPECT_EQ(send(new GJobAbort(0)), 0);
    // Takes the channel from its very first byte, because the nesting check needs the session and
    // page openings as well as the closings that the abort adds.
    const Bytes bytes(fChannel.fBytes.begin(), fChannel.fBytes.end());
    const XLReadResult read = readXL(bytes);
    ASSERT_EQ(read.fault, "");
    EXPECT_EQ(checkNesting(read.ops), "");
}

TEST_F(LynxelJob, ManualDuplexFirstHalfSendsAHundredTwentyLetterComment) {
    startJob();
    take();
    const int endJobs = fChannel.fEndJobs;
    // The handler gets a null command, so it has to manage without one.
    EXPECT_EQ(fWriter->handleManualDuplexFirstHalf(nullptr), 0);
    const Bytes bytes(fChannel.fBytes.begin() + static_cast<std::ptrdiff_t>(fTaken), fChannel.fBytes.end());
    // Three bytes before the text, 120 letters and three bytes after it make 126. The third byte,
    // 78, is the length 120 in hex.
    ASSERT_EQ(bytes.size(), 126u);
    EXPECT_EQ(hexOf(Bytes(bytes.begin(), bytes.begin() + 3)), "C8 C0 78");
    EXPECT_EQ(std::string(bytes.begin() + 3, bytes.begin() + 123), std::string(120, 'H'));
    EXPECT_EQ(hexOf(Bytes(bytes.end() - 3, bytes.end())), "F8 81 47");
    // The channel is told that a job has ended even though no closing bytes of the session are
    // sent: the comment is the only operator in the output.
    EXPECT_GT(fChannel.fEndJobs, endJobs);
    const XLReadResult read = readXL(bytes);
    ASSERT_EQ(read.fault, "");
    ASSERT_EQ(read.ops.size(), 1u);
    EXPECT_EQ(read.ops[0].attributes[0].value.elements.size(), 120u);
}

TEST_F(LynxelJob, PassesThroughOnlyDataMeantForItsOwnClass) {
    startJob();
    take();
    const BYTE data[] = {'@', 'P', 'J', 'L'};
    // 768 and 767 differ by one and only the second gets through. A refused command still answers
    // 0, so the caller sees no failure.
    EXPECT_EQ(send(new GPassThroughCommand(data, 4, 768, 0)), 0);
    EXPECT_EQ(hexOf(take()), "");
    EXPECT_EQ(send(new GPassThroughCommand(data, 4, 767, 0)), 0);
    // The length 4 is written as four bytes, low byte first, and the data follows unchanged: 40 50
    // 4A 4C is "@PJL".
    EXPECT_EQ(hexOf(take()), "BF FA 04 00 00 00 40 50 4A 4C");
}

// ---- pages ----

/// The bytes of one page start and page end.
std::string page(LynxelRig& rig, const PageSettings& settings) {
    EXPECT_EQ(rig.startPage(pageState(settings)), 0);
    EXPECT_EQ(rig.endPage(), 0);
    const Bytes bytes = rig.take();
    EXPECT_EQ(readXL(bytes).fault, "");
    return hexOf(bytes);
}

class LynxelPage : public LynxelTest {};

TEST(LynxelPages, PagesSendWhatChanged) {
    struct Case {
        const char* name;
        std::vector<PageSettings> pages;
        const char* lastPage;
    };
    // In order: orientation 0, tray code 1, the five letters of "Plain", the six letters of
    // "LETTER", and the operator 43 that begins the page. The end of the page carries the copy
    // count, here 1, as 01 00 before F8 31.
    const std::string letterPage =
        "C0 00 F8 28 C0 01 F8 26 C8 C1 05 00 50 6C 61 69 6E F8 27 C8 C1 06 00 4C 45 54 54 45 52 F8 25 43 "
        "C0 00 F8 54 7F C1 01 00 F8 31 44";
    // Only the last page of a case is compared; earlier ones set up what the writer remembers. A
    // repeated tray drops C0 01 F8 26, and tray 2 sends its code 4. The custom card is 2400 / 600
    // = 4 by 3600 / 600 = 6 inches, sent as 32-bit reals (00 00 80 40 is 4.0), and landscape swaps
    // the two.
    const std::vector<Case> cases = {
        {"a Letter page from tray 1", {{}}, letterPage.c_str()},
        // The media type goes on every page, changed or not.
        {"the same tray again", {{}, {}},
         "C0 00 F8 28 C8 C1 05 00 50 6C 61 69 6E F8 27 C8 C1 06 00 4C 45 54 54 45 52 F8 25 43 "
         "C0 00 F8 54 7F C1 01 00 F8 31 44"},
        {"another tray", {{}, {0, 2, 0, nullptr}},
         "C0 00 F8 28 C0 04 F8 26 C8 C1 05 00 50 6C 61 69 6E F8 27 C8 C1 06 00 4C 45 54 54 45 52 F8 25 43 "
         "C0 00 F8 54 7F C1 01 00 F8 31 44"},
        {"no tray", {{0, 0, 0, nullptr}},
         "C0 00 F8 28 C8 C1 05 00 50 6C 61 69 6E F8 27 C8 C1 06 00 4C 45 54 54 45 52 F8 25 43 "
         "C0 00 F8 54 7F C1 01 00 F8 31 44"},
        {"a custom size sends its tray every page", {{0, 1, 0, fourBySix()}, {0, 1, 0, fourBySix()}},
         "C0 00 F8 28 C0 01 F8 26 D5 00 00 80 40 00 00 C0 40 F8 2F C0 00 F8 30 43 C0 00 F8 54 7F "
         "C1 01 00 F8 31 44"},
        {"4 x 6 in landscape", {{90, 1, 0, fourBySix()}},
         "C0 01 F8 28 C0 01 F8 26 D5 00 00 C0 40 00 00 80 40 F8 2F C0 00 F8 30 43 C0 00 F8 54 7F "
         "C1 01 00 F8 31 44"},
        {"three copies", {{0, 1, 3, nullptr}},
         "C0 00 F8 28 C0 01 F8 26 C8 C1 05 00 50 6C 61 69 6E F8 27 C8 C1 06 00 4C 45 54 54 45 52 F8 25 43 "
         "C0 00 F8 54 7F C1 03 00 F8 31 44"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, since a tray remembered from the case before would change which
        // bytes are sent.
        LynxelRig rig;
        rig.startJob(printerConfiguration());
        rig.take();
        std::string last;
        for (const PageSettings& settings : c.pages)
            last = page(rig, settings);
        EXPECT_EQ(last, c.lastPage);
    }
}

// A custom size goes in inches from its dots and the media's resolution;
// media of no resolution counts as 600 dpi, and a size's 16 bits are dots,
// never negative.
TEST(LynxelPages, CustomSizesAtTheEdgesGoInWholeInches) {
    struct Case {
        const char* name;
        GShortPair size;
        WORD resolution;
        std::vector<double> inches;
    };
    // With resolution 0, 1200 x 1800 dots are divided by 600 instead of by zero and give 2 x 3
    // inches. The -1 has the bits of 65,535, so it gives about 109.2 inches and not a negative
    // width.
    const std::vector<Case> cases = {
        {"no dots", {0, 0}, 600, {0, 0}},
        {"no resolution", {1200, 1800}, 0, {2, 3}},
        {"65,535 dots", {-1, 600}, 600, {65535.0f / 600, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LynxelRig rig;
        rig.startJob(printerConfiguration());
        rig.take();
        auto* media = new GMedia("Edge", c.size, c.size, {0, 0}, 0, kCustom, c.resolution, c.resolution, 259, 0,
                                 "", "");
        ASSERT_EQ(rig.startPage(pageState({0, 1, 0, media})), 0);
        const XLReadResult read = rig.takeRead();
        ASSERT_FALSE(read.ops.empty());
        const XLOp& beginPage = read.ops[0];
        ASSERT_EQ(beginPage.code, xlop::kBeginPage);
        // Without this flag the test would pass when the attribute is missing, because the checks
        // inside the loop would simply not run.
        bool found = false;
        for (const XLAttr& attr : beginPage.attributes) {
            if (attr.id == xlattr::kCustomMediaSize) {
                found = true;
                ASSERT_EQ(attr.value.elements.size(), 2u);
                // Both sides are narrowed to float because the size travels as 32-bit reals; 65535
                // / 600 has no exact value there and would differ from a double.
                EXPECT_FLOAT_EQ(static_cast<float>(attr.value.elements[0]), static_cast<float>(c.inches[0]));
                EXPECT_FLOAT_EQ(static_cast<float>(attr.value.elements[1]), static_cast<float>(c.inches[1]));
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(LynxelPage, EveryPageReachesTheChannelInOneWriteWhenItEnds) {
    startJob(printerConfiguration());
    ASSERT_EQ(startPage(pageState({})), 0);
    // Counted after the page start, so the single write expected below belongs to the page end
    // alone.
    const int writes = fChannel.fWrites;
    const size_t before = fChannel.fBytes.size();
    ASSERT_EQ(endPage(), 0);
    EXPECT_EQ(fChannel.fWrites, writes + 1);
    EXPECT_GT(fChannel.fBytes.size(), before);
}

TEST(LynxelPages, TwoBitHalftoneModesSelectThePrintersOwnScreens) {
    // Modes 18 and 22 send selections that differ in one byte, 08 against 09. Mode 19 has an empty
    // selection, so the output must open with the page's own first bytes, which proves that
    // nothing was sent ahead of them.
    const std::vector<std::pair<BYTE, std::string>> cases = {
        {18, "C2 08 20 71 7A F8 91 46 "}, {22, "C2 09 20 71 7A F8 91 46 "}, {19, ""}};
    for (const auto& [mode, selection] : cases) {
        // Widened to int because a BYTE would be printed as a character.
        SCOPED_TRACE(int{mode});
        GConfiguration* configuration = printerConfiguration();
        auto* matrices = new GConfiguration(setting::ditherMatrixList);
        const BYTE thresholds[4] = {1, 2, 3, 4};
        matrices->add(new GDitherMatrix(2, 2, thresholds, 600, 600, 2, mode, 0, 0));
        configuration->add(matrices);
        auto* document = new GState(setting::documentState);
        document->add(new GValueAttribute(2, setting::bitsPerPixel));
        // The mode and the depth of 2 bits are given both to the matrix above and to the document,
        // so that the job's settings match the matrix in the list.
        document->add(new GValueAttribute(mode, setting::imageLightness));
        LynxelRig rig;
        rig.startJob(configuration, document);
        rig.take();
        ASSERT_EQ(rig.startPage(pageState({})), 0);
        EXPECT_TRUE(hexOf(rig.take()).starts_with(selection + "C0 00 F8 28"));
    }
}

TEST_F(LynxelPage, AMatrixMarkedForDownloadIsSentAfterBeginPage) {
    GConfiguration* configuration = printerConfiguration();
    auto* matrices = new GConfiguration(setting::ditherMatrixList);
    const BYTE thresholds[4] = {10, 20, 30, 40};
    auto* matrix = new GDitherMatrix(2, 2, thresholds, 600, 600, 1, 0, 0, 0);
    matrix->setDownloadFlag(1);
    matrices->add(matrix);
    configuration->add(matrices);
    startJob(configuration);
    take();
    ASSERT_EQ(startPage(pageState({})), 0);
    const XLReadResult read = takeRead();
    ASSERT_GE(read.ops.size(), 3u);
    // Counted from the end: a page start finishes with one more operator after its opening, so the
    // download is second to last and the page's beginning is third to last. The thresholds go out
    // in the order given.
    const XLOp& method = read.ops[read.ops.size() - 2];
    EXPECT_EQ(method.code, xlop::kSetHalftoneMethod);
    EXPECT_EQ(method.data, (Bytes{10, 20, 30, 40}));
    EXPECT_EQ(read.ops[read.ops.size() - 3].code, xlop::kBeginPage);
}

// ---- failures ----

enum class Failure { kChannelRefuses, kStreamDies };

// The page end that meets the failure answers with its status. The calls after it return 0, so the
// caller is not told again, yet the channel must not grow by a byte until a new document starts.
TEST(LynxelFailures, AFailureIsAnsweredOnceAndStopsTheJobsOutput) {
    struct Case {
        const char* name;
        Failure failure;
        WORD status;
    };
    const std::vector<Case> cases = {
        {"the channel refuses", Failure::kChannelRefuses, 5},
        {"the stream dies in a page", Failure::kStreamDies, GLynxel::kStreamFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LynxelRig rig;
        rig.startJob(printerConfiguration());
        rig.take();
        ASSERT_EQ(rig.startPage(pageState({})), 0);
        // The two failures come from opposite sides: the channel refuses bytes from a healthy
        // stream, or the stream is broken by writing 0x20 as an operator while the channel would
        // still accept data.
        if (c.failure == Failure::kChannelRefuses)
            rig.fChannel.fFailWrites = true;
        else
            xlWriteOperator(rig.fWriter->stream(), 0x20);
        const size_t before = rig.fChannel.fBytes.size();
        EXPECT_EQ(rig.endPage(), c.status);
        EXPECT_EQ(rig.startPage(pageState({})), 0);
        EXPECT_EQ(rig.endPage(), 0);
        EXPECT_EQ(rig.endDocument(), 0);
        EXPECT_EQ(rig.fChannel.fBytes.size(), before);

        // The writer's next job reads whole.
        rig.fChannel.fFailWrites = false;
        rig.fTaken = rig.fChannel.fBytes.size();
        // Starts another document on the same writer, so this shows that the failed state is
        // cleared by a document start and does not need a new writer.
        ASSERT_EQ(rig.startDocument(), 0);
        ASSERT_EQ(rig.startPage(pageState({})), 0);
        ASSERT_EQ(rig.endPage(), 0);
        ASSERT_EQ(rig.endDocument(), 0);
        const Bytes next(rig.fChannel.fBytes.begin() + static_cast<std::ptrdiff_t>(rig.fTaken),
                         rig.fChannel.fBytes.end());
        const XLReadResult read = readXL(next);
        EXPECT_EQ(read.fault, "");
        EXPECT_EQ(checkNesting(read.ops), "");
        EXPECT_TRUE(headerOf(next).starts_with(kHeaderStart));
    }
}

// A writer built while memory ran short has no stream; the document start
// makes one, or answers the stream's failure when memory is still short.
TEST(LynxelFailures, AWriterBuiltWithoutAStreamMakesOneAtTheDocumentStart) {
    for (const bool stillShort : {false, true}) {
        SCOPED_TRACE(stillShort ? "memory still short" : "memory back");
        WriterPrinter printer;
        // Only the constructor is sure to run short of memory; stillShort then decides whether the
        // document start meets the same shortage.
        gNothrowAllocationsFail = true;
        auto* writer = new GLynxel("PCLXL", nullptr, new GConfiguration(setting::stageConfiguration),
                                   setting::writerStage, 0, 6, 2);
        gNothrowAllocationsFail = stillShort;
        printer.addStages(writer);
        EXPECT_EQ(writer->stream(), nullptr);
        auto* start = new GDocumentStart(u"job", u"LPT1:", nullptr, nullptr, 0);
        // Holds a counted reference to the command until the end of the round, so it is still
        // there while the writer handles it.
        const GCountedRef holder(start);
        start->setOutputChannel(&printer.fChannel);
        const WORD status = writer->handleDocumentStart(start);
        // Reset before the checks, so that neither their messages nor later tests run with failing
        // allocations.
        gNothrowAllocationsFail = false;
        EXPECT_EQ(status, stillShort ? GLynxel::kStreamFailed : 0);
        EXPECT_EQ(writer->stream() != nullptr, !stillShort);
    }
}

TEST_F(LynxelPage, ARefusedFirstWriteIsAnsweredByThePageEndThatFlushed) {
    startJob(printerConfiguration());
    fChannel.fFailWrites = true;
    // Answers 0 although the channel already refuses: the page's opening only goes into the
    // stream, and the refusal comes to light when the page end flushes it.
    ASSERT_EQ(startPage(pageState({})), 0);
    EXPECT_EQ(endPage(), 5);
    fChannel.fFailWrites = false;
    EXPECT_EQ(startPage(pageState({})), 0);
    EXPECT_EQ(endPage(), 0);
    // Empty even though the job was started while the channel still worked, so the header too had
    // been waiting in the stream. The second page adds nothing either: a channel that recovers
    // does not revive the job.
    EXPECT_EQ(fChannel.fBytes, "");
}

}  // namespace

// The PostScript writer's images and raster patterns: the colour space,
// palette, header and data blocks each bitmap goes with, and what it does
// with bitmaps it cannot draw.
#include "framework/core/framework_classes.h"
#include "framework/settings/setting_ids.h"
#include "graphics/clip.h"
#include "graphics/graphics_classes.h"
#include "graphics/raster_graphic.h"
#include "graphics/raster_operation.h"
#include "graphics/raster_paint.h"
#include "pipeline/pipeline_classes.h"
#include "postscript/postscript_classes.h"
#include "raster/lzw_payload.h"
#include "raster/palette_table.h"
#include "raster/raster_classes.h"
#include "tests/postscript/ps_drawing_fixture.h"
#include "tests/support/class_registration.h"
#include "tests/support/ghostscript_runner.h"
#include "tests/support/owned_bitmap.h"

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Sends bitmaps, pens and brushes straight to a PostScript writer and checks the operators it
// emits, or for one large pattern cell the pixels Ghostscript paints. The helpers build palettes,
// pixel data and settings; most tests then make a PagedWriter, set any state such as a clip or
// raster operation, send the drawing command, and take the text last. Handlers are expected to
// return 0 even when nothing is drawn, so it is the emitted text that tells a drawn bitmap from a
// dropped one. The registration here runs during static initialisation, ahead of the test bodies.
const auto* const gPostscriptImagesRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerRasterClasses, unregisterRasterClasses},
    {registerPostScriptClasses, unregisterPostScriptClasses},
});

using Bytes = std::vector<BYTE>;

// Red rises while green falls, so no entry is a grey and the order of entries shows in the output:
// entries 0 and 1 are 00FF00 and 01FE00, and entry 255 is FF0000, the digits the palette case
// looks for.
GPaletteTable* rgbPalette() {
    std::vector<GRGBColor> entries;
    for (int i = 0; i < 256; ++i)
        entries.emplace_back(static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 0, 255);
    return paletteOf(entries);
}

// Neighbouring bytes always differ, because each step adds 7 modulo 256: index 36 gives 252 and
// index 37 wraps to 3. The data therefore has no runs of equal bytes.
Bytes ramp(size_t count) {
    Bytes bits(count);
    for (size_t i = 0; i < count; ++i)
        bits[i] = static_cast<BYTE>(i * 7);
    return bits;
}

/// Black and white in alternate columns, as 24-bit pixels.
Bytes twoColourStripes(int width, int height) {
    // Each pixel is three equal bytes, so a row takes width * 3 bytes with no padding. Even
    // columns are black and odd ones white.
    Bytes bits;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits.insert(bits.end(), 3, x % 2 ? 0xFF : 0x00);
    return bits;
}

/// A document whose resolution is `dpi` both ways, with further settings.
GState* documentAt(SHORT dpi, std::initializer_list<std::pair<DWORD, SHORT>> values = {}) {
    // The caller's settings go in first and the two resolution values follow in a group of their
    // own, so callers should not pass a resolution in `values`.
    auto* document = settingsOf(setting::documentState, values);
    auto* group = new GState(setting::resolutionGroup);
    group->add(new GValueAttribute(dpi, setting::xResolution));
    group->add(new GValueAttribute(dpi, setting::yResolution));
    document->add(group);
    return document;
}

// The graphic lives on the stack and is gone when this returns, so it serves for one call to the
// handler.
WORD drawImage(GPostScript& writer, const GBitmap& bitmap, const GRect& source, const GRect& destination) {
    GRasterGraphic graphic(bitmap, nullptr, source, destination, GBitmap());
    return writer.handleRasterGraphic(&graphic);
}

/// The data lengths of the pattern bands in `text`.
std::vector<long> bandLengths(const std::string& text) {
    // Reads the decimal number that follows each "AN" line; strtol stops at the first character
    // that is no digit. Binary band data holding the same four bytes would be counted as a band
    // too, so callers need pixel values that cannot spell them.
    std::vector<long> lengths;
    const std::string band = "AN\r\n";
    for (size_t at = text.find(band); at != std::string::npos; at = text.find(band, at + 1))
        lengths.push_back(std::strtol(text.c_str() + at + band.size(), nullptr, 10));
    return lengths;
}

// The search runs over the string's full length, so zero bytes in binary image data do not end it
// early.
bool contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

}  // namespace

// Each case draws an 8 by 8 bitmap at (10, 20) and lists pieces the job must and must not hold.
// Pieces are matched anywhere in the text, so a case that needs an order, such as colour space,
// then position, then image header, spells it as one piece. The 192 in the 24-bit case is 8 * 8
// pixels of 3 bytes.
TEST(PostScriptImages, EachBitmapGoesWithItsColourSpaceDepthAndCompression) {
    struct Case {
        const char* name;
        // A function rather than a ready object, so that a settings tree is built when its case
        // runs. An empty function stands for a writer without document settings.
        std::function<GState*()> document;
        GBitmap bitmap;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"an 8-bit grey palette in colour output uses the grey palette",
         nullptr,
         bitmapOf(ramp(64), 8, 8, 8, greyPalette()),
         {"0 8 <000102", "FEFF>AL\r\n", "1 h 8 i 8 j 8 k 8 8 g AP\r\n"},
         {" AK\r\n"}},
        {"an RGB palette in colour output goes as 768 bytes",
         nullptr,
         bitmapOf(ramp(64), 8, 8, 8, rgbPalette()),
         {"1 8 <00FF0001FE00", "FF0000>AL\r\n", "1 h 8 i"},
         {}},
        {"a 24-bit image in colour output is RGB at 8 bits",
         nullptr,
         bitmapOf(ramp(8 * 8 * 3), 8, 8, 24),
         {"1 AK\r\n10 20 Q\r\n0 h 8 i 8 j 8 k 8 8 g AP\r\n", "0 8 0 0 AQ\r\n192 l\r\n"},
         {"AL\r\n"}},
        {"setting 580 sends run-length rows",
         [] {
             // The 0x80 expected before "AR" is the end-of-data byte of PostScript's run-length
             // encoding, and the length line reads 0 where plain rows give their byte count.
             return settingsOf(setting::documentState, {{setting::ascii85Images, 1}});
         },
         bitmapOf(ramp(8 * 8 * 3), 8, 8, 24),
         {"0 8 1 0 AQ\r\n0 l\r\n", "\x80\r\nAR\r\n"},
         {}},
        {"setting 580 without the binary protocol",
         [] {
             // The expected "~>" is the end marker of PostScript's ASCII base-85 encoding, which
             // takes the place of the raw 0x80 at the end of the data.
             return settingsOf(setting::documentState, {{setting::ascii85Images, 1}, {setting::binaryProtocolOff, 1}});
         },
         bitmapOf(ramp(8 * 8 * 3), 8, 8, 24),
         {"0 8 1 2 AQ\r\n0 l \r\n", "~>\r\nAR\r\n"},
         {}},
        {"in grey output an RGB palette goes as greys",
         [] {
             // The palette is the colour one, so a leading "1 8 <" in the output would mean that
             // it went out unconverted.
             return settingsOf(setting::documentState, {{setting::colorMode, 1}});
         },
         bitmapOf(ramp(64), 8, 8, 8, rgbPalette()),
         {"0 8 <", "1 h 8 i 8 j 8 k 8 8 g AP\r\n"},
         {"1 8 <"}},
        {"at 1200 dpi a grey image stays grey",
         [] {
             return documentAt(1200, {{296, 1}});
         },
         bitmapOf(ramp(64), 8, 8, 8, greyPalette()),
         {"0 8 <", "1 h 8 i"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagedWriter page(c.document ? c.document() : nullptr);
        EXPECT_EQ(drawImage(page.writer(), c.bitmap, {0, 0, 8, 8}, {10, 20, 18, 28}), 0);
        const std::string text = page.take();
        for (const std::string& piece : c.present)
            EXPECT_TRUE(contains(text, piece)) << piece << " in " << text;
        for (const std::string& piece : c.absent)
            EXPECT_FALSE(contains(text, piece)) << piece << " in " << text;
        EXPECT_TRUE(contains(text, "AR\r\n"));
        // The palette's lines before the image's binary rows, which are no lines.
        const std::string head = text.substr(0, text.find(" AP\r\n"));
        // If the marker is missing, find gives npos and substr keeps the whole text, so the length
        // check still runs.
        size_t longest = 0;
        // `end` stops at the line break or at the end of the text, whichever comes first; adding 2
        // steps over the CR and LF and also ends the loop after a last line that has no break.
        for (size_t at = 0, end = 0; at < head.size(); at = end + 2) {
            end = std::min(head.find("\r\n", at), head.size());
            longest = std::max(longest, end - at);
        }
        EXPECT_LE(longest, 255u) << "no line of the job passes 255 bytes";
    }
}

// The two numbers before "g" are the cell's size. A hatch grows as 8 * dpi / 150 in these cases,
// 32 at 600 dpi and 16 at 300, whatever setting 277 says. An opaque pattern grows only with that
// setting on, and a transparent one keeps its 8 by 8 even then. The leading "1 m" goes with a
// hatch or a transparent pattern, "0 m" with an opaque one.
TEST(PostScriptImages, PatternCellsGrowWithTheResolutionWhenTheirFlagsSaySo) {
    struct Case {
        const char* name;
        SHORT dpi;
        int hatch;
        int kind;
        int scalePatterns;  // setting 277
        std::string header;
    };
    const Case cases[] = {
        {"a hatch at 600 dpi", 600, 1, 0, 0, "1 m 8 j 8 k 32 32 g AM\r\n"},
        {"a hatch at 300 dpi", 300, 1, 0, 0, "1 m 8 j 8 k 16 16 g AM\r\n"},
        {"a pattern, scaling off", 600, 0, 0, 0, "0 m 8 j 8 k 8 8 g AM\r\n"},
        {"a pattern, scaling on", 600, 0, 0, 1, "0 m 8 j 8 k 32 32 g AM\r\n"},
        {"a transparent pattern, scaling on", 600, 0, 1, 1, "1 m 8 j 8 k 8 8 g AM\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagedWriter page(documentAt(c.dpi, {{277, static_cast<SHORT>(c.scalePatterns)}, {580, 1}}));
        // Eight rows of one byte; 0x55 is 01010101, so the two palette entries alternate along a
        // row.
        Bytes bits(8, 0x55);
        GBrush brush(new GRasterPaint(bitmapOf(bits, 8, 8, 1, paletteOf({{0, 0, 0, 255}, {255, 255, 255, 255}})),
                                      c.hatch, c.kind),
                     0);
        EXPECT_EQ(page.writer().handleBrush(&brush), 0);
        const std::string text = page.take();
        EXPECT_TRUE(contains(text, c.header)) << text;
        // Patterns never go run-length, whatever setting 580 says.
        EXPECT_TRUE(contains(text, " 0 0 AN\r\n")) << text;
        EXPECT_TRUE(text.ends_with("AO\r\nG\r\n")) << text;
    }
}

// The pen and the brush go to the same page and the text is taken once, so the comparison covers
// both outputs and their order. Being exact, it also fails if a pattern header or band slips in.
TEST(PostScriptImages, APaintWithoutABitmapLeavesThePenAndBrushEmpty) {
    PagedWriter page;
    GPen pen(1, new GRasterPaint(GBitmap(), 0, 0), 0);
    EXPECT_EQ(page.writer().handlePen(&pen), 0);
    GBrush brush(new GRasterPaint(GBitmap(), 0, 0), 0);
    EXPECT_EQ(page.writer().handleBrush(&brush), 0);
    EXPECT_EQ(page.take(), "[]W\r\n1 V\r\nI\r\nE\r\n");
}

// The bitmap has 24 bits a pixel but just two colours. Under 0xB8 it must be announced with 1 bit,
// under 0xCC, the plain source copy, it must not. The operation has to reach the writer before the
// image, since it is state that the image handler consults.
TEST(PostScriptImages, UnderAMaskingRasterOperationATwoColourImageGoesAsOneBit) {
    for (const WORD rop : {0xB8, 0xCC}) {
        SCOPED_TRACE(rop);
        PagedWriter page;
        GRasterOperation operation(rop, 1, 0);
        page.writer().handleRasterOperation(&operation);
        EXPECT_EQ(drawImage(page.writer(), bitmapOf(twoColourStripes(8, 8), 8, 8, 24), {0, 0, 8, 8}, {0, 0, 8, 8}), 0);
        const std::string text = page.take();
        EXPECT_EQ(contains(text, "1 h 1 i 8 j 8 k"), rop == 0xB8) << text;
    }
}

// The image covers 0 to 8 both ways, so it misses the rectangle from 100 to 200 altogether. The
// argument after the rectangle is 0 for an interior clip and 1 for an exterior one, which lets the
// same miss draw.
TEST(PostScriptImages, AnImageOutsideAnInteriorClipDrawsNothing) {
    struct Case {
        const char* name;
        GClip* clip;
        bool drawn;
    };
    const Case cases[] = {
        {"outside an interior clip", new GClipToSingleRectangle({100, 100, 200, 200}, 0, 1, 0), false},
        {"inside an interior clip", new GClipToSingleRectangle({0, 0, 200, 200}, 0, 1, 0), true},
        {"outside an exterior clip", new GClipToSingleRectangle({100, 100, 200, 200}, 1, 1, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagedWriter page;
        // The clip goes straight into the writer's drawing state, so no clip operators come out
        // and the test sees the image handler's own decision. Each clip in the table is added to
        // one page and must not be used for a second.
        page.writer().attributesFor(setting::drawingState)->add(c.clip);
        EXPECT_EQ(drawImage(page.writer(), bitmapOf(ramp(64), 8, 8, 8, greyPalette()), {0, 0, 8, 8}, {0, 0, 8, 8}),
                  0);
        EXPECT_EQ(contains(page.take(), "AP\r\n"), c.drawn);
    }
}

// Nothing at all may be emitted, not even a colour space or position ahead of the dropped image.
// The last case lies wholly at negative coordinates, so it is dropped although a default page has
// no media to bound it.
TEST(PostScriptImages, EmptyRectanglesAndBitmapsDrawNothing) {
    struct Case {
        const char* name;
        GBitmap bitmap;
        GRect source;
        GRect destination;
    };
    const Case cases[] = {
        {"an empty source", bitmapOf(ramp(64), 8, 8, 8, greyPalette()), {0, 0, 0, 8}, {0, 0, 8, 8}},
        {"an empty destination", bitmapOf(ramp(64), 8, 8, 8, greyPalette()), {0, 0, 8, 8}, {5, 5, 5, 9}},
        {"a turned destination", bitmapOf(ramp(64), 8, 8, 8, greyPalette()), {0, 0, 8, 8}, {9, 9, 5, 5}},
        {"no bitmap", GBitmap(), {0, 0, 8, 8}, {0, 0, 8, 8}},
        {"a destination off the page", bitmapOf(ramp(64), 8, 8, 8, greyPalette()), {0, 0, 8, 8},
         {-100, -100, -90, -90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagedWriter page;
        EXPECT_EQ(drawImage(page.writer(), c.bitmap, c.source, c.destination), 0);
        EXPECT_EQ(page.take(), "");
    }
}

// A stored payload whose codes are damaged once reached the printer as
// pixels: the image is dropped, as the PCL 5e writer drops it.
TEST(PostScriptImages, AStoredPayloadThatDoesNotExpandDrawsNothing) {
    // One byte a pixel for 32 by 16 pixels makes 512 bytes, the size a good payload must expand
    // to.
    const Bytes raw = ramp(32 * 16);
    Bytes good = compressPayload(raw);
    ASSERT_FALSE(good.empty());
    Bytes garbled = good;
    // The loop starts at 4 to leave the leading count alone, so the damage lies in the codes. XOR
    // with a nonzero value changes every byte it touches.
    for (size_t i = 4; i < garbled.size(); i += 3)
        garbled[i] ^= 0xA5;
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"good", good}, {"cut short", Bytes(good.begin(), good.end() - 3)}, {"garbled codes", garbled},
        {"count only", {0x00, 0x02, 0x00, 0x00}},
    };
    for (const auto& [name, payload] : cases) {
        SCOPED_TRACE(name);
        // byteCount is the length of the stored payload, while bounds and bitsPerPixel describe
        // the expanded image. The buffer comes from new[] and is marked as owned, and the test
        // does not delete it.
        GBitmapDescription d;
        d.owned = 1;
        d.bits = new BYTE[payload.size()];
        std::memcpy(d.bits, payload.data(), payload.size());
        d.byteCount = static_cast<DWORD>(payload.size());
        d.bounds = GRect{0, 0, 32, 16};
        d.bitsPerPixel = 8;
        d.palette = greyPalette();
        d.compression = kLZWPayload;
        PagedWriter page;
        EXPECT_EQ(drawImage(page.writer(), GBitmap(d), {0, 0, 32, 16}, {0, 0, 32, 16}), 0);
        // The name is turned into a string because comparing two char pointers would compare
        // addresses, not text.
        EXPECT_EQ(contains(page.take(), "AP\r\n"), std::string(name) == "good");
    }
}

// A row is 600 * 3 = 1800 bytes. Nine rows make 16,200 bytes and fit below 16 KB, while ten would
// make 18,000. The 600 rows therefore split into 66 bands of nine and a last one of six, 10,800
// bytes. The uniform 0x80 cannot be mistaken for the marker that bandLengths looks for.
TEST(PostScriptImages, PatternBandsStayBelowTheBlockSize) {
    PagedWriter page;
    GBrush brush(new GRasterPaint(bitmapOf(Bytes(size_t(600) * 600 * 3, 0x80), 600, 600, 24), 0, 0), 0);
    EXPECT_EQ(page.writer().handleBrush(&brush), 0);
    std::vector<long> bands(66, 9 * 1800);
    bands.push_back(6 * 1800);
    EXPECT_EQ(bandLengths(page.take()), bands);
}

// A realised brush of 300 by 300 colour pixels is a cell of 270,000 bytes,
// more than a PostScript string holds (Ghostscript's strings hold more, so
// the job runs with a string operator limited as a printer's): the cell
// keeps its bands as strings of their own and paints the bitmap's halves.
TEST(PostScriptImages, ACellLargerThanAStringPaintsItsBitmap) {
    PixelJob job(settingsOf(setting::documentState, {{setting::colorMode, 0}}));
    Bytes bits;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            bits.insert(bits.end(), 3, y < 150 ? 0x00 : 0xFF);
    GBrush brush(new GRasterPaint(bitmapOf(bits, 300, 300, 24), 0, 0), 0);
    EXPECT_EQ(job.writer().handleBrush(&brush), 0);
    job.rectangle({0, 0, 300, 300});
    const GreyPage page = job.render();
    // Both samples lie 80 rows from the border between the halves at row 150, so blending at that
    // edge cannot sway them. A cell with its bands swapped or lost fails one of the two.
    EXPECT_LT(page.at(150, 70), 64);
    EXPECT_GT(page.at(150, 230), 192);
    // `bind` replaces the inner `string` by the built-in operator before `def` gives the name its
    // new meaning; without it the procedure would call itself for ever. An oversized request
    // prints a marker and still gets its string, so the job runs on and the search of the output
    // finds the offence. The definition has to precede the job, whose own `bind` would otherwise
    // fix the plain operator.
    const std::string limited = "/string {dup 65535 gt {(%%[String over 65535]%%) =} if string} bind def\n";
    const GhostscriptRun run = runGhostscript(limited + postScriptOf(job.fRig.bytes()));
    EXPECT_EQ(run.fault(), "");
    EXPECT_EQ(run.output.find("String over"), std::string::npos) << run.output;
}

// A row of 16 KB or more never fitted a block, and the loop that fills
// blocks never ended. The pixels alternate, so that the rows go plain.
TEST(PostScriptImages, RowsLongerThanABlockStillGoOut) {
    // A row is 6000 * 3 = 18,000 bytes, above 16 KB, and the two rows are expected in one block of
    // 36,000.
    PagedWriter page;
    Bytes bits(size_t(6000) * 2 * 3);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<BYTE>(0x40 + i % 2);
    EXPECT_EQ(drawImage(page.writer(), bitmapOf(bits, 6000, 2, 24), {0, 0, 6000, 2}, {0, 0, 6000, 2}), 0);
    const std::string text = page.take();
    const std::string header = "0 2 0 0 AQ\r\n36000 l\r\n";
    const size_t data = text.find(header);
    ASSERT_NE(data, std::string::npos) << text.substr(0, 200);
    EXPECT_EQ(text.substr(text.size() - 6), "\r\nAR\r\n");
    // The 6 is the length of the closing "\r\nAR\r\n", so what remains between the header and that
    // ending must be exactly the pixel bytes.
    EXPECT_EQ(text.size() - 6 - (data + header.size()), 36000u);
}

// The position is far beyond the coordinates used elsewhere, so it would show any default page
// bound. The assertion on the media guards the premise: were a default page to gain media, the
// test would stop there.
TEST(PostScriptImages, APageWithoutMediaDrawsItsImagesUnbounded) {
    PagedWriter page;
    ASSERT_EQ(page.writer().currentMedia(), nullptr);
    EXPECT_EQ(drawImage(page.writer(), bitmapOf(ramp(64), 8, 8, 8, greyPalette()), {0, 0, 8, 8},
                        {20000, 20000, 20008, 20008}),
              0);
    EXPECT_TRUE(contains(page.take(), "20000 20000 Q\r\n"));
}

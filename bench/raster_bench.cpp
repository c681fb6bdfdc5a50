// How fast the row encoders compress a text page, against libtiff's PackBits
// encoder on the same rows in the same run, and that they do it without
// allocating once `init` has sized their buffers. The page is 600 dpi Letter
// at 1 bit (638-byte rows) with 60 lines of 10-point text that FreeType
// draws from a DejaVu font at start-up.
#include "bench/support/allocation_counter.h"
#include "bench/support/memory_tiff.h"
#include "graphics/bitmap.h"
#include "graphics/geometry.h"
#include "raster/adaptive_row_encoder.h"
#include "raster/delta_row_encoder.h"
#include "raster/jpeg_row_encoder.h"
#include "raster/raster_pipeline.h"
#include "raster/run_length_row_encoder.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Times row encoders on a drawn text page and JPEG encoders on a synthetic photograph, each image
// built on first use and then kept for the whole run. The row encoders pull rows one at a time
// from a source that wraps to the top, while libtiff and libjpeg are fed the same pixels directly.
// Images and output buffers are prepared before the allocation count is read, so the reported
// figure covers only what happens inside the timed loop.
constexpr int kDpi = 600;
constexpr int kPageWidth = 5100;  // 8.5 inches
constexpr int kPageHeight = 6600; // 11 inches
// Rounded up to whole bytes: 5107 / 8 gives 638, so the last 4 bits of each row are padding.
constexpr int kRowBytes = (kPageWidth + 7) / 8;
constexpr int kLines = 60;
constexpr int kMargin = 300;
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kText =
    "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. 0123456789 "
    "Sphinx of black quartz, judge my vow.";

// A 1-bit page: set bits are black, as the printer takes them.
struct Page {
    std::vector<BYTE> bits = std::vector<BYTE>(size_t(kRowBytes) * kPageHeight, 0);

    // Clips pixel by pixel, so a glyph may hang over any page edge. The glyph must be a 1-bit
    // bitmap stored top row first with a positive pitch.
    void blit(const FT_Bitmap& glyph, int left, int top) {
        for (unsigned y = 0; y < glyph.rows; ++y) {
            const int py = top + static_cast<int>(y);
            if (py < 0 || py >= kPageHeight)
                continue;
            for (unsigned x = 0; x < glyph.width; ++x) {
                const int px = left + static_cast<int>(x);
                if (px < 0 || px >= kPageWidth)
                    continue;
                // Both bitmaps put the leftmost pixel in the high bit: page column 301 is byte 37,
                // mask 0x04. The OR lets neighbouring glyph boxes overlap without erasing each
                // other.
                if (glyph.buffer[y * glyph.pitch + x / 8] & (0x80 >> (x % 8)))
                    bits[size_t(py) * kRowBytes + px / 8] |= static_cast<BYTE>(0x80 >> (px % 8));
            }
        }
    }
};

Page drawTextPage() {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, kFontPath, 0, &face))
        throw std::runtime_error("cannot open the DejaVu font");
    // FreeType takes sizes in 64ths of a point, and a width of 0 means the same as the height. Ten
    // points at 600 dpi is about 83 pixels.
    FT_Set_Char_Size(face, 10 * 64, 0, kDpi, kDpi);
    Page page;
    // 6000 pixels between the margins over 60 lines gives a step of 100.
    const int lineStep = (kPageHeight - 2 * kMargin) / kLines;
    for (int line = 0; line < kLines; ++line) {
        int penX = kMargin;
        const int baseline = kMargin + line * lineStep + lineStep * 3 / 4;
        // Each line starts the text afresh and stops once the pen reaches the right margin;
        // nothing wraps to the next line.
        for (const char* c = kText; *c && penX < kPageWidth - kMargin; ++c) {
            // A nonzero result is an error; that character is skipped and the pen stays where it
            // was.
            if (FT_Load_Char(face, static_cast<FT_ULong>(*c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
                continue;
            const FT_GlyphSlot slot = face->glyph;
            // bitmap_top counts upwards from the baseline while page rows count downwards, hence
            // the subtraction.
            page.blit(slot->bitmap, penX + slot->bitmap_left, baseline - slot->bitmap_top);
            // The advance is in 64ths of a pixel; the shift keeps whole pixels.
            penX += static_cast<int>(slot->advance.x >> 6);
        }
    }
    // The face goes first, because closing the library also destroys the faces still open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return page;
}

const Page& textPage() {
    static const Page page = drawTextPage();
    return page;
}

/// Hands out the page's rows, starting again at the top after the last.
class PageSource : public GRasterStage {
public:
    explicit PageSource(const Page& page) : fPage(page) {}

    // The buffer must hold at least kRowBytes. Each call yields one uncompressed row and cannot
    // fail.
    LONG readRow(BYTE* buffer, WORD& rowNumber, DWORD& byteCount, BYTE& repeat, WORD& covered) override {
        std::memcpy(buffer, fPage.bits.data() + size_t(fRow) * kRowBytes, kRowBytes);
        rowNumber = static_cast<WORD>(fRow);
        byteCount = kRowBytes;
        repeat = 1;
        covered = 1;
        // Row 6599 is followed by row 0, so the source never runs dry however many iterations are
        // timed.
        fRow = fRow + 1 == kPageHeight ? 0 : fRow + 1;
        return 0;
    }
    DWORD rowBytes() const override { return kRowBytes; }
    void bounds(GRect& out) const override { out = GRect{0, 0, kPageWidth, kPageHeight}; }
    BYTE bitsPerPixel() const override { return 1; }

private:
    // Held by reference, so the page must outlive the source; the static page from textPage does.
    const Page& fPage;
    int fRow = 0;
};

// The rate counts uncompressed bytes, 638 * 6600 = 4,210,800 a page, so encoders compare fairly
// whatever their compression ratio.
void reportPage(benchmark::State& state, std::int64_t allocationsBefore) {
    reportAllocationsPerIteration(state, allocationsBefore);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowBytes * kPageHeight);
}

void encodePage(benchmark::State& state, GRowEncoder& encoder) {
    PageSource source(textPage());
    encoder.setSource(&source);
    // Needs the source set beforehand, and comes before rowBytes is asked for the size of the
    // output buffer.
    encoder.init();
    std::vector<BYTE> buffer(encoder.rowBytes());
    const std::int64_t before = allocationCount();
    for (auto _ : state) {
        DWORD total = 0;
        for (int row = 0; row < kPageHeight; ++row) {
            WORD rowNumber = 0;
            DWORD count = 0;
            BYTE repeat = 1;
            WORD covered = 1;
            encoder.readRow(buffer.data(), rowNumber, count, repeat, covered);
            // Summing the counts and handing the total to DoNotOptimize keeps the encoded result
            // in use.
            total += count;
        }
        benchmark::DoNotOptimize(total);
    }
    reportPage(state, before);
}

void RunLengthRowEncoder(benchmark::State& state) {
    GRunLengthRowEncoder encoder(1, 0);
    encodePage(state, encoder);
}

void DeltaRowEncoder(benchmark::State& state) {
    GDeltaRowEncoder encoder(1, 0, 0);
    encodePage(state, encoder);
}

void AdaptiveRowEncoder(benchmark::State& state) {
    GAdaptiveRowEncoder encoder(1, 0);
    encodePage(state, encoder);
}

void LibtiffPackBits(benchmark::State& state) {
    // A copy, because libtiff takes a non-const data pointer.
    std::vector<BYTE> page = textPage().bits;
    MemoryTiff file(page.size() * 2);
    const std::int64_t before = allocationCount();
    for (auto _ : state) {
        // The whole page is a single strip, so one write call encodes all the rows. Memory libtiff
        // takes with malloc does not show in the count, which sees only operator new.
        TIFF* tiff = file.openPackBits(kPageWidth, kPageHeight, kPageHeight);
        TIFFWriteEncodedStrip(tiff, 0, page.data(), static_cast<tmsize_t>(page.size()));
        TIFFClose(tiff);
        benchmark::DoNotOptimize(file.data());
    }
    reportPage(state, before);
}

// A 24-bit photograph-like image for the JPEG comparison: smooth gradients
// with fine detail, 150 dpi Letter, rows R, G, B.
constexpr int kPhotoWidth = 1275;
constexpr int kPhotoHeight = 1650;
// Read only by LibjpegAlone. The pipeline's encoder is not passed it, so a change here alters one
// side of the comparison.
constexpr int kJpegQuality = 95;

const std::vector<BYTE>& photo() {
    static const std::vector<BYTE> pixels = [] {
        std::vector<BYTE> p(size_t(kPhotoWidth) * kPhotoHeight * 3);
        std::uint32_t noise = 12345;
        for (int y = 0; y < kPhotoHeight; ++y)
            for (int x = 0; x < kPhotoWidth; ++x) {
                noise = noise * 1103515245 + 12345;
                BYTE* px = &p[(size_t(y) * kPhotoWidth + x) * 3];
                // The cast keeps the low 8 bits: near the right edge 254 + 15 = 269 is stored as
                // 13.
                px[0] = static_cast<BYTE>(x * 255 / kPhotoWidth + (noise >> 28));
                px[1] = static_cast<BYTE>(y * 255 / kPhotoHeight + (noise >> 29));
                px[2] = static_cast<BYTE>((x ^ y) & 0x3F);
            }
        return p;
    }();
    return pixels;
}

void reportPhoto(benchmark::State& state, std::int64_t allocationsBefore, std::size_t compressed) {
    reportAllocationsPerIteration(state, allocationsBefore);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPhotoWidth * kPhotoHeight * 3);
    state.counters["compressed bytes"] = static_cast<double>(compressed);
}

// The encoder behind the whole chain: bitmap source, encoder, pipeline.
void JPEGRowEncoderInPipeline(benchmark::State& state) {
    const std::vector<BYTE>& pixels = photo();
    std::vector<BYTE> output(pixels.size());
    GBitmapDescription d;
    d.bits = const_cast<BYTE*>(pixels.data());
    d.byteCount = static_cast<DWORD>(pixels.size());
    d.bounds = GRect{0, 0, kPhotoWidth, kPhotoHeight};
    d.bitsPerPixel = 24;
    d.colorOrder = 1;
    const GBitmap bitmap(d);
    DWORD compressed = 0;
    const std::int64_t before = allocationCount();
    for (auto _ : state) {
        // Encoder and pipeline are built anew for each image, so their construction counts in both
        // the time and the allocations.
        auto* encoder = new GJPEGRowEncoder(1, 0);
        encoder->setOutputBuffer(output.data(), static_cast<DWORD>(output.size()));
        GRect destination{0, 0, kPhotoWidth, kPhotoHeight};
        // Source and destination are the same rectangle, so the image keeps its size.
        GRasterPipeline pipeline(destination, destination, nullptr, bitmap, kRedGreenBlue, kScaleWhenReduced,
                                 nullptr, encoder, 0, nullptr);
        WORD rowNumber = 0;
        BYTE repeat = 1;
        WORD covered = 1;
        // One call encodes the whole image. The row buffer is null because the output goes to the
        // buffer set on the encoder.
        pipeline.readRow(nullptr, rowNumber, compressed, repeat, covered);
        benchmark::DoNotOptimize(compressed);
    }
    reportPhoto(state, before, compressed);
}

// libjpeg alone with the same settings, rows straight from the pixels.
void LibjpegAlone(benchmark::State& state) {
    const std::vector<BYTE>& pixels = photo();
    std::vector<BYTE> output(pixels.size());
    std::size_t compressed = 0;
    const std::int64_t before = allocationCount();
    for (auto _ : state) {
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned char* out = output.data();
        // Reset for each image, since libjpeg reads it as the buffer's capacity and later
        // overwrites it with the compressed length.
        unsigned long size = output.size();
        jpeg_mem_dest(&info, &out, &size);
        // Must precede jpeg_set_defaults, which picks the file's colour space from it.
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        info.image_width = kPhotoWidth;
        info.image_height = kPhotoHeight;
        info.input_components = 3;
        info.data_precision = 8;
        jpeg_default_colorspace(&info);
        jpeg_set_quality(&info, kJpegQuality, TRUE);
        jpeg_start_compress(&info, TRUE);
        // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the
        // next row.
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<BYTE*>(pixels.data()) + size_t(info.next_scanline) * kPhotoWidth * 3;
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        // The length is valid only after jpeg_finish_compress has flushed the output.
        compressed = size;
        jpeg_destroy_compress(&info);
        benchmark::DoNotOptimize(out);
    }
    reportPhoto(state, before, compressed);
}

}  // namespace

BENCHMARK(JPEGRowEncoderInPipeline)->Unit(benchmark::kMillisecond);
BENCHMARK(LibjpegAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(RunLengthRowEncoder);
BENCHMARK(DeltaRowEncoder);
BENCHMARK(AdaptiveRowEncoder);
BENCHMARK(LibtiffPackBits);
BENCHMARK_MAIN();

// The host's image files: binary netpbm files parsed by the host and PNG
// files written here by libpng's own writer, each read into the bottom-up
// DIB an application hands over; damaged files, script faults naming the
// image, and a seeded mutation loop over both readers.
#include "host/image_file.h"

#include "host/job_script.h"
#include "tests/platform/temporary_root.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <png.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using ImageBytes = std::vector<BYTE>;
using namespace std::string_literals;

// The vector takes the string's length from the string itself, so zero bytes survive. Text holding
// \x00 has to reach it as a std::string literal with the s suffix; a plain character array would
// end at its first zero byte during conversion.
ImageBytes bytesOf(const std::string& text) {
    return ImageBytes(text.begin(), text.end());
}

/// A PNG of `pixels` in libpng's `format` (8-bit components unless
/// `linear`, which writes 16-bit ones).
ImageBytes pngOf(png_uint_32 width, png_uint_32 height, png_uint_32 format, const void* pixels,
            const void* colourMap = nullptr, png_uint_32 entries = 0) {
    // libpng's simplified interface needs the structure zeroed and its version set before the
    // first call. The remaining fields describe the caller's pixel buffer.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    image.colormap_entries = entries;
    // The PNG's size is not known beforehand, so the image is encoded twice: this pass has no
    // output buffer and only reports the size, the next fills a vector of that size. The macro
    // takes `size` by name and writes to it. A row stride of 0 means rows packed without padding,
    // top row first.
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels, 0, colourMap));
    ImageBytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colourMap));
    // `size` goes in as the buffer's capacity and comes back as the bytes written, so the vector
    // is trimmed to the actual file. Tests that count back from the end rely on this.
    out.resize(size);
    return out;
}

/// Row `y` from the top of the image's DIB, as many bytes as its pixels
/// take.
ImageBytes dibRow(const HostImage& image, LONG y) {
    // Rounds the row up to whole bytes and leaves the DIB's padding out: 10 pixels of 1 bit give
    // (10 + 7) / 8 = 2 bytes, though the stored row takes 4.
    const size_t bytes = (static_cast<size_t>(image.width) * image.bitsPerPixel + 7) / 8;
    // The DIB stores its bottom row first, so the top row of a 2-row image starts one stride in:
    // (2 - 1 - 0) * stride. `y` must lie from 0 to height - 1; nothing here checks it.
    const auto start = image.bits.begin() + static_cast<std::ptrdiff_t>(image.height - 1 - y) * image.stride();
    return ImageBytes(start, start + static_cast<std::ptrdiff_t>(bytes));
}

TEST(NetpbmFile, EachKindBecomesItsDib) {
    // PBM: 10 x 2, a comment in the header, 1 = black.
    const HostImageReading pbm = readNetpbm(bytesOf(std::string("P4 # logo\n10 2\n") + "\xC0\x40\x3F\xC0"));
    ASSERT_TRUE(pbm.image) << pbm.error;
    EXPECT_EQ(pbm.image->bitsPerPixel, 1);
    // With white as colour 0 and black as colour 1, PBM's own bits serve as DIB indices, so the
    // rows compared below equal the file's bytes.
    EXPECT_EQ(pbm.image->colours, (std::vector<ULONG>{0xFFFFFF, 0x000000}));
    EXPECT_EQ(pbm.image->bits.size(), 8u) << "rows padded to 4 bytes";
    EXPECT_EQ(dibRow(*pbm.image, 0), (ImageBytes{0xC0, 0x40}));
    EXPECT_EQ(dibRow(*pbm.image, 1), (ImageBytes{0x3F, 0xC0}));

    // PGM with maxval 15 scaled to 0..255, and with 16-bit samples.
    const HostImageReading pgm = readNetpbm(bytesOf("P5\n3 1\n15\n\x00\x0F\x07"s));
    ASSERT_TRUE(pgm.image) << pgm.error;
    EXPECT_EQ(pgm.image->bitsPerPixel, 8);
    EXPECT_EQ(pgm.image->colours.size(), 256u);
    EXPECT_EQ(pgm.image->colours[0x80], 0x808080u);
    // Each sample becomes sample * 255 / maxval: 0 stays 0, 15 becomes 255, and 7 * 255 / 15 =
    // 119.
    EXPECT_EQ(dibRow(*pgm.image, 0), (ImageBytes{0, 255, 119}));
    const HostImageReading wide = readNetpbm(bytesOf("P5 2 1 65535 \xFF\xFF\x80\x00"s));
    ASSERT_TRUE(wide.image) << wide.error;
    // 16-bit samples are read high byte first and rounded to the nearest value: 0x8000 is 32768,
    // and 32768 * 255 / 65535 is just over 127.5, hence 128.
    EXPECT_EQ(dibRow(*wide.image, 0), (ImageBytes{255, 128}));

    // PPM: red, green, blue in the file; blue, green, red in the DIB.
    const HostImageReading ppm = readNetpbm(bytesOf(std::string("P6\n2 2\n255\n") + "\x10\x20\x30\x40\x50\x60" +
                                                    "\x70\x80\x90\xA0\xB0\xC0"));
    ASSERT_TRUE(ppm.image) << ppm.error;
    EXPECT_EQ(ppm.image->bitsPerPixel, 24);
    EXPECT_TRUE(ppm.image->colours.empty());
    // Two 24-bit pixels take 6 bytes of an 8-byte row; `dibRow` drops the 2 bytes of padding.
    EXPECT_EQ(dibRow(*ppm.image, 0), (ImageBytes{0x30, 0x20, 0x10, 0x60, 0x50, 0x40}));
    EXPECT_EQ(dibRow(*ppm.image, 1), (ImageBytes{0x90, 0x80, 0x70, 0xC0, 0xB0, 0xA0}));
}

// Each sample kind's own path into the DIB: full-range grey taken as it
// is, rows padded to 4 bytes, samples above maxval held at maxval, 16-bit
// colour samples reordered to blue, green, red.
TEST(NetpbmFile, SampleKindsKeepTheirValuesAndPlaces) {
    struct Case {
        std::string file;
        std::vector<ImageBytes> rows;  // top row first
    };
    // Scaling rounds halves up: 0x32 of 100 is 50 * 255 / 100 = 127.5, stored as 128. 0xC8 is 200,
    // above the maxval of 100, so it is held at 255 instead of wrapping. In the last case 0x03E8
    // is 1000, the full red, and 0x2710 is 10000, again held at the maximum.
    const Case cases[] = {
        {"P5 3 2 255 \x00\x7F\xFF\x01\x02\x03"s, {{0x00, 0x7F, 0xFF}, {0x01, 0x02, 0x03}}},
        {"P5 2 1 100 \x32\xC8"s, {{128, 255}}},
        {"P6 1 1 100 \x00\x32\x64"s, {{255, 128, 0}}},
        {"P6 1 2 1000 \x03\xE8\x01\xF4\x00\x00\x00\x00\x00\x00\x27\x10"s, {{0, 128, 255}, {255, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const HostImageReading read = readNetpbm(bytesOf(c.file));
        ASSERT_TRUE(read.image) << read.error;
        for (size_t y = 0; y < c.rows.size(); ++y)
            EXPECT_EQ(dibRow(*read.image, LONG(y)), c.rows[y]) << "row " << y;
    }
}

TEST(NetpbmFile, DamagedFilesAreRefusedWithTheirReason) {
    // The twenty-digit width exceeds 64 bits and must be refused as out of range, not wrapped into
    // a plausible number. A missing height gets the same message. The 32767 by 32767 picture with
    // 16-bit colour needs about 6.4 GB, more than a 32-bit size can hold, and is refused on its
    // header alone. The 9-pixel PBM rows round up to 2 bytes each, so 3 bytes fall one short of
    // the two rows.
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"P3\n1 1\n255\n0 0 0", "not a binary PBM, PGM or PPM file"},
        {"", "not a binary PBM, PGM or PPM file"},
        {"P5\n0 1\n255\n", "the width and height must be from 1 to 32767"},
        {"P5\n32768 1\n255\n", "the width and height must be from 1 to 32767"},
        {"P5\n99999999999999999999 1\n255\n", "the width and height must be from 1 to 32767"},
        {"P5\n2 # no height", "the width and height must be from 1 to 32767"},
        {"P5\n1 1\n0\n\x00"s, "the maximum sample value must be from 1 to 65535"},
        {"P5\n1 1\n65536\n\x00"s, "the maximum sample value must be from 1 to 65535"},
        {"P5\n1 1\n255", "the header does not end in white space"},
        {"P5\n2 2\n255\n\x01\x02\x03", "the file is truncated"},
        {"P6\n32767 32767\n65535\n", "the file is truncated"},
        {"P4\n9 2\n\xFF\xFF\xFF", "the file is truncated"},
    };
    for (const auto& c : cases) {
        const HostImageReading reading = readNetpbm(bytesOf(c.bytes));
        EXPECT_FALSE(reading.image) << c.bytes;
        EXPECT_EQ(reading.error, c.reason) << c.bytes;
    }
}

TEST(PngFile, GreyColourIndexedAlphaAndWideSamplesBecomeTheirDib) {
    const BYTE grey[] = {0, 128, 255, 7};
    const HostImageReading g = readPng(pngOf(2, 2, PNG_FORMAT_GRAY, grey));
    ASSERT_TRUE(g.image) << g.error;
    EXPECT_EQ(g.image->bitsPerPixel, 8);
    EXPECT_EQ(g.image->colours.size(), 256u);
    EXPECT_EQ(dibRow(*g.image, 0), (ImageBytes{0, 128}));
    EXPECT_EQ(dibRow(*g.image, 1), (ImageBytes{255, 7}));

    const BYTE rgb[] = {10, 20, 30, 40, 50, 60};
    const HostImageReading c = readPng(pngOf(2, 1, PNG_FORMAT_RGB, rgb));
    ASSERT_TRUE(c.image) << c.error;
    EXPECT_EQ(c.image->bitsPerPixel, 24);
    EXPECT_EQ(dibRow(*c.image, 0), (ImageBytes{30, 20, 10, 60, 50, 40}));

    // Alpha over white: transparent is white, half covers half.
    const BYTE rgba[] = {0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 128};
    const HostImageReading a = readPng(pngOf(3, 1, PNG_FORMAT_RGBA, rgba));
    ASSERT_TRUE(a.image) << a.error;
    const ImageBytes row = dibRow(*a.image, 0);
    // The first two pixels are exact: fully transparent black shows only the white below it, and
    // opaque black stays 0.
    EXPECT_EQ(ImageBytes(row.begin(), row.begin() + 6), (ImageBytes{255, 255, 255, 0, 0, 0}));
    // libpng lays the colour over white in linear light, so half-covered
    // black is lighter than the middle grey code.
    EXPECT_GT(row[6], 120);
    // A coverage of 128 / 255 leaves about half the white light, which the sRGB curve encodes as
    // roughly 187. The bounds leave room for rounding and small differences in the conversion.
    EXPECT_LT(row[6], 200);

    const BYTE map[] = {255, 0, 0, 0, 0, 255, 9, 9, 9};
    const BYTE indices[] = {0, 1, 2, 1};
    const HostImageReading p = readPng(pngOf(4, 1, PNG_FORMAT_RGB_COLORMAP, indices, map, 3));
    ASSERT_TRUE(p.image) << p.error;
    EXPECT_EQ(p.image->bitsPerPixel, 8);
    ASSERT_EQ(p.image->colours.size(), 3u);
    const ImageBytes pixels = dibRow(*p.image, 0);
    // Pixels are compared by the colour they select, not by index, so a reader may reorder the
    // palette. A colour is packed as 0xRRGGBB, making the map's first entry 0xFF0000; `at` throws
    // if a pixel points past the palette.
    for (size_t i = 0; i < 4; ++i) {
        const BYTE* rgbOf = map + indices[i] * 3;
        EXPECT_EQ(p.image->colours.at(pixels[i]), ULONG{rgbOf[0]} << 16 | ULONG{rgbOf[1]} << 8 | rgbOf[2]) << i;
    }

    // Only the two ends of the range are used, because black and white stay 0 and 255 whichever
    // transfer curve is applied on the way to 8 bits.
    const std::uint16_t linear[] = {0, 65535};
    const HostImageReading w = readPng(pngOf(2, 1, PNG_FORMAT_LINEAR_Y, linear));
    ASSERT_TRUE(w.image) << w.error;
    EXPECT_EQ(dibRow(*w.image, 0), (ImageBytes{0, 255}));
}

TEST(PngFile, DamagedFilesAreRefusedByLibpng) {
    const BYTE grey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const ImageBytes good = pngOf(4, 4, PNG_FORMAT_GRAY, grey);
    ImageBytes crc = good;
    // The signature takes 8 bytes, then IHDR has 4 of length, 4 of type and 13 of data, which puts
    // its CRC at offset 29. XOR with a nonzero value guarantees that the byte changes.
    crc[29] ^= 0xFF;  // inside the IHDR chunk's CRC
    // The last 20 bytes are the 12-byte IEND chunk, the 4-byte CRC of the image data and the final
    // 4 bytes of the data itself, so the cut reaches into the compressed stream.
    ImageBytes truncated(good.begin(), good.end() - 20);
    ImageBytes data = good;
    data[data.size() - 20] ^= 0x55;  // inside the image data
    // The fourth file is the bare 8-byte signature: it passes for a PNG but has no chunk to read.
    for (const ImageBytes& bad : {crc, truncated, data, ImageBytes(good.begin(), good.begin() + 8)}) {
        const HostImageReading reading = readPng(bad);
        EXPECT_FALSE(reading.image);
        EXPECT_TRUE(reading.error.starts_with("PNG: ")) << reading.error;
    }
}

TEST(ImageWord, AFaultyImageStopsTheScriptAtItsLine) {
    TemporaryRoot root;
    const std::filesystem::path script = root.path() / "job.job";
    // Each temporary stream closes at the end of its statement, so the files are complete on disk
    // before a script is read. This picture declares 16 samples and carries 2.
    std::ofstream(root.path() / "short.pgm", std::ios::binary) << "P5\n4 4\n255\n\x01\x02";
    std::ofstream(root.path() / "fine.pbm", std::ios::binary) << "P4\n8 1\n\x81";
    std::ofstream(script, std::ios::binary)
        << "document \"x\"\npage\nimage 0 0 8 1 fine.pbm\nimage 10 10 50 50 \"short.pgm\"\n";
    const JobScriptReading bad = readJobScriptFile(script.string());
    EXPECT_FALSE(bad.script);
    EXPECT_EQ(bad.error, script.string() + ":4: short.pgm: the file is truncated");
    const JobScriptReading missing = readJobScript("document \"x\"\npage\nimage 0 0 1 1 gone.png\n", "job");
    EXPECT_EQ(missing.error, "job:3: gone.png: no file named gone.png");
    // With one coordinate missing, the fault concerns the command's form, so the message names no
    // file.
    const JobScriptReading words = readJobScript("document \"x\"\npage\nimage 0 0 1 fine.pbm\n", "job");
    EXPECT_EQ(words.error, "job:3: image needs x0 y0 x1 y1 and a file name");

    // Opening the script again truncates it, leaving only this text. The box runs from y 1 up to y
    // 0, and the check on `y1` below shows that the reader keeps that order.
    std::ofstream(script, std::ios::binary) << "document \"x\"\npage\nimage 0 1 8 0 fine.pbm\n";
    const JobScriptReading good = readJobScriptFile(script.string());
    ASSERT_TRUE(good.script) << good.error;
    const JobDrawing& drawing = good.script->pages.at(0).drawings.at(0);
    EXPECT_EQ(drawing.kind, JobDrawing::Kind::kImage);
    ASSERT_NE(drawing.image, nullptr);
    EXPECT_EQ(drawing.image->pixels(), nullptr) << "the pixels wait for the page";
    // Constructing this object for the page is what makes the pixels available: the pointer is
    // null just before and set just after. It stays in scope while the pixels are examined.
    const JobPageImages page(good.script->pages.at(0));
    ASSERT_NE(drawing.image->pixels(), nullptr);
    EXPECT_EQ(drawing.image->pixels()->width, 8);
    EXPECT_EQ(drawing.box.y1, 0);
}

// A directory named as an image was "larger than 1 GiB"; a FIFO held the
// host for good.
TEST(ImageWord, AnImageThatIsNotARegularFileIsRefusedWithoutWaiting) {
    TemporaryRoot root;
    const std::string pictures = (root.path() / "pictures").string();
    std::filesystem::create_directory(pictures);
    const std::string fifo = (root.path() / "fifo.pgm").string();
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a reader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {pictures, pictures + " is a directory"},
        {fifo, fifo + " is not a regular file"},
        {"/dev/zero", "/dev/zero is not a regular file"},
    };
    // Each path is tried directly and through a script. The script's message puts its own name,
    // line and the image's name before the same fault, so the path appears twice.
    for (const auto& [path, fault] : cases) {
        EXPECT_EQ(readImageFile(path).error, fault);
        const std::filesystem::path script = root.path() / "job.job";
        std::ofstream(script, std::ios::binary) << "document \"x\"\npage\nimage 0 0 8 1 " << path << "\n";
        EXPECT_EQ(readJobScriptFile(script.string()).error, script.string() + ":3: " + path + ": " + fault);
    }
}

// A file's netpbm rows stream from disk into the DIB, so that a page-sized
// picture's bytes and its DIB are never held whole at once; a header with
// comments longer than the part looked at first is read with the whole file.
TEST(NetpbmFile, AFileGivesWhatItsBytesGive) {
    TemporaryRoot root;
    // 360 bytes serve both shapes below: 40 by 3 pixels of 3 bytes, and 120 by 3 of one.
    std::string rows(3 * 40 * 3, '\0');
    // Since 7 is odd, the values repeat only after 256 bytes. Neighbouring rows therefore differ,
    // and a row that is misplaced or shifted shows up in the comparison.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<char>(i * 7);
    const std::string longComment = "# " + std::string(70 * 1024, 'c') + "\n";
    // The first three files are whole. The others end one byte short, after 10 bytes of samples,
    // and right after the header, so both routes must also agree on the error text.
    const std::string files[] = {
        "P6\n40 3\n255\n" + rows,
        "P5 # grey\n120 3\n255\n" + rows,
        "P5\n" + longComment + "120 3\n255\n" + rows,
        "P5\n120 3\n255\n" + rows.substr(0, rows.size() - 1),
        "P5\n" + longComment + "120 3\n255\n" + rows.substr(0, 10),
        "P5\n120 3\n",
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes.substr(0, 20));
        const std::filesystem::path path = root.path() / "picture.pnm";
        std::ofstream(path, std::ios::binary) << bytes;
        const HostImageReading fromFile = readImageFile(path.string());
        const HostImageReading fromBytes = readNetpbm(bytesOf(bytes));
        EXPECT_EQ(fromFile.error, fromBytes.error);
        // Both must have an image or both lack one before either is dereferenced below.
        ASSERT_EQ(fromFile.image.has_value(), fromBytes.image.has_value());
        if (fromFile.image) {
            EXPECT_EQ(fromFile.image->bits, fromBytes.image->bits);
            EXPECT_EQ(fromFile.image->colours, fromBytes.image->colours);
            EXPECT_EQ(fromFile.image->bitsPerPixel, fromBytes.image->bitsPerPixel);
        }
    }
}

/// Whatever comes back is whole: an image whose bits hold its rows, or a
/// reason.
void expectWhole(const HostImageReading& reading) {
    if (!reading.image) {
        EXPECT_FALSE(reading.error.empty());
        return;
    }
    const HostImage& image = *reading.image;
    EXPECT_GT(image.width, 0);
    EXPECT_GT(image.height, 0);
    // The size must match exactly, padding included: a 9 by 3 bitmap has a 4-byte stride and so 12
    // bytes.
    EXPECT_EQ(image.bits.size(), static_cast<size_t>(image.stride()) * image.height);
}

TEST(ImageFiles, SurviveMutatedFiles) {
    const BYTE grey[64] = {};
    const BYTE map[] = {1, 2, 3, 4, 5, 6};
    const BYTE indices[8] = {0, 1, 1, 0, 1, 0, 0, 1};
    // Every seed is a valid file whose data exactly fills its header's dimensions, so mutations
    // start from input that gets past the first checks. The 9-pixel PBM needs 2 bytes for each of
    // 3 rows, hence 6.
    const std::vector<ImageBytes> seeds = {
        pngOf(8, 8, PNG_FORMAT_GRAY, grey),
        pngOf(8, 1, PNG_FORMAT_RGB_COLORMAP, indices, map, 2),
        bytesOf(std::string("P4\n# c\n9 3\n") + std::string(6, '\x5A')),
        bytesOf(std::string("P5 3 2 65535\n") + std::string(12, '\x7F')),
        bytesOf(std::string("P6\n2 2\n200\n") + std::string(12, '\x33')),
    };
    // The fixed seed makes every run produce the same files, so a failure can be repeated.
    std::mt19937 random(26);
    for (int round = 0; round < 4000; ++round) {
        ImageBytes bytes = seeds[static_cast<size_t>(round) % seeds.size()];
        // Overwrites one to three bytes. The modulo needs a non-empty file, which holds because
        // the cut comes afterwards.
        for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips)
            bytes[random() % bytes.size()] = static_cast<BYTE>(random());
        // About one file in four is cut to a length from 0 to its full size; the + 1 makes the
        // full size possible.
        if (random() % 4 == 0)
            bytes.resize(random() % (bytes.size() + 1));
        // Both readers get every file, whichever format it began as, so each also meets the
        // other's input.
        expectWhole(readNetpbm(bytes));
        expectWhole(readPng(bytes));
    }
}

}  // namespace

/*
 * Checks GPSEmitter's output byte by byte, from single numbers up to whole documents. A test
 * usually passes `written` a lambda that calls setters and then the writing methods, and compares
 * the text that comes back; setters come first because the operators and headers take resolution,
 * orientation and protocol from the emitter's state. Tests that look at the largest flush, or
 * reuse one emitter over several checks, hold a CapturedEmitter instead. Where exact text would
 * prove too little, the output goes through postScriptOf into Ghostscript, which must decode the
 * data or run the pages without a fault.
 */
#include "postscript/ps_emitter.h"

#include "tests/postscript/ps_test_support.h"
#include "tests/support/dsc_checker.h"
#include "tests/support/ghostscript_runner.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Runs `setUp` on the emitter before the header is written, since the header is made from the
// state the setters leave. A non-zero `ctrlD` asks for the leading 0x04 byte.
std::string header(const std::function<void(GPSEmitter&)>& setUp, int ctrlD = 0) {
    return written([&](GPSEmitter& e) {
        setUp(e);
        e.writeDocumentHeader(ctrlD);
    });
}

// A whole document of `pages` pages, as the writer would have it written.
std::string document(const std::function<void(GPSEmitter&)>& setUp, int pages = 1) {
    // Keeps the order a job needs: state, document header, then header, transform and trailer for
    // each page, and the document trailer last. `setUp` runs once, so its settings hold for all
    // the pages.
    return written([&](GPSEmitter& e) {
        setUp(e);
        e.writeDocumentHeader(0);
        for (int page = 0; page < pages; ++page) {
            e.writePageHeader();
            e.pageTransform(false);
            e.writePageTrailer();
        }
        e.writeDocumentTrailer(0);
    });
}

}  // namespace

// ---- numbers ----

TEST(PSEmitterNumbers, RealFormsRoundToFourDecimals) {
    // The signed form keeps a column for the sign, a space where there is no minus; the compact
    // form has none. A null compactForm marks a value that only the signed form can write.
    struct Case {
        float value;
        const char* signedForm;
        const char* compactForm;
    };
    // Values are rounded at the fourth decimal before the form is chosen: 1.99996 becomes 2.0000
    // and is written as a whole number, "2", while 1.5 keeps all four places. Below one the
    // leading zero is dropped, and a negative value that rounds to zero loses its minus, so
    // -0.00004 gives " 0 ".
    const Case cases[] = {
        {1.5f, " 1.5000 ", "1.5000 "},
        {-2.0f, "-2 ", "-2 "},
        {0.0f, " 0 ", "0 "},
        {-0.0f, " 0 ", "0 "},
        {0.25f, " .2500 ", ".2500 "},
        {90.0f, " 90 ", "90 "},
        {72.0f / 600.0f, " .1200 ", ".1200 "},
        {-72.0f / 600.0f, "-.1200 ", "-.1200 "},
        {0.0005f, " .0005 ", ".0005 "},
        {0.00004f, " 0 ", "0 "},
        {-0.00004f, " 0 ", "0 "},
        {1.99996f, " 2 ", "2 "},
        {12.0625f, " 12.0625 ", "12.0625 "},
        {32767.0f, " 32767 ", "32767 "},
        {40000.5f, " 40000.5000 ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(written([&](GPSEmitter& e) { EXPECT_EQ(e.writeReal(c.value), 0); }), c.signedForm);
        if (c.compactForm) {
            EXPECT_EQ(written([&](GPSEmitter& e) { EXPECT_EQ(e.writeRealOperand(c.value), 0); }), c.compactForm);
        }
    }
}

// A value that cannot be written leaves a PostScript comment in the job instead of a number, and
// the caller learns of it from kFormatError.
TEST(PSEmitterNumbers, ValuesWithoutAFormWriteTheErrorCommentAndAnswerSix) {
    const std::string comment = "\r\n%% PSLIB error in converting GReal to asc\r\n";
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float value : {nan, inf, -inf}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(written([&](GPSEmitter& e) { EXPECT_EQ(e.writeReal(value), GPSEmitter::kFormatError); }), comment);
        EXPECT_EQ(written([&](GPSEmitter& e) { EXPECT_EQ(e.writeRealOperand(value), GPSEmitter::kFormatError); }),
                  comment);
    }
    // The compact form stops short of 32768 in size. 32767.99999f belongs here because a float
    // just under 32768 moves in steps of about 0.002, so the literal is already 32768.
    for (const float value : {32768.0f, -32768.0f, 32767.99999f, 1e9f}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(written([&](GPSEmitter& e) { EXPECT_EQ(e.writeRealOperand(value), GPSEmitter::kFormatError); }),
                  comment);
    }
    // The first operand has gone out by the time the second fails, so "1 " stays in front of the
    // comment, and the operator's name is not written after it.
    EXPECT_EQ(written([&](GPSEmitter& e) { EXPECT_EQ(e.scale(1.0f, nan), GPSEmitter::kFormatError); }),
              "1 " + comment) << "an operator stops at its first failing operand";
}

TEST(PSEmitterNumbers, WholeNumbersOfEveryLengthAndSignAreWrittenAsTheLibraryWritesThem) {
    std::vector<LONG> values = {0, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()};
    // Powers of ten and their neighbours are where the digit count changes: 999, 1000 and 1001 for
    // power 1000. The counter is long long because it reaches 10000000000 before the loop ends,
    // beyond a 32-bit LONG; the largest value kept, 2000000000, still fits.
    for (long long power = 1; power <= 1000000000; power *= 10)
        for (const long long value : {power - 1, power, power + 1, 2 * power})
            for (const long long sign : {1, -1})
                values.push_back(static_cast<LONG>(sign * value));
    for (const LONG value : values) {
        SCOPED_TRACE(value);
        // The longest value, -2147483648, takes 11 characters. to_chars writes no terminating
        // null, so the string is built from the start and the end pointer it returns.
        char digits[16];
        const std::string expected(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        EXPECT_EQ(written([&](GPSEmitter& e) { EXPECT_EQ(e.writeInt(value), 0); }), expected + " ");
        EXPECT_EQ(written([&](GPSEmitter& e) { e.moveTo(-12, value); }), "-12 " + expected + " Q\r\n");
    }
}

// An operator whose words would not surely fit the buffer's rest is made
// aside; either way the job gets the same text, and no flush passes the
// buffer's size.
TEST(PSEmitterNumbers, OperatorsNearTheBufferEndKeepTheirText) {
    // Leaves from 400 bytes down to 1 free, in steps of 7. The segment's text is 24 bytes long, so
    // the last four fills, with 22, 15, 8 and 1 bytes free, cannot take it whole, while the early
    // ones have ample room.
    for (size_t filled = GPSEmitter::kBufferSize - 400; filled <= GPSEmitter::kBufferSize; filled += 7) {
        SCOPED_TRACE(filled);
        CapturedEmitter captured;
        const std::string before(filled, 'x');
        captured.emitter.writeText(before);
        captured.emitter.segment(GPoint{-32768, 32767}, GPoint{1234, -5});
        captured.emitter.lineWidth(12);
        EXPECT_EQ(captured.text(), before + "-32768 32767 1234 -5 X\r\n12 V\r\n");
        EXPECT_LE(captured.sink.largestFlush, size_t{GPSEmitter::kBufferSize});
    }
}

// ---- operators ----

TEST(PSEmitterOperators, EachWritesItsOperandsAndName) {
    // `write` runs on a new emitter for each case, so a setter called in one case cannot affect
    // the next.
    struct Case {
        const char* name;
        std::function<void(GPSEmitter&)> write;
        std::string text;
    };
    // Serves both as the dash pattern and as the x advances of the two codes in "Hi".
    const SHORT dashes[] = {3, 2};
    const BYTE paletteBytes[] = {0x00, 0xFF};
    const BYTE hi[] = {'H', 'i'};
    // Operands need not come out as they went in. Rectangles go in as left, top, right, bottom and
    // come out as width, height, left, top: 10, 20, 110, 70 gives "100 50 10 20". The raster
    // operation keeps only its low byte: 0x1CC becomes 0xCC, which is 204.
    const Case cases[] = {
        {"painted rectangle", [](GPSEmitter& e) { e.rectangle(10, 20, 110, 70, 1); }, "100 50 10 20 B\r\n"},
        {"rectangle in a path", [](GPSEmitter& e) { e.rectangle(10, 20, 110, 70, 0); }, "100 50 10 20 BP\r\n"},
        {"arc", [](GPSEmitter& e) { e.arc(GRect{0, 0, 100, 100}, GPoint{100, 50}, GPoint{0, 50}, 1); },
         "1 a 100 50 0 50 0 0 100 100 b A\r\n"},
        {"pie", [](GPSEmitter& e) { e.pie(GRect{0, 0, 10, 10}, GPoint{10, 5}, GPoint{0, 5}); },
         "10 5 0 5 0 0 10 10 b AA\r\n"},
        {"ellipse", [](GPSEmitter& e) { e.ellipse(GRect{1, 2, 3, 4}); }, "1 2 3 4 b D\r\n"},
        {"round rectangle", [](GPSEmitter& e) { e.roundRectangle(GRect{1, 2, 3, 4}, 5, 6); },
         "1 2 3 4 b 5 6 d AB\r\n"},
        {"dash", [&](GPSEmitter& e) { e.dash(dashes, 2); }, "[3 2 ]W\r\n"},
        {"no dash values", [&](GPSEmitter& e) { e.dash(dashes, 0); }, "[]W\r\n"},
        {"solid dash", [](GPSEmitter& e) { e.solidDash(); }, "[]W\r\n"},
        {"clip rectangle", [](GPSEmitter& e) { e.clipRectangle(10, 20, 110, 70, 1); }, "1 e 100 50 10 20 CB\r\n"},
        {"palette", [&](GPSEmitter& e) { e.palette(1, 8, paletteBytes, 2); }, "1 8 <00FF>AL\r\n"},
        {"image", [](GPSEmitter& e) { e.beginImage(1, 8, 100, 50, 200, 100); },
         "1 h 8 i 100 j 50 k 200 100 g AP\r\n"},
        {"raster operation", [](GPSEmitter& e) { e.rop(0x1CC); }, "204 R3\r\n"},
        {"image block in hexadecimal", [](GPSEmitter& e) {
             // The length is emitter state, not an argument of imageBlock, so it must be set
             // first. The fourth operand of AQ is 1 here and 0 under the binary protocol, which
             // tells the procedure how the data that follows is written.
             e.setDataLength(120);
             e.imageBlock(0, 10, 1);
         },
         "0 10 1 1 AQ\r\n120 l "},
        {"binary image block", [](GPSEmitter& e) {
             // Under the binary protocol the block's length line ends with CR LF, where the
             // hexadecimal block and the binary band end with a space.
             e.setBinaryProtocol(1);
             e.setDataLength(120);
             e.imageBlock(0, 10, 1);
         },
         "0 10 1 0 AQ\r\n120 l\r\n"},
        {"binary image band", [](GPSEmitter& e) {
             e.setBinaryProtocol(1);
             e.setDataLength(7);
             e.imageBand(10, 5, 2);
         },
         "10 5 2 0 AN\r\n7 l "},
        {"rotate", [](GPSEmitter& e) { e.rotate(90.0f); }, "90 AD\r\n"},
        {"text, 8-bit codes", [&](GPSEmitter& e) { e.showText(hi, {}, {}, {}, 3); }, "\r\n<4869>  3  SH\r\n"},
        {"text with x advances", [&](GPSEmitter& e) { e.showText(hi, {}, dashes, {}, 3); },
         "\r\n<4869> [3 2 ] 3  XS\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.write), c.text);
    }
}

TEST(PSEmitterOperators, PageTransformFollowsOrientationAndResolution) {
    struct Case {
        BYTE orientation;
        int custom;
        bool inForm;
        std::string text;
    };
    // The page stays 612 by 792 throughout. Orientations 1 and 3 exchange the sides, so
    // orientation 1 moves the origin by 612, not 792; with the custom flag they rotate by 90 or
    // 270 degrees and move nothing. The scale is 72/600 = .1200, negative in y because device rows
    // run downwards. In a form, pdFormSpace's matrix takes the place of AF.
    const Case cases[] = {
        {0, 0, false, "AF\r\n0 792 AE\r\n.1200 -.1200 AC\r\n"},
        {1, 0, false, "AF\r\n0 612 AE\r\n.1200 -.1200 AC\r\n"},
        {1, 1, false, "AF\r\n90 AD\r\n.1200 -.1200 AC\r\n"},
        {2, 0, false, "AF\r\n612 0 AE\r\n180 AD\r\n.1200 -.1200 AC\r\n"},
        {3, 0, false, "AF\r\n792 0 AE\r\n180 AD\r\n.1200 -.1200 AC\r\n"},
        {3, 1, false, "AF\r\n270 AD\r\n.1200 -.1200 AC\r\n"},
        {0, 0, true, "pdFormSpace setmatrix\r\n0 792 AE\r\n.1200 -.1200 AC\r\n"},
    };
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: 31 is orientation 3 with the
        // custom flag, and 100 is orientation 0 in a form.
        SCOPED_TRACE(static_cast<int>(c.orientation) * 10 + c.custom + (c.inForm ? 100 : 0));
        EXPECT_EQ(written([&](GPSEmitter& e) {
                      e.setResolution(600, 600);
                      e.setOrientation(c.orientation);
                      e.setCustomSizeOrientation(c.custom);
                      e.setPageSize(612, 792);
                      e.pageTransform(c.inForm);
                  }),
                  c.text);
    }
}

// 72/600 written as .1199 drew every page 0.08% small.
TEST(PSEmitterOperators, PageScaleIsRoundedNotTruncated) {
    const std::string text = written([](GPSEmitter& e) {
        e.setResolution(600, 600);
        e.setPageSize(612, 792);
        e.pageTransform(false);
    });
    EXPECT_NE(text.find(".1200 -.1200 AC"), std::string::npos) << text;
}

// ---- encodings ----

TEST(PSEmitterEncodings, BinaryDataAndPassThroughAreQuotedUnderTheBinaryProtocol) {
    // Holds three control bytes, a letter and a byte above 0x7F, to show which of them get quoted.
    const BYTE data[] = {0x04, 0x41, 0x01, 0x1B, 0x80};
    // A quoted byte becomes 0x01 followed by the byte with bit 0x40 flipped: 0x04 gives 01 44, and
    // 0x01 itself gives 01 41. The letter 0x41 and 0x80 pass unchanged.
    const std::string quoted("\x01\x44\x41\x01\x41\x01\x5B\x80", 8);
    EXPECT_EQ(written([&](GPSEmitter& e) {
                  e.setBinaryProtocol(1);
                  e.writeData(data, sizeof data);
              }),
              quoted);
    EXPECT_EQ(written([&](GPSEmitter& e) {
                  e.setBinaryProtocol(1);
                  e.writePassThrough(data, sizeof data);
              }),
              quoted);
    // Without the binary protocol, pass-through data keeps every byte as it is, control bytes
    // included.
    EXPECT_EQ(written([&](GPSEmitter& e) { e.writePassThrough(data, sizeof data); }),
              std::string(reinterpret_cast<const char*>(data), sizeof data));
}

TEST(PSEmitterEncodings, Ascii85WritesZeroGroupsAsZAndPadsTheLastGroup) {
    // Five bytes make one full group and one left over. The full group of zeros shortens to "z";
    // the single byte is padded with zeros to "!!!!!" and cut to its first two digits, "!!", since
    // "z" may stand only for four real bytes.
    const BYTE zeros[5] = {};
    EXPECT_EQ(written([&](GPSEmitter& e) {
                  e.setAscii85(1);
                  e.beginData(GPSEmitter::DataKind::kAscii85, 1);
                  e.writeData(zeros, 5);
                  e.endData(0, 1);
              }),
              "\r\n<~z!!~>\r\n");
}

TEST(PSEmitterEncodings, HexLinesHoldSeventyEightAndSeventySixDigits) {
    const std::vector<BYTE> bytes(100, 0xAB);
    // 100 bytes make 200 digits. The first break is at offset 78, the next line starts at 80 after
    // the CR LF, and so the second break is at 158.
    const std::string run = written([&](GPSEmitter& e) { e.writeHexRun(bytes.data(), bytes.size()); });
    EXPECT_EQ(run.find("\r\n"), 78u);
    EXPECT_EQ(run.find("\r\n", 80), 80u + 78u);
    const std::vector<WORD> values(40, 0x1234);
    const std::string string16 = written([&](GPSEmitter& e) { e.writeHexString16(values.data(), values.size()); });
    // The opening "<" takes one place before the digits, so the first break is at 77. 76 digits
    // are 19 whole four-digit values, so no value is split between lines.
    EXPECT_EQ(string16.find("\r\n"), 1u + 76u);
    EXPECT_EQ(string16.substr(string16.size() - 2), "> ");
}

// Two runs of every byte value after a line of odd length: the buffer
// fills in the middle of a line and of a pair's place, and the second run
// goes on with the first one's line.
TEST(PSEmitterEncodings, HexRunsKeepTheirLinesAcrossFlushesAndCalls) {
    // 7 has no factor in common with 256, so each block of 256 bytes holds every byte value once,
    // and adding i / 256 shifts the sequence from block to block.
    std::vector<BYTE> bytes(9001);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + i / 256);
    CapturedEmitter captured;
    // Three characters put every digit pair at an odd offset in the buffer. They do not count
    // towards the first hexadecimal line, which still holds 78 digits.
    EXPECT_EQ(captured.emitter.writeText("abc"), 0);
    EXPECT_EQ(captured.emitter.writeHexRun(bytes.data(), 5000), 0);
    // The first run ends 8 bytes into a line, as 5000 = 128 * 39 + 8, so this call must add 31
    // bytes before it breaks. The emitter therefore has to remember the place in the line between
    // calls.
    EXPECT_EQ(captured.emitter.writeHexRun(bytes.data() + 5000, bytes.size() - 5000), 0);
    EXPECT_EQ(captured.emitter.flush(), 0);

    std::string expected = "abc";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < bytes.size(); ++i) {
        expected += kDigits[bytes[i] >> 4];
        expected += kDigits[bytes[i] & 15];
        if (i % 39 == 38)
            expected += "\r\n";
    }
    EXPECT_EQ(captured.text(), expected);
    EXPECT_LE(captured.sink.largestFlush, size_t{GPSEmitter::kBufferSize});
}

TEST(PSEmitterEncodings, TwentyThousandBytesNeverOverrunTheBuffer) {
    CapturedEmitter captured;
    const std::string text(20000, 'x');
    EXPECT_EQ(captured.emitter.writeText(text), 0);
    // Every byte is one that gets quoted, so the data doubles on its way out: 20000 bytes become
    // 40000, added to the 20000 of plain text written before.
    std::vector<BYTE> data(20000, 0x04);
    captured.emitter.setBinaryProtocol(1);
    EXPECT_EQ(captured.emitter.writeData(data.data(), data.size()), 0);
    EXPECT_EQ(captured.text().size(), 20000u + 40000u);
    EXPECT_LE(captured.sink.largestFlush, size_t{GPSEmitter::kBufferSize});

    // With no sink, both the write and the later flush answer kNoSink instead of dropping the text
    // silently.
    GPSEmitter noSink(nullptr);
    EXPECT_EQ(noSink.writeText(text), GPSEmitter::kNoSink);
    EXPECT_EQ(noSink.flush(), GPSEmitter::kNoSink);
}

// Each encoding's data, read back through Ghostscript's own decoding
// filters, is the data written.
TEST(PSEmitterEncodings, RandomBlocksComeBackEqualThroughGhostscriptDecodeFilters) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(41);
    struct Case {
        const char* name;
        GPSEmitter::DataKind kind;
    };
    const Case cases[] = {{"hex", GPSEmitter::DataKind::kHex},
                          {"ascii85", GPSEmitter::DataKind::kAscii85},
                          {"binary", GPSEmitter::DataKind::kBinary}};
    for (const Case& c : cases) {
        // Covers no data, less than one Ascii85 group, exactly one group, and lengths that leave a
        // single byte over: 977 and 9001 are both one more than a multiple of four.
        for (const size_t size : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{977}, size_t{9001}}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size));
            std::vector<BYTE> data(size);
            // About a third of the bytes are forced to zero, so roughly one group in 81 is all
            // zeros and goes out as "z"; evenly spread bytes would hardly ever make one.
            for (BYTE& byte : data)
                byte = static_cast<BYTE>(random() % 3 == 0 ? 0 : random());
            // Hexadecimal and Ascii85 data carry their own end mark. Raw bytes have none, so the
            // binary filter is told how many to read.
            const std::string filter = c.kind == GPSEmitter::DataKind::kHex       ? "/ASCIIHexDecode filter"
                                       : c.kind == GPSEmitter::DataKind::kAscii85 ? "/ASCII85Decode filter"
                                                                                  : std::to_string(size) +
                                                                                        " () /SubFileDecode filter";
            const std::string text = written([&](GPSEmitter& e) {
                e.setBinaryProtocol(c.kind == GPSEmitter::DataKind::kBinary);
                e.setAscii85(c.kind == GPSEmitter::DataKind::kAscii85);
                // The data follows the loop that reads it; the rest of the
                // program resumes after the data's end.
                e.writeText("%!PS\n/out (%stdout) (w) file /ASCIIHexEncode filter def\n/buf 4096 string def\n"
                            "/in currentfile " + filter + " def\n"
                            "{in buf readstring exch out exch writestring not {exit} if} loop\n");
                e.beginData(c.kind, 0);
                // In three pieces, so that groups and pending bytes cross calls.
                const size_t third = size / 3;
                // 977 bytes go as 325, 325 and 327. As 325 is not a multiple of four, the first
                // two calls leave a group open for the next; for sizes 0 and 1 these two calls
                // pass no bytes at all.
                e.writeData(data.data(), third);
                e.writeData(data.data() + third, third);
                e.writeData(data.data() + 2 * third, size - 2 * third);
                e.endData(0, 1);
                e.writeText("out closefile\n");
            });
            // The switch to the binary protocol is normally written by the document header, which
            // this fragment does not have, so the two bytes are put in front by hand.
            const GhostscriptRun run = runGhostscript(postScriptOf(c.kind == GPSEmitter::DataKind::kBinary
                                                                       ? "\x01M" + text
                                                                       : text));
            ASSERT_EQ(run.fault(), "");
            std::string hex;
            // Only the text before the probe's mark is the program's own output. Line breaks and
            // the encoder's end mark are skipped, and letters are raised to capitals, so that
            // digits alone are compared.
            for (const char ch : run.output.substr(0, run.output.find("%%[Probe: ")))
                if (std::isxdigit(static_cast<unsigned char>(ch)))
                    hex += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            std::string expected;
            for (const BYTE byte : data) {
                static constexpr char kDigits[] = "0123456789ABCDEF";
                expected += kDigits[byte >> 4];
                expected += kDigits[byte & 15];
            }
            EXPECT_EQ(hex, expected);
        }
    }
}

// ---- the frame ----

TEST(PSEmitterFrame, AnEmptyTitleReadsUntitledDocument) {
    EXPECT_NE(header([](GPSEmitter&) {}).find("%%Title: Untitled Document\r\n"), std::string::npos);
}

// A CR or LF in the name ended the comment and ran the rest as PostScript.
TEST(PSEmitterFrame, TitleControlCharactersAreBlankedAndTheLineCutAt255Bytes) {
    // The explicit length 7 keeps the null byte, at which a plain C string would end, and the "d"
    // after it.
    const std::string text = header([](GPSEmitter& e) { e.setTitle(std::string("a\rb\nc\0d", 7) + std::string(1000, 'x')); });
    const size_t at = text.find("%%Title: ");
    const size_t end = text.find("\r\n", at);
    EXPECT_EQ(text.substr(at, 16), "%%Title: a b c d");
    // The 255 bytes leave out the CR LF. "%%Title: " takes 9 of them, so 246 characters of the
    // name remain: the 7 at its start and 239 of the x's.
    EXPECT_EQ(end - at, 255u);
}

TEST(PSEmitterFrame, CtrlDFlagsPutTheByteAtBothEnds) {
    const std::string text = written([](GPSEmitter& e) {
        e.writeDocumentHeader(1);
        e.writePageHeader();
        e.writePageTrailer();
        e.writeDocumentTrailer(1);
    });
    EXPECT_EQ(text.substr(0, 15), "\x04%!PS-Adobe-3.0");
    EXPECT_EQ(text.substr(text.size() - 8), "%%EOF\r\n\x04");
}

TEST(PSEmitterFrame, TheBinaryProtocolSwitchFollowsTheCtrlD) {
    // The Ctrl-D stands bare because it comes before the switch; once the protocol is on, a 0x04
    // in data is quoted as two bytes.
    EXPECT_EQ(header([](GPSEmitter& e) { e.setBinaryProtocol(1); }, 1).substr(0, 17), "\x04\x01M%!PS-Adobe-3.0");
}

// Without a setpagedevice block after it, the check's "cleartomark" fused
// with the procedure-set name that follows.
TEST(PSEmitterFrame, TheLevelCheckEndsItsLine) {
    const std::string text = written([](GPSEmitter& e) {
        e.setErrorHandler(0);
        e.writePageHeader();  // takes the page-device block that would follow the check
        e.writeDocumentHeader(0);
    });
    EXPECT_NE(text.find("compatible printer) show}if\r\n} stopped cleartomark\r\nZQ_Standard_Proc begin\r\n"),
              std::string::npos)
        << text;
}

// Setting a page size equal to the last one writes nothing, so page 3 has no block. Setting the
// resolution writes it again even when the value is the same, as page 4 shows.
TEST(PSEmitterFrame, PageDeviceEntriesGoOutOnceEachChange) {
    CapturedEmitter captured;
    GPSEmitter& e = captured.emitter;
    e.setResolution(600, 600);
    e.writeDocumentHeader(0);
    e.writePageHeader();
    e.setPageSize(612, 792);
    e.writePageHeader();
    e.setPageSize(612, 792);
    e.writePageHeader();
    e.setResolution(600, 600);
    e.writePageHeader();
    const std::string text = captured.text();
    // The page comments mark where each search starts or ends, so a block written for one page
    // cannot be taken for another's.
    const size_t page2 = text.find("%%Page: 2 2"), page3 = text.find("%%Page: 3 3"), page4 = text.find("%%Page: 4 4");
    EXPECT_EQ(pageDeviceBlock(text), "/HWResolution [600 600]\r\n");
    EXPECT_EQ(pageDeviceBlock(text, page2), "/PageSize [612 792] /ImagingBBox null\r\n");
    EXPECT_EQ(text.substr(page3, page4 - page3).find("setpagedevice"), std::string::npos);
    EXPECT_EQ(pageDeviceBlock(text, page4), "/HWResolution [600 600]\r\n");
}

TEST(PSEmitterFrame, PageSizeOrderFollowsOrientation) {
    const auto size = [](BYTE orientation, int custom) {
        return pageDeviceBlock(written([&](GPSEmitter& e) {
            e.setOrientation(orientation);
            e.setCustomSizeOrientation(custom);
            e.setPageSize(612, 792);
            e.writePageHeader();
        }));
    };
    // Orientation 1 exchanges the sides, 612 by 792 becoming 792 by 612, unless the custom flag is
    // set, which leaves the order as given.
    EXPECT_EQ(size(1, 0), "/PageSize [792 612] /ImagingBBox null\r\n");
    EXPECT_EQ(size(1, 1), "/PageSize [612 792] /ImagingBBox null\r\n");
    EXPECT_EQ(size(0, 0), "/PageSize [612 792] /ImagingBBox null\r\n");
}

TEST(PSEmitterFrame, DuplexTextFollowsModeOrientationAndTumbleOverride) {
    struct Case {
        SHORT mode;
        BYTE orientation;
        bool tumbleOverride;
        const char* text;
    };
    // In these forms the choice is left to the printer: the first branch runs where the dictionary
    // is known, the second elsewhere, and the two differ only in Tumble.
    const char* fieryFalseFirst =
        "userdict /FieryXJdict known {/Duplex true /Tumble false}{/Duplex true /Tumble true} ifelse";
    const char* fieryTrueFirst =
        "userdict /FieryXJdict known {/Duplex true /Tumble true}{/Duplex true /Tumble false} ifelse";
    // Mode 1 tumbles and mode 2 does not in orientation 0, and the override turns mode 1's tumble
    // off. In orientations 1 and 3 the conditional forms appear, though mode 2 with the override
    // gets a plain entry again. Modes 0 and 7 both turn duplex off.
    const Case cases[] = {
        {1, 0, false, "/Duplex true /Tumble true"},  {1, 0, true, "/Duplex true /Tumble false"},
        {1, 1, false, fieryFalseFirst},              {1, 3, true, fieryFalseFirst},
        {2, 0, false, "/Duplex true /Tumble false"}, {2, 1, false, fieryTrueFirst},
        {2, 1, true, "/Duplex true /Tumble false"},  {0, 1, false, "/Duplex false"},
        {7, 0, true, "/Duplex false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.orientation * 10 + c.tumbleOverride);
        const std::string block = pageDeviceBlock(written([&](GPSEmitter& e) {
            e.setOrientation(c.orientation);
            if (c.tumbleOverride)
                e.setTumbleOverride();
            e.setDuplex(c.mode);
            e.writePageHeader();
        }));
        // The CR LF ties the match to the end of the entry. Without it, the plain "/Duplex true
        // /Tumble true" would also be found inside a conditional form, where a brace follows it.
        EXPECT_NE(block.find(std::string(c.text) + "\r\n"), std::string::npos) << block;
    }
}

// "(", ")" and "\" in a media type name ended the string early.
TEST(PSEmitterFrame, MediaTypeNamesAreEscaped) {
    const std::string block = pageDeviceBlock(written([](GPSEmitter& e) {
        e.setMediaType("a(b)c\\d\re");
        e.writePageHeader();
    }));
    // Brackets and the backslash get a backslash in front; the CR becomes \015. PostScript reads
    // up to three octal digits, so writing all three keeps a digit that follows from joining the
    // code.
    EXPECT_EQ(block, "/MediaType (a\\(b\\)c\\\\d\\015e)\r\n");
}

TEST(PSEmitterFrame, ScreenLineCarriesFrequencyAndAngleInTenths) {
    // Returns what stands before " currentscreen" on its line, found by going back to the previous
    // CR LF, or an empty string if the header has no such line.
    const auto screen = [](std::function<void(GPSEmitter&)> setUp) {
        const std::string text = header([&](GPSEmitter& e) {
            e.setRenderingSetup(1);
            setUp(e);
        });
        const size_t end = text.find(" currentscreen");
        return end == std::string::npos ? std::string() : text.substr(text.rfind("\r\n", end) + 2, end - text.rfind("\r\n", end) - 2);
    };
    EXPECT_EQ(screen([](GPSEmitter&) {}), "106.0 45.0");
    // Both setters take tenths: 850 is 85.0 lines per inch and 150 is 15.0 degrees.
    EXPECT_EQ(screen([](GPSEmitter& e) {
                  e.setScreenFrequency(850);
                  e.setScreenAngle(150);
              }),
              "85.0 15.0");
}

TEST(PSEmitterFrame, TheTrailerClosesBothProcedureSetsAndGivesTheLargestPage) {
    // The size is set with the longer side first, yet the trailer's box is expected as 595 by 842.
    const std::string text = document([](GPSEmitter& e) { e.setPageSize(842, 595); }, 2);
    const std::string trailer = text.substr(text.find("%%Trailer"));
    EXPECT_NE(trailer.find("%%BoundingBox: 0 0 595 842\r\n"), std::string::npos) << trailer;
    EXPECT_NE(trailer.find("end\r\nend\r\n%%Pages: 2\r\n"), std::string::npos) << trailer;
    EXPECT_NE(trailer.find("%%+ procset ZQ_Standard_Proc 1.0 0\r\n%%+ procset MS_Win35_Proc 3 1\r\n"),
              std::string::npos);
}

TEST(PSEmitterFrame, OpeningAProcedureSetTwiceBeginsItOnce) {
    const std::string text = written([](GPSEmitter& e) {
        e.openProcSet(0);
        e.openProcSet(0);
        e.closeProcSet(1);
    });
    EXPECT_EQ(text.find("ZQ_Standard_Proc begin\r\n"), text.rfind("ZQ_Standard_Proc begin\r\n"));
    // Starts after %%EndResource so that an "end" inside the procedure set's own text is not
    // counted. Closing set 1, which was never opened, must write no "end", as that would take a
    // dictionary off the stack that the set had not put there.
    EXPECT_EQ(text.find("end\r\n", text.find("%%EndResource")), std::string::npos);
    std::string name;
    CapturedEmitter captured;
    EXPECT_EQ(captured.emitter.procSetName(3, name), GPSEmitter::kUnknownProcSet);
    EXPECT_EQ(name, "");
}

// Every frame the emitter writes is a document Ghostscript runs, page for
// page, and the structuring conventions accept.
TEST(PSEmitterFrame, DocumentsRunInGhostscriptAndPassTheConventions) {
    struct Case {
        const char* name;
        std::function<void(GPSEmitter&)> setUp;
        int pages;
    };
    const Case cases[] = {
        {"plain", [](GPSEmitter&) {}, 1},
        {"every entry and option", [](GPSEmitter& e) {
             e.setTitle("Report (draft) \\ 1");
             e.setErrorHandler(1);
             e.setRenderingSetup(1);
             e.setDeferredMediaSelection(1);
             e.setResolution(600, 600);
             e.setPreRenderingEnhance(2);
             e.setOrientation(1);
             e.setPageSize(612, 792);
             e.setMediaType("Plain (recycled)");
             e.setManualFeed(1);
             e.setMediaPosition(3);
             e.setNumCopies(2);
             e.setCollate(1);
             e.setDuplex(2);
             e.setPostRenderingEnhance(4);
             e.setSaverix(1);
             e.setExtendedPrintArea(1);
             e.setProcessColorModel(1);
             e.setNegativePrint(1);
             e.setMirror(1);
             e.setSetupFragment1("<< /Policies << /PageSize 3 >> >> setpagedevice");
             // The open bracket would swallow the rest of the document as a string if the fragment
             // were written bare. The stray ")" and "{" among the colour fragments test the same
             // thing: a broken fragment must not stop the pages after it.
             e.setSetupFragment2("(unbalanced ( \\ setup");
             e.setColorControlFragments({"1 pop", "", ")", "{", "2 2 add pop", "/x 1 def"});
         }, 3},
        {"binary protocol", [](GPSEmitter& e) { e.setBinaryProtocol(1); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string job = document(c.setUp, c.pages);
        const std::string program = postScriptOf(job);
        EXPECT_EQ(dscFault(program), "");
        const GhostscriptRun run = runGhostscript(program);
        EXPECT_EQ(run.fault(), "");
        // The full case also asks for two copies, but the count expected is 3, the pages written.
        EXPECT_EQ(run.pages, c.pages);
    }
}

// PCL 5e soft fonts: the records of fonts the printer does not hold, their
// headers and characters in the published soft-font formats, downloaded
// once per job and charged to the printer-memory budget.

#include "pcl5e/pcl5e.h"

#include "fonts/code_types.h"
#include "fonts/scaled_font.h"
#include "fonts/sfnt_tag.h"
#include "fonts/text_string.h"
#include "fonts/tt_font.h"
#include "framework/services/buffer.h"
#include "pcl5e/pcl5e_downloaded_font.h"
#include "pcl5e/soft_font_format.h"

#include <algorithm>
#include <cstdio>
#include <memory>

using softfont::Bytes;
using softfont::GlobalTable;

namespace {

constexpr DWORD kCharacterBudget = 250;  // bytes reserved per TrueType character
constexpr WORD kComponentCode = 65535;
// Codes are 16-bit, so a glyph mark never meets a code mark in the set: glyph 5 is marked as
// 65541, code 5 as 5.
constexpr DWORD kGlyphMarkBase = 65536;  // glyph indices share the record's set above the codes
constexpr size_t kBitmapDescriptorSize = 16;
// Descriptor, data size and glyph index before a TrueType glyph's data, the
// reserved byte and checksum after.
constexpr size_t kTrueTypeCharacterOverhead = 10;
constexpr WORD kMaxBitmapCapacity = 1024;
constexpr size_t kPanoseAt = 32;
constexpr size_t kPanoseLength = 10;

// The tables of the global TrueType data, in directory order; "gdir" is
// always there, the four of `kRequired` must be.
constexpr DWORD kGlobalTables[] = {kTableCvt, kTableFpgm, kTableGdir, kTableHead, kTableHhea,
                                   kTableHmtx, kTableMaxp, kTablePrep, kTableVhea, kTableVmtx};
// Checked through hasRequiredTables(), because globalTables() merely leaves out a table whose
// length is 0 and would not report it.
constexpr DWORD kRequired[] = {kTableHead, kTableHhea, kTableHmtx, kTableMaxp};

// Copies a table out of the font's buffer. The smaller of the reported length and the buffer's own
// length is taken, so the copy never runs past the data. A failed read gives an empty vector,
// which callers test by size or emptiness.
std::vector<BYTE> readTable(const GTTFont& font, DWORD index) {
    std::unique_ptr<GBuffer> buffer;
    const DWORD length = font.readTableAt(index, 1, buffer);
    if (!buffer || !buffer->data())
        return {};
    return std::vector<BYTE>(buffer->data(), buffer->data() + std::min(length, buffer->length()));
}

bool hasRequiredTables(const GTTFont& font) {
    return std::all_of(std::begin(kRequired), std::end(kRequired),
                       [&](DWORD index) { return font.tableLengthAt(index) != 0; });
}

/// The tables of the global data; empty when a required one cannot be read.
std::vector<GlobalTable> globalTables(const GTTFont& font) {
    std::vector<GlobalTable> tables;
    for (DWORD index : kGlobalTables) {
        // The directory entry goes in without data. It also keeps a successful result from being
        // empty, so callers can take an empty vector as failure.
        if (index == kTableGdir) {
            tables.push_back({kTableTags[kTableGdir], {}});
            continue;
        }
        // An absent table is skipped, but one that has a length and then yields no data fails the
        // whole set, even when it is not among the required ones.
        if (font.tableLengthAt(index) == 0)
            continue;
        std::vector<BYTE> data = readTable(font, index);
        if (data.empty())
            return {};
        tables.push_back({kTableTags[index], std::move(data)});
    }
    return tables;
}

/// The space's advance, for a font whose PCLT table gives no pitch.
WORD spacePitch(const GTTFont& font) {
    const WORD glyph = softfont::spaceGlyph(readTable(font, kTableCmap));
    return softfont::advanceWidth(readTable(font, kTableHhea), readTable(font, kTableHmtx), glyph);
}

WORD clampToWord(LONG value) {
    return static_cast<WORD>(std::clamp<LONG>(value, 0, 0xFFFF));
}

// Capacity in blocks of 256 codes, rounded up, with at least one block: 0 and 255 give 1, 257
// gives 2, 1024 gives 4.
LONG pageCount(LONG capacity) {
    return capacity < 256 ? 1 : (capacity + 255) / 256;
}

// Adds one more unit to the estimate as soon as the capacity reaches 256. Capacity 256 thus costs
// 1 + 1 units and 257 costs 2 + 1, while 255 costs just 1.
LONG multiPageFlag(LONG capacity) {
    return capacity < 256 ? 0 : 1;
}

/// The bitmap descriptor of a page font (`format` 20 with `symbolSet`) or
/// of a bitmap soft font (20, or 16 for two-byte codes).
std::vector<BYTE> bitmapHeader(const GScaledFont& font, int format, LONG fontType, WORD symbolSet, BYTE typeface,
                               WORD lastCode) {
    GFontDescriptionRecord description;
    font.description(description);
    // The fallback keeps the division below from dividing by zero when the description carries no
    // vertical resolution.
    const LONG resolution = description.yResolution > 0 ? description.yResolution : 600;
    // The em height in dots becomes whole points, then 1200ths of an inch in the height field. An
    // emHeight of 99 at 600 dpi gives 100 * 72 / 600 = 12 points, written as 12 * 1200 / 72 = 200.
    // Both divisions round down.
    const LONG points = (LONG{description.emHeight} + 1) * 72 / resolution;
    const bool long16 = format == 16;
    Bytes out;
    // The descriptor size counts its own two bytes and must equal the bytes written before any
    // segment. Both layouts share the first 64 bytes; format 20 adds two resolution words for 68,
    // format 16 adds eight bytes for 72. Changing a field's width means changing this number too.
    out.word(long16 ? 72 : 68);
    out.byte(static_cast<BYTE>(format));
    out.byte(static_cast<BYTE>(fontType));
    out.zeros(2);
    out.word(static_cast<WORD>(description.ascent));
    out.word(static_cast<WORD>(description.maxCharWidth));
    out.word(static_cast<WORD>(description.emHeight + description.internalLeading));
    out.byte(0);
    out.byte(1);
    out.word(symbolSet);
    out.word(108);
    out.word(clampToWord(points * 1200 / 72));
    out.zeros(4);
    out.byte(softfont::strokeWeight(description.weight));
    out.byte(typeface);
    out.byte(240);
    out.byte(0);
    out.byte(2);
    out.byte(0);
    out.byte(249);
    out.zeros(7);
    out.word(lastCode);
    out.zeros(8);
    out.name16(font.faceName().view());
    if (long16) {
        out.zeros(6);
        out.byte(254);
        out.byte(0);
        // Format 16 has no resolution words in its fixed part, so the two values travel in a
        // segment after it.
        Bytes resolutions;
        resolutions.word(static_cast<WORD>(description.xResolution));
        resolutions.word(static_cast<WORD>(description.yResolution));
        out.segment("BR", resolutions.vector(), true);
        out.finishSegments(true);
    } else {
        out.word(static_cast<WORD>(description.xResolution));
        out.word(static_cast<WORD>(description.yResolution));
    }
    return std::move(out.vector());
}

}  // namespace

// ---- records ----

GPcl5eDownloadedFontRef* GPcl5e::createDownloadRecord(GFont& font, LONG codeType) {
    // Bit 2 of the font type offers TrueType data and bit 1 offers bitmaps. TrueType is tried
    // first; a font that cannot go that way and has no bitmap bit gets no record, so callers must
    // expect null.
    const LONG technology = font.fontType();
    const auto* trueType = (technology & 2) ? dynamic_cast<const GTTFont*>(&font) : nullptr;
    // Without two-byte sizes a header cannot carry global data of more
    // than 65535 bytes: such a font goes as bitmaps.
    if (trueType && !hasCapability(0) && softfont::globalTrueTypeDataSize(globalTables(*trueType)) > 0xFFFF)
        trueType = nullptr;
    if (!trueType && !(technology & 1))
        return nullptr;
    auto* reference = new GPcl5eDownloadedFontRef(this);
    char number[16];
    std::snprintf(number, sizeof number, trueType ? "%dTT" : "%dBM", static_cast<int>(takeFontNameNumber()));
    // The running number keeps the names of two records apart even when the face name is the same,
    // as in "7TT" and "8BM" before one face.
    reference->setName(RWCString(std::string(number) + font.faceName().str()));
    reference->setKind(trueType ? GDownloadedFont::kTrueTypeData : GDownloadedFont::kBitmapGlyphs);
    reference->setWriterMode(codeType);
    font.setDownloadedFont(reference);
    if (trueType) {
        if (!downloadTrueTypeFont(*trueType, *reference)) {
            // Capacity 0 marks the font as undeliverable: downloadTrueTypeCharacters() returns at
            // once on it. The record still exists and is still returned. The stamp is taken here
            // because a header that fails returns before taking its own.
            reference->pcl().setCapacity(0);
            reference->setStamp(takeFontStamp());
        }
    } else {
        const GScaleFactors scale = pageScale();
        downloadBitmapFontHeader(GScaledFont(font, scale.x, scale.y), *reference);
    }
    // The list receives a clone, while the font and the caller hold the reference created above.
    fontList().add(font.metrics(), font.renderingValues(), reference->clone());
    return reference;
}

// ---- TrueType ----

// A download deleted to make room goes out again as it first did: the
// default character is what the printer prints for a code the font lacks.
int GPcl5e::downloadTrueTypeFont(const GTTFont& font, GPcl5eDownloadedFontRef& record) {
    // Both failures of the header come before anything is sent or charged, so a return of 0 leaves
    // the record's byte count as it was.
    if (!downloadTrueTypeHeader(font, record))
        return 0;
    downloadInitialGlyphs(font, record);
    return 1;
}

int GPcl5e::downloadTrueTypeHeader(const GTTFont& font, GPcl5eDownloadedFontRef& record) {
    if (!hasRequiredTables(font))
        return 0;
    const std::vector<GlobalTable> tables = globalTables(font);
    const std::vector<BYTE> head = readTable(font, kTableHead);
    // The head table is read below up to the word at offset 42, and a table shorter than the full
    // 54 bytes is refused. These checks must stay ahead of makeRoom() and the first send().
    if (tables.empty() || head.size() < 54)
        return 0;
    // The same capability selects the format byte, the extra segments, the width of segment sizes
    // and the last code. They must change together, or the printer would read the segments with
    // the wrong layout.
    const bool longSizes = hasCapability(0);
    const std::vector<BYTE> os2 = font.tableLengthAt(kTableOS2) ? readTable(font, kTableOS2) : std::vector<BYTE>();
    const std::vector<BYTE> pclt =
        font.tableLengthAt(kTablePclt) ? readTable(font, kTablePclt) : std::vector<BYTE>();
    // Eighteen bytes are what the reads at offsets 8, 10 and 16 need. A shorter table counts as
    // absent: the pitch then comes from the space glyph and the other two fields become 0.
    const bool hasPclt = pclt.size() >= 18;
    const std::vector<BYTE> global = softfont::globalTrueTypeData(tables);
    const auto word = [](const std::vector<BYTE>& data, size_t at) { return softfont::wordAt(data, at); };

    Bytes out;
    out.word(72);
    out.byte(longSizes ? 16 : 15);
    out.byte(longSizes ? 3 : 2);
    out.byte(3);
    out.byte(0);
    out.word(0);
    // Width and height of the font's bounding box, maximum less minimum. The words are read
    // unsigned, but cutting the result to 16 bits makes negative minimums come out right: 1000
    // less -100, read as 65436, is -64436, which is 1100 as a word.
    out.word(static_cast<WORD>(word(head, 40) - word(head, 36)));
    out.word(static_cast<WORD>(word(head, 42) - word(head, 38)));
    out.byte(0);
    out.byte(1);
    out.word(513);
    out.word(hasPclt ? word(pclt, 8) : spacePitch(font));
    out.word(0);
    out.word(hasPclt ? word(pclt, 10) : 0);
    out.byte(0);
    out.byte(0xE0);
    out.byte(softfont::strokeWeight(font.weight()));
    // Only the low byte of the font ID fits this field, so ID 300 is written as 44. The full ID
    // goes out in the command that precedes the header.
    out.byte(static_cast<BYTE>(record.fontId() & 255));
    out.byte(0xF0);
    out.byte(0);
    out.byte(2);
    out.zeros(9);
    out.word(longSizes ? 0xFFFF : 255);
    out.zeros(2);
    out.word(hasPclt ? word(pclt, 16) : 0);
    out.zeros(4);
    out.name16(font.faceName().view());
    out.word(word(head, 18));
    out.zeros(4);
    out.byte(1);
    out.byte(0);
    if (longSizes) {
        out.segment("CE", std::initializer_list<BYTE>{0, 0, 0, 2, 0xFF, 0xFF, 0, 0}, true);
        out.segment("CC", std::initializer_list<BYTE>{0, 0, 0xFF, 0xFE, 0, 0, 0xFF, 0xFE}, true);
        out.segment("GC", std::initializer_list<BYTE>{0, 0, 0xFF, 0xFF, 0, 1, 0, 0, 0xFF, 0xFE, 0xFF, 0xFF}, true);
    }
    // The ten bytes are copied only when the OS/2 table reaches offset 42; otherwise the segment
    // is left out and the header stays valid without it.
    if (os2.size() >= kPanoseAt + kPanoseLength)
        out.segment("PA", std::span(os2).subspan(kPanoseAt, kPanoseLength), longSizes);
    out.segment("GT", global, longSizes);
    out.finishSegments(longSizes);

    const DWORD size = static_cast<DWORD>(out.size());
    // Twice the header is reserved because twice its size is charged below; the two calls to
    // addBytes() are deliberate partners of this line. A header of 5000 bytes reserves 10006 and
    // charges 10000.
    makeRoom(2 * size + 6);
    enterPclMode(0, false);
    // The ID command comes first because the printer gives the header that follows to the current
    // font ID. The byte count in the next command must match putBytes() exactly, or the printer
    // takes data for commands or commands for data.
    send("#1B*c%fA%A0D", {record.fontId()});
    send("#1B)s%fA%A0W", {static_cast<LONG>(size)});
    putBytes(out.vector().data(), static_cast<LONG>(size));
    record.addBytes(size);
    record.addBytes(size);
    record.setStamp(takeFontStamp());
    return 1;
}

// Sends the glyphs that belong with every fresh header, and charges them in one sum at the end.
// The font ID is selected only if there is something to send.
void GPcl5e::downloadInitialGlyphs(const GTTFont& font, GPcl5eDownloadedFontRef& record) {
    DWORD total = 0;
    bool announced = false;
    const auto announce = [&] {
        if (!announced) {
            enterPclMode(0, false);
            send("#1B*c%fA%A0D", {record.fontId()});
            announced = true;
        }
    };
    if (hasCapability(0)) {
        announce();
        // Glyph 0 is sent under the component code. With this in place
        // downloadTrueTypeCharacters() can skip codes that map to glyph 0.
        record.markGlyph(kComponentCode);
        total += downloadTrueTypeGlyph(font, record, 0, kComponentCode);
    }
    if (font.charSet() == kShiftJisCodes) {
        const LONG codeType = record.codeType();
        // Code stays 0 for other code types, and then nothing is marked or sent. The lookup uses
        // the code type that matches the constant, so an allocator-coded record still looks up as
        // Shift-JIS.
        WORD code = 0;
        WORD glyph = 0;
        if (codeType == kShiftJisCodes || codeType == kAllocatorCodes) {
            code = 165;
            glyph = font.charToGlyph(code, kShiftJisCodes);
        } else if (codeType == kUnicodeCodes) {
            code = 65381;
            glyph = font.charToGlyph(code, kUnicodeCodes);
        }
        // The code is marked even when the font has no glyph for it, so later strings do not try
        // it again. Only a glyph actually sent raises the glyph count.
        if (code != 0)
            record.markGlyph(code);
        if (glyph != 0) {
            announce();
            total += downloadTrueTypeGlyph(font, record, glyph, code);
            record.addGlyphCount(1);
        }
    }
    record.addBytes(total);
}

// A code the allocator had no code left for comes out as 0: it is skipped.
static bool pcl5eSoftFontIsUnassigned(const GTextString& codes, WORD code, WORD own) {
    // A 0 that the text itself holds is a real code, which is why the font's own code must be
    // nonzero before the position is skipped.
    return code == 0 && own != 0 && codes.codeType() == kAllocatorCodes;
}

// Counts positions, not distinct codes: an unmarked code that occurs three times counts three
// times. The result is therefore an upper bound on the characters to send. The two strings run in
// parallel, so `own` must be at least as long as `codes`.
static DWORD missingCodes(const GPcl5eDownloadedFontRef& reference, const GTextString& own, const GTextString& codes) {
    const GDownloadedFont& record = *reference.record();
    DWORD missing = 0;
    for (WORD i = 0; i < codes.length(); ++i) {
        const WORD code = codes.codeAt(i);
        if (!record.isGlyphMarked(code) && !pcl5eSoftFontIsUnassigned(codes, code, own.codeAt(i)))
            ++missing;
    }
    return missing;
}

// Sends the characters of a string that the printer does not yet have. `own` holds the codes used
// to look up glyphs in the font, `codes` the codes under which the printer will know them,
// position by position.
void GPcl5e::downloadTrueTypeCharacters(const GTTFont& font, GPcl5eDownloadedFontRef& record, const GTextString& own,
                                        const GTextString& codes) {
    DWORD missing = missingCodes(record, own, codes);
    if (missing == 0 || record.capacity() == 0)
        return;
    // When the new characters would not fit, the whole download is given up and started afresh for
    // this string. With capacity 255 and 250 glyphs held, 6 missing make 256 and release it; 5
    // still fit. Afterwards each position counts as missing.
    if (DWORD{record.glyphCount()} + missing > record.capacity()) {
        record.release();
        missing = codes.length();
    }
    // Room must be made before bytes() is tested: making room can delete downloads, and a record
    // left with no bytes needs its header again before any character is sent.
    makeRoom(kCharacterBudget * missing);
    if (record.bytes() == 0 && !downloadTrueTypeFont(font, record))
        return;
    DWORD total = 0;
    bool first = true;
    for (WORD i = 0; i < codes.length(); ++i) {
        const WORD code = codes.codeAt(i);
        const WORD ownCode = own.codeAt(i);
        if (record.isGlyphMarked(code) || pcl5eSoftFontIsUnassigned(codes, code, ownCode))
            continue;
        // The code is marked before the glyph is sent, so a second occurrence later in the string
        // is skipped by the test above.
        record.addGlyphCount(1);
        record.markGlyph(code);
        const WORD glyph = font.charToGlyph(ownCode, static_cast<DWORD>(own.codeType()));
        // The code stays marked and counted although nothing goes out: the default character sent
        // with the header prints for it. Without the capability no such character was sent, so
        // glyph 0 itself is downloaded under the code.
        if (hasCapability(0) && glyph == 0)
            continue;
        if (first) {
            enterPclMode(0, false);
            send("#1B*c%fA%A0D", {record.fontId()});
            first = false;
        }
        total += downloadTrueTypeGlyph(font, record, glyph, code);
    }
    record.addBytes(total);
}

// Each block has its own length command, since a long character is split into continuation blocks.
// The caller must already have selected the font ID and the character code; the blocks then apply
// to that character.
void GPcl5e::sendCharacterBlocks(const std::vector<std::vector<BYTE>>& blocks) {
    for (const std::vector<BYTE>& block : blocks) {
        send("#1B(s%fA%A0W", {static_cast<LONG>(block.size())});
        putBytes(block.data(), static_cast<LONG>(block.size()));
    }
}

// A glyph whose data do not fit the character's 16-bit data size goes as an
// empty glyph; components are sent once each (marked), nested ones as deep
// as the shared walk follows them. What is charged is the characters
// themselves, without the two bytes each continuation block adds.
DWORD GPcl5e::downloadTrueTypeGlyph(const GTTFont& font, GPcl5eDownloadedFontRef& record, WORD glyph, WORD code) {
    // A flat 10 bytes per call, with each glyph adding 10 more plus its data. A simple glyph of
    // 200 bytes is charged 220; a 60-byte composite with new components of 100 and 150 bytes is
    // charged 10 + 70 + 110 + 160 = 350.
    DWORD total = 10;
    std::unique_ptr<GBuffer> data;
    const auto sendOne = [&](WORD g, int depth) {
        record.markGlyph(kGlyphMarkBase + g);
        const DWORD length = font.readGlyph(1, g, data);
        std::span<const BYTE> bytes;
        // The longest data accepted is 65531 bytes; from 65532 on, or when the read fails, the
        // span stays empty and the glyph goes out without an outline.
        if (data && data->data() && length > 0 && length <= 0xFFFF - 4)
            bytes = std::span<const BYTE>(data->data(), std::min(length, data->length()));
        // Only the glyph asked for gets the printable code. Its components go out under the
        // component code and are found by the glyph index inside their data.
        send("#1B*c%fA%A0E", {depth == 0 ? code : kComponentCode});
        sendCharacterBlocks(softfont::trueTypeCharacterBlocks(g, bytes));
        total += static_cast<DWORD>(kTrueTypeCharacterOverhead + bytes.size());
        // The span points into `data`, which the next call passes to readGlyph() again, so it must
        // not be relied on after that.
        return bytes;
    };
    truetype::sendWithComponents(
        glyph, [&](WORD g) { return !record.isGlyphMarked(kGlyphMarkBase + g); }, sendOne);
    return total;
}

// ---- bitmaps ----

void GPcl5e::downloadBitmapFontHeader(const GScaledFont& font, GPcl5eDownloadedFontRef& record) {
    // The number of codes from first to last, held to 0 through 1024: 32 to 255 gives 224, and a
    // last code below the first gives 0.
    const LONG count = std::clamp<LONG>(LONG{font.lastChar()} - LONG{font.firstChar()} + 1, 0, kMaxBitmapCapacity);
    record.pcl().setCapacity(static_cast<WORD>(count));
    // A fixed cost in 1024-byte units plus 650. For a capacity of 224 in mode 0 this is (0 + 1 +
    // 0) * 1024 + 650 = 1674; for 300 it is (0 + 2 + 1) * 1024 + 650 = 3722. It is charged below
    // on top of the header itself.
    const DWORD estimate = (budget().mode() + pageCount(count) + multiPageFlag(count)) * 1024 + 650;
    makeRoom(estimate + 8);
    const bool twoByte = hasCapability(0);
    const std::vector<BYTE> header =
        bitmapHeader(font, twoByte ? 16 : 20, twoByte ? 3 : 2, 21, static_cast<BYTE>(record.fontId() & 255),
                     twoByte ? 0xFFFF : 255);
    enterPclMode(0, false);
    send("#1B*c%fA%A0D", {record.fontId()});
    send("#1B)s%fA%A0W", {static_cast<LONG>(header.size())});
    putBytes(header.data(), static_cast<LONG>(header.size()));
    record.addBytes(static_cast<DWORD>(header.size()));
    record.addBytes(estimate);
    record.setStamp(takeFontStamp());
}

// A glyph without bits (a space) still goes out, as a blank character with
// its advance: the code is printed all the same, and a code the font never
// defined prints whatever the printer makes of it.
DWORD GPcl5e::sendBitmapGlyph(const GScaledFont& font, WORD ownCode) {
    GGlyphBitmapMetrics metrics;
    std::unique_ptr<GBuffer> bitmap;
    const DWORD length = font.glyphBitmap(ownCode, 0, metrics, bitmap);
    if (!bitmap || !bitmap->data() || length == 0) {
        const std::vector<BYTE> blank = softfont::blankBitmapCharacter(metrics.glyphWidth);
        sendCharacterBlocks({blank});
        return static_cast<DWORD>(blank.size());
    }
    // Both the data sent and the charge use the smaller length, so a buffer shorter than reported
    // is not overrun. For 300 bytes of bits the charge is 316.
    const DWORD sent = std::min(length, bitmap->length());
    sendCharacterBlocks(softfont::bitmapCharacterBlocks(metrics.xOrigin, metrics.yOrigin, metrics.rowWidth,
                                                        metrics.rows, std::span<const BYTE>(bitmap->data(), sent)));
    return kBitmapDescriptorSize + sent;
}

// The bitmap counterpart of downloadTrueTypeCharacters(), with the same release and resend rules.
// It has no glyph 0 shortcut: sendBitmapGlyph() sends a blank for a code without bits.
void GPcl5e::downloadBitmapCharacters(const GScaledFont& font, GPcl5eDownloadedFontRef& record,
                                      const GTextString& own, const GTextString& codes) {
    DWORD missing = missingCodes(record, own, codes);
    if (missing == 0)
        return;
    if (DWORD{record.glyphCount()} + missing > record.capacity()) {
        record.release();
        missing = codes.length();
    }
    const DWORD height = static_cast<DWORD>(std::max<SHORT>(font.height(), 0));
    // Estimates each character as a square of the font's height at one bit per dot. Height 100
    // gives 100 * 12 = 1200 bytes, so five missing characters reserve 6000. The actual charge is
    // the sum returned by sendBitmapGlyph().
    makeRoom(height * (height / 8) * missing);
    if (record.bytes() == 0)
        downloadBitmapFontHeader(font, record);
    DWORD total = 0;
    bool first = true;
    for (WORD i = 0; i < codes.length(); ++i) {
        const WORD code = codes.codeAt(i);
        const WORD ownCode = own.codeAt(i);
        if (record.isGlyphMarked(code) || pcl5eSoftFontIsUnassigned(codes, code, ownCode))
            continue;
        if (first) {
            enterPclMode(0, false);
            send("#1B*c%fA%A0D", {record.fontId()});
            first = false;
        }
        record.addGlyphCount(1);
        send("#1B*c%fA%A0E", {code});
        total += sendBitmapGlyph(font, ownCode);
        record.markGlyph(code);
    }
    record.addBytes(total);
}

// ---- page fonts ----

void GPcl5e::downloadPageHeader(const GFont& font, GPcl5eDownloadedFontRef& record, LONG pageId) {
    // Sends a one-byte-code header under the page's own ID. A page font has a single block of 256
    // codes, so the charge of mode * 1024 + 1674 is the bitmap estimate for one page, 1024 + 650,
    // and the room adds 8 as there.
    const GScaleFactors scale = pageScale();
    const GScaledFont scaled(font, scale.x, scale.y);
    const DWORD mode = budget().mode();
    makeRoom(mode * 1024 + 1682);
    const std::vector<BYTE> header = bitmapHeader(scaled, 20, 2, 309, 254, 255);
    enterPclMode(0, false);
    send("#1B*c%fA%A0D", {pageId});
    send("#1B)s%fA%A0W", {static_cast<LONG>(header.size())});
    putBytes(header.data(), static_cast<LONG>(header.size()));
    record.addBytes(static_cast<DWORD>(header.size()));
    record.addBytes(mode * 1024 + 1674);
    record.setStamp(takeFontStamp());
}

// Sends one character into a page whose header must have gone out already. The marks are not
// tested here, so the caller has to decide whether the character is needed.
DWORD GPcl5e::downloadPageCharacter(const GScaledFont& font, GPcl5eDownloadedFontRef& record, WORD ownCode,
                                    WORD assignedCode, LONG pageId) {
    enterPclMode(0, false);
    send("#1B*c%fA%A0D", {pageId});
    record.addGlyphCount(1);
    // The printer knows the character by its place within the page, the low byte, while the record
    // marks the full code. Code 321 on a page is sent as 65 and marked as 321, so equal low bytes
    // on different pages stay apart.
    send("#1B*c%fA%A0E", {assignedCode & 255});
    const DWORD charged = sendBitmapGlyph(font, ownCode);
    record.markGlyph(assignedCode);
    record.addBytes(charged);
    return charged;
}

// TrueType fonts as Type 42: one font per sub-font of 256 codes, its
// sfnts strings holding the tables (the glyph data cut into pieces at glyph
// boundaries), defined with all glyph data or with empty glyph strings that
// text fills glyph by glyph.
#include "postscript/postscript.h"

#include "fonts/code_types.h"
#include "fonts/sfnt_tag.h"
#include "fonts/text_string.h"
#include "fonts/truetype_pieces.h"
#include "fonts/tt_font.h"
#include "fonts/unicode_converter.h"
#include "postscript/ps_downloaded_font.h"
#include "postscript/ps_emitter.h"
#include "postscript/ps_encodings.h"
#include "postscript/ps_resources.h"
#include "postscript/ps_type42_layout.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// A piece's bytes are one string; an odd piece gets a zero byte, which the
// interpreter drops, so a piece stays below the string limit with it.
constexpr DWORD kPieceLimit = 65534;
constexpr size_t kMaxPieces = 256;
constexpr DWORD kFirstStringLimit = 65535;
// What a sub-font's font dictionaries and its CharStrings of 266 entries
// take in the printer beyond the text that defines them.
constexpr DWORD kType42SubFontBytes = 8192;

struct Entry {
    WORD code = 0;
    WORD glyph = 0;
};

std::span<const BYTE> spanOf(const std::unique_ptr<GBuffer>& table) {
    return table && table->data() ? std::span<const BYTE>(table->data(), table->length()) : std::span<const BYTE>();
}

DWORD postScriptType42DwordAt(std::span<const BYTE> data, size_t at) {
    return DWORD{truetype::wordAt(data, at)} << 16 | truetype::wordAt(data, at + 2);
}

/// The glyph offsets of `loca`, numGlyphs + 1 of them, each clipped to the
/// glyph data's length.
std::vector<DWORD> locaOffsets(const GTTFont& font, DWORD glyfLength) {
    std::unique_ptr<GBuffer> head, maxp, loca;
    font.readTableAt(kTableHead, 1, head);
    font.readTableAt(kTableMaxp, 1, maxp);
    font.readTableAt(kTableLoca, 1, loca);
    const bool longOffsets = truetype::wordAt(spanOf(head), 50) != 0;
    const WORD glyphs = truetype::wordAt(spanOf(maxp), 4);
    std::vector<DWORD> offsets(size_t{glyphs} + 1);
    for (size_t glyph = 0; glyph < offsets.size(); ++glyph) {
        const DWORD value = longOffsets ? postScriptType42DwordAt(spanOf(loca), 4 * glyph)
                                        : 2 * DWORD{truetype::wordAt(spanOf(loca), 2 * glyph)};
        offsets[glyph] = std::min(value, glyfLength);
    }
    return offsets;
}

/// The glyph data cut at glyph boundaries into pieces of at most
/// kPieceLimit bytes; empty when that takes more than kMaxPieces.
std::vector<GPSType42Layout::Piece> piecesOf(const std::vector<DWORD>& offsets) {
    std::vector<GPSType42Layout::Piece> pieces;
    DWORD start = 0, largest = 0;
    for (size_t glyph = 0; glyph + 1 < offsets.size(); ++glyph) {
        const DWORD from = offsets[glyph], to = std::max(from, offsets[glyph + 1]);
        if (to - start > kPieceLimit && from > start) {
            pieces.push_back({start, from});
            start = from;
            if (pieces.size() >= kMaxPieces)
                return {};
        }
        largest = std::max(largest, to);
    }
    pieces.push_back({start, std::max(largest, start)});
    return pieces;
}

/// The tables of the first string, in the order Type 42 fonts send them,
/// glyf last.
std::vector<truetype::GlobalTable> postScriptType42GlobalTables(const GTTFont& font) {
    static constexpr DWORD kOrder[] = {kTableCvt, kTableFpgm, kTableHead, kTableHhea, kTableHmtx,
                                       kTableMaxp, kTablePrep, kTableLoca, kTableVmtx, kTableVhea};
    std::vector<truetype::GlobalTable> tables;
    for (const DWORD index : kOrder) {
        std::unique_ptr<GBuffer> table;
        if (font.tableLengthAt(index) == 0 || font.readTableAt(index, 1, table) == 0 || !table)
            continue;
        tables.push_back({kTableTags[index], std::vector<BYTE>(table->data(), table->data() + table->length())});
    }
    return tables;
}

/// The checksum of `data` padded with zeros to whole words.
DWORD paddedChecksum(std::span<const BYTE> data) {
    const DWORD words = static_cast<DWORD>(data.size() / 4);
    BYTE tail[4] = {};
    std::copy(data.begin() + long(words) * 4, data.end(), tail);
    return GPostScript::tableChecksum(data.data(), words) + GPostScript::tableChecksum(tail, 1);
}

void postScriptType42PutDword(std::vector<BYTE>& out, size_t at, DWORD value) {
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = static_cast<BYTE>(value >> (24 - 8 * i));
}

DWORD paddedLength(size_t length) {
    return static_cast<DWORD>((length + 3) & ~size_t{3});
}

std::string postScriptType42Printed(const char* format, long a, long b = 0, long c = 0) {
    char text[96];
    const int length = std::snprintf(text, sizeof text, format, a, b, c);
    return length > 0 ? std::string(text, std::min<size_t>(size_t(length), sizeof text - 1)) : std::string();
}

/// The entries of sub-font `s`: by code modulo 256, the glyph the code
/// shows (0 when none). Codes of glyph-index text are their glyphs, every
/// one of them; character codes below 32 are controls, which show nothing.
std::array<Entry, 256> buildType42Tables(const GTTFont& font, LONG s, LONG codeType, bool latin1) {
    std::array<Entry, 256> entries{};
    GUnicodeConverter* converter = GUnicodeConverter::instance();
    const DWORD first = s == 0 && codeType != kGlyphIndexCodes ? 32 : 0;
    for (DWORD low = first; low < 256; ++low) {
        const auto code = static_cast<WORD>(DWORD(s) * 256 + low);
        WORD value = code;
        if (latin1)
            value = s == 0 ? latin1Unicode(static_cast<BYTE>(low)) : 0;
        else if (codeType != kUnicodeCodes && codeType != kGlyphIndexCodes && converter)
            value = converter->toUnicode(code, int(codeType));
        if (value == 0)
            continue;
        const WORD glyph = codeType == kGlyphIndexCodes ? value : font.charToGlyph(value, kUnicodeCodes);
        entries[low] = Entry{code, glyph};
    }
    return entries;
}

/// The glyph data from `start` to `end` in hexadecimal, an odd piece
/// padded with a zero byte; nothing when the data is not at hand.
void writeGlyphData(GPSEmitter& emitter, std::span<const BYTE> glyf, DWORD start, DWORD end) {
    if (end <= glyf.size())
        emitter.writeHexRun(glyf.data() + start, end - start);
    if ((end - start) % 2)
        emitter.writeText("00");
}

/// Each piece of the strings defined empty gets its glyph data.
void fillType42Strings(GPSEmitter& emitter, const GPSType42Layout& layout, std::span<const BYTE> glyf, LONG n) {
    const bool single = layout.glyfLength <= kPieceLimit;
    for (size_t k = 0; k < (single ? 1 : layout.pieces.size()); ++k) {
        const DWORD start = single ? 0 : layout.pieces[k].start;
        const DWORD end = single ? layout.glyfLength : layout.pieces[k].end;
        emitter.writeText(postScriptType42Printed("\r\n fontstring%03ld %ld get<\r\n", n, long(k + 1)));
        writeGlyphData(emitter, glyf, start, end);
        emitter.writeText("> 0 exch putinterval \r\n");
    }
}

/// /fontstringNNN: the first string, then the glyph data, one string or
/// in pieces, with its bytes or as empty strings of the pieces' lengths.
void defineType42Strings(GPSEmitter& emitter, const GPSType42Layout& layout, std::span<const BYTE> glyf, LONG n,
                         int withData) {
    const auto writePiece = [&](DWORD start, DWORD end) {
        emitter.writeText("<\r\n");
        writeGlyphData(emitter, glyf, start, end);
        emitter.writeText(">\r\n");
    };
    const DWORD glyfLength = layout.glyfLength;
    emitter.writeText(postScriptType42Printed("/fontstring%03ld [<\r\n", n));
    emitter.writeHexRun(layout.first.data(), layout.first.size());
    if (glyfLength > kPieceLimit) {
        emitter.writeText(withData ? ">\r\n" : "> ");
        for (const GPSType42Layout::Piece& piece : layout.pieces) {
            if (withData)
                writePiece(piece.start, piece.end);
            else
                emitter.writeText(postScriptType42Printed("%ld string ", long(piece.end - piece.start + (piece.end - piece.start) % 2)));
        }
        emitter.writeText(withData ? " ] def\r\n\r\n" : "] def\r\n\r\n");
    } else if (withData) {
        emitter.writeText(">\r\n");
        writePiece(0, glyfLength);
        emitter.writeText(" ] def\r\n\r\n");
    } else {
        emitter.writeText(postScriptType42Printed("> %ld string] def\r\n\r\n", long(glyfLength + glyfLength % 2)));
    }
}

}  // namespace

DWORD GPostScript::tableChecksum(const BYTE* data, DWORD words) {
    DWORD sum = 0;
    for (DWORD i = 0; i < words; ++i)
        sum += DWORD(data[4 * i]) << 24 | DWORD(data[4 * i + 1]) << 16 | DWORD(data[4 * i + 2]) << 8 | data[4 * i + 3];
    return sum;
}

std::shared_ptr<const GPSType42Layout> GPSType42Layout::of(const GTTFont& font) {
    if (font.tableLengthAt(kTableCmap) == 0 || font.tableLengthAt(kTableGlyf) == 0)
        return nullptr;
    // The glyph data's entry closes the directory, its data left out: the
    // directory is made with an empty entry, then given the data's sum and
    // length.
    std::vector<truetype::GlobalTable> tables = postScriptType42GlobalTables(font);
    tables.push_back({kTableTags[kTableGlyf], {}});
    std::unique_ptr<GBuffer> glyf;
    font.readTableAt(kTableGlyf, 0, glyf);
    auto layout = std::make_shared<GPSType42Layout>();
    layout->glyfLength = static_cast<DWORD>(spanOf(glyf).size());
    layout->glyphOffsets = locaOffsets(font, layout->glyfLength);
    layout->pieces = piecesOf(layout->glyphOffsets);
    layout->first = truetype::globalTrueTypeData(tables);
    const size_t glyfEntry = 12 + 16 * (tables.size() - 1);
    postScriptType42PutDword(layout->first, glyfEntry + 4, paddedChecksum(spanOf(glyf)));
    postScriptType42PutDword(layout->first, glyfEntry + 12, layout->glyfLength);
    if (layout->pieces.empty() || layout->first.size() > kFirstStringLimit)
        return nullptr;
    return layout;
}

size_t GPSType42Layout::pieceHolding(DWORD end) const {
    size_t k = 0;
    while (k + 1 < pieces.size() && pieces[k].end < end)
        ++k;
    return k;
}

DWORD GPostScript::writeType42Procedures() {
    if (fType42ProcsAdded)
        return 0;
    fType42ProcsAdded = 1;
    const std::string_view body = psFontProcedures(GPSFontProcedures::kType42);
    fEmitter->writeBody(body);
    fEmitter->writeText("\r\n");
    return static_cast<DWORD>(body.size());
}

// The font's tables go once, as the strings /fontstringNNN that every
// sub-font's sfnts shares: the first string, then the glyph data's pieces,
// empty (text fills them glyph by glyph) or full. Empty strings that a
// whole face later needs full are filled in place.
void GPostScript::writeType42Strings(const GTTFont& font, GPSDownloadedFontRef& record, LONG n, int withData) {
    const std::shared_ptr<const GPSType42Layout> layout = record.ps().type42Layout(font);
    const auto found = fType42Strings.find(n);
    const int held = found == fType42Strings.end() ? kNoStrings : found->second;
    const int wanted = withData ? kFullStrings : kEmptyStrings;
    if (!layout || held >= wanted)
        return;
    fType42Strings[n] = wanted;
    std::unique_ptr<GBuffer> glyfTable;
    if (withData)
        font.readTableAt(kTableGlyf, 0, glyfTable);
    if (held == kEmptyStrings) {
        fillType42Strings(*fEmitter, *layout, spanOf(glyfTable), n);
        return;
    }
    const DWORD needed = static_cast<DWORD>(layout->first.size()) + paddedLength(layout->glyfLength);
    makeRoom(needed);
    defineType42Strings(*fEmitter, *layout, spanOf(glyfTable), n, withData);
    record.addBytes(needed);
}

void GPostScript::defineType42SubFont(const GTTFont& font, GPSDownloadedFontRef& record, LONG s, int withData,
                                      LONG codeType) {
    if (!withData || !fFormOutput)
        writeType42Procedures();
    const LONG n = fontNumber(record.name());
    if (!record.ps().type42Layout(font))
        return;
    writeType42Strings(font, record, n, withData);
    if (isSubFontDefined(n, s))
        return;
    markSubFontDefined(n, s);
    const std::array<Entry, 256> entries = buildType42Tables(font, s, codeType, withData);
    const long count = std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.glyph != 0; });
    std::string text = postScriptType42Printed("%ld %ld initFont\r\n25 dict begin\r\n/FontName t42newfontname def\r\nt42CSB %ld t42BBC\r\n", n, s, count);
    int onLine = 0;
    for (size_t low = 0; low < entries.size(); ++low) {
        if (entries[low].glyph == 0)
            continue;
        text += postScriptType42Printed("/G%ld %ld ", long(low), long(entries[low].glyph));
        if (++onLine == 10) {
            text += "\r\n";
            onLine = 0;
        }
    }
    if (onLine)
        text += "\r\n";
    text += "t42EBC\r\nType42Encoding\r\n" + postScriptType42Printed("Type42DictBegin fontstring%03ld def\r\n", n) +
            "currentdict dup\r\n/FontName get exch definefont pop end\r\n" +
            postScriptType42Printed("/F%03ld%03ld t42newfontname t42mF\r\n", n, s);
    fEmitter->writeText(text);
    // The sub-font's dictionaries, its name table and its glyph names.
    record.addBytes(kType42SubFontBytes + static_cast<DWORD>(text.size()));
    record.setStamp(takeFontStamp());
}

void GPostScript::downloadType42Glyphs(const GTTFont& font, GPSDownloadedFontRef& record, const GTextString& codes) {
    bool missing = false;
    for (WORD i = 0; i < codes.length() && !missing; ++i)
        missing = !record.isGlyphMarked(codes.codeAt(i));
    if (!missing)
        return;
    const LONG codeType = codes.codeType();
    const LONG n = fontNumber(record.name());
    const std::shared_ptr<const GPSType42Layout> layout = record.ps().type42Layout(font);
    const bool single = layout && layout->glyfLength <= kPieceLimit;
    LONG tableSubFont = -1;
    std::array<Entry, 256> entries{};
    for (WORD i = 0; i < codes.length(); ++i) {
        const WORD code = codes.codeAt(i);
        if (record.isGlyphMarked(code))
            continue;
        const LONG s = code / 256;
        if (s != tableSubFont) {
            entries = buildType42Tables(font, s, codeType, false);
            tableSubFont = s;
        }
        defineType42SubFont(font, record, s, 0, codeType);
        record.addGlyphCount(1);
        record.markGlyph(code);
        // A code without a glyph of its own is named to glyph 0, the
        // font's missing-character box, which then has to be there to show.
        const Entry& entry = entries[code % 256];
        const WORD shownGlyph = entry.code == code ? entry.glyph : 0;
        // Glyphs are the font's, whichever sub-font shows them: each goes
        // into the shared strings once, and not at all when they are full.
        GPSDownloadedFont& sent = record.ps();
        const auto strings = fType42Strings.find(n);
        if (!layout || (strings != fType42Strings.end() && strings->second == kFullStrings) ||
            sent.isGlyphSent(shownGlyph))
            continue;
        std::unique_ptr<GBuffer> data;
        const auto send = [&](WORD glyph, int) -> std::span<const BYTE> {
            sent.markGlyphSent(glyph);
            if (glyph + size_t{1} >= layout->glyphOffsets.size() || font.readGlyph(1, glyph, data) == 0 || !data)
                return {};
            const DWORD start = layout->glyphOffsets[glyph], end = start + data->length();
            const size_t k = layout->pieceHolding(end);
            const DWORD base = single ? 0 : layout->pieces[k].start;
            if (start < base)
                return {};
            fEmitter->writeText(postScriptType42Printed("\r\n fontstring%03ld %ld get<\r\n", n, long(single ? 1 : k + 1)));
            fEmitter->writeHexRun(data->data(), data->length());
            fEmitter->writeText(postScriptType42Printed("> %ld exch putinterval \r\n", long(start - base)));
            return std::span<const BYTE>(data->data(), data->length());
        };
        truetype::sendWithComponents(shownGlyph, [&](WORD glyph) { return !sent.isGlyphSent(glyph); }, send);
    }
}

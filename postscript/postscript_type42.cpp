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

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// A piece's bytes are one string; an odd piece gets a zero byte, which the
// interpreter drops, so a piece stays below the string limit with it.
constexpr DWORD kPieceLimit = 65534;
constexpr size_t kMaxPieces = 256;
constexpr DWORD kFirstStringLimit = 65535;

struct Piece {
    DWORD start = 0;
    DWORD end = 0;
};

struct Entry {
    WORD code = 0;
    WORD glyph = 0;
};

std::span<const BYTE> spanOf(const std::unique_ptr<GBuffer>& table) {
    return table && table->data() ? std::span<const BYTE>(table->data(), table->length()) : std::span<const BYTE>();
}

DWORD dwordAt(std::span<const BYTE> data, size_t at) {
    return DWORD{truetype::wordAt(data, at)} << 16 | truetype::wordAt(data, at + 2);
}

/// The glyph offsets of `loca`: numGlyphs + 1 of them, each clipped to the
/// glyph data's length.
class Locations {
public:
    Locations(const GTTFont& font) {
        std::unique_ptr<GBuffer> head, maxp;
        font.readTableAt(kTableHead, 1, head);
        font.readTableAt(kTableMaxp, 1, maxp);
        font.readTableAt(kTableLoca, 1, fLoca);
        fLong = truetype::wordAt(spanOf(head), 50) != 0;
        fGlyphs = truetype::wordAt(spanOf(maxp), 4);
        fGlyfLength = font.tableLengthAt(kTableGlyf);
    }
    WORD glyphs() const { return fGlyphs; }
    DWORD glyfLength() const { return fGlyfLength; }
    DWORD at(DWORD glyph) const {
        const std::span<const BYTE> loca = spanOf(fLoca);
        const DWORD value = fLong ? dwordAt(loca, 4 * size_t(glyph)) : 2 * DWORD{truetype::wordAt(loca, 2 * size_t(glyph))};
        return std::min(value, fGlyfLength);
    }

private:
    std::unique_ptr<GBuffer> fLoca;
    bool fLong = false;
    WORD fGlyphs = 0;
    DWORD fGlyfLength = 0;
};

/// The glyph data cut at glyph boundaries into pieces of at most
/// kPieceLimit bytes; empty when that takes more than kMaxPieces.
std::vector<Piece> piecesOf(const Locations& loca) {
    std::vector<Piece> pieces;
    DWORD start = 0, largest = 0;
    for (DWORD glyph = 0; glyph < loca.glyphs(); ++glyph) {
        const DWORD from = loca.at(glyph), to = std::max(from, loca.at(glyph + 1));
        if (to - start > kPieceLimit && from > start) {
            pieces.push_back(Piece{start, from});
            start = from;
            if (pieces.size() >= kMaxPieces)
                return {};
        }
        largest = std::max(largest, to);
    }
    pieces.push_back(Piece{start, std::max(largest, start)});
    return pieces;
}

/// The tables of the first string, in the order Type 42 fonts send them,
/// glyf last.
std::vector<truetype::GlobalTable> globalTables(const GTTFont& font, bool withGlyf) {
    static constexpr DWORD kOrder[] = {kTableCvt, kTableFpgm, kTableHead, kTableHhea, kTableHmtx,
                                       kTableMaxp, kTablePrep, kTableLoca, kTableVmtx, kTableVhea};
    std::vector<truetype::GlobalTable> tables;
    for (const DWORD index : kOrder) {
        std::unique_ptr<GBuffer> table;
        if (font.tableLengthAt(index) == 0 || font.readTableAt(index, 1, table) == 0 || !table)
            continue;
        tables.push_back({kTableTags[index], std::vector<BYTE>(table->data(), table->data() + table->length())});
    }
    if (withGlyf) {
        std::unique_ptr<GBuffer> glyf;
        font.readTableAt(kTableGlyf, 0, glyf);
        const std::span<const BYTE> data = spanOf(glyf);
        tables.push_back({kTableTags[kTableGlyf], std::vector<BYTE>(data.begin(), data.end())});
    }
    return tables;
}

DWORD paddedLength(size_t length) {
    return static_cast<DWORD>((length + 3) & ~size_t{3});
}

std::string printed(const char* format, long a, long b = 0, long c = 0) {
    char text[96];
    const int length = std::snprintf(text, sizeof text, format, a, b, c);
    return length > 0 ? std::string(text, std::min<size_t>(size_t(length), sizeof text - 1)) : std::string();
}

/// The entries of sub-font `s`: by code modulo 256, the glyph the code
/// shows (0 when none). Codes of glyph-index text are their glyphs.
std::array<Entry, 256> codeTable(const GTTFont& font, LONG s, LONG codeType, bool latin1) {
    std::array<Entry, 256> entries{};
    GUnicodeConverter* converter = GUnicodeConverter::instance();
    for (DWORD low = s == 0 ? 32 : 0; low < 256; ++low) {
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

}  // namespace

DWORD GPostScript::tableChecksum(const BYTE* data, DWORD words) {
    DWORD sum = 0;
    for (DWORD i = 0; i < words; ++i)
        sum += DWORD(data[4 * i]) << 24 | DWORD(data[4 * i + 1]) << 16 | DWORD(data[4 * i + 2]) << 8 | data[4 * i + 3];
    return sum;
}

bool GPostScript::fitsType42(const GTTFont& font) {
    if (font.tableLengthAt(kTableCmap) == 0 || font.tableLengthAt(kTableGlyf) == 0)
        return false;
    DWORD first = 12;
    for (const truetype::GlobalTable& table : globalTables(font, false))
        first += 16 + paddedLength(table.data.size());
    return first + 16 <= kFirstStringLimit && !piecesOf(Locations(font)).empty();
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

void GPostScript::defineType42SubFont(const GTTFont& font, GPSDownloadedFontRef& record, LONG s, int withData,
                                      LONG codeType) {
    if (!withData || !fFormOutput)
        writeType42Procedures();
    const LONG n = fontNumber(record.name());
    if (isSubFontDefined(n, s))
        return;
    markSubFontDefined(n, s);
    if (font.tableLengthAt(kTableCmap) == 0)
        return;
    const Locations loca(font);
    const std::vector<Piece> pieces = piecesOf(loca);
    if (pieces.empty())
        return;
    std::vector<truetype::GlobalTable> tables = globalTables(font, true);
    const DWORD glyfLength = static_cast<DWORD>(tables.back().data.size());
    std::vector<BYTE> first = truetype::globalTrueTypeData(tables);
    first.resize(first.size() - paddedLength(glyfLength));
    if (first.size() > kFirstStringLimit)
        return;
    const DWORD needed = static_cast<DWORD>(first.size()) + paddedLength(glyfLength);
    makeRoom(needed);
    fEmitter->writeText(printed("/fontstring%03ld%03ld [<\r\n", n, s));
    fEmitter->writeHexRun(first.data(), first.size());
    const std::vector<BYTE>& glyf = tables.back().data;
    const auto writePiece = [&](DWORD start, DWORD end) {
        fEmitter->writeText("<\r\n");
        fEmitter->writeHexRun(glyf.data() + start, end - start);
        if ((end - start) % 2)
            fEmitter->writeText("00");
        fEmitter->writeText(">\r\n");
    };
    if (glyfLength > kPieceLimit) {
        fEmitter->writeText(withData ? ">\r\n" : "> ");
        for (const Piece& piece : pieces) {
            if (withData)
                writePiece(piece.start, piece.end);
            else
                fEmitter->writeText(printed("%ld string ", long(piece.end - piece.start + (piece.end - piece.start) % 2)));
        }
        fEmitter->writeText(withData ? " ] def\r\n\r\n" : "] def\r\n\r\n");
    } else if (withData) {
        fEmitter->writeText(">\r\n");
        writePiece(0, glyfLength);
        fEmitter->writeText(" ] def\r\n\r\n");
    } else {
        fEmitter->writeText(printed("> %ld string] def\r\n\r\n", long(glyfLength + glyfLength % 2)));
    }
    record.addBytes(needed);
    const std::array<Entry, 256> entries = codeTable(font, s, codeType, withData);
    const long count = std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.glyph != 0; });
    std::string text = printed("%ld %ld initFont\r\n25 dict begin\r\n/FontName t42newfontname def\r\nt42CSB %ld t42BBC\r\n", n, s, count);
    int onLine = 0;
    for (size_t low = 0; low < entries.size(); ++low) {
        if (entries[low].glyph == 0)
            continue;
        text += printed("/G%ld %ld ", long(low), long(entries[low].glyph));
        if (++onLine == 10) {
            text += "\r\n";
            onLine = 0;
        }
    }
    if (onLine)
        text += "\r\n";
    text += "t42EBC\r\nType42Encoding\r\n" + printed("Type42DictBegin fontstring%03ld%03ld def\r\n", n, s) +
            "currentdict dup\r\n/FontName get exch definefont pop end\r\n" +
            printed("/F%03ld%03ld t42newfontname t42mF\r\n", n, s);
    fEmitter->writeText(text);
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
    const Locations loca(font);
    const std::vector<Piece> pieces = piecesOf(loca);
    const bool single = loca.glyfLength() <= kPieceLimit;
    LONG tableSubFont = -1;
    std::array<Entry, 256> entries{};
    for (WORD i = 0; i < codes.length(); ++i) {
        const WORD code = codes.codeAt(i);
        if (record.isGlyphMarked(code))
            continue;
        const LONG s = code / 256;
        if (s != tableSubFont) {
            entries = codeTable(font, s, codeType, false);
            tableSubFont = s;
        }
        defineType42SubFont(font, record, s, 0, codeType);
        record.addGlyphCount(1);
        record.markGlyph(code);
        const Entry& entry = entries[code % 256];
        if (entry.glyph == 0 || entry.code != code || pieces.empty())
            continue;
        std::vector<WORD> sent;
        std::unique_ptr<GBuffer> data;
        const auto send = [&](WORD glyph, int) -> std::span<const BYTE> {
            sent.push_back(glyph);
            if (font.readGlyph(1, glyph, data) == 0 || !data)
                return {};
            const DWORD start = loca.at(glyph), end = start + data->length();
            size_t k = 0;
            while (k + 1 < pieces.size() && pieces[k].end < end)
                ++k;
            const DWORD base = single ? 0 : pieces[k].start;
            if (start < base)
                return {};
            fEmitter->writeText(printed("\r\n fontstring%03ld%03ld %ld get<\r\n", n, s, long(single ? 1 : k + 1)));
            fEmitter->writeHexRun(data->data(), data->length());
            fEmitter->writeText(printed("> %ld exch putinterval \r\n", long(start - base)));
            return std::span<const BYTE>(data->data(), data->length());
        };
        truetype::sendWithComponents(entry.glyph,
                                     [&](WORD glyph) { return std::find(sent.begin(), sent.end(), glyph) == sent.end(); },
                                     send);
    }
}

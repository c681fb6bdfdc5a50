// Type 1 fonts made from TrueType outlines: each sub-font's base font with
// an empty Private part, charstrings converted from the engine's outline
// records (quadratic curves raised to cubic ones), and the encrypted
// batches that add them.
#include "postscript/postscript.h"

#include "fonts/code_types.h"
#include "fonts/sfnt_tag.h"
#include "fonts/text_string.h"
#include "fonts/truetype_pieces.h"
#include "fonts/tt_font.h"
#include "framework/services/byte_cursor.h"
#include "postscript/ps_downloaded_font.h"
#include "postscript/ps_emitter.h"
#include "postscript/ps_resources.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Sends glyphs to the printer as Type 1 sub-fonts of 256 codes, the high byte of a printed code
// choosing the sub-font and the low byte the glyph name. downloadType1Glyphs picks the codes not
// yet marked, has their sub-font defined with an empty glyph, then turns outlines into encrypted
// charstrings gathered in a batch. The batch is encrypted again, as hexadecimal, and sent when it
// passes a limit, when the sub-font changes or at the end. Marks for glyphs, sub-fonts and
// procedures keep later calls from sending the same things twice.
constexpr WORD kEexecKey = 55665;
constexpr WORD kCharStringKey = 4330;
// Goes in front of each plain text before encryption, for charstrings and eexec sections alike. A
// Type 1 interpreter drops the first four decrypted bytes, so a lead of another length would shift
// everything behind it.
constexpr BYTE kLeadBytes[] = {0x47, 0x24, 0xB5, 0xCA};
// Counted in plain bytes. The hexadecimal form doubles it, so 31500 bytes go out as 63000 digits.
constexpr size_t kBatchLimit = 31500;
constexpr size_t kHexLine = 64;

// kVLineTo and kSbw share the value 7: sbw is a two-byte operator and means that only directly
// after kType1Escape.
enum : BYTE {
    kVMoveTo = 4,
    kRLineTo = 5,
    kHLineTo = 6,
    kVLineTo = 7,
    kRRCurveTo = 8,
    kClosePath = 9,
    kType1Escape = 12,
    kSbw = 7,
    kEndChar = 14,
    kRMoveTo = 21,
    kHMoveTo = 22,
};

struct Point {
    LONG x = 0;
    LONG y = 0;
};

/// Charstring operators with their operands, from the side-bearing point on.
class CharStringBuilder {
public:
    // The start has to be the point given to sbw, since the interpreter sets its current point
    // there and the first move is relative to it.
    explicit CharStringBuilder(Point start) : fCurrent(start) {}

    std::vector<BYTE>& bytes() { return fBytes; }

    void move(Point to) { step(to, kVMoveTo, kHMoveTo, kRMoveTo); }
    void line(Point to) { step(to, kVLineTo, kHLineTo, kRLineTo); }
    // Each operand pair is relative to the point before it: c1 to the current point, c2 to c1, end
    // to c2. fCurrent may change only after all three differences are taken.
    void curve(Point c1, Point c2, Point end) {
        for (const Point& p : {Point{c1.x - fCurrent.x, c1.y - fCurrent.y}, Point{c2.x - c1.x, c2.y - c1.y},
                               Point{end.x - c2.x, end.y - c2.y}}) {
            number(p.x);
            number(p.y);
        }
        fBytes.push_back(kRRCurveTo);
        fCurrent = end;
    }
    /// A quadratic B-spline through `points`, each middle point a control.
    void quadratic(const std::vector<Point>& points) {
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const Point q = points[i];
            // Between two controls the curve passes through their midpoint, which is not stored;
            // only the last point is a stored end. From (0,0), the points (30,60), (90,60),
            // (120,0) give one curve ending at (60,60) and a second ending at (120,0).
            const Point end = i + 2 == points.size()
                                  ? points[i + 1]
                                  : Point{(q.x + points[i + 1].x) >> 1, (q.y + points[i + 1].y) >> 1};
            // Raising the degree puts each cubic control two thirds of the way from an end point
            // to q. With q (30,60), start (0,0) and end (60,60) this gives c1 (20,40) and c2
            // (40,60). fCurrent is the start here because curve() moved it to the previous end.
            const Point c1{(2 * q.x + fCurrent.x) / 3, (2 * q.y + fCurrent.y) / 3};
            const Point c2{(2 * q.x + end.x) / 3, (2 * q.y + end.y) / 3};
            curve(c1, c2, end);
        }
    }
    void cubic(const std::vector<Point>& points) {
        size_t i = 0;
        for (; i + 3 <= points.size(); i += 3)
            curve(points[i], points[i + 1], points[i + 2]);
        // Two points left over are a second control and an end, with the current point standing in
        // as the first control.
        if (points.size() - i == 2)
            curve(fCurrent, points[i], points[i + 1]);
    }
    void op(BYTE code) { fBytes.push_back(code); }
    void number(LONG value) { GPostScript::encodeCharStringNumber(fBytes, value); }

private:
    // Picks the shortest operator for the direction and moves fCurrent along, which keeps later
    // differences right. A step of no length takes the vertical form with operand 0.
    void step(Point to, BYTE vertical, BYTE horizontal, BYTE both) {
        const LONG dx = to.x - fCurrent.x, dy = to.y - fCurrent.y;
        if (dx == 0) {
            number(dy);
            op(vertical);
        } else if (dy == 0) {
            number(dx);
            op(horizontal);
        } else {
            number(dx);
            number(dy);
            op(both);
        }
        fCurrent = to;
    }

    std::vector<BYTE> fBytes;
    Point fCurrent;
};

/// The integer part of a 16.16 value.
LONG wholePart(DWORD fixed) {
    // The signed cast keeps negative coordinates negative, and dropping the fraction rounds down:
    // -1.5 is 0xFFFE8000 and becomes -2.
    return static_cast<int16_t>(fixed >> 16);
}

Point readPoint(GByteCursor& in) {
    const DWORD x = in.le32();
    const DWORD y = in.le32();
    return Point{wholePart(x), wholePart(y)};
}

/// The polygons of an outline record into `out`; false when a record runs
/// past its polygon.
bool convertPolygons(GByteCursor& in, CharStringBuilder& out) {
    while (in.remaining() >= 16) {
        const DWORD length = in.le32();
        // The length counts its own four bytes, already read, hence the subtraction. Testing for
        // 16 first keeps it from wrapping and ensures the header and start point are there.
        if (length < 16 || length - 4 > in.remaining())
            return false;
        GByteCursor polygon(in.take(length - 4));
        polygon.le32();
        out.move(readPoint(polygon));
        while (polygon.remaining() >= 4) {
            const WORD type = polygon.le16();
            const WORD count = polygon.le16();
            // A point takes eight bytes, so this bounds the count by the data present before the
            // vector is sized and read.
            if (count > polygon.remaining() / 8)
                return false;
            std::vector<Point> points(count);
            for (Point& p : points)
                p = readPoint(polygon);
            if (type == 1) {
                for (const Point& p : points)
                    out.line(p);
            } else if (type & 0x80) {
                out.cubic(points);
            } else if (count >= 2) {
                // A quadratic needs a control and an end; a lone point would produce nothing
                // there, so it is drawn as a line below.
                out.quadratic(points);
            } else if (count == 1) {
                out.line(points[0]);
            }
        }
        // In Type 1, closepath leaves the current point where it was. fCurrent therefore stays at
        // the last point drawn, and the next polygon's move starts from it.
        out.op(kClosePath);
    }
    return true;
}

void appendText(std::vector<BYTE>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

// Appends the shortest Type 1 form and returns its byte count. 500 becomes 248, 136, since 500 -
// 108 = 392 = 1 * 256 + 136; -500 becomes 252, 136; 2000 becomes 255, 0, 0, 7, 208.
size_t GPostScript::encodeCharStringNumber(std::vector<BYTE>& out, LONG value) {
    if (value >= -107 && value <= 107) {
        out.push_back(static_cast<BYTE>(value + 139));
        return 1;
    }
    if (value >= 108 && value <= 1131) {
        out.push_back(static_cast<BYTE>(247 + (value - 108) / 256));
        out.push_back(static_cast<BYTE>((value - 108) % 256));
        return 2;
    }
    if (value <= -108 && value >= -1131) {
        out.push_back(static_cast<BYTE>(251 + (-value - 108) / 256));
        out.push_back(static_cast<BYTE>((-value - 108) % 256));
        return 2;
    }
    const auto bits = static_cast<DWORD>(value);
    for (const BYTE byte : {BYTE{255}, BYTE(bits >> 24), BYTE(bits >> 16), BYTE(bits >> 8), BYTE(bits)})
        out.push_back(byte);
    return 5;
}

// The key also chooses the output form: kEexecKey gives two hexadecimal digits per byte, other
// keys give raw bytes of the same length as the input.
std::vector<BYTE> GPostScript::encrypt(std::span<const BYTE> data, WORD key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::vector<BYTE> out;
    out.reserve(key == kEexecKey ? data.size() * 2 : data.size());
    WORD r = key;
    for (const BYTE plain : data) {
        const auto cipher = static_cast<BYTE>(plain ^ (r >> 8));
        // The next key state depends on the cipher byte, not the plain one, so the decrypter can
        // follow it. The cast keeps the state to 16 bits.
        r = static_cast<WORD>((cipher + r) * 52845u + 22719u);
        if (key == kEexecKey) {
            out.push_back(static_cast<BYTE>(kHex[cipher >> 4]));
            out.push_back(static_cast<BYTE>(kHex[cipher & 15]));
        } else {
            out.push_back(cipher);
        }
    }
    return out;
}

// The outline record: a 2-byte field, four 16-bit values (the side-bearing
// point's x, a width, a value not used, the side-bearing point's y), then
// the polygons. The advance comes from the font's metrics, which hold it
// for every glyph.
std::vector<BYTE> GPostScript::buildCharString(std::span<const BYTE> outline, WORD advance, WORD printedCode) {
    GByteCursor in(outline);
    in.skip(2);
    const auto sideX = static_cast<int16_t>(in.le16());
    in.le16();
    in.le16();
    const auto sideY = static_cast<int16_t>(in.le16());
    if (!in.ok())
        return {};
    CharStringBuilder builder(Point{sideX, sideY});
    std::vector<BYTE>& bytes = builder.bytes();
    // Has to come before the first number, as assign replaces whatever the builder holds.
    bytes.assign(std::begin(kLeadBytes), std::end(kLeadBytes));
    // The operands of sbw: side-bearing x and y, then advance x and y, the last being 0 for
    // horizontal text.
    for (const LONG value : {LONG{sideX}, LONG{sideY}, LONG{advance}, LONG{0}})
        builder.number(value);
    builder.op(kType1Escape);
    builder.op(kSbw);
    if (!convertPolygons(in, builder))
        return {};
    builder.op(kEndChar);
    const std::vector<BYTE> encrypted = encrypt(bytes, kCharStringKey);
    char head[32];
    // RD reads exactly the stated number of bytes after one space, so the count is that of the
    // encrypted string. Printed code 0x0341 is named /G41; its high byte is the sub-font.
    const int length = std::snprintf(head, sizeof head, "/G%02X %d RD ", printedCode & 0xFF, int(encrypted.size()));
    std::vector<BYTE> text(head, head + length);
    text.insert(text.end(), encrypted.begin(), encrypted.end());
    appendText(text, " ND ");
    return text;
}

void GPostScript::writeType1Procedures() {
    if (fType1ProcsAdded)
        return;
    fType1ProcsAdded = 1;
    fEmitter->writeBody(psFontProcedures(GPSFontProcedures::kType1));
    fEmitter->writeText("\r\n");
}

void GPostScript::writeEexecHex(std::span<const BYTE> hex) {
    for (size_t at = 0; at < hex.size(); at += kHexLine) {
        const size_t length = std::min(kHexLine, hex.size() - at);
        fEmitter->writeBytes(hex.data() + at, length);
        fEmitter->writeText("\r\n");
    }
    // These 512 zeros are the usual trailer of an eexec section. The encrypted text sets a mark
    // before closing the file, so the cleartomark written by the callers removes the numbers the
    // zeros leave behind.
    for (int line = 0; line < 8; ++line)
        fEmitter->writeText(std::string(kHexLine, '0') + "\r\n");
}

namespace {

// Expects the font dictionary on top of the operand stack. The two closing puts store CharStrings
// and then Private in it, before definefont. RD and ND live in Private, where later glyph batches
// find them.
std::vector<BYTE> buildPrivateSection() {
    std::vector<BYTE> plain(std::begin(kLeadBytes), std::end(kLeadBytes));
    appendText(plain, "dup/Private 8 dict dup begin/RD{string currentfile exch readstring pop}def/ND{\r\n"
                      "def}def/NP{put}def/BlueValues[-250 0 2200 2200]def/MinFeature{16 16}def\r\n"
                      "/password 5839 def/Subrs 43 array def 2 index/CharStrings 256 dict dup begin\r\n"
                      "/.notdef 8 RD ");
    // The empty glyph: 0 0 hsbw endchar.
    const std::vector<BYTE> charString = {0x47, 0x24, 0xB5, 0xCA, 139, 139, 13, kEndChar};
    // The charstring must stay as long as the 8 written before RD above; this key does not change
    // its length.
    const std::vector<BYTE> encrypted = GPostScript::encrypt(charString, kCharStringKey);
    plain.insert(plain.end(), encrypted.begin(), encrypted.end());
    appendText(plain, " ND end end put put dup/FontName get exch definefont pop mark currentfile\r\nclosefile ");
    return GPostScript::encrypt(plain, kEexecKey);
}

}  // namespace

void GPostScript::defineType1SubFont(const GTTFont& font, GPSDownloadedFontRef& record, LONG s) {
    writeType1Procedures();
    const LONG n = fontNumber(record.name());
    if (isSubFontDefined(n, s))
        return;
    markSubFontDefined(n, s);
    const std::vector<BYTE> hex = buildPrivateSection();
    const DWORD needed = static_cast<DWORD>(hex.size()) + 768;
    makeRoom(needed);
    const LONG unitsPerEm = font.unitsPerEm() > 0 ? font.unitsPerEm() : 2048;
    char line[64];
    std::snprintf(line, sizeof line, "%d %d %d DefineNewType1Font\r\n", int(unitsPerEm), int(s), int(n));
    fEmitter->writeText(std::string("\r\n\r\n") + line);
    // Follows the definition line directly, as the eexec data that completes the font.
    writeEexecHex(hex);
    // Font 5, sub-font 2 gives /F005002 and /DDL005002. Glyph batches look the font up by the DDL
    // name, so both formats must agree.
    std::snprintf(line, sizeof line, "cleartomark\r\n/F%03d%03d /DDL%03d%03d t1mF \r\n", int(n), int(s), int(n),
                  int(s));
    fEmitter->writeText(line);
    record.addBytes(needed);
    record.setStamp(takeFontStamp());
}

void GPostScript::flushGlyphBatch(std::vector<BYTE>& batch) {
    // The two ends close the Private and CharStrings dictionaries opened by the batch's head.
    appendText(batch, "end end mark currentfile closefile ");
    fEmitter->writeText("currentfile eexec\r\n");
    writeEexecHex(encrypt(batch, kEexecKey));
    fEmitter->writeText("cleartomark\r\n");
    // An empty batch means none is open, so the next glyph starts a new one with lead bytes and
    // head.
    batch.clear();
}

void GPostScript::downloadType1Glyphs(const GTTFont& font, GPSDownloadedFontRef& record, const GTextString& codes,
                                      const GTextString& printedCodes) {
    // (printed code, code) pairs not yet sent, grouped by sub-font in the
    // order their sub-fonts first appear.
    std::vector<std::pair<WORD, WORD>> pairs;
    for (WORD i = 0; i < printedCodes.length(); ++i) {
        const WORD printedCode = printedCodes.codeAt(i);
        if (record.isGlyphMarked(printedCode))
            continue;
        if (printedCode != 0)
            pairs.emplace_back(printedCode, codes.codeAt(i));
        // Marking at once also skips a code repeated within the same text. Code 0 is marked and
        // counted but not sent.
        record.markGlyph(printedCode);
        record.addGlyphCount(1);
    }
    if (pairs.empty())
        return;
    std::vector<WORD> order;
    for (const auto& pair : pairs)
        if (std::find(order.begin(), order.end(), pair.first >> 8) == order.end())
            order.push_back(static_cast<WORD>(pair.first >> 8));
    // Grouping avoids a flush at each change of sub-font: 0x0341, 0x0041, 0x0342 become 0x0341,
    // 0x0342, 0x0041. The stable sort keeps text order within a group.
    std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
        return std::find(order.begin(), order.end(), a.first >> 8) < std::find(order.begin(), order.end(), b.first >> 8);
    });
    std::unique_ptr<GBuffer> hhea, hmtx;
    font.readTableAt(kTableHhea, 1, hhea);
    font.readTableAt(kTableHmtx, 1, hmtx);
    const auto span = [](const std::unique_ptr<GBuffer>& table) {
        return table ? std::span<const BYTE>(table->data(), table->length()) : std::span<const BYTE>();
    };
    const LONG n = fontNumber(record.name());
    const LONG codeType = codes.codeType();
    const LONG sourceType = codeType == kGlyphIndexCodes ? font.renderingValues().sourceCodeType : codeType;
    std::vector<BYTE> batch;
    DWORD glyphBytes = 0;
    LONG current = -1;
    for (const auto& [printedCode, code] : pairs) {
        const LONG subFont = printedCode >> 8;
        if (subFont != current) {
            // The open batch names the previous sub-font, so it has to go out before the new
            // definition is written and new glyphs arrive.
            if (!batch.empty())
                flushGlyphBatch(batch);
            current = subFont;
            defineType1SubFont(font, record, subFont);
        }
        const WORD glyph = codeType == kGlyphIndexCodes ? code : font.charToGlyph(code, static_cast<DWORD>(codeType));
        std::unique_ptr<GBuffer> outline;
        const DWORD length =
            font.loadGlyphData(1, glyph, code, outline, 0, static_cast<DWORD>(sourceType), &font.metrics());
        if (length == 0 || !outline || !outline->data())
            continue;
        const std::vector<BYTE> text =
            buildCharString(std::span<const BYTE>(outline->data(), std::min(length, outline->length())),
                           truetype::advanceWidth(span(hhea), span(hmtx), glyph), printedCode);
        if (text.empty())
            continue;
        // The head is added only once a charstring exists, so a sub-font whose glyphs all fail
        // sends no batch.
        if (batch.empty()) {
            batch.assign(std::begin(kLeadBytes), std::end(kLeadBytes));
            char head[96];
            std::snprintf(head, sizeof head,
                          "/DDL%03d%03d findfont dup /Private get begin /CharStrings get begin", int(n), int(subFont));
            appendText(batch, head);
        }
        batch.insert(batch.end(), text.begin(), text.end());
        glyphBytes += static_cast<DWORD>(text.size());
        // Tested after appending, so a batch may pass the limit by part of one glyph, and a
        // charstring is not split.
        if (batch.size() > kBatchLimit)
            flushGlyphBatch(batch);
    }
    if (!batch.empty())
        flushGlyphBatch(batch);
    // The charstrings stay in the printer with their sub-fonts.
    record.addBytes(glyphBytes);
}

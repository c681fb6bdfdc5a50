// The PostScript writer's font bookkeeping: download numbers and names,
// the table of sub-fonts the printer holds, font removal, printer-resident
// fonts standing in, Type 3 bitmap fonts and whole-face downloads.
#include "postscript/postscript.h"

#include "fonts/bitmap_font.h"
#include "fonts/code_types.h"
#include "fonts/download_face.h"
#include "fonts/scaled_font.h"
#include "fonts/text_string.h"
#include "fonts/tt_font.h"
#include "framework/device/device_font_list.h"
#include "framework/settings/setting_ids.h"
#include "postscript/ps_downloaded_font.h"
#include "postscript/ps_emitter.h"
#include "postscript/ps_encodings.h"
#include "postscript/ps_resources.h"
#include "postscript/ps_type42_layout.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Font numbers are kept below this, so the table stays small (2 MB at most).
constexpr LONG kFontNumberLimit = 65536;
// The sub-font number is the high byte of a 16-bit glyph code, so 0 to 255 covers every code, and
// a table row of one bit per sub-font takes 32 bytes.
constexpr LONG kLastSubFont = 255;
constexpr int kFontNumberDigits = 31;
// A Type 42 download may take at most this part of the font memory.
constexpr DWORD kType42BudgetShare = 4;

// The arguments are cast to int, so the format may hold only %d conversions, nine at most;
// arguments the format does not use are ignored. A result over 255 characters is cut short, and a
// formatting error gives an empty string.
std::string printed(const char* format, LONG a = 0, LONG b = 0, LONG c = 0, LONG d = 0, LONG e = 0, LONG f = 0,
                    LONG g = 0, LONG h = 0, LONG i = 0) {
    char text[256];
    const int length = std::snprintf(text, sizeof text, format, int(a), int(b), int(c), int(d), int(e), int(f),
                                     int(g), int(h), int(i));
    // snprintf returns the length the whole text would have had, which can exceed the buffer, so
    // it is held to the 255 characters really stored.
    return length > 0 ? std::string(text, std::min<size_t>(size_t(length), sizeof text - 1)) : std::string();
}

/// The bytes a body takes in the job: its LF line ends go as CR LF.
DWORD sentLength(std::string_view body) {
    // Each LF counts twice: a body of 100 characters with 4 line ends takes 104 bytes.
    return static_cast<DWORD>(body.size() + static_cast<size_t>(std::count(body.begin(), body.end(), '\n')));
}

// Weight, slant and character set must agree exactly before the name is looked at; the size
// matters only for a font that does not scale.
bool matchResidentFont(const GDeviceFontDescription& d, const GFontDescriptionRecord& f) {
    if (d.weight() != f.weight || d.italic() != f.italic ||
        std::find(d.characterSets().begin(), d.characterSets().end(), f.charSet) == d.characterSets().end())
        return false;
    const std::string family(d.familyName().data(), d.familyName().length());
    const std::string wanted = std::string(f.faceName.data(), f.faceName.length()) + ",";
    // Commas on both sides make the search match whole names in the comma-separated family list:
    // "Sans" is found in "Serif,Sans," but not in "Sans Condensed,". The comparison is
    // case-sensitive, and a name counts only where a comma follows it.
    const size_t at = ("," + family).find("," + wanted);
    if (at == std::string::npos)
        return false;
    // A scalable font serves any size. A fixed one must have the very height asked for, with no
    // stretching either way.
    return d.scalableKind() != 0 || (d.height() == f.emHeight && f.widthScale == 1.0f && f.heightScale == 1.0f);
}

/// The glyph's inked width: the rows' 32-bit padding is not sent.
SHORT inkedWidth(const BYTE* bits, DWORD rowBytes, SHORT rows) {
    // The result is one past the rightmost set bit of any row, counting from the high bit of each
    // byte: 0x40 in a row's second byte gives 8 + 1 + 1 = 10. A blank bitmap gives 0, which
    // writeBitmapGlyph takes as a sign to send no rows.
    SHORT width = 0;
    for (SHORT r = 0; r < rows; ++r)
        for (DWORD x = 0; x < rowBytes; ++x)
            if (const BYTE byte = bits[DWORD(r) * rowBytes + x])
                for (int bit = 0; bit < 8; ++bit)
                    if (byte & (0x80 >> bit))
                        width = std::max<SHORT>(width, static_cast<SHORT>(x * 8 + DWORD(bit) + 1));
    return width;
}

}  // namespace

// The cast is unchecked: the writer's list must have been created as a GPSDownloadedFontList.
GPSDownloadedFontList& GPostScript::fontList() const {
    return static_cast<GPSDownloadedFontList&>(*downloadedFontList());
}

// Reads back the number that createFontRecord and handleDownloadFace put at the front of a
// record's name: "12TTSans" gives 12. Reading stops at the first character that is not a digit,
// and a name without leading digits gives 0.
LONG GPostScript::fontNumber(const RWCString& name) {
    const std::string_view text(name.data(), std::min<size_t>(name.length(), kFontNumberDigits));
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++at;
    LONG value = 0;
    // Capping at every digit keeps the next multiplication by ten within 32 bits: 0x7FFFFFF * 10 +
    // 9 is about 1.34 billion.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = std::min<LONG>(value * 10 + (text[at] - '0'), 0x7FFFFFF);
    return negative ? -value : value;
}

// Evicts fonts one by one until the bytes fit, and gives up once an eviction frees nothing. The
// caller is not told, so a download goes ahead even when there is still too little room.
void GPostScript::makeRoom(DWORD bytes) {
    while (budget().room() < bytes)
        if (fontList().evictLeastRecentlyUsed() == 0)
            return;
}

// Text downloads number their fonts from the writer's counter and face
// downloads by the face's number; either takes the next number no other
// download of the job holds, so that two fonts never share definitions.
LONG GPostScript::freeDownloadNumber(LONG wanted, bool fromCounter) {
    // A face asking for 5 while 5 and 6 are held gets 7; a text download draws from the counter
    // until it meets a free number.
    while (fDownloadNumbers.count(wanted))
        wanted = fromCounter ? takeFontNameNumber() : wanted + 1;
    // removeFontDefinitions does not give the number back; it stays reserved until clearFontFlags.
    fDownloadNumbers.insert(wanted);
    return wanted;
}

// ---- the table of sub-fonts ----

int GPostScript::isSubFontDefined(LONG n, LONG s) const {
    // A number outside the table counts as not defined, so callers need no range check of their
    // own.
    if (n < 0 || s < 0 || s > kLastSubFont || static_cast<size_t>(n) >= fSubFonts.size())
        return 0;
    // One bit per sub-font, lowest bit first: sub-font 10 is bit 2 of byte 1.
    return (fSubFonts[static_cast<size_t>(n)][static_cast<size_t>(s / 8)] >> (s % 8)) & 1;
}

void GPostScript::markSubFontDefined(LONG n, LONG s) {
    // Numbers out of range are left unrecorded, and isSubFontDefined goes on answering 0 for them.
    if (n < 0 || n >= kFontNumberLimit || s < 0 || s > kLastSubFont)
        return;
    // The table grows only as far as the highest number marked, and the rows added start with no
    // sub-font defined.
    if (static_cast<size_t>(n) >= fSubFonts.size())
        fSubFonts.resize(static_cast<size_t>(n) + 1);
    fSubFonts[static_cast<size_t>(n)][static_cast<size_t>(s / 8)] |= static_cast<BYTE>(1 << (s % 8));
}

// Only the bits go; the row stays, so the rows of other fonts keep their index.
void GPostScript::clearFont(LONG n) {
    if (n >= 0 && static_cast<size_t>(n) < fSubFonts.size())
        fSubFonts[static_cast<size_t>(n)].fill(0);
}

void GPostScript::freeSubFontTable() {
    fSubFonts.clear();
}

// Forgets everything taken to be in the printer without sending anything. The procedures,
// sub-fonts and Type 42 strings are then sent afresh at their next use, and download numbers can
// be given out again.
void GPostScript::clearFontFlags() {
    fType1ProcsAdded = fType3ProcsAdded = fType42ProcsAdded = 0;
    freeSubFontTable();
    fType42Strings.clear();
    fDownloadNumbers.clear();
}

// Each sub-font leaves the font directory and the dictionary that named
// it (a bitmap font's glyphs too), and a Type 42 font's shared strings go
// after its last sub-font, so that nothing refers to what the download
// defined. The glyph cache then starts again, since the interpreter holds
// the fonts whose glyphs it cached: only then can it reclaim the memory.
void GPostScript::removeFontDefinitions(LONG n, LONG kind) {
    // Stays false when no sub-font was defined, so that the glyph cache is not restarted for
    // nothing.
    bool removed = false;
    for (LONG s = 0; s <= kLastSubFont; ++s) {
        if (!isSubFontDefined(n, s))
            continue;
        removed = true;
        // The names must match those of the definition line exactly, zero padding included: font
        // 12, sub-font 3 is /F012003 and /DDL012003.
        if (kind == GDownloadedFont::kBitmapGlyphs)
            fEmitter->writeText(printed("/F%03d%03d pdRmF /DDL%03d%03d pdRmF /ddl%03d%03d pdUndef /ddp%03d%03d pdUndef "
                                        "%%Font Delete \r\n\r\n",
                                        n, s, n, s, n, s, n, s));
        else
            fEmitter->writeText(printed("/F%03d%03d pdRmF /DDL%03d%03d pdRmF %%Font Delete \r\n\r\n", n, s, n, s));
    }
    // erase reports whether the strings were on record, so they are undefined once and only for a
    // font that sent them.
    if (fType42Strings.erase(n))
        fEmitter->writeText(printed("/fontstring%03d pdUndef\r\n\r\n", n));
    if (removed)
        fEmitter->writeText("pdRmC\r\n\r\n");
    // Comes last because the loop above reads these bits to find what to remove.
    clearFont(n);
}

// ---- records ----

GPSDownloadedFontRef* GPostScript::createFontRecord(GFont& font, LONG codeType) {
    // Font numbering restarts just once, before the first record, so that later records carry on
    // the count.
    if (!fFontsStarted) {
        GPSDownloadedFont::resetFontNumbers();
        fFontsStarted = 1;
    }
    auto* reference = new GPSDownloadedFontRef(this);
    const bool trueType = font.isTrueType() && !fDeviceFlagBit30;
    LONG kind = GDownloadedFont::kBitmapGlyphs;
    if (trueType) {
        // The change is kept in the member, so it holds for every later font too.
        if (fFontDownloadKind == 1)
            fFontDownloadKind = 2;
        kind = fFontDownloadKind == 8 ? GPSDownloadedFont::kType42 : GDownloadedFont::kTrueTypeData;
        // Tables too large for Type 42 strings would break the font; tables
        // that would take more than a share of the printer's font memory
        // would push every other font out, so such a font goes as Type 1,
        // which holds only the glyphs printed.
        const auto* outlines = dynamic_cast<const GTTFont*>(&font);
        // The layout is worked out only for a Type 42 candidate; without one the test below falls
        // back to kTrueTypeData.
        const auto layout = kind == GPSDownloadedFont::kType42 && outlines ? reference->ps().type42Layout(*outlines)
                                                                         : nullptr;
        // With a font memory limit of 400,000 bytes, tables and glyph data together may take up to
        // 100,000.
        if (!layout || layout->first.size() + layout->glyfLength > budget().limit() / kType42BudgetShare)
            kind = GDownloadedFont::kTrueTypeData;
        // A Type 42 font carries the face's upright glyphs; the engine's
        // outlines of a simulated italic carry the slant the page shows.
        const GFontRenderingRecord& rendering = font.renderingValues();
        if (rendering.renderedItalic != 0 && font.isItalic() == 0)
            kind = GDownloadedFont::kTrueTypeData;
    }
    const LONG number = freeDownloadNumber(takeFontNameNumber(), true);
    const std::string face(font.faceName().data(), font.faceName().length());
    // The number must lead the name, since fontNumber finds it there; the letters after it keep a
    // face name that starts with a digit from running into it.
    reference->setName(RWCString(std::to_string(number) + (trueType ? "TT" : "BM") + face));
    reference->setKind(kind);
    reference->setWriterMode(codeType);
    reference->ps().setUnitsPerEm(font.unitsPerEm());
    // The list takes a clone and the font takes the reference itself, so each has its own object.
    // Name, kind and mode are set before the clone is made.
    fontList().add(font.metrics(), font.renderingValues(), reference->clone());
    font.setDownloadedFont(reference);
    return reference;
}

const GDeviceFontDescription* GPostScript::findResident(const GFontDescriptionRecord& description,
                                                        const GDeviceFontList** list) const {
    GDeviceFontListComposite* composite = deviceFonts();
    if (!composite)
        return nullptr;
    const auto predicate = [&](const GDeviceFontDescription& d) { return matchResidentFont(d, description); };
    // Unless the restriction is 2, every list of the composite is searched; with 2, only the one
    // found under postScriptFontList.
    if (fDeviceFontRestriction != 2)
        return composite->findFont(predicate, list);
    const auto* only = dynamic_cast<const GDeviceFontList*>(composite->findById(setting::postScriptFontList));
    const GDeviceFontDescription* found = nullptr;
    if (!only || !only->findFont(predicate, found))
        return nullptr;
    // In the restricted search the caller's list pointer is written only on a match, and is
    // otherwise left as it was.
    if (list)
        *list = only;
    return found;
}

GPSDownloadedFontRef* GPostScript::findResidentFont(GFont& font) {
    if (font.kindFlags() & GFontRenderingRecord::kSendOwnData)
        return nullptr;
    const GDeviceFontDescription* resident = findResident(font.metrics());
    if (!resident)
        return nullptr;
    auto* reference = new GPSDownloadedFontRef(this);
    reference->ps().setDeviceFont(*resident);
    listStandIn(font, reference, codeBlocks(font));
    return reference;
}

// ---- Type 3 ----

DWORD GPostScript::writeType3Procedures() {
    // Returns the bytes sent, which is 0 on every call but the first, so the font that caused the
    // download is the one charged for it.
    if (fType3ProcsAdded)
        return 0;
    fType3ProcsAdded = 1;
    const std::string encoding = "/StdWinLatin1Encoding [\r\n" + encodingText(stdWinLatin1Encoding()) + "] def\r\n";
    fEmitter->writeText(encoding);
    const std::string_view body = psFontProcedures(GPSFontProcedures::kType3);
    fEmitter->writeBody(body);
    fEmitter->writeText("\r\n");
    return static_cast<DWORD>(encoding.size()) + sentLength(body) + 2;
}

void GPostScript::defineType3SubFont(SHORT emHeight, GPSDownloadedFontRef& record, LONG s) {
    const LONG n = fontNumber(record.name());
    if (isSubFontDefined(n, s))
        return;
    // The procedures must go ahead of the definition line that uses them.
    const DWORD procedures = writeType3Procedures();
    markSubFontDefined(n, s);
    const LONG e = emHeight;
    // Font 12, sub-font 3 at height 50 gives "12 3 50 50 DefineNewFont /F012003 /DDL012003 t3mF".
    const std::string line =
        printed("%d %d %d %d DefineNewFont /F%03d%03d /DDL%03d%03d t3mF \r\n\r\n", n, s, e, e, n, s, n, s);
    fEmitter->writeText(line);
    // The record is charged twice the bytes sent, the procedures included if they went just now.
    record.addBytes(2 * (static_cast<DWORD>(line.size()) + procedures));
    record.setStamp(takeFontStamp());
}

// One glyph as an AddImg (or AddImgStd) line and its rows in hexadecimal.
// A glyph without a bitmap goes with no rows, so nothing after it is read
// as its data.
void GPostScript::writeBitmapGlyph(const GScaledFont& font, LONG n, WORD code, WORD printedCode,
                                   std::string_view op, LONG subFont, DWORD& total) {
    GGlyphBitmapMetrics metrics;
    std::unique_ptr<GBuffer> bitmap;
    DWORD length = font.glyphBitmap(code, 0, metrics, bitmap);
    const DWORD rowBytes = metrics.rowWidth > 0 ? DWORD(metrics.rowWidth + 7) / 8 : 0;
    const SHORT rows = metrics.rows > 0 ? metrics.rows : 0;
    // The buffer must hold every row in full: 20 rows of 3 bytes need 60, and 59 / 3 = 19 leaves
    // the glyph without a bitmap. The test for zero rowBytes has to stand before the division.
    if (!bitmap || !bitmap->data() || rowBytes == 0 || rows == 0 || std::min(length, bitmap->length()) / rowBytes < DWORD(rows))
        length = 0;
    // Only the low byte goes as the code; the high byte is carried by the sub-font number.
    const LONG shownCode = printedCode & 0xFF;
    const std::string tail = std::string("] ") + std::string(op);
    // Width and rows go as 0, but the advance is kept, so a space still moves the text on.
    if (length == 0) {
        const std::string line = printed("[%d %d %d 0 %d %d 0 0 %d", n, shownCode, metrics.glyphWidth, metrics.xOrigin,
                                         -metrics.yOrigin, subFont) + tail + " \r\n\r\n";
        fEmitter->writeText(line);
        total += static_cast<DWORD>(line.size());
        return;
    }
    const SHORT width = inkedWidth(bitmap->data(), rowBytes, rows);
    // A row stored in 4 bytes with ink up to bit 10 is sent as 2.
    const DWORD sent = DWORD(width + 7) / 8;
    // The row count must agree with the hexadecimal that follows, so a blank bitmap, which sends
    // none, announces 0 rows.
    const std::string line = printed("[%d %d %d 0 %d %d %d %d %d", n, shownCode, metrics.glyphWidth, metrics.xOrigin,
                                     -metrics.yOrigin, width, width ? rows : 0, subFont) + tail + "\r\n";
    std::string text = line;
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (width)
        for (SHORT r = 0; r < rows; ++r) {
            const BYTE* row = bitmap->data() + DWORD(r) * rowBytes;
            for (DWORD x = 0; x < sent; ++x) {
                text += kHex[row[x] >> 4];
                text += kHex[row[x] & 15];
            }
            text += "\r\n";
        }
    text += "\r\n";
    fEmitter->writeText(text);
    // Counts characters sent, so each bitmap byte adds two.
    total += static_cast<DWORD>(text.size());
}

void GPostScript::downloadType3Glyphs(const GScaledFont& font, GPSDownloadedFontRef& record, const GTextString& codes,
                                      const GTextString& printedCodes) {
    // A code that occurs twice in the text is counted twice here but sent once, so the count is an
    // upper bound.
    DWORD missing = 0;
    for (WORD i = 0; i < printedCodes.length(); ++i)
        missing += record.isGlyphMarked(printedCodes.codeAt(i)) ? 0 : 1;
    if (missing == 0)
        return;
    // The stored figure only ever grows, here to the glyphs held plus those to come: 250 held and
    // 10 missing raise 256 to 260. It stops at 0x7FFF, the largest a SHORT holds.
    if (DWORD(record.glyphCount()) + missing > DWORD(static_cast<WORD>(record.writerShort())))
        record.setWriterShort(static_cast<SHORT>(std::min<DWORD>(DWORD(record.glyphCount()) + missing, 0x7FFF)));
    const DWORD e = static_cast<DWORD>(std::max<SHORT>(font.height(), 0));
    // An estimate of square one-bit glyphs: height 64 and 5 glyphs ask for 64 * 8 * 5 = 2560
    // bytes. The division drops the remainder, so heights below 8 ask for nothing.
    makeRoom(e * (e / 8) * missing);
    const LONG n = fontNumber(record.name());
    DWORD total = 0;
    for (WORD i = 0; i < printedCodes.length(); ++i) {
        const WORD code = printedCodes.codeAt(i);
        if (record.isGlyphMarked(code))
            continue;
        // Code 0x0341 belongs to sub-font 3, as character 0x41. The sub-font has to be defined
        // before its first glyph is written.
        defineType3SubFont(font.height(), record, code / 256);
        // Marked at once, so that the same code later in this text is skipped.
        record.markGlyph(code);
        record.addGlyphCount(1);
        // The two strings run in parallel: codes picks the bitmap from the font, printedCodes the
        // place it takes in the printer. codes must therefore be at least as long.
        writeBitmapGlyph(font, n, codes.codeAt(i), code, "AddImg", code / 256, total);
    }
    record.addBytes(total);
}

// ---- whole faces ----

void GPostScript::writeFaceGlyph(const GFont& font, GPSDownloadedFontRef& record, LONG n, WORD code) {
    WORD asked = code;
    // For this character set the bitmap is looked up by the Unicode value while the glyph is still
    // stored under the byte code. Code 160 and codes without a Unicode value are skipped.
    if (font.charSet() == 16) {
        asked = code == 160 ? 0 : latin1Unicode(static_cast<BYTE>(code));
        if (asked == 0)
            return;
    }
    const GScaledFont scaled(font, 1.0f, 1.0f);
    DWORD total = 0;
    writeBitmapGlyph(scaled, n, asked, code, "AddImgStd", 0, total);
    record.addBytes(total);
}

WORD GPostScript::handleDownloadFace(GDownloadFace* command) {
    GFont* font = command ? command->font() : nullptr;
    if (!font)
        return takePendingStatus();
    auto* held = dynamic_cast<GPSDownloadedFontRef*>(font->downloadedFont());
    // A record is reused only if this writer made it and the list still holds it; otherwise the
    // face is given a new record and a new number.
    const bool valid = held && held->record()->writer() == this && fontList().holds(*held);
    if (font->isTrueType() && dynamic_cast<const GTTFont*>(font)) {
        GPSDownloadedFontRef* record = valid ? held : nullptr;
        if (!record) {
            record = new GPSDownloadedFontRef(this);
            const LONG number = freeDownloadNumber(font->fontNumber(), false);
            record->setName(RWCString(std::to_string(number) + "TT" +
                                      std::string(font->faceName().data(), font->faceName().length())));
            record->setKind(GPSDownloadedFont::kType42);
            record->setWriterMode(recordCodeType(command->codeType()));
            fontList().add(font->metrics(), font->renderingValues(), record->clone());
            font->setDownloadedFont(record);
        }
        // The pin must cover the whole definition and be taken off after it; a return added in
        // between would leave the record pinned.
        fontList().pin(record->record());
        defineType42SubFont(static_cast<const GTTFont&>(*font), *record, 0, 1, kUnicodeCodes);
        fontList().pin(nullptr);
        return takePendingStatus();
    }
    // Faces without this bit in their type send nothing and only report the pending status.
    if (!(font->fontType() & 1))
        return takePendingStatus();
    GPSDownloadedFontRef* record = valid ? held : nullptr;
    if (!record) {
        record = new GPSDownloadedFontRef(this);
        const LONG number = freeDownloadNumber(font->fontNumber(), false);
        record->setName(RWCString(std::to_string(number) + "TT" +
                                  std::string(font->faceName().data(), font->faceName().length())));
        record->setKind(GDownloadedFont::kBitmapGlyphs);
        fontList().add(font->metrics(), font->renderingValues(), record->clone());
        font->setDownloadedFont(record);
    }
    const LONG n = fontNumber(record->name());
    // Form output does not get the procedures from here, and nothing is charged for them.
    const DWORD procedures = fFormOutput ? 0 : writeType3Procedures();
    if (!isSubFontDefined(n, 0)) {
        markSubFontDefined(n, 0);
        const LONG e = font->emHeight();
        const std::string line = printed("%d 0 %d %d DefineNewFont /F%03d000 /DDL%03d000 t3mF \r\n\r\n", n, e, e, n, n);
        fEmitter->writeText(line);
        // Whole faces are charged three times the bytes sent, where defineType3SubFont charges
        // two.
        record->addBytes(3 * (static_cast<DWORD>(line.size()) + procedures));
        record->setStamp(takeFontStamp());
    }
    // Raised to the full 256 codes, though writeFaceGlyph may leave some of them out.
    if (record->glyphCount() < 256)
        record->addGlyphCount(static_cast<WORD>(256 - record->glyphCount()));
    // The counter must be wider than a byte, or it would wrap to 0 before reaching 256.
    for (WORD code = 0; code < 256; ++code)
        writeFaceGlyph(*font, *record, n, code);
    return takePendingStatus();
}

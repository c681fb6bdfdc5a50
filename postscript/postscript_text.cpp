// PostScript text: the text handler, the choice between a printer-resident
// font and a download, the code-page mapping arrays that re-encode resident
// fonts, font selection and the show operators, and the writer's answers
// on how text output should treat a font.
#include "postscript/postscript.h"

#include "fonts/code_types.h"
#include "fonts/scaled_font.h"
#include "fonts/text_string.h"
#include "fonts/text_string_graphic.h"
#include "fonts/tt_font.h"
#include "fonts/unicode_converter.h"
#include "framework/device/device_font_list.h"
#include "postscript/ps_downloaded_font.h"
#include "postscript/ps_emitter.h"
#include "postscript/ps_encodings.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Each treatment is a single bit, so fontTreatment can add two and test one with &. A TrueType
// font whose fontType has its lowest bit set gets 16 + 32 = 48; with that bit clear it gets 16 + 4
// = 20.
constexpr DWORD kPostScriptTextTreatUnchanged = 128;
constexpr DWORD kPostScriptTextTreatResident = 8;
constexpr DWORD kPostScriptTextTreatTrueType = 16;
constexpr DWORD kPostScriptTextTreatBitmaps = 32;
constexpr DWORD kPostScriptTextTreatNeither = 4;
const real kShear(0.31623f);
const real kBoldFactor(0.029909f);
// Twelve codes with both advances stay well inside a 255-character line.
constexpr size_t kCodesPerShow = 12;

// One row pairs a code page with the symbol set value that symbolSetOf returns. mappingOf switches
// on that value, so changing a value here can also change which mapping array a page uses.
struct PostScriptTextSymbolSet {
    LONG codePage;
    WORD value;
};
constexpr PostScriptTextSymbolSet kPostScriptTextSymbolSets[] = {
    {1, 1},    {2, 2},     {3, 621},  {4, 629},  {5, 293},  {6, 180},  {7, 295},  {8, 296},  {9, 310}, {12, 620},
    {14, 306}, {15, 628},  {16, 590}, {17, 619}, {18, 579}, {19, 643}, {20, 616}, {22, 584}, {23, 596},
};

// Both ends of the range count. The test is applied to character sets and, in recordFor, to a
// source code type as well, so the two must share this numbering.
bool isFarEastern(LONG charSet) {
    return charSet >= 17 && charSet <= 23;
}

bool isMappingOnly(LONG codePage) {
    return codePage >= 53 && codePage <= 55;
}

/// The mapping array of a code page.
int mappingOf(LONG codePage) {
    // This must come before the switch: pages 53 to 55 have no row in the table, so symbolSetOf
    // would give 0 and they would fall to array 0 instead of 5.
    if (isMappingOnly(codePage))
        return 5;
    // Page 12 has symbol set 620 and so gets array 3; page 4 has 629, which no case names, and
    // gets array 0.
    switch (GPostScript::symbolSetOf(codePage)) {
    case 180: return 2;
    case 293: return 1;
    case 620: return 3;
    case 621: return 4;
    default: return 0;
    }
}

}  // namespace

// What the steps of drawing one text pass along. It holds references, so it must not outlive the
// graphic's font and text. Only printResident fills resident and only printDownloaded fills
// fontNumber; selectFont reads one or the other depending on the kind.
struct GPostScript::TextRun {
    GFont& font;
    const GTextString& text;
    const GTextEscapements* escapements;
    GPoint origin;
    SHORT emHeight;
    const GDeviceFontDescription* resident = nullptr;
    LONG fontNumber = 0;
};

// A page without a row gives 0, which mappingOf turns into array 0.
WORD GPostScript::symbolSetOf(LONG codePage) {
    for (const PostScriptTextSymbolSet& set : kPostScriptTextSymbolSets)
        if (set.codePage == codePage)
            return set.value;
    return 0;
}

// Limits which candidates mapTextToCodePage may try. It is narrower than the symbol set table:
// pages 1 to 3 and 16 to 23 have rows there but are refused here.
bool GPostScript::isSingleByteCodePage(LONG codePage) {
    return (codePage >= 4 && codePage <= 9) || codePage == 12 || codePage == 14 || codePage == 15;
}

// Glyph indices and the code types from Unicode to Traditional Chinese are all recorded as
// allocator codes; other types stay as they are. The range test depends on the numeric order of
// those constants. When the recorded type differs from the text's own, printDownloaded converts
// the text for kinds other than Type 42.
LONG GPostScript::recordCodeType(LONG codeType) {
    return codeType == kGlyphIndexCodes || (codeType >= kUnicodeCodes && codeType <= kTraditionalChineseCodes)
               ? kAllocatorCodes
               : codeType;
}

void GPostScript::resetTextState() {
    fText = TextState{};
}

// ---- mapping arrays ----

namespace {

// Builds the line that stores one encoding array in the job's mappings array. Index 5 is written
// as an empty array, and index 1 ends with its own line break, so a blank line follows it once the
// callers add theirs.
std::string mappingText(int index) {
    const std::string head = "mappings " + std::to_string(index) + " [";
    if (index == 5)
        return head + "] put ";
    return head + "\r\n" + encodingText(codePageMapping(index)) + "]" + (index == 1 ? " put\r\n" : " put ");
}

}  // namespace

// Sent state is kept by code page, not by array. Pages 7 and 8 both use array 0, so each of them
// writes that array when first used.
void GPostScript::sendCodePageMapping(LONG codePage) {
    if (fontList().codePageSent(codePage))
        return;
    // With fFormOutput set nothing is written, but the page is still marked below, so the
    // bookkeeping is the same in both cases.
    if (!fFormOutput)
        fEmitter->writeText(mappingText(mappingOf(codePage)) + "\r\n");
    fontList().markCodePageSent(codePage);
}

// Writes all six arrays whatever has been sent before, and leaves the sent marks of the code pages
// alone.
void GPostScript::writeCodePageMappings() {
    for (int index = 0; index <= 5; ++index)
        fEmitter->writeText(mappingText(index) + "\r\n");
}

// ---- the text handler ----

GPSDownloadedFontRef* GPostScript::recordFor(GFont& font, LONG codeType) {
    // A record already held for this font and writer wins, so the resident search and the creation
    // below run only for a font without one. The cast relies on this writer's records being
    // GPSDownloadedFontRef.
    if (GDownloadedFontRef* held = fontList().heldFor(font, this))
        return static_cast<GPSDownloadedFontRef*>(held);
    // Glyph indices number the glyphs of one particular font, so they mean nothing to a resident
    // font that merely stands in for it.
    if (codeType != kGlyphIndexCodes)
        if (GPSDownloadedFontRef* resident = findResidentFont(font))
            return resident;
    // The flag is only ever raised here, never lowered, and only when a new record is about to be
    // made.
    if (isFarEastern(font.charSet()) || isFarEastern(font.renderingValues().sourceCodeType))
        fEastAsian = 1;
    return createFontRecord(font, recordCodeType(codeType));
}

WORD GPostScript::handleTextStringGraphic(GTextStringGraphic* graphic) {
    GFont* font = graphic->font();
    const GTextString* text = graphic->text();
    if (!font || !text || text->length() == 0)
        return takePendingStatus();
    // Text in a state unchanged since application PostScript brings no part
    // that would leave the application's space.
    enterDeviceMode();
    // Inside a path a new one would discard what the path has gathered so far.
    if (!isInPath())
        fEmitter->newPath();
    GPSDownloadedFontRef* record = recordFor(*font, text->codeType());
    if (!record)
        return takePendingStatus();
    // Has to happen before the TextRun below reads emHeight. A zero means the record gives no
    // value, and the font then keeps its own.
    if (record->ps().unitsPerEm() != 0)
        font->setUnitsPerEm(record->ps().unitsPerEm());
    TextRun run{*font, *text, graphic->escapements(), graphic->origin(), font->emHeight()};
    // The three downloaded kinds share one route, and a record of another kind draws nothing.
    switch (record->kind()) {
    case GDownloadedFont::kResidentStandsIn:
        printResident(run, *record);
        break;
    case GDownloadedFont::kBitmapGlyphs:
    case GDownloadedFont::kTrueTypeData:
    case GPSDownloadedFont::kType42:
        printDownloaded(run, *record);
        break;
    default:
        break;
    }
    return takePendingStatus();
}

void GPostScript::printDownloaded(TextRun& run, GPSDownloadedFontRef& record) {
    const LONG kind = record.kind();
    const auto* trueType = dynamic_cast<const GTTFont*>(&run.font);
    // TrueType data and Type 42 downloads read from the TrueType font itself, so another class of
    // font ends here. Bitmap glyphs can be made from any font.
    if (kind != GDownloadedFont::kBitmapGlyphs && !trueType)
        return;
    const LONG codeType = record.ps().codeType();
    std::optional<GTextString> converted;
    const GTextString* shown = &run.text;
    // The glyph downloads get the original text beside the converted one, while drawText shows the
    // converted codes. The optional owns the converted string, so it must stay in scope until
    // drawText returns.
    if (kind != GPSDownloadedFont::kType42 && codeType != run.text.codeType()) {
        converted.emplace(run.text, codeType, codeAllocator());
        shown = &*converted;
    }
    // The download the text needs stays while other fonts make room for it.
    fontList().pin(record.record());
    if (kind == GDownloadedFont::kBitmapGlyphs) {
        const GScaledFont scaled(run.font, 1.0f, 1.0f);
        downloadType3Glyphs(scaled, record, run.text, *shown);
    } else if (kind == GDownloadedFont::kTrueTypeData) {
        downloadType1Glyphs(*trueType, record, run.text, *shown);
    } else {
        downloadType42Glyphs(*trueType, record, run.text);
    }
    // The pin is released only after the glyphs are downloaded; released earlier, this font could
    // itself be dropped to make room.
    fontList().pin(nullptr);
    record.setStamp(takeFontStamp());
    // Needed before drawText, because selectFont builds the font's name from this number.
    run.fontNumber = fontNumber(record.name());
    drawText(run, kind, *shown, codeType);
}

namespace {

// The bytes belong to a vector local to mapTextToCodePage, while the returned string lives on
// after it. The holder is therefore made owner before the string is built from it.
GTextString byteString(const std::vector<BYTE>& bytes, WORD length, LONG codeType) {
    GArrayHolder<BYTE> holder(const_cast<BYTE*>(bytes.data()), length, 0);
    holder.makeOwned();
    return GTextString(holder, length, codeType);
}

/// The codes of `text` in the first single-byte code page of `candidates`
/// (from the current one on, wrapping) that holds all of them.
std::optional<GTextString> mapTextToCodePage(const GTextString& text, const std::vector<LONG>& candidates, LONG current) {
    const LONG codeType = text.codeType();
    std::vector<BYTE> bytes(text.length());
    // These codes need no conversion: the low byte is the code, so 0xF041 becomes 0x41, and the
    // code type is passed on unchanged.
    if (codeType == kSymbolCodes || isMappingOnly(codeType)) {
        for (WORD i = 0; i < text.length(); ++i)
            bytes[i] = static_cast<BYTE>(text.codeAt(i));
        return byteString(bytes, text.length(), codeType);
    }
    if (codeType != kUnicodeCodes || candidates.empty())
        return std::nullopt;
    GUnicodeConverter* converter = GUnicodeConverter::instance();
    // Starting at the current page avoids switching when it still fits. With candidates 4, 5, 6
    // and current page 5 the order is 5, 6, 4; a current page not in the list starts the search at
    // the first candidate.
    const auto start = std::find(candidates.begin(), candidates.end(), current);
    const size_t first = start == candidates.end() ? 0 : size_t(start - candidates.begin());
    for (size_t k = 0; k < candidates.size(); ++k) {
        const LONG candidate = candidates[(first + k) % candidates.size()];
        if (!GPostScript::isSingleByteCodePage(candidate))
            continue;
        bool fits = true;
        for (WORD i = 0; i < text.length() && fits; ++i) {
            const WORD code = text.codeAt(i);
            // Codes up to 127 are taken as they are. A higher code must convert to 128 to 255; any
            // other result, or the 0 used when there is no converter, rejects the candidate. The
            // byte buffer can be reused between candidates because a page that fits has rewritten
            // every position.
            const WORD byte = code <= 127 ? code : converter ? converter->fromUnicode(code, int(candidate)) : 0;
            fits = code <= 127 || (byte >= 128 && byte <= 255);
            bytes[i] = static_cast<BYTE>(byte);
        }
        if (fits)
            return byteString(bytes, text.length(), candidate);
    }
    return std::nullopt;
}

}  // namespace

void GPostScript::printResident(TextRun& run, GPSDownloadedFontRef& record) {
    run.resident = record.ps().deviceFont();
    if (!run.resident)
        return;
    LONG codePage = run.text.codeType();
    const LONG own = run.resident->characterSet();
    if (codePage == kSymbolCodes && isMappingOnly(own))
        codePage = own;
    const std::optional<GTextString> mapped =
        run.text.codeWidth() == 2 ? mapTextToCodePage(run.text, run.resident->characterSets(), fCurrentCodePage)
                                  : std::nullopt;
    // An empty result is normal for one-byte text, which is shown with its own codes. For two-byte
    // text it means no page holds all the codes, and nothing is drawn.
    if (run.text.codeWidth() == 2 && !mapped)
        return;
    const GTextString* codes = mapped ? &*mapped : &run.text;
    if (mapped)
        codePage = mapped->codeType();
    // The array has to be in the job before selectFont names the font by its mapping number. The
    // remembered page is also where the next text's search starts.
    if (codePage != fCurrentCodePage) {
        fCurrentCodePage = codePage;
        sendCodePageMapping(codePage);
    }
    drawText(run, GDownloadedFont::kResidentStandsIn, *codes, codePage);
}

// ---- selection and show ----

void GPostScript::selectFont(const TextRun& run, LONG kind, LONG codePage, SHORT selection, LONG subFont) {
    const GFont& font = run.font;
    char digits[16];
    std::string name;
    if (kind == GDownloadedFont::kResidentStandsIn) {
        // A resident font is named by a PostScript string: its selection string plus the
        // three-digit mapping, so page 12 appends 003. A downloaded font gets a literal name
        // instead; font 7 with sub-font 2 is /F007002.
        std::snprintf(digits, sizeof digits, "%03d", mappingOf(codePage));
        name = "(" + std::string(run.resident->selectionString().data(), run.resident->selectionString().length()) +
               digits + ")";
    } else {
        std::snprintf(digits, sizeof digits, "/F%03d%03d", int(run.fontNumber), int(subFont));
        name = digits;
    }
    const GFontRenderingRecord& rendering = font.renderingValues();
    // True only when italic is asked for and the font is not italic itself, so a real italic is
    // not slanted twice.
    const bool simulatedItalic = rendering.renderedItalic != 0 && font.isItalic() == 0;
    fText.name = name;
    fText.size = real(run.emHeight);
    fText.symbolSet = symbolSetOf(codePage);
    fText.selection = selection;
    fText.shear = !font.isTrueType() && simulatedItalic && (rendering.renderMode & 0xFFFF) != 4 ? kShear : real();
    fText.widthScale = font.widthScale();
    fText.heightScale = font.heightScale();
    fText.slant = kind == GDownloadedFont::kTrueTypeData && (rendering.renderMode & 0xFFFF) == 2
                      ? real()
                      : font.baselineAngle().degrees();
    fText.vertical = font.isVertical() ? 1 : 0;
    // Bitmap glyphs are defined with no shear or slant and with unit scales, although fText above
    // keeps the font's own values.
    if (kind == GDownloadedFont::kBitmapGlyphs)
        fEmitter->defineType3Font(name, fText.size, real(), real(), real(1), real(1), real());
    else
        fEmitter->defineType3Font(name, fText.size, fText.shear, 0, fText.widthScale, fText.heightScale, fText.slant);
}

// A long text goes in several shows, each continuing at the point the one
// before left, so that no line of the job grows past 255 characters.
void GPostScript::showRun(const TextRun&, std::span<const WORD> codes, std::span<const SHORT> xAdvances,
                          std::span<const SHORT> yAdvances, GPoint, DWORD bold) {
    // Only the low byte is shown. For two-byte codes the high byte is the sub-font, which is
    // already part of the selected font's name.
    std::vector<BYTE> bytes(codes.size());
    std::transform(codes.begin(), codes.end(), bytes.begin(), [](WORD code) { return static_cast<BYTE>(code); });
    // An empty span means that axis has no advances and must stay empty, since taking a subspan at
    // a later offset would run past its end.
    const auto part = [](auto values, size_t at, size_t count) {
        return values.empty() ? values : values.subspan(at, count);
    };
    for (size_t at = 0; at < bytes.size(); at += kCodesPerShow) {
        // The last show takes what is left: 30 codes go as 12, 12 and 6.
        const size_t count = std::min(kCodesPerShow, bytes.size() - at);
        fEmitter->showText(std::span<const BYTE>(bytes).subspan(at, count), {}, part(xAdvances, at, count),
                           part(yAdvances, at, count), bold);
    }
}

void GPostScript::drawText(TextRun& run, LONG kind, const GTextString& codes, LONG codePage) {
    const WORD count = codes.length();
    if (count == 0)
        return;
    DWORD bold = 0;
    const GFont& font = run.font;
    // Emboldening is simulated only for outline downloads, when the wanted weight is at least 600
    // and above the font's own. The strength grows with the em height: 1000 gives about 29.9
    // before conversion. The floor at 0 keeps a negative height from wrapping to a huge DWORD.
    if ((kind == GDownloadedFont::kTrueTypeData || kind == GPSDownloadedFont::kType42) &&
        font.weight() < font.renderedWeight() && font.renderedWeight() >= 600)
        bold = static_cast<DWORD>(std::max(0, realToLong(real(run.emHeight) * kBoldFactor)));
    fEmitter->writeText("BRUSH_TYPE psisfill pop\r\n");
    const GTextEscapements* escapements = run.escapements;
    const bool xGiven = escapements && escapements->xAdvances();
    const bool yGiven = escapements && escapements->yAdvances();
    std::vector<SHORT> xs(count), ys(count);
    std::vector<WORD> all(count);
    // A missing axis is filled with zeros so the sums below still work; the flags xGiven and
    // yGiven decide whether showRun gets that axis at all.
    for (WORD i = 0; i < count; ++i) {
        xs[i] = xGiven ? escapements->xAdvanceAt(i) : 0;
        ys[i] = yGiven ? escapements->yAdvanceAt(i) : 0;
        all[i] = codes.codeAt(i);
    }
    const auto advances = [](const std::vector<SHORT>& values, bool given) {
        return given ? std::span<const SHORT>(values) : std::span<const SHORT>();
    };
    // One-byte codes carry no sub-font, so the whole text is one run in sub-font 0.
    if (codes.codeWidth() != 2) {
        fEmitter->moveTo(run.origin.x, run.origin.y);
        selectFont(run, kind, codePage, 1, 0);
        showRun(run, all, advances(xs, xGiven), advances(ys, yGiven), run.origin, bold);
        return;
    }
    // Runs by sub-font: a run takes every later code of its sub-font, and
    // the advances of the codes between two of its codes go to the first.
    std::vector<BYTE> shown(count, 0);
    std::vector<WORD> runCodes;
    std::vector<SHORT> runX, runY;
    runCodes.reserve(count);
    runX.reserve(count);
    runY.reserve(count);
    LONG x = run.origin.x, y = run.origin.y;
    // Codes 0x0041, 0x0142, 0x0043 with x advances 10, 20, 30 make two runs. Sub-font 0 shows 0x41
    // and 0x43 with advances 30 and 30, the first having taken in the 20 of the code between.
    // Sub-font 1 shows 0x42, starting 10 to the right of the origin.
    for (WORD start = 0; start < count; ++start) {
        if (!shown[start]) {
            const WORD subFont = static_cast<WORD>(all[start] >> 8);
            runCodes.clear();
            runX.clear();
            runY.clear();
            for (WORD i = start; i < count; ++i) {
                // The first pass always matches, since the code at start is not shown yet. That
                // guarantees an entry for the back() calls below.
                if (!shown[i] && (all[i] >> 8) == subFont) {
                    shown[i] = 1;
                    runCodes.push_back(all[i]);
                    runX.push_back(0);
                    runY.push_back(0);
                }
                runX.back() = static_cast<SHORT>(runX.back() + xs[i]);
                runY.back() = static_cast<SHORT>(runY.back() + ys[i]);
            }
            fEmitter->moveTo(x, y);
            selectFont(run, kind, codePage, 2, subFont);
            showRun(run, runCodes, advances(runX, xGiven), advances(runY, yGiven), GPoint{}, bold);
        }
        // The position moves on for every code, including those an earlier run has shown, so each
        // run starts where its first code belongs.
        x += xs[start];
        y += ys[start];
    }
}

// ---- treatment ----

DWORD GPostScript::fontTreatment(const GFont& font) {
    if (isFarEastern(font.charSet())) {
        fEastAsian = 1;
        return kPostScriptTextTreatUnchanged;
    }
    if (font.isVertical() && font.isTrueType())
        return kPostScriptTextTreatUnchanged;
    DWORD value = font.isTrueType() && !font.isVertical() ? kPostScriptTextTreatTrueType : 0;
    value += font.fontType() & 1 ? kPostScriptTextTreatBitmaps : kPostScriptTextTreatNeither;
    // Without the bitmap bit the answer is final, so a resident font is looked for only when that
    // bit is set.
    if (value & kPostScriptTextTreatNeither)
        return value;
    setDeviceFontLookup();
    // A resident match replaces the bits gathered so far instead of adding to them.
    if (findResident(font.metrics()))
        value = kPostScriptTextTreatResident;
    return value;
}

DWORD GPostScript::fontRecordTreatment(const GFontDescriptionRecord& record, int mode, int keyKind,
                                       const RWCString*& name, const RWCString*& codeTable, LONG italicWanted,
                                       WORD weightWanted, const GDeviceFontDescription*& deviceFont) {
    // Cleared before the early returns, so the caller gets null in all three unless a resident
    // font is found.
    name = nullptr;
    codeTable = nullptr;
    deviceFont = nullptr;
    // A vertical record in mode 0 is not stopped here and goes on to the checks below.
    if (record.vertical && (mode == 1 || mode == 2))
        return kPostScriptTextTreatUnchanged;
    if (isFarEastern(record.charSet)) {
        fEastAsian = 1;
        return kPostScriptTextTreatUnchanged;
    }
    if (mode < 0 || mode > 2)
        return kPostScriptTextTreatNeither;
    // Mode 0 offers bitmaps alone, 32; modes 1 and 2 add TrueType, 48.
    DWORD value = mode == 0 ? kPostScriptTextTreatBitmaps : kPostScriptTextTreatBitmaps | kPostScriptTextTreatTrueType;
    setDeviceFontLookup();
    // The search runs on a copy carrying the weight and italic asked for, while the character set
    // still comes from the caller's record.
    GFontDescriptionRecord wanted = record;
    wanted.weight = weightWanted;
    wanted.italic = italicWanted;
    const GDeviceFontList* list = nullptr;
    // The list is read only after a match, because it starts out null and findResident is what
    // sets it.
    if (const GDeviceFontDescription* resident = findResident(wanted, &list)) {
        // Key kind 0 names the font by its own mapping key, and a zero key leaves the name null.
        // Key kind 1 looks the name up by the record's character set, whereas the code table below
        // goes by the resident font's set.
        if (keyKind == 0 && resident->mappingKey() != 0)
            name = list->nameForShortKey(resident->mappingKey());
        else if (keyKind == 1)
            name = list->nameForLongKey(static_cast<DWORD>(record.charSet));
        codeTable = list->nameForLongKey(static_cast<DWORD>(resident->characterSet()));
        deviceFont = resident;
        value = kPostScriptTextTreatResident;
    }
    return value;
}

// PCL 5e text: the text handler, the choice between a printer font and a
// soft font, the commands that select a font and the text direction, and
// the writer's answers on how text output should treat a font.

#include "pcl5e/pcl5e.h"

#include "fonts/bitmap_font.h"
#include "fonts/code_types.h"
#include "fonts/scaled_font.h"
#include "fonts/text_string.h"
#include "fonts/text_string_graphic.h"
#include "fonts/tt_font.h"
#include "framework/core/real_scaling.h"
#include "framework/device/device_font_list.h"
#include "pcl5e/gl2_geometry.h"
#include "pcl5e/numeric_limits.h"
#include "pcl5e/pcl5e_char_code_allocator.h"
#include "pcl5e/pcl5e_downloaded_font.h"
#include "pcl5e/pcl5e_text_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace {

// Turns text graphics into PCL 5e output. A string's font is matched to a record: one already
// held, a printer font that fits, or a new download; the record's kind then decides whether a
// printer font, TrueType data or bitmap glyphs carry the run. Each path settles the code type,
// selects the font and hands the text to printText, with soft fonts downloading their characters
// before that. The selection methods share fHeld.text, the account of what the printer was last
// told, so commands can be skipped when nothing changed; code that alters the printer's font must
// keep it in step. The treatment methods at the end answer from font properties and the printer's
// font list.
constexpr const char* kNoFont = "No Font";
// Works in postfix on A, a height in hundredths of a point, and rounds it to the nearest quarter
// point: half of 25 is added, the sum is divided by 25 and cut to a whole number, then multiplied
// by 25 and divided by 100. With A = 984 that gives 39 steps, printed as 9.75.
constexpr const char* kHeightField = "%f25 2/A+25/i25*100/%F2";
// Derives the pitch from the height in A, not from the font's own widths: 12000 divided by the
// height after the same rounding to 25. A = 1000, ten points, gives 12.00 characters per inch.
constexpr const char* kPitchField = "%f12000 25 2/A+25/i25*/%F2";
// The byte count is D + 1 because an operation byte precedes the name, whose length is in D. D
// must be set before this is expanded.
constexpr const char* kAlphanumericId = "#1B&n%fD1+%A0W";

constexpr DWORD kTreatUnchanged = 128;
constexpr DWORD kTreatResident = 8;
// 64 + 8, so it shares bit 8 with kTreatResident; the tests against 8 | 64 below therefore let
// both kinds of printer font through.
constexpr DWORD kTreatModuleResident = 72;
constexpr DWORD kTreatTrueType = 16;
constexpr DWORD kTreatBitmaps = 32;
constexpr DWORD kTreatNeither = 4;

bool isDiskFont(const GDeviceFontDescription& description) {
    return description.location() == GDeviceFontDescription::kPrinterDisk;
}

bool onFontModule(const GDeviceFontDescription& description) {
    return description.location() >= 4 && description.location() <= 6;
}

bool pcl5eTextHolds(const std::vector<LONG>& kinds, LONG kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// A printer font stands in only if weight, italic and face name are equal and it offers the
// record's character set; Unicode records are turned down at once. A font that does not scale must
// also have the same em height, and the record must be unscaled, since the printer could not
// adjust the size.
bool residentRuleHolds(const GDeviceFontDescription& d, const GFontDescriptionRecord& f) {
    if (f.charSet == kUnicodeCodes || d.weight() != f.weight || d.italic() != f.italic ||
        d.familyName() != f.faceName || !pcl5eTextHolds(d.characterSets(), f.charSet))
        return false;
    return d.scalableKind() != 0 || (d.height() == f.emHeight && f.widthScale == 1.0f && f.heightScale == 1.0f);
}

bool simulatedItalic(const GFont& font) {
    return font.renderedItalic() != 0 && font.isItalic() == 0;
}

bool simulatedBold(const GFont& font) {
    return font.renderedWeight() > font.weight();
}

/// Fonts whose characters the printer can only take as bitmaps, one page
/// font for each 256 codes.
bool needsBitmapGlyphs(const GFont& font) {
    // Codes above 255 do not force bitmaps when a printer font stands in. Simulated italic counts
    // only for fonts that are not TrueType, while simulated bold counts for both.
    return (font.lastChar() > 255 && !(font.kindFlags() & GFontRenderingRecord::kResidentStandsIn)) ||
           simulatedBold(font) || (!font.isTrueType() && simulatedItalic(font));
}

// Replaces the first occurrence only, and leaves the text as it is when the field is absent.
void replaceFirst(std::string& text, std::string_view field, std::string_view by) {
    const size_t at = text.find(field);
    if (at != std::string::npos)
        text.replace(at, field.size(), by);
}

}  // namespace

// ---- bookkeeping ----

void GPcl5e::createFontBookkeeping() {
    // The two concrete types made here are what allocator() and fontList() rely on: both cast
    // without a check and dereference the result, so this has to run before either is used, and a
    // change of type here must be made there too.
    setFontBookkeeping(std::make_unique<GPcl5eDownloadedFontList>(), std::make_unique<GPcl5eCharCodeAllocator>());
}

GPcl5eCharCodeAllocator& GPcl5e::allocator() const {
    return static_cast<GPcl5eCharCodeAllocator&>(*codeAllocator());
}

GPcl5eDownloadedFontList& GPcl5e::fontList() const {
    return static_cast<GPcl5eDownloadedFontList&>(*downloadedFontList());
}

void GPcl5e::resetTextForPage() {
    // The held values go back to a known start for the new page. A lastFontId of -1 makes
    // selectFontId send the next id whatever it is, and the zeroed path and simulation flags make
    // the next vertical or simulated font send its commands again.
    fBoxCache.fill(BoxCacheEntry{});
    fHeld.text.selection.clear();
    fHeld.text.fontId = 0;
    fHeld.text.height = real();
    fHeld.text.symbolSet = 0;
    fHeld.text.lastFontId = -1;
    fHeld.text.textPath = 0;
    fHeld.text.italicSimulation = fHeld.text.boldSimulation = 0;
}

void GPcl5e::resetTextForJob() {
    fHeld.text.selection.clear();
    fHeld.text.fontId = 0;
    fHeld.text.height = real();
    fHeld.text.symbolSet = 0;
    fHeld.text.labelAngle = real();
}

// Every download leaves the printer with the job; the records stay listed,
// so the next job sends their headers again.
void GPcl5e::releaseDownloads() {
    fontList().releaseAll();
    resetTextForJob();
}

void GPcl5e::makeRoom(DWORD n) {
    // Evicts one font at a time until n fits. When nothing is left to evict the loop gives up, so
    // a return does not promise that the room is there.
    while (budget().room() < n) {
        if (fontList().evictLeastRecentlyUsed() == 0)
            return;
    }
}

// ---- the text handler ----

WORD GPcl5e::handleTextStringGraphic(GTextStringGraphic* graphic) {
    GFont* font = graphic->font();
    const GTextString* text = graphic->text();
    if (!font || !text || text->length() == 0)
        return takePendingError();
    // Decided before findDownload, so no download record is created here for a font that goes out
    // as bitmap glyphs.
    if (!hasCapability(0) && needsBitmapGlyphs(*font))
        return printBitmapGlyphText(graphic);
    GPcl5eDownloadedFontRef* record = findDownload(*font, text->codeType());
    if (!record)
        return takePendingError();
    // Set before the run is printed, because the print methods below pass this allocator to the
    // GTextString that converts the codes.
    allocator().setKind(hasCapability(0) ? 1 : 0);
    TextRun run(*font, *text);
    run.escapements = graphic->escapements();
    run.defaultPlacement = graphic->defaultPlacement();
    run.origin = graphic->origin();
    run.description = font->metrics();
    run.kind = record->kind();
    switch (run.kind) {
    case GDownloadedFont::kResidentStandsIn:
        printResidentRun(run, *record);
        break;
    case GDownloadedFont::kTrueTypeData:
        printTrueTypeRun(run, *record);
        break;
    case GDownloadedFont::kBitmapGlyphs:
        printBitmapRun(run, *record);
        break;
    default:
        break;
    }
    if (run.kind == GDownloadedFont::kTrueTypeData || run.kind == GDownloadedFont::kBitmapGlyphs)
        record->setStamp(takeFontStamp());
    return takePendingError();
}

// A download already made for the font, else a printer font, else a new
// record.
GPcl5eDownloadedFontRef* GPcl5e::findDownload(GFont& font, LONG textCodeType) {
    // The order is a preference: a font already held keeps its record, so the printer's list is
    // not searched and nothing is created a second time.
    if (GDownloadedFontRef* held = fontList().heldFor(font, this))
        return static_cast<GPcl5eDownloadedFontRef*>(held);
    // Glyph indices number the glyphs of one particular font, so they mean nothing to a printer
    // font and go straight to a download.
    if (textCodeType != kGlyphIndexCodes) {
        if (GPcl5eDownloadedFontRef* resident = matchResidentFont(font))
            return resident;
    }
    return createDownloadRecord(font, downloadCodeType(textCodeType));
}

LONG GPcl5e::residentCodeType(const GTextString& text, const GFont& font,
                              const GDeviceFontDescription& description) const {
    // Keeps the text's own code type when the printer font lists it, or when both sides are
    // Unicode; otherwise the text is converted to the font's character set. Symbol text that is
    // kept takes the printer font's own set if that is 53 to 55: on a font whose set is 54 it is
    // printed as 54.
    const LONG textType = text.codeType();
    if (!pcl5eTextHolds(description.characterSets(), textType) &&
        !(textType == kUnicodeCodes && description.characterSet() == kUnicodeCodes))
        return font.charSet();
    const LONG own = description.characterSet();
    return textType == kSymbolCodes && own >= 53 && own <= 55 ? own : textType;
}

void GPcl5e::printResidentRun(TextRun& run, GPcl5eDownloadedFontRef& record) {
    run.deviceFont = record.pcl().deviceFont();
    if (!run.deviceFont)
        return;
    run.residentCodeType = residentCodeType(run.text, run.font, *run.deviceFont);
    selectResidentFont(run.font, *run.deviceFont, run.residentCodeType);
    // The last argument tells printText whether the codes are the graphic's own (1) or converted
    // (0). The converted string is a local, so it must not be referred to once printText returns.
    if (run.residentCodeType == run.text.codeType())
        return printText(run, record, run.text, 1);
    const GTextString converted(run.text, run.residentCodeType, &allocator());
    printText(run, record, converted, 0);
}

// A font the printer never got (its header could not be built) prints
// nothing rather than whatever the printer holds under its id.
void GPcl5e::printTrueTypeRun(TextRun& run, GPcl5eDownloadedFontRef& record) {
    const auto* font = dynamic_cast<const GTTFont*>(&run.font);
    if (!font || record.capacity() == 0)
        return;
    const LONG codeType = record.codeType();
    if (codeType == run.text.codeType()) {
        downloadTrueTypeCharacters(*font, record, run.text, run.text);
        selectTrueTypeFont(run.font, record.fontId(), codeType);
        return printText(run, record, run.text, 1);
    }
    const GTextString converted(run.text, codeType, &allocator());
    // The characters have to reach the printer before the text that uses them. Both strings are
    // passed, since the converted codes alone no longer show what the graphic held.
    downloadTrueTypeCharacters(*font, record, run.text, converted);
    selectTrueTypeFont(run.font, record.fontId(), codeType);
    printText(run, record, converted, 0);
}

void GPcl5e::printBitmapRun(TextRun& run, GPcl5eDownloadedFontRef& record) {
    const GScaleFactors scale = pageScale();
    // Glyph bitmaps have a fixed size, so the page scale is applied to the font before its
    // characters are made. The run owns the scaled font, which keeps it alive through download,
    // selection and printing.
    run.scaled = std::make_unique<GScaledFont>(run.font, scale.x, scale.y);
    const LONG codeType = record.codeType();
    if (codeType == run.text.codeType()) {
        downloadBitmapCharacters(*run.scaled, record, run.text, run.text);
        selectBitmapFont(*run.scaled, record.fontId(), codeType);
        return printText(run, record, run.text, 1);
    }
    const GTextString converted(run.text, codeType, &allocator());
    downloadBitmapCharacters(*run.scaled, record, run.text, converted);
    selectBitmapFont(*run.scaled, record.fontId(), codeType);
    printText(run, record, converted, 0);
}

// ---- printer fonts ----

const GDeviceFontDescription* GPcl5e::findResidentFont(const GFontDescriptionRecord& record,
                                                       const GDeviceFontList** list) const {
    return findDeviceFont([&](const GDeviceFontDescription& d) { return residentRuleHolds(d, record); }, list);
}

GPcl5eDownloadedFontRef* GPcl5e::matchResidentFont(GFont& font) {
    // A font flagged to send its own data is never replaced by a printer font, even if one would
    // match.
    if (font.kindFlags() & GFontRenderingRecord::kSendOwnData)
        return nullptr;
    const GDeviceFontDescription* description = findResidentFont(font.metrics());
    if (!description)
        return nullptr;
    auto* reference = new GPcl5eDownloadedFontRef(this);
    reference->pcl().setDeviceFont(*description);
    // The writer counts the font's pages of codes in a byte.
    listStandIn(font, reference, codeBlocks(font) & 0xFF);
    return reference;
}

// ---- selection ----

void GPcl5e::sendFormat(const char* format, LONG a, LONG b) {
    char text[64];
    // snprintf answers the length the text would need, not what it stored, so the length is capped
    // at the 63 characters the buffer can hold; a negative answer sends nothing. Formats must use
    // int conversions, and one with a single conversion simply ignores b.
    const int length = std::snprintf(text, sizeof text, format, static_cast<int>(a), static_cast<int>(b));
    if (length > 0)
        sendRaw(std::string_view(text, std::min<size_t>(static_cast<size_t>(length), sizeof text - 1)));
}

// The height in hundredths of a point at the page scale, height x 7200 x
// scale / resolution, truncated from the exact value (dividing first lost
// a hundredth: 41 pixels at 300 dpi are 9.84 points, not 9.83).
LONG GPcl5e::heightParameter(const GFont& font, SHORT height) const {
    // The font's own vertical resolution is used when it is positive, otherwise the writer's.
    const LONG resolution = usableResolution(font.yResolution() > 0 ? font.yResolution() : fYResolution);
    const GScaleFactors scale = const_cast<GPcl5e*>(this)->pageScale();
    return truncatedProduct(std::int64_t{height} * 7200, scale.y) / resolution;
}

bool GPcl5e::recordSelection(const std::string& selection, LONG id, real height, WORD symbolSet, SHORT vertical) {
    // All five values must agree for the selection to count as unchanged. Printer fonts are
    // recorded with id 0 and their template, soft fonts with kNoFont and their id, so moving
    // between the two kinds shows up as a change.
    if (fHeld.text.selection == selection && fHeld.text.fontId == id && fHeld.text.height == height &&
        fHeld.text.symbolSet == symbolSet && fHeld.text.vertical == vertical)
        return false;
    fHeld.text.selection = selection;
    fHeld.text.fontId = id;
    fHeld.text.height = height;
    fHeld.text.symbolSet = symbolSet;
    fHeld.text.vertical = vertical;
    return true;
}

std::string GPcl5e::residentTemplate(const GFont&, const GDeviceFontDescription& description) const {
    const std::string& name = description.selectionString().str();
    // For a disk font the result serves only as the key that recordSelection compares;
    // expandResidentTemplate builds the commands afresh and does not read it.
    if (isDiskFont(description)) {
        std::string text = std::string("#1B(s") + kPitchField + "h" + kHeightField + "V";
        for (const char* operation : {"%0", "#01", "#02"})
            text += std::string(kAlphanumericId) + operation + name;
        return text;
    }
    std::string text = name;
    // The font's own selection string may hold these placeholders; #WIDTH and #PITCH both become
    // the pitch derived from the height.
    replaceFirst(text, "#HEIGHT", kHeightField);
    replaceFirst(text, "#WIDTH", kPitchField);
    replaceFirst(text, "#PITCH", kPitchField);
    return text;
}

// A disk font's name goes out as it stands: as part of a template, a '%'
// or '#' in it would be read as a directive.
void GPcl5e::expandResidentTemplate(const GDeviceFontDescription& description, const std::string& text) {
    if (!isDiskFont(description)) {
        fEngine.setTemplate(text.c_str());
        fEngine.expandToBuffer();
        return;
    }
    const std::string size = std::string("#1B(s") + kPitchField + "h" + kHeightField + "V";
    fEngine.setTemplate(size.c_str());
    fEngine.expandToBuffer();
    // The same name goes out three times, once behind each operation. The count in each command
    // comes from parameter D, which the selecting method sets to the name's length beforehand.
    for (const char* operation : {"%0", "#01", "#02"}) {
        const std::string command = std::string(kAlphanumericId) + operation;
        fEngine.setTemplate(command.c_str());
        fEngine.expandToBuffer();
        sendRaw(description.selectionString().view());
    }
}

void GPcl5e::selectResidentFont(const GFont& font, const GDeviceFontDescription& description, LONG codeType) {
    // Choosing a printer font displaces the soft font in the printer, so the next selectFontId
    // must send its id even if it is the one used last.
    fHeld.text.lastFontId = -1;
    const std::string selection = residentTemplate(font, description);
    const SHORT height = font.emHeight();
    const WORD symbolSet = pclSymbolSet(codeType == kUnicodeCodes ? 4 : codeType);
    real angle{};
    SHORT vertical = 0;
    // Only fonts of scalable kind 1 are turned or set vertically; for the others the angle stays 0
    // and they are selected as upright text.
    if (description.scalableKind() == 1) {
        angle = font.baselineAngle().degrees();
        vertical = font.isVertical() ? -1 : 0;
    }
    const GScaleFactors scale = pageScale();
    const real placedHeight = real(height) * scale.y;
    // Angles are compared in whole degrees to decide whether the font must be selected again, but
    // the direction is set from the exact angle: going from 30.2 to 30.7 degrees keeps the font
    // and still sends a new direction.
    if (fHeld.text.selection == selection && fHeld.text.height == placedHeight && fHeld.text.symbolSet == symbolSet &&
        fHeld.text.vertical == vertical && realTrunc(angle) == realTrunc(fHeld.text.labelAngle))
        return setLabelDirection(angle);
    recordSelection(selection, 0, placedHeight, symbolSet, vertical);
    if (angle != real()) {
        if (isDiskFont(description)) {
            enterPclMode(0, false);
            sendRaw("\x1b*c999D");
        } else {
            enterGl2Mode(0);
            sendFormat("SD1,%d", symbolSet);
        }
    } else {
        enterPclMode(0, false);
        char command[16];
        // A symbol set is held as its number times 32 plus the letter's place in the alphabet. 277
        // is 8 x 32 + 21, and 21 + 64 is 'U', so it goes out as 8U.
        const int length = std::snprintf(command, sizeof command, "\x1b(%u%c", unsigned{symbolSet} >> 5,
                                         static_cast<char>((symbolSet & 31) + 64));
        sendRaw(std::string_view(command, static_cast<size_t>(length)));
    }
    const LONG averageWidth = font.averageCharWidth() != 0 ? font.averageCharWidth() : 50;
    // These must be in the engine before the template is expanded: A is the height in hundredths
    // of a point, B the scaled horizontal resolution, C is 1 for turned text, D the length of the
    // selection string and E the average width, with 50 standing in for a width of 0.
    for (auto [letter, value] : {std::pair{'A', heightParameter(font, height)},
                                 std::pair{'B', truncatedProduct(font.xResolution(), scale.x)},
                                 std::pair{'C', LONG{angle != real()}},
                                 std::pair{'D', static_cast<LONG>(description.selectionString().length())},
                                 std::pair{'E', averageWidth}})
        fEngine.setParameter(letter, value);
    if (angle != real())
        enterGl2Mode(0);
    else
        enterPclMode(0, false);
    expandResidentTemplate(description, selection);
    // GL/2 picks a soft font by id, so the current font is assigned to id 999, set by *c999D
    // earlier, and FI999 then makes it the label font.
    if (angle != real() && isDiskFont(description)) {
        enterPclMode(0, false);
        sendRaw("\x1b*c6F");
        enterGl2Mode(0);
        sendRaw("FI999;");
    }
    setLabelDirection(angle);
}

void GPcl5e::selectResidentLabelFont(const GFont& font, const GDeviceFontDescription& description, LONG codeType) {
    const std::string selection = residentTemplate(font, description);
    const SHORT height = font.emHeight();
    const WORD symbolSet = pclSymbolSet(codeType == kUnicodeCodes ? 4 : codeType);
    real angle{};
    SHORT vertical = 0;
    if (description.scalableKind() == 1) {
        angle = font.baselineAngle().degrees();
        vertical = font.isVertical() ? -1 : 0;
    }
    const GScaleFactors scale = pageScale();
    // The answer is dropped: this variant sends the whole selection each time, in its label form
    // with C fixed at 1, whatever the angle. Recording it still matters, so that a later selection
    // compares against what was sent here.
    recordSelection(selection, 0, real(height) * scale.y, symbolSet, vertical);
    if (isDiskFont(description)) {
        enterPclMode(0, false);
        sendRaw("\x1b*c999D");
    } else {
        enterGl2Mode(0);
        sendFormat("SD1,%d", symbolSet);
    }
    const LONG averageWidth = font.averageCharWidth() != 0 ? font.averageCharWidth() : 50;
    for (auto [letter, value] : {std::pair{'A', heightParameter(font, height)},
                                 std::pair{'B', truncatedProduct(font.xResolution(), scale.x)}, std::pair{'C', 1},
                                 std::pair{'D', static_cast<LONG>(description.selectionString().length())},
                                 std::pair{'E', averageWidth}})
        fEngine.setParameter(letter, value);
    if (angle != real())
        enterGl2Mode(0);
    expandResidentTemplate(description, selection);
    if (angle != real() && isDiskFont(description)) {
        enterPclMode(0, false);
        sendRaw("\x1b*c6F");
        enterGl2Mode(0);
        sendRaw("FI999;");
    }
    setLabelDirection(angle);
}

void GPcl5e::selectTrueTypeFont(const GFont& font, LONG fontId, LONG codeType) {
    const SHORT height = font.emHeight();
    const SHORT vertical = font.isVertical() ? -1 : 0;
    const GScaleFactors scale = pageScale();
    // Recorded ahead of the branch so that the held state is right for both. Only the upright
    // branch uses the answer; turned text sends its height and font id each time.
    const bool changed = recordSelection(kNoFont, fontId, real(height) * scale.y, pclSymbolSet(codeType), vertical);
    const real angle = font.baselineAngle().degrees();
    const LONG heightValue = heightParameter(font, height);
    if (angle != real()) {
        enterGl2Mode(0);
        send((std::string("SD4,") + kHeightField).c_str(), {heightValue});
        send("FI%fA%A0", {fontId});
        return setLabelDirection(angle);
    }
    enterPclMode(0, false);
    if (changed) {
        // Every TrueType soft font carries the symbol set 16A.
        sendRaw("\x1b(16A");
        // A fixed pitch font is sized by characters per inch, the scaled resolution over the
        // average width: 300 dots per inch at scale 1 and a width of 25 dots give 12.00. Its
        // height follows as well; a proportional font needs the height alone.
        if (font.isFixedPitch() == 1)
            send((std::string("#1B(s0p%fAB/%F2h") + "%f25 2/C+25/i25*100/%F2V").c_str(),
                 {truncatedProduct(font.yResolution(), scale.x), font.averageCharWidth(), heightValue});
        else
            send((std::string("#1B(s1p") + kHeightField + "V").c_str(), {heightValue});
    }
    // Called even when the selection is unchanged, because each of these compares with its own
    // held value and sends nothing when it already matches.
    selectTextPath(vertical);
    selectFontId(fontId);
    simulateStyle(font);
    setLabelDirection(angle);
}

void GPcl5e::simulateStyle(const GFont& font) {
    // TrueType fonts get no italic command here, only the bold one. Each style is switched off
    // again as soon as a font does not want it, or it would carry over to later text.
    const bool italic = !font.isTrueType() && simulatedItalic(font);
    if (italic && fHeld.text.italicSimulation != 1) {
        sendRaw("\x1b(s1S");
        fHeld.text.italicSimulation = 1;
    } else if (!italic && fHeld.text.italicSimulation != 0) {
        sendRaw("\x1b(s0S");
        fHeld.text.italicSimulation = 0;
    }
    const bool bold = simulatedBold(font);
    if (bold && fHeld.text.boldSimulation != 1) {
        sendRaw(font.renderedWeight() <= 700 ? "\x1b(s3B" : "\x1b(s4B");
        fHeld.text.boldSimulation = 1;
    } else if (!bold && fHeld.text.boldSimulation != 0) {
        sendRaw("\x1b(s0B");
        fHeld.text.boldSimulation = 0;
    }
}

void GPcl5e::selectBitmapFont(const GScaledFont& font, LONG fontId, LONG codeType) {
    // The vertical value is passed back as it is held, so a bitmap font never changes it. No size
    // is sent, since the id alone picks a font whose characters already have their final size.
    recordSelection(kNoFont, fontId, font.height(), pclSymbolSet(codeType), fHeld.text.vertical);
    enterPclMode(0, false);
    selectFontId(fontId);
}

void GPcl5e::selectTextPath(SHORT vertical) {
    if (vertical == fHeld.text.textPath)
        return;
    send("#1B&c%fA%A0T", {vertical});
    fHeld.text.textPath = vertical;
}

void GPcl5e::selectFontId(LONG id) {
    if (id == fHeld.text.lastFontId && fHeld.text.lastFontId != -1)
        return;
    send("#1B(%fA%A0X", {id});
    fHeld.text.lastFontId = id;
}

void GPcl5e::setLabelDirection(real angle) {
    // labelAngleHeld tells a known angle of 0 from one not yet sent; without it the first upright
    // text would count as already set.
    if (angle == fHeld.text.labelAngle && fHeld.text.labelAngleHeld)
        return;
    enterGl2Mode(0);
    if (angle != real()) {
        // The angle goes in tenths of a degree, 45.5 becoming 455. DI takes a run and a rise and
        // uses only their ratio, so dividing both by 4 leaves the direction as it was. For angle 0
        // a bare DI restores the default direction, and the printer is put back in PCL mode.
        const LONG tenths = truncatedProduct(10, angle);
        sendRaw("SB0");
        send("DI%fA%A0,%fB%A0", {cosineTenths(tenths) / 4, sineTenths(tenths) / 4});
    } else {
        sendRaw("DI");
        enterPclMode(0, false);
    }
    fHeld.text.labelAngle = angle;
    fHeld.text.labelAngleHeld = true;
}

void GPcl5e::deleteFont(LONG id) {
    enterPclMode(0, false);
    send("#1B*c%fA%A0d2F", {id});
    // If the deleted font was the recorded one, the selection is cleared so that it cannot pass
    // for unchanged. The last id is forgotten in either case, so the next soft font sends its own.
    if (id == fHeld.text.fontId) {
        fHeld.text.selection = kNoFont;
        fHeld.text.fontId = 0;
    }
    fHeld.text.lastFontId = -1;
}

// ---- treatment ----

DWORD GPcl5e::fontTreatment(const GFont& font) {
    if (!hasCapability(0) && (isDoubleByteCodeType(font.charSet()) || simulatedBold(font) ||
                              (!font.isTrueType() && simulatedItalic(font))))
        return kTreatUnchanged;
    // The turned branch of selectTrueTypeFont returns before simulateStyle, so a simulated style
    // would be lost on turned text.
    if (font.baselineAngle().degrees() != 0 && (simulatedItalic(font) || simulatedBold(font)))
        return kTreatUnchanged;
    const LONG technology = font.fontType();
    // Bit 2 of the font type adds 16; bit 1 adds 32, and its absence adds 4. Type 3 gives 48, type
    // 2 gives 20 and type 0 gives 4. A printer font is looked for only when the 4 is missing, and
    // a match replaces the whole value.
    DWORD value = (technology & 2 ? kTreatTrueType : 0) + (technology & 1 ? kTreatBitmaps : kTreatNeither);
    if (!(value & kTreatNeither)) {
        setDeviceFontLookup();
        if (const GDeviceFontDescription* resident = findResidentFont(font.metrics()))
            value = onFontModule(*resident) ? kTreatModuleResident : kTreatResident;
    }
    if (!hasCapability(0) && font.lastChar() > 255 && !(value & (8 | 64)))
        return kTreatUnchanged;
    return value;
}

DWORD GPcl5e::fontRecordTreatment(const GFontDescriptionRecord& record, int mode, int keyKind,
                                  const RWCString*& name, const RWCString*& codeTable, LONG italicWanted,
                                  WORD weightWanted, const GDeviceFontDescription*& deviceFont) {
    // Cleared first, so that each early return and each search without a match leaves the caller
    // with null pointers.
    name = nullptr;
    codeTable = nullptr;
    deviceFont = nullptr;
    // A record lighter than the wanted weight, or upright where italic is wanted, would need a
    // simulated style and is turned down before any search.
    if (record.weight < weightWanted || (italicWanted && !record.italic) ||
        (!hasCapability(0) && isDoubleByteCodeType(record.charSet)))
        return kTreatUnchanged;
    DWORD value = mode == 0 ? 32 : (mode == 1 || mode == 2 ? 48 : 4);
    if (mode >= 0 && mode <= 2) {
        setDeviceFontLookup();
        // The search runs on a copy carrying the wanted weight and slant, not the record's own: a
        // record of weight 700 asked for at 400 is matched with a printer font of 400.
        GFontDescriptionRecord wanted = record;
        wanted.weight = weightWanted;
        wanted.italic = italicWanted;
        const GDeviceFontList* list = nullptr;
        if (const GDeviceFontDescription* resident = findResidentFont(wanted, &list)) {
            // Key kind 0 names the font by its mapping key, if it has one, and kind 1 by the
            // record's character set; for other kinds the name stays null though a font was found.
            if (keyKind == 0 && resident->mappingKey() != 0)
                name = list->nameForShortKey(resident->mappingKey());
            else if (keyKind == 1)
                name = list->nameForLongKey(static_cast<DWORD>(record.charSet));
            codeTable = list->nameForLongKey(static_cast<DWORD>(resident->characterSet()));
            deviceFont = resident;
            value = onFontModule(*resident) ? kTreatModuleResident : kTreatResident;
        }
    }
    // Without capability 0, codes from 256 up are accepted only when a printer font was found, the
    // same limit that fontTreatment applies.
    if (!hasCapability(0) && record.lastChar >= 256 && !(value & (8 | 64)))
        return kTreatUnchanged;
    return value;
}

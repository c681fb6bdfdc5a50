// PCL 5e character placement: a run wholly inside the printable area (or a
// rectangle of the clip), judged from its extent alone, goes through the
// PCL cursor, collected in a batch; a run that meets an edge is judged
// character by character, by each glyph's ink: characters inside go
// through the cursor, those cut by the edge as GL/2 labels where the
// printer cuts them at that very edge, else as the part of their bitmap
// inside it; those wholly outside are dropped. Also the per-glyph path,
// which sends every character of a run into 256-code page fonts.

#include "framework/settings/setting_ids.h"
#include "pcl5e/pcl5e.h"

#include "fonts/bitmap_font.h"
#include "fonts/code_types.h"
#include "fonts/scaled_font.h"
#include "fonts/text_escapements.h"
#include "fonts/text_string.h"
#include "fonts/text_string_graphic.h"
#include "fonts/tt_font.h"
#include "framework/core/real_scaling.h"
#include "framework/device/media.h"
#include "graphics/clip.h"
#include "graphics/state.h"
#include "pcl5e/glyph_placement.h"
#include "pcl5e/numeric_limits.h"
#include "pcl5e/pcl5e_char_code_allocator.h"
#include "pcl5e/pcl5e_downloaded_font.h"
#include "pcl5e/pcl5e_text_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <utility>

namespace {

constexpr DWORD kGl2TextMask = 1u << 0 | 1u << 2 | 1u << 3;  // transparency, logical operation, input window
constexpr DWORD kPclTextMask = GPcl5e::kPendingLogicalOperation;
constexpr LONG kPcl5ePlacementBrush = 2;
constexpr LONG kTransparent = 1;
constexpr size_t kBatchWriteAt = 96;
constexpr size_t kChunkSize = 126;
constexpr BYTE kLabelEnd = 3;
constexpr BYTE kEscape = 0x1B;
constexpr WORD kFirstPrintable = 32;

/// Positions of the characters of a run: the origin plus the advances of
/// the characters before.
class Pen {
public:
    Pen(GPoint origin, const GTextEscapements* escapements) : fX(origin.x), fY(origin.y), fEscapements(escapements) {}
    LONG x() const { return fX; }
    LONG y() const { return fY; }
    void advance(DWORD index) {
        if (!fEscapements)
            return;
        fX += fEscapements->xAdvanceAt(index);
        fY += fEscapements->yAdvanceAt(index);
    }

private:
    LONG fX;
    LONG fY;
    const GTextEscapements* fEscapements;
};

/// Whether a byte of the code would act as a control code: such a code
/// goes as transparent data, never inside a label.
bool hasControlByte(WORD code) {
    return (code & 0xFF) < kFirstPrintable || (code > 255 && (code >> 8) < kFirstPrintable);
}

/// Whether a label carries the code as a character: a two-byte label reads
/// a code above 255 as one pair, whose second byte is then no control code.
bool labelCarries(WORD code) {
    return (code > 255 ? code >> 8 : code) >= kFirstPrintable;
}

bool isUnassigned(const GTextString& codes, WORD code, WORD own) {
    return code == 0 && own != 0 && codes.codeType() == kAllocatorCodes;
}

/// The box cache's slot of a glyph: the fonts of a page used line by line
/// in turn keep the boxes of their common codes in different slots.
size_t boxSlot(const void* body, SHORT emHeight, WORD code, size_t slots) {
    const std::uint64_t font = reinterpret_cast<std::uintptr_t>(body) ^ static_cast<WORD>(emHeight);
    return (code + ((font * 0x9E3779B97F4A7C15u) >> 32)) % slots;
}

/// The glyph the engine draws for `code` of a text in `codeType`, by which
/// a font answers glyph boxes and bitmaps: a TrueType font maps the codes
/// of any other code type through its character map.
WORD glyphOf(const GFont& font, WORD code, LONG codeType) {
    const auto* trueType = dynamic_cast<const GTTFont*>(&font);
    if (!trueType || codeType == kGlyphIndexCodes)
        return code;
    return trueType->charToGlyph(code, static_cast<DWORD>(codeType));
}

/// The glyph of each of the first `count` codes of `text`, mapped once for
/// a run that is judged character by character, in every area and for
/// sending it in one piece.
std::vector<WORD> glyphsOf(const GFont& font, const GTextString& text, WORD count) {
    std::vector<WORD> glyphs(count);
    for (WORD i = 0; i < count; ++i)
        glyphs[i] = glyphOf(font, text.codeAt(i), text.codeType());
    return glyphs;
}

/// Whether the engine turned the font's glyphs: by an angle, or half a
/// turn given as both axes mirrored.
bool isTurned(const GFont& font) {
    return font.glyphAngle().degrees() != real() || font.widthScale() < real() || font.heightScale() < real();
}

bool holdsPoint(const GRect& area, LONG x, LONG y) {
    return area.left <= x && x < area.right && area.top <= y && y < area.bottom;
}

}  // namespace

// ---- the area and the classes ----

GRect GPcl5e::textFrame() {
    GScaleFactors scale;
    GPoint offset;
    LONG rotation = 0;
    pageTransform(scale, offset, rotation);
    const GShortPair origin = fWorkingMedia ? fWorkingMedia->printableOrigin() : GShortPair{};
    const GShortPair size = fWorkingMedia ? fWorkingMedia->printableSize() : GShortPair{0x7FFF, 0x7FFF};
    LONG left = origin.x - offset.x;
    LONG top = origin.y - offset.y;
    LONG right = clampToShort(realToLong(real(size.x) / scale.x - real(offset.x) + real(origin.x)));
    LONG bottom = clampToShort(realToLong(real(size.y) / scale.y - real(offset.y) + real(origin.y)));
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    left = std::max<LONG>(left, 0);
    top = std::max<LONG>(top, 0);
    return GRect{clampToShort(left), clampToShort(top), clampToShort(right), clampToShort(bottom)};
}

// A printer cuts characters only at its page, and a clip of several
// rectangles leaves gaps between them: the run goes once for each
// rectangle, cut to it.
std::vector<GRect> GPcl5e::textAreas() {
    const GRect frame = textFrame();
    const auto into = [&frame](const GRect& bounds) {
        return GRect{clampToShort(std::max<LONG>(std::clamp<LONG>(bounds.left, frame.left, frame.right), 0)),
                     clampToShort(std::max<LONG>(std::clamp<LONG>(bounds.top, frame.top, frame.bottom), 0)),
                     clampToShort(std::clamp<LONG>(bounds.right, frame.left, frame.right)),
                     clampToShort(std::clamp<LONG>(bounds.bottom, frame.top, frame.bottom))};
    };
    GClip* clip = clipIn(attributesFor(setting::drawingState));
    GRect bounds;
    if (!clip || clip->region() != 0 || !clip->bounds(bounds))
        return {frame};
    const auto* rectangles = dynamic_cast<const GClipToRectangle*>(clip);
    if (!rectangles || rectangles->rectangleCount() < 2)
        return {into(bounds)};
    std::vector<GRect> areas;
    for (DWORD i = 0; i < rectangles->rectangleCount(); ++i) {
        GRect rectangle;
        const GRect area = into(rectangles->rectangleAt(i, rectangle));
        if (area.left < area.right && area.top < area.bottom)
            areas.push_back(area);
    }
    return areas;
}

// A glyph is judged by its ink. A font that gives no box for the code
// (one read back from a spooled page may know none) leaves its character
// cell to be guessed from the font's widest character and its height.
GPcl5e::GlyphCell GPcl5e::glyphCell(WORD code, const GFont& font, const GFontDescriptionRecord& description,
                                    LONG x, LONG y) const {
    SHORT box[4] = {};  // left, top, width, height
    if (!cachedGlyphBox(font, code, box)) {
        const LONG top = y - description.ascent;
        return GlyphCell{GRect{clampToShort(x), clampToShort(top), clampToShort(x + description.maxCharWidth),
                               clampToShort(top + description.emHeight)},
                         false};
    }
    if (box[2] == 0 || box[3] == 0)
        return GlyphCell{GRect{}, true};
    const LONG left = x + box[0];
    const bool widest = isDoubleByteCodeType(description.charSet) && !isTurned(font);
    const LONG right = widest ? left + description.maxCharWidth : left + box[2];
    const LONG top = y - box[1];
    return GlyphCell{GRect{clampToShort(left), clampToShort(top), clampToShort(right), clampToShort(top + box[3])},
                     true};
}

// A guessed cell may miss the ink: a character whose point lies inside
// the area is taken as cut by its edge.
GlyphPlacement GPcl5e::placementOf(const GlyphCell& cell, const GRect& area, LONG x, LONG y) {
    const GlyphPlacement placement = glyphPlacement(cell.box, area);
    if (placement == GlyphPlacement::kOutside && !cell.measured && holdsPoint(area, x, y))
        return GlyphPlacement::kAcross;
    return placement;
}

GlyphPlacement GPcl5e::classifyGlyph(WORD code, const GFont& font, const GFontDescriptionRecord& description,
                                     const GRect& area, LONG x, LONG y) const {
    return placementOf(glyphCell(code, font, description, x, y), area, x, y);
}

std::pair<LONG, LONG> GPcl5e::cursorPoint(const TextRun& run, LONG x, LONG y) {
    return {truncatedProduct(x, run.scale.x, std::int64_t{run.offset.x} - run.originX),
            truncatedProduct(y, run.scale.y, run.offset.y)};
}

// The printer drops a character only when its cursor point lies off its
// logical page, which runs the paper's length; it cuts none at a clip.
bool GPcl5e::onLogicalPage(const TextRun& run, LONG x, LONG y) const {
    const auto [px, py] = cursorPoint(run, x, y);
    return px >= 0 && py >= 0 && px < run.logicalPage.x && py < run.logicalPage.y;
}

// A character goes through the cursor when its ink lies within the area
// and its cursor point on the printer's logical page; a glyph without ink
// (a space) needs nothing at an edge, and goes from a point in the area. A label is cut at the
// picture frame alone, so it serves where the frame cuts the glyph as the
// area does, and for a printer font, whose glyphs nothing else can draw; a
// TrueType character never goes as one, as its label would be sized by a
// standard font's height.
GPcl5e::CharacterOutput GPcl5e::characterOutput(const TextRun& run, WORD glyph, LONG x, LONG y,
                                                bool labelled) const {
    const GlyphCell cell = glyphCell(glyph, run.font, run.description, x, y);
    if (cell.measured && cell.box.hasNoArea())
        return holdsPoint(run.judged, x, y) && onLogicalPage(run, x, y) ? CharacterOutput::kCharacter
                                                                         : CharacterOutput::kNothing;
    const GlyphPlacement placement = placementOf(cell, run.judged, x, y);
    if (placement == GlyphPlacement::kOutside)
        return CharacterOutput::kNothing;
    if (placement == GlyphPlacement::kInside && onLogicalPage(run, x, y))
        return CharacterOutput::kCharacter;
    const bool resident = run.kind == GDownloadedFont::kResidentStandsIn;
    if (labelled && run.kind != GDownloadedFont::kTrueTypeData) {
        if (resident || cell.box.intersection(run.frame) == cell.box.intersection(run.area))
            return CharacterOutput::kLabel;
    }
    return resident ? CharacterOutput::kNothing : CharacterOutput::kCutRaster;
}

bool GPcl5e::cachedGlyphBox(const GFont& font, WORD code, SHORT box[4]) const {
    const void* body = font.implementation();
    const SHORT emHeight = font.emHeight();
    BoxCacheEntry& entry = fBoxCache[boxSlot(body, emHeight, code, fBoxCache.size())];
    if (!body || entry.font != body || entry.code != code || entry.emHeight != emHeight) {
        GGlyphBox found;
        const auto* bitmapFont = dynamic_cast<const GBitmapFont*>(&font);
        entry = BoxCacheEntry{body, emHeight, code, bitmapFont && bitmapFont->inkBox(code, found),
                              {found.left, found.top, found.width, found.height}};
    }
    std::copy(std::begin(entry.box), std::end(entry.box), box);
    return entry.hasBox != 0;
}

// ---- the batch ----

void GPcl5e::writeBatch() {
    if (fBatchLength > 0)
        putBytes(fBatch.data(), static_cast<LONG>(fBatchLength));
    fBatchLength = 0;
}

void GPcl5e::sendCodeChunks(const GTextString& codes, bool transparent) {
    fBatchLength = 0;
    const auto writeChunk = [&] {
        if (transparent) {
            char prefix[16];
            const int length = std::snprintf(prefix, sizeof prefix, "\x1b&p%zuX", fBatchLength);
            sendRaw(std::string_view(prefix, static_cast<size_t>(length)));
        }
        writeBatch();
    };
    for (WORD i = 0; i < codes.length(); ++i) {
        const WORD code = codes.codeAt(i);
        if (code > 255)
            putBatch(static_cast<BYTE>(code >> 8));
        putBatch(static_cast<BYTE>(code));
        if (fBatchLength >= kChunkSize)
            writeChunk();
    }
    writeChunk();
}

// ---- printing a run ----

void GPcl5e::printText(TextRun& run, GPcl5eDownloadedFontRef&, const GTextString& codes, int unconverted) {
    startPlacement(run, codes);
    run.unconverted = unconverted != 0;
    for (const GRect& area : textAreas()) {
        run.area = area;
        printInArea(run, codes);
    }
}

void GPcl5e::startPlacement(TextRun& run, const GTextString& codes) {
    run.frame = textFrame();
    LONG rotation = 0;
    pageTransform(run.scale, run.offset, rotation);
    run.originX = fEdgeToEdge || !fWorkingMedia ? 0 : fWorkingMedia->printableOrigin().x;
    run.logicalPage = GPoint{0x7FFF, 0x7FFF};
    if (fWorkingMedia)
        run.logicalPage = GPoint{fEdgeToEdge ? fWorkingMedia->size().x : fWorkingMedia->printableSize().x,
                                 fWorkingMedia->size().y};
    run.extent = runExtent(run, codes);
}

WORD GPcl5e::glyphAt(TextRun& run, WORD index) const {
    if (run.glyphs.empty())
        run.glyphs = glyphsOf(run.font, run.text, run.text.length());
    return index < run.glyphs.size() ? run.glyphs[index] : 0;
}

// Whether the whole run lies inside the area, its ink and its cursor
// points: then no character needs to be looked at.
bool GPcl5e::runInside(const TextRun& run) const {
    if (!run.extent || glyphPlacement(*run.extent, run.judged) != GlyphPlacement::kInside)
        return false;
    return onLogicalPage(run, run.extent->left, run.origin.y) && onLogicalPage(run, run.extent->right - 1, run.origin.y);
}

// The printer's engine cuts what it prints at the top and the bottom of its
// printable area itself (across, the area is the logical page, within
// which the engine prints wider): ink past an edge of the area that lies
// there needs no cut of ours, only a cursor point on the logical page.
GRect GPcl5e::judgedArea(const TextRun& run) const {
    GRect judged = run.area;
    if (!fWorkingMedia)
        return judged;
    const LONG top = fWorkingMedia->printableOrigin().y;
    const LONG bottom = top + fWorkingMedia->printableSize().y;
    if (truncatedProduct(run.area.top, run.scale.y, run.offset.y) <= top)
        judged.top = std::numeric_limits<SHORT>::min();
    if (truncatedProduct(run.area.bottom, run.scale.y, run.offset.y) >= bottom)
        judged.bottom = std::numeric_limits<SHORT>::max();
    return judged;
}

void GPcl5e::printInArea(TextRun& run, const GTextString& codes) {
    fBatchLength = 0;
    run.forceX = run.forceY = run.firstPcl = true;
    run.judged = judgedArea(run);
    run.whole = runInside(run);
    const bool firstInside =
        run.whole || (codes.length() > 0 && classifyGlyph(glyphAt(run, 0), run.font, run.description, run.judged,
                                                          run.origin.x, run.origin.y) == GlyphPlacement::kInside);
    const bool upright = fHeld.text.labelAngle == real();
    const bool fixedPitch = run.description.fixedPitch == 1;
    bool controls = false;
    for (WORD i = 0; i < codes.length(); ++i)
        controls = controls || hasControlByte(codes.codeAt(i));
    run.transparent = upright && fixedPitch && firstInside && controls;
    run.runMode = upright && run.defaultPlacement && fixedPitch && !run.description.vertical && firstInside &&
                  run.kind != GDownloadedFont::kBitmapGlyphs && run.escapements && run.escapements->xAdvances();
    if (run.runMode) {
        LONG width = 0, rise = 0;
        for (WORD i = 0; i < codes.length(); ++i) {
            width += run.escapements->xAdvanceAt(i);
            rise |= run.escapements->yAdvanceAt(i);
        }
        run.runMode = rise == 0 && run.origin.x + width <= run.area.right;
    }
    if (run.runMode && !run.whole)
        run.runMode = printsWhole(run, codes);
    if (codes.codeWidth() == 2)
        printTwoByteCodes(run, codes);
    else
        printOneByteCodes(run, codes);
}

// In one piece the characters go uncut: each must be one the cursor takes.
bool GPcl5e::printsWhole(TextRun& run, const GTextString& codes) const {
    Pen pen(run.origin, run.escapements);
    for (WORD i = 0; i < codes.length(); pen.advance(i), ++i) {
        if (characterOutput(run, glyphAt(run, i), pen.x(), pen.y(), true) != CharacterOutput::kCharacter)
            return false;
    }
    return true;
}

// The box every character of an upright TrueType run lies in, ink and
// cursor points: from the pen's first and last positions and the font's
// bounding box, widened by a dot or two for the rounding of the engine's
// glyphs and by what simulated bold and italic add; none where that box
// says nothing of the ink (turned or vertical text, a rising baseline, the
// widest-character cells of the double-byte sets, a simulated italic whose
// lean is not known).
std::optional<GRect> GPcl5e::runExtent(const TextRun& run, const GTextString& codes) const {
    const auto* trueType = dynamic_cast<const GTTFont*>(&run.font);
    const GFontDescriptionRecord& d = run.description;
    const bool simulatedItalic = run.font.renderedItalic() != 0 && d.italic == 0;
    if (!trueType || isTurned(run.font) || run.font.baselineAngle().degrees() != real() ||
        fHeld.text.labelAngle != real() || d.vertical || isDoubleByteCodeType(d.charSet) || d.unitsPerEm <= 0 ||
        d.emHeight <= 0 || (simulatedItalic && run.font.italicSlant() == real()))
        return std::nullopt;
    SHORT box[4] = {};  // xMin, yMin, xMax, yMax in font units
    if (trueType->headBoundingBox(box) == 0)
        return std::nullopt;
    LONG first = run.origin.x, last = run.origin.x;
    Pen pen(run.origin, run.escapements);
    for (WORD i = 0; i < codes.length(); pen.advance(i), ++i) {
        if (pen.y() != run.origin.y)
            return std::nullopt;
        first = std::min(first, pen.x());
        last = std::max(last, pen.x());
    }
    const real across = real(d.emHeight) * d.widthScale / real(d.unitsPerEm);
    const real down = real(d.emHeight) / real(d.unitsPerEm);
    // A length in dots rounded away from the run, by a whole dot at most.
    const auto outward = [](real value) { return LONG{realToLong(realAbs(value))} + 1; };
    constexpr LONG kRounding = 1;
    const LONG bold = run.font.renderedWeight() > run.font.weight() ? std::max<LONG>(1, d.emHeight * 3 / 100 + 1) : 0;
    const LONG lean = simulatedItalic ? outward(run.font.italicSlant() * real(std::max<LONG>(box[3], -box[1])) * down)
                                      : 0;
    const LONG grow = kRounding + bold + lean;
    const LONG left = first - outward(real(std::min<LONG>(box[0], 0)) * across) - grow;
    const LONG right = last + std::max<LONG>(1, outward(real(std::max<LONG>(box[2], 0)) * across)) + grow;
    const LONG top = run.origin.y - outward(real(std::max<LONG>(box[3], 0)) * down) - grow;
    const LONG bottom = run.origin.y + std::max<LONG>(1, outward(real(std::min<LONG>(box[1], 0)) * down)) + grow;
    return GRect{clampToShort(left), clampToShort(top), clampToShort(right), clampToShort(bottom)};
}

// A label prints its character cell, whose white is the source's white: with
// GL/2 transparency off, as a solid fill asks, the cell would erase what
// lies under it. A label keeps it on.
void GPcl5e::selectLabelFill() {
    applyFill(fBrushFillKind, kPcl5ePlacementBrush, false);
    setPatternTransparency(kTransparent);
}

void GPcl5e::labelPosition(LONG x, LONG y) {
    const LONG shift = fEdgeToEdge && fWorkingMedia ? fWorkingMedia->printableOrigin().x : 0;
    send("PU%fA%A0,%fB%A0", {x + shift, y});
}

/// A character cut by the area's edge where no label is cut as the area
/// cuts it, printed as the part of its bitmap inside the area; false for a
/// glyph the font gives no bitmap.
bool GPcl5e::printCutRaster(TextRun& run, WORD glyph, LONG x, LONG y) {
    if (!run.scaled)
        run.scaled = std::make_unique<GScaledFont>(run.font, run.scale.x, run.scale.y);
    writeBatch();
    if (!printGlyphPicture(*run.scaled, glyph, x, y, run.area))
        return false;
    run.firstPcl = true;
    return true;
}

// A glyph without a bitmap (a font on a spooled page may know neither the
// bitmaps nor the boxes of its glyphs) goes as a label where one can carry
// its code, unless the font tells it is blank: a box without rows.
GPcl5e::CharacterOutput GPcl5e::withoutRaster(const TextRun& run, WORD glyph, bool labelled) const {
    SHORT box[4] = {};  // left, top, width, height
    const bool blank = cachedGlyphBox(run.font, glyph, box) && box[3] == 0;
    return labelled && !blank ? CharacterOutput::kLabel : CharacterOutput::kNothing;
}

bool GPcl5e::printedApart(TextRun& run, WORD index, WORD code, LONG x, LONG y, bool twoByte) {
    const bool labels = usesRotatedLabels(run);
    if (run.whole)
        return labels ? (sendRotatedLabel(code, x, y, twoByte), true) : false;
    const WORD glyph = glyphAt(run, index);
    CharacterOutput output = characterOutput(run, glyph, x, y, labelCarries(code));
    if (output == CharacterOutput::kCutRaster && !printCutRaster(run, glyph, x, y))
        output = withoutRaster(run, glyph, labelCarries(code));
    switch (output) {
    case CharacterOutput::kCharacter:
        if (!labels)
            return false;
        sendRotatedLabel(code, x, y, twoByte);
        return true;
    case CharacterOutput::kLabel:
        if (labels)
            sendRotatedLabel(code, x, y, twoByte);
        else
            printLabel(run, code, x, y, twoByte);
        return true;
    case CharacterOutput::kCutRaster:
    case CharacterOutput::kNothing:
        break;
    }
    return true;
}

/// A character cut by the edge of the area, drawn as a GL/2 label that the
/// printer clips at the picture frame.
void GPcl5e::printLabel(TextRun& run, WORD code, LONG x, LONG y, bool twoByte) {
    writeBatch();
    enterGl2Mode(kGl2TextMask);
    run.firstPcl = true;
    if (run.kind == GDownloadedFont::kBitmapGlyphs && (fHeld.text.labelAngle != real() || !fHeld.text.labelAngleHeld)) {
        sendRaw("DI1,0");
        fHeld.text.labelAngle = real();
        fHeld.text.labelAngleHeld = true;
    }
    selectLabelFill();
    sendRaw("LO21");
    if (run.kind == GDownloadedFont::kResidentStandsIn && run.deviceFont) {
        selectResidentLabelFont(run.font, *run.deviceFont, run.residentCodeType);
        enterGl2Mode(0);
    } else {
        send("FI%fA%A0", {fHeld.text.lastFontId});
        if (run.kind == GDownloadedFont::kTrueTypeData)
            send("SD4,%f25 2/A+25/i25*100/%F2", {heightParameter(run.font, run.font.emHeight())});
        sendRaw("SS");
    }
    labelPosition(x, y);
    if (twoByte)
        sendRaw(code > 255 ? "LM1" : "LM0");
    const BYTE label[] = {'L', 'B', static_cast<BYTE>(code >> 8), static_cast<BYTE>(code), 0, kLabelEnd};
    if (code > 255) {
        putBytes(label, sizeof label);
        sendRaw("LM0");
    } else {
        const BYTE small[] = {'L', 'B', static_cast<BYTE>(code), kLabelEnd};
        putBytes(small, sizeof small);
    }
}

/// Appends the cursor command of a character at (x, y) to the batch;
/// false when the position lies before the page's edge.
bool GPcl5e::placeCursor(TextRun& run, LONG x, LONG y) {
    const auto [px, py] = cursorPoint(run, x, y);
    if (px < 0 || py < 0)
        return false;
    if (run.firstPcl) {
        enterPclMode(kPclTextMask, false);
        setSourceTransparency(kTransparent);
        selectFill(fBrushFillKind, kPcl5ePlacementBrush);
        run.firstPcl = false;
    }
    formatCursor(px, py, run.forceX, run.forceY, std::span(fBatch), fBatchLength);
    return true;
}

void GPcl5e::afterCursorCharacter(TextRun& run) {
    run.forceX = fHeld.text.textPath == 0;
    run.forceY = fHeld.text.textPath != 0;
}

// A code with a byte below 32 prints as a character only as transparent
// data; two-byte codes go high byte first.
void GPcl5e::putCharacter(WORD code) {
    if (hasControlByte(code)) {
        for (BYTE byte : {kEscape, BYTE{'&'}, BYTE{'p'}, static_cast<BYTE>(code > 255 ? '2' : '1'), BYTE{'X'}})
            putBatch(byte);
    }
    if (code > 255)
        putBatch(static_cast<BYTE>(code >> 8));
    putBatch(static_cast<BYTE>(code));
}

/// A character of a rotated run, drawn as a GL/2 label; a code the label
/// would read as a control code is dropped.
void GPcl5e::sendRotatedLabel(WORD code, LONG x, LONG y, bool twoByte) {
    if (!labelCarries(code))
        return;
    enterGl2Mode(kGl2TextMask);
    selectLabelFill();
    labelPosition(x, y);
    if (twoByte && code > 255) {
        send("LM1");
        const BYTE label[] = {'L', 'B', static_cast<BYTE>(code >> 8), static_cast<BYTE>(code), 0, kLabelEnd};
        putBytes(label, sizeof label);
        send("LM");
        return;
    }
    const BYTE label[] = {'L', 'B', static_cast<BYTE>(code), kLabelEnd};
    putBytes(label, sizeof label);
}

bool GPcl5e::usesRotatedLabels(const TextRun& run) const {
    return fHeld.text.labelAngle != real() &&
           (run.kind == GDownloadedFont::kResidentStandsIn || run.kind == GDownloadedFont::kTrueTypeData);
}

void GPcl5e::printOneByteCodes(TextRun& run, const GTextString& codes) {
    if (hasCapability(0)) {
        enterPclMode(0, false);
        sendRaw("\x1b&t00P");
    }
    Pen pen(run.origin, run.escapements);
    for (WORD i = 0; i < codes.length(); pen.advance(i), ++i) {
        const WORD code = codes.codeAt(i);
        const WORD own = run.text.codeAt(i);
        if (isUnassigned(codes, code, own))
            continue;
        if (printedApart(run, i, code, pen.x(), pen.y(), false) || !placeCursor(run, pen.x(), pen.y()))
            continue;
        if (run.runMode) {
            writeBatch();
            if (run.transparent) {
                char prefix[16];
                const int length = std::snprintf(prefix, sizeof prefix, "\x1b&p%uX", unsigned{codes.length()});
                sendRaw(std::string_view(prefix, static_cast<size_t>(length)));
            }
            if (codes.bytes())
                putBytes(codes.bytes(), codes.length());
            return;
        }
        putCharacter(code);
        if (fBatchLength >= kBatchWriteAt)
            writeBatch();
        afterCursorCharacter(run);
    }
    writeBatch();
}

void GPcl5e::printTwoByteCodes(TextRun& run, const GTextString& codes) {
    if (hasCapability(0)) {
        enterPclMode(0, false);
        sendRaw(run.kind == GDownloadedFont::kResidentStandsIn || run.unconverted ? "\x1b&t00P" : "\x1b&t38P");
    }
    Pen pen(run.origin, run.escapements);
    for (WORD i = 0; i < codes.length(); pen.advance(i), ++i) {
        const WORD code = codes.codeAt(i);
        const WORD own = run.text.codeAt(i);
        if (isUnassigned(codes, code, own))
            continue;
        if (printedApart(run, i, code, pen.x(), pen.y(), true))
            continue;
        fBatchLength = 0;
        if (!placeCursor(run, pen.x(), pen.y()))
            continue;
        if (run.runMode) {
            writeBatch();
            sendCodeChunks(codes, run.transparent);
            return;
        }
        // The cursor and its character go out in one piece.
        putCharacter(code);
        writeBatch();
        afterCursorCharacter(run);
    }
}

// ---- the per-glyph path ----

WORD GPcl5e::printBitmapGlyphText(GTextStringGraphic* graphic) {
    GFont* font = graphic->font();
    const GTextString* text = graphic->text();
    if (!font || !text || text->length() == 0)
        return takePendingError();
    allocator().setKind(hasCapability(0) ? 1 : 0);
    const GTextString codes(*text, kAllocatorCodes, &allocator());
    auto* record = dynamic_cast<GPcl5eDownloadedFontRef*>(font->downloadedFont());
    if (!record || !record->listed() || record->record()->writer() != this) {
        if (font->downloadedFont())
            delete font->takeDownloadedFont();
        record = new GPcl5eDownloadedFontRef(this);
        record->setKind(GDownloadedFont::kBitmapGlyphs);
        record->setWriterMode(kAllocatorCodes);
        font->setDownloadedFont(record);
        fontList().add(font->metrics(), font->renderingValues(), record->clone());
    }
    const GScaleFactors scale = pageScale();
    const GScaledFont scaled(*font, scale.x, scale.y);
    DWORD missing = 0;
    for (WORD i = 0; i < codes.length(); ++i)
        missing += record->isGlyphMarked(codes.codeAt(i)) ? 0 : 1;
    if (DWORD{record->glyphCount()} + missing > record->capacity()) {
        record->release();
        missing = codes.length();
    }
    enterPclMode(kPclTextMask, false);
    setSourceTransparency(kTransparent);
    selectFill(fBrushFillKind, kPcl5ePlacementBrush);
    const DWORD height = static_cast<DWORD>(std::max<SHORT>(scaled.height(), 0));
    makeRoom((height / 8) * height * missing);

    TextRun run(*font, *text);
    run.description = font->metrics();
    run.kind = GDownloadedFont::kBitmapGlyphs;
    startPlacement(run, codes);
    for (const GRect& area : textAreas()) {
        run.area = area;
        run.judged = judgedArea(run);
        printPageGlyphs(run, *record, scaled, codes, graphic);
    }
    record->setStamp(takeFontStamp());
    return takePendingError();
}

void GPcl5e::printPageGlyphs(TextRun& run, GPcl5eDownloadedFontRef& record, const GScaledFont& scaled,
                             const GTextString& codes, GTextStringGraphic* graphic) {
    Pen pen(graphic->origin(), graphic->escapements());
    for (WORD i = 0; i < codes.length(); pen.advance(i), ++i) {
        const WORD assigned = codes.codeAt(i);
        const WORD own = run.text.codeAt(i);
        if (isUnassigned(codes, assigned, own))
            continue;
        const WORD glyph = glyphAt(run, i);
        const bool labelled = static_cast<BYTE>(assigned) >= kFirstPrintable;
        CharacterOutput output = characterOutput(run, glyph, pen.x(), pen.y(), labelled);
        if (output == CharacterOutput::kCutRaster && !printGlyphPicture(scaled, glyph, pen.x(), pen.y(), run.area))
            output = withoutRaster(run, glyph, labelled);
        if (output == CharacterOutput::kNothing || output == CharacterOutput::kCutRaster)
            continue;
        const LONG pageId = record.pageFontId(assigned);
        if (!record.isGlyphMarked(assigned)) {
            if (!record.isPageMarked(assigned)) {
                downloadPageHeader(run.font, record, pageId);
                record.markPage(assigned);
            }
            downloadPageCharacter(scaled, record, own, assigned, pageId);
        }
        printPageGlyph(run, scaled, assigned, pageId, pen.x(), pen.y(), output == CharacterOutput::kLabel);
    }
}

void GPcl5e::printPageGlyph(TextRun& run, const GScaledFont& scaled, WORD assigned, LONG pageId, LONG x, LONG y,
                            bool label) {
    const BYTE low = static_cast<BYTE>(assigned);
    if (label) {
        enterGl2Mode(kGl2TextMask);
        selectLabelFill();
        sendRaw("DI;");
        fHeld.text.labelAngle = real();
        fHeld.text.labelAngleHeld = true;
        const LONG shift = fEdgeToEdge && fWorkingMedia ? fWorkingMedia->printableOrigin().x : 0;
        sendFormat("PU%d,%d;", x + shift, y);
        const LONG rotation = fRotationSent;
        std::string label = "LO21;";
        if (rotation != 0 && rotation != -1) {
            label += "RO;";
            fRotationSent = 0;
        }
        char select[32];
        const int length = std::snprintf(select, sizeof select, "SB1FI%d;LB", static_cast<int>(pageId));
        label.append(select, static_cast<size_t>(length));
        label += static_cast<char>(low);
        label += static_cast<char>(kLabelEnd);
        label += ';';
        sendRaw(label);
        if (rotation != -1)
            setRotation(rotation);
        sendRaw("SB;");
        enterPclMode(kPclTextMask, false);
        setSourceTransparency(kTransparent);
        selectFill(fBrushFillKind, kPcl5ePlacementBrush);
        return;
    }
    const auto [px, py] = cursorPoint(run, x, y);
    if (px < 0 || py < 0)
        return;
    moveCursor(px, py, true, true);
    recordSelection("No Font", pageId, scaled.height(), 2, fHeld.text.vertical);
    selectFontId(pageId);
    fBatchLength = 0;
    putCharacter(low);
    writeBatch();
}

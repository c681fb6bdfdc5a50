/*
 * Builds a text run from a drawing call in one of two ways and keeps it as three held objects:
 * font, text and escapements. Given points, it stores the first as the origin and turns the rest
 * into steps. Given bytes, it first settles the codes, joining two-byte characters, and then fills
 * one advance for each code; the order matters because the advances are checked against the final
 * code count. Codes may still be borrowed after construction, so the run has to be made
 * self-contained before the caller's array goes away. Saving and restoring follow one fixed field
 * order.
 */
#include "fonts/text_string_graphic.h"

#include "fonts/code_types.h"
#include "framework/services/advance_stepper.h"
#include "framework/settings/peripheral_handlers.h"
#include "graphics/graphic_bundle.h"
#include "platform/toolsh/object_io.h"

#include <new>

namespace {

constexpr DWORD kTextStringGraphicVersion = 1;

// Both ends belong to the range.
struct CodeRange {
    WORD first;
    WORD last;
};

// Compares the whole 16-bit code, not its two bytes apart: with the range 0xF040 to 0xF9FC, 0xF100
// counts as inside although its low byte is below 0x40.
bool inRanges(WORD code, std::initializer_list<CodeRange> ranges) {
    for (const CodeRange& range : ranges) {
        if (code >= range.first && code <= range.last)
            return true;
    }
    return false;
}

/// Owned storage of `count` values copied from `values`; an empty holder
/// (the array absent) when the allocation fails.
template <class T>
GArrayHolder<T> ownedArray(const T* values, DWORD count) {
    GArrayHolder<T> holder;
    if (count == 0)
        return holder;
    T* storage = new (std::nothrow) T[count];
    if (!storage)
        return holder;
    std::copy(values, values + count, storage);
    holder.adopt(storage, count);
    return holder;
}

/// Steps between consecutive coordinates, the last 0; absent when the
/// coordinate never changes along the run.
template <class Coordinate>
GArrayHolder<SHORT> stepsAlong(const GPoint* positions, WORD count, Coordinate coordinate) {
    // For x values 100, 110, 125 the steps are 10, 15, 0. Three equal y values give steps of 0
    // alone, and the result is then an absent array instead of a row of zeros.
    std::vector<SHORT> steps(count, 0);
    bool changes = false;
    for (WORD i = 0; i + 1 < count; ++i) {
        steps[i] = static_cast<SHORT>(coordinate(positions[i + 1]) - coordinate(positions[i]));
        changes = changes || steps[i] != 0;
    }
    return changes ? ownedArray(steps.data(), count) : GArrayHolder<SHORT>();
}

// A stream that has already failed is not read again; the member being restored becomes null
// instead.
template <class T>
T* readOptional(RWvistream& in) {
    return in.good() ? rwReadObjectAs<T>(in) : nullptr;
}

// Two absent objects are equal, one absent object differs from a present one, and two present ones
// are compared by content.
bool equalOptional(const MPersistent* mine, const MPersistent* theirs) {
    if (mine == theirs)
        return true;
    return mine && theirs && mine->equalContents(theirs);
}

MPersistent* copyOf(const GCountedRef& held) {
    return held ? held->copy() : nullptr;
}

}  // namespace

int glyphCacheMode(const GFont& font) {
    return font.fontType() == 1 ? 1 : 2;
}

GTextStringGraphic::GTextStringGraphic(GFont* font, WORD* codes, LONG owned, LONG codeType,
                                       const GArrayHolder<GPoint>& positions, LONG defaultPlacement, WORD count,
                                       GGraphicBundle* bundle)
    : GTextStringGraphic(font, codes, owned, codeType, positions.fData, defaultPlacement, count, bundle) {}

GTextStringGraphic::GTextStringGraphic(GFont* font, WORD* codes, LONG owned, LONG codeType,
                                       const GPoint* positions, LONG defaultPlacement, WORD count,
                                       GGraphicBundle* bundle)
    : GGraphic(bundle, 0), fFont(font), fDefaultPlacement(defaultPlacement) {
    placeCodes(codes, owned, codeType, positions, count);
}

// The holder is filled field by field so that `owned` decides whether the text frees the codes or
// borrows them. The points are read here for their differences and not kept. This path leaves the
// total advance at 0.
void GTextStringGraphic::placeCodes(WORD* codes, LONG owned, LONG codeType, const GPoint* positions, WORD count) {
    GArrayHolder<WORD> holder;
    holder.fOwned = owned;
    holder.fStorage = codes;
    holder.fData = codes;
    holder.fCount = count;
    fText.reset(new GTextString(holder, count, codeType));
    // Without points the escapements still learn the code count but get no steps, and the origin
    // keeps its default.
    if (count == 0 || !positions) {
        fEscapements.reset(new GTextEscapements(GArrayHolder<SHORT>(), GArrayHolder<SHORT>(), count));
        return;
    }
    fOrigin = positions[0];
    fEscapements.reset(new GTextEscapements(stepsAlong(positions, count, [](const GPoint& p) { return p.x; }),
                                            stepsAlong(positions, count, [](const GPoint& p) { return p.y; }),
                                            count));
}

GTextStringGraphic::GTextStringGraphic(GFont* font, LONG codeType, const void* bytes, const SHORT* advances,
                                       LONG defaultPlacement, WORD length, GPoint origin, GAdvanceStepper* stepper,
                                       GGraphicBundle* bundle)
    : GGraphic(bundle, 0), fFont(font), fDefaultPlacement(defaultPlacement), fOrigin(origin) {
    // The advances are copied because the next two calls join, measure and widen them; the
    // caller's array stays as it was. Null bytes count as a run of length 0, whatever `length`
    // says.
    std::vector<SHORT> steps;
    if (advances)
        steps.assign(advances, advances + length);
    buildText(codeType, bytes, bytes ? length : 0, steps);
    fillAdvances(steps, stepper);
}

// Double-byte sets pair a lead byte with the byte after it: the pair is one
// code and takes the sum of the two bytes' advances. Without any pair the
// text stays the caller's bytes.
void GTextStringGraphic::buildText(LONG codeType, const void* bytes, WORD length, std::vector<SHORT>& advances) {
    const int kind = codeWidthKind(codeType);
    auto* byteData = static_cast<BYTE*>(const_cast<void*>(bytes));
    if (kind == 1) {
        auto* words = static_cast<WORD*>(const_cast<void*>(bytes));
        // When each code fits in a byte the run is narrowed to owned one-byte codes, with the code
        // type unchanged: 0x0024, 0x0041 become 0x24, 0x41. A single code above 0xFF keeps the
        // whole run at 16 bits, borrowed from the caller.
        if (std::all_of(words, words + length, [](WORD code) { return code <= 0xFF; })) {
            std::vector<BYTE> low(words, words + length);
            fText.reset(new GTextString(ownedArray(low.data(), length), length, codeType));
        } else {
            fText.reset(new GTextString(GArrayHolder<WORD>(words, length, 0), length, codeType));
        }
        return;
    }
    std::vector<WORD> codes;
    std::vector<SHORT> joined;
    bool paired = false;
    for (WORD i = 0; i < length;) {
        // A lead byte at the very end has no partner and stays a code of its own. In Shift JIS the
        // bytes 0x82 0xA0 0x41 with advances 6, 6, 7 become the codes 0x82A0, 0x41 with advances
        // 12, 7.
        const bool pair = kind == 2 && i + 1 < length && isLeadByte(codeType, byteData[i]);
        codes.push_back(pair ? static_cast<WORD>(byteData[i] << 8 | byteData[i + 1]) : byteData[i]);
        // With no advances given, `joined` stays empty too, which later tells `fillAdvances` to
        // measure.
        if (!advances.empty())
            joined.push_back(static_cast<SHORT>(advances[i] + (pair ? advances[i + 1] : 0)));
        paired = paired || pair;
        i = static_cast<WORD>(i + (pair ? 2 : 1));
    }
    // Nothing was joined, so the given advances already match the bytes one to one and `joined`
    // can be dropped.
    if (!paired) {
        fText.reset(new GTextString(GArrayHolder<BYTE>(byteData, length, 0), length, codeType));
        return;
    }
    const auto count = static_cast<WORD>(codes.size());
    // The codes sit in a local vector here, so the text needs its own copy; the joined advances
    // replace the old ones to keep one for each code.
    fText.reset(new GTextString(ownedArray(codes.data(), count), count, codeType));
    advances = std::move(joined);
}

void GTextStringGraphic::fillAdvances(std::vector<SHORT>& advances, GAdvanceStepper* stepper) {
    const GTextString& run = *text();
    const WORD count = run.length();
    // A size that differs from the code count means no usable advances came in, so the font
    // measures the run. Without a font they stay 0.
    if (advances.size() != count) {
        advances.assign(count, 0);
        // The holder borrows the vector's storage, so the font can write straight into it. If the
        // font puts another array into the holder instead, the values are copied back below.
        GArrayHolder<SHORT> measured(advances.data(), count, 0);
        if (font())
            font()->measureText(run, measured);
        if (measured.fData != advances.data())
            std::copy(measured.fData, measured.fData + count, advances.begin());
        measured.release();
    }
    // The stepper is asked once for each code, in text order, and its extra is added on top of the
    // given or measured advance. The font's break character draws on a separate extra from the
    // other codes.
    if (stepper && stepper->isActive() && font()) {
        const WORD breakChar = font()->breakChar();
        for (WORD i = 0; i < count; ++i) {
            const SHORT extra = run.codeAt(i) == breakChar ? stepper->nextBreakExtra() : stepper->nextCharacterExtra();
            advances[i] = static_cast<SHORT>(advances[i] + extra);
        }
    }
    // Summed after the stepper has run, so spacing is included: advances 10, 12, 10 with an extra
    // of 1 each give 35.
    SHORT total = 0;
    for (SHORT advance : advances)
        total = static_cast<SHORT>(total + advance);
    fTotalAdvance = total;
    const GAngle angle = font() ? font()->angle() : GAngle();
    fEscapements.reset(new GTextEscapements(angle, ownedArray(advances.data(), count)));
}

// Each held object is copied, and an absent one stays absent, so making one graphic's codes owned
// leaves the other's text alone.
GTextStringGraphic::GTextStringGraphic(const GTextStringGraphic& other)
    : GGraphic(other), fFont(copyOf(other.fFont)), fText(copyOf(other.fText)),
      fEscapements(copyOf(other.fEscapements)), fTotalAdvance(other.fTotalAdvance),
      fDefaultPlacement(other.fDefaultPlacement), fOrigin(other.fOrigin) {}

// Lets the stage pick its handler by the graphic's concrete class; the handler's answer is passed
// back.
WORD GTextStringGraphic::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handleTextStringGraphic(this);
}

// Const although the font gathers glyphs, since saving calls it as well. A run lacking font or
// text has nothing to keep.
void GTextStringGraphic::cacheGlyphs() const {
    if (font() && text())
        font()->cacheGlyphsOfText(*text(), glyphCacheMode(*font()));
}

// Has to run while borrowed codes are still valid: both the glyph caching and the copying read
// them.
void GTextStringGraphic::makeSelfContained() {
    GGraphic::makeSelfContained();
    cacheGlyphs();
    if (text())
        text()->makeOwned();
}

bool GTextStringGraphic::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The static cast below makes no check of its own, so the base comparison has to come first.
    if (!GGraphic::equalContents(other))
        return false;
    const auto& that = static_cast<const GTextStringGraphic&>(*other);
    return fTotalAdvance == that.fTotalAdvance && fOrigin == that.fOrigin &&
           equalOptional(fFont.get(), that.fFont.get()) && equalOptional(fText.get(), that.fText.get()) &&
           equalOptional(fEscapements.get(), that.fEscapements.get());
}

int GTextStringGraphic::codeWidthKind(LONG codeType) {
    if (codeType == kGlyphIndexCodes || codeType == kUnicodeCodes)
        return 1;
    return isDoubleByteCodeType(codeType) ? 2 : 0;
}

bool GTextStringGraphic::isLeadByte(LONG codeType, BYTE byte) {
    switch (codeType) {
    case kShiftJisCodes:
        // The gap from 0xA0 to 0xDF matters: Shift JIS has its single-byte katakana there, so 0x82
        // starts a pair but 0xB1 stands alone.
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case kSimplifiedChineseCodes:
    case kKoreanCodes:
        return byte >= 0xA1 && byte <= 0xFE;
    case kSimplifiedChineseCodesB:
    case kKoreanCodesB:
    case kTraditionalChineseCodes:
        return byte >= 0x81 && byte <= 0xFE;
    case kJohabCodes:
        return byte >= 0x84 && byte <= 0xF9;
    default:
        return false;
    }
}

bool GTextStringGraphic::isUserDefined(LONG codeType, WORD code) {
    const BYTE lead = static_cast<BYTE>(code >> 8);
    const BYTE trail = static_cast<BYTE>(code);
    switch (codeType) {
    case kUnicodeCodes:
        return inRanges(code, {{0xE000, 0xEDE7}});
    case kShiftJisCodes:
        return inRanges(code, {{0xF040, 0xF9FC}});
    case kSimplifiedChineseCodes:
        return inRanges(code, {{0x9A41, 0xA0FE}, {0xAA41, 0xAFFE}, {0xF8A1, 0xFEFE}});
    case kSimplifiedChineseCodesB:
        // Lead and trail are tested apart, because one flat range would let in trail bytes outside
        // the area. 0xA140 is inside; 0xA17F is not, as 0x7F falls between the two trail ranges;
        // 0xAA41 is not, as that lead needs a trail from 0xA1.
        if (lead >= 0xA1 && lead <= 0xA7)
            return (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xA0);
        return ((lead >= 0xAA && lead <= 0xAF) || lead >= 0xF8) && trail >= 0xA1 && trail <= 0xFE;
    case kKoreanCodesB:
        return inRanges(code, {{0xC9A1, 0xC9FE}, {0xFEA1, 0xFEFE}});
    case kTraditionalChineseCodes:
        return inRanges(code, {{0x8140, 0x8DFE}, {0x8E40, 0xA0FE}, {0xC6A1, 0xC8FE}, {0xFA40, 0xFEFE}});
    default:
        return false;
    }
}

int GTextStringGraphic::hasUserDefinedCharacters() const {
    const GTextString* run = text();
    // Glyph indices number shapes in a font, not characters, so comparing them with character
    // ranges would mean nothing.
    if (!run || run->codeType() == kGlyphIndexCodes)
        return 0;
    for (DWORD i = 0; i < run->length(); ++i) {
        if (isUserDefined(run->codeType(), run->codeAt(i)))
            return 1;
    }
    return 0;
}

int GTextStringGraphic::containsAnyCode(const WORD* list) const {
    const GTextString* run = text();
    if (!list || list[0] == 0 || !run)
        return 0;
    const WORD n = list[0];
    for (DWORD i = 0; i < run->length(); ++i) {
        const WORD code = run->codeAt(i);
        // Ascending order allows an early stop. With the list 3, 0x20, 0x41, 0x61, the code 0x41
        // matches at the second entry, while 0x30 gives up there because 0x41 is already larger.
        for (WORD j = 1; j <= n && list[j] <= code; ++j) {
            if (list[j] == code)
                return 1;
        }
    }
    return 0;
}

// Has to agree with `saveGuts`: 4 bytes for the version, the three objects, 2 for the total
// advance, 4 for the placement and 4 for both origin coordinates together. A field added there
// needs its size here.
std::uint32_t GTextStringGraphic::binaryStoreSize() const {
    return GGraphic::binaryStoreSize() + 4 + rwStoreSize(fFont.get()) + rwStoreSize(fText.get()) +
           rwStoreSize(fEscapements.get()) + 2 + 4 + 4;
}

// The font first keeps every glyph of the run, so that a replay of the
// stored page finds them without the engine's font.
void GTextStringGraphic::saveGuts(RWvostream& out) const {
    GGraphic::saveGuts(out);
    cacheGlyphs();
    out << kTextStringGraphicVersion;
    rwWriteObject(out, fFont.get());
    rwWriteObject(out, fText.get());
    rwWriteObject(out, fEscapements.get());
    out << fTotalAdvance << fDefaultPlacement << fOrigin.x << fOrigin.y;
}

void GTextStringGraphic::restoreGuts(RWvistream& in) {
    GGraphic::restoreGuts(in);
    // On a bad stream or a refused version the members keep what they had before.
    if (in.bad() || !restoreVersion(in, kTextStringGraphicVersion))
        return;
    // Same order as in `saveGuts`; the stream has no field names, so a swap would read one object
    // as another.
    fFont.reset(readOptional<GFont>(in));
    fText.reset(readOptional<GTextString>(in));
    fEscapements.reset(readOptional<GTextEscapements>(in));
    in >> fTotalAdvance >> fDefaultPlacement >> fOrigin.x >> fOrigin.y;
}

/*
 * Answers a TrueType font object's questions by handing them to its file handle together with the
 * platform font and the values from its own metrics, such as em height and vertical flag. The
 * handle comes from the pool when the font is created, is copied with the font, and is stored and
 * restored behind the bitmap font's data. It may be missing, so the methods test for it and answer
 * 0, clearing returned buffers and metrics first. Glyph checks do more than look: they prepare
 * each glyph in the reader's cache.
 */
#include "fonts/tt_font_imp.h"

#include "fonts/text_string.h"
#include "fonts/tt_font_pool.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kTTFontImpVersion = 1;
constexpr WORD kTTFontImpFirstRangeCode = 32;
constexpr WORD kTTFontImpLastRangeCode = 255;

// Null when there is no pool; the font is still built, but `isUsable` then answers 0.
GTTFontFile* newFontFile(void* platformFont) {
    GTTFontPool* pool = GTTFontPool::instance();
    return pool ? pool->fontFileFor(platformFont) : nullptr;
}

}  // namespace

GTTFontImp::GTTFontImp(const GFontCreationRecord& record)
    : GBitmapFontImp(record), fFontFile(newFontFile(record.platformFont)) {}

// The copy gets a handle of its own rather than sharing this one, so each font gives back its use
// of the reader independently.
GTTFontImp::GTTFontImp(const GTTFontImp& other)
    : GBitmapFontImp(other), fFontFile(other.fFontFile ? other.fFontFile->copy() : nullptr) {}

GTTFontImp::~GTTFontImp() = default;

BOOL GTTFontImp::isUsable() const {
    return fontFile() ? fontFile()->isUsable(sourceHandle()) : 0;
}

// The base class records the device first; the handle then marks the reader as pending for the
// same device.
void GTTFontImp::markStored(DWORD ownerDeviceId) {
    GBitmapFontImp::markStored(ownerDeviceId);
    if (fontFile())
        fontFile()->markDownloaded(ownerDeviceId);
}

// The em height goes along as the value the reader works with; the platform font alone is not
// enough for the call.
int GTTFontImp::underlineMetrics(SHORT& position, SHORT& thickness) {
    position = thickness = 0;
    return fontFile() ? fontFile()->underlineMetrics(sourceHandle(), metrics().emHeight, position, thickness) : 0;
}

int GTTFontImp::strikeoutMetrics(SHORT& position, SHORT& thickness) {
    position = thickness = 0;
    return fontFile() ? fontFile()->strikeoutMetrics(sourceHandle(), metrics().emHeight, position, thickness) : 0;
}

// Not a plain query: it fills the reader's table cache for the font's character set and passes on
// the result of that.
int GTTFontImp::cachesGlyphs() const {
    return fontFile() ? fontFile()->preloadTables(sourceHandle(), static_cast<DWORD>(metrics().charSet)) : 0;
}

// Maps the code to a glyph and prepares that glyph. A code the font lacks maps to glyph 0, which
// is prepared like any other, so the answer tells whether preparing succeeded.
int GTTFontImp::hasGlyph(WORD code, LONG codeType) {
    GTTFontFile* file = fontFile();
    if (!file)
        return 0;
    const WORD glyph = file->charToGlyph(sourceHandle(), metrics().vertical, code, static_cast<DWORD>(codeType));
    // Held in a local so that the pointer passed below stays valid for the whole call.
    const GFontDescriptionRecord description = metrics();
    return file->prepareGlyph(sourceHandle(), glyph, code, static_cast<DWORD>(codeType),
                              static_cast<DWORD>(renderingValues().sourceCodeType), &description, 0);
}

// Without bit 2 in `mode` nothing is prepared and the answer is 1: modes 0, 1 and 4 return at
// once, while 2, 3 and 6 go through the 224 codes from 32 to 255.
int GTTFontImp::hasGlyphsForRange(int mode, LONG codeType) {
    if (!(mode & 2))
        return 1;
    int all = 1;
    for (WORD code = kTTFontImpFirstRangeCode; code <= kTTFontImpLastRangeCode; ++code)
        all &= hasGlyph(code, codeType) ? 1 : 0;
    return all;
}

int GTTFontImp::hasGlyphsForText(const GTextString& text, int mode) {
    if (!(mode & 2))
        return 1;
    // As with the range, the loop runs to the end after a failure; an empty text answers 1.
    int all = 1;
    for (WORD i = 0; i < text.length(); ++i)
        all &= hasGlyph(text.codeAt(i), text.codeType()) ? 1 : 0;
    return all;
}

// ---- the font file's operations ----

DWORD GTTFontImp::readTableAt(DWORD index, int mayCache, std::unique_ptr<GBuffer>& out) {
    out.reset();
    return fontFile() ? fontFile()->readTableAt(sourceHandle(), index, mayCache, out) : 0;
}

// `destination` stays untouched when there is no handle, so its bytes count only after a non-zero
// answer.
DWORD GTTFontImp::readTablePartAt(DWORD index, DWORD offset, int mayCache, BYTE* destination, DWORD length) {
    return fontFile() ? fontFile()->readTablePartAt(sourceHandle(), index, offset, mayCache, destination, length) : 0;
}

DWORD GTTFontImp::readGlyph(int mayCache, DWORD glyph, std::unique_ptr<GBuffer>& out) {
    out.reset();
    return fontFile() ? fontFile()->readGlyph(sourceHandle(), mayCache, glyph, out) : 0;
}

DWORD GTTFontImp::loadGlyphData(int mayCache, WORD glyph, WORD code, std::unique_ptr<GBuffer>& out, DWORD reserved,
                                DWORD codeType, const GFontDescriptionRecord* description) {
    out.reset();
    // `codeType` takes the place of the handle's source code type, and the 16-bit glyph and code
    // are widened without change.
    return fontFile() ? fontFile()->loadGlyphData(sourceHandle(), mayCache, glyph, code, out, reserved, codeType,
                                                  description)
                      : 0;
}

DWORD GTTFontImp::glyphOutline(WORD glyph, WORD code, DWORD sourceCodeType) {
    return fontFile() ? fontFile()->glyphOutline(sourceHandle(), glyph, code, sourceCodeType) : 0;
}

DWORD GTTFontImp::glyphOffset(DWORD glyph) {
    return fontFile() ? fontFile()->glyphOffset(sourceHandle(), glyph) : 0;
}

// `box` is filled only on success, when the answer is 8.
DWORD GTTFontImp::headBoundingBox(SHORT box[4]) {
    return fontFile() ? fontFile()->headBoundingBox(sourceHandle(), box) : 0;
}

WORD GTTFontImp::charToGlyph(WORD code, DWORD codeType) {
    return fontFile() ? fontFile()->charToGlyph(sourceHandle(), metrics().vertical, code, codeType) : 0;
}

int GTTFontImp::numGlyphs(WORD& count) {
    count = 0;
    return fontFile() ? fontFile()->numGlyphs(sourceHandle(), count) : 0;
}

int GTTFontImp::typoDescender(SHORT& descender) {
    descender = 0;
    return fontFile() ? fontFile()->typoDescender(sourceHandle(), descender) : 0;
}

int GTTFontImp::horizontalMetrics(DWORD glyph, WORD& advance, SHORT& sideBearing) {
    advance = 0;
    sideBearing = 0;
    return fontFile() ? fontFile()->horizontalMetrics(sourceHandle(), glyph, advance, sideBearing) : 0;
}

int GTTFontImp::verticalMetrics(DWORD glyph, WORD& advance, SHORT& sideBearing) {
    advance = 0;
    sideBearing = 0;
    return fontFile() ? fontFile()->verticalMetrics(sourceHandle(), glyph, advance, sideBearing) : 0;
}

DWORD GTTFontImp::tableLengthAt(DWORD index) {
    return fontFile() ? fontFile()->tableLengthAt(sourceHandle(), index) : 0;
}

// ---- persistence ----

std::uint32_t GTTFontImp::binaryStoreSize() const {
    // The 4 bytes are the version; the handle's size is added even when there is none, matching
    // what `saveGuts` writes.
    return GBitmapFontImp::binaryStoreSize() + 4 + rwStoreSize(fFontFile.get());
}

void GTTFontImp::saveGuts(RWvostream& out) const {
    GBitmapFontImp::saveGuts(out);
    out << kTTFontImpVersion;
    rwWriteObject(out, fFontFile.get());
}

void GTTFontImp::restoreGuts(RWvistream& in) {
    GBitmapFontImp::restoreGuts(in);
    if (!in.good() || !restoreVersion(in, kTTFontImpVersion))
        return;
    // Kept in a local until the stream proves good, so a failed read leaves the font with the
    // handle it had. Assigning it below releases the handle made at construction.
    GCountedRef file(rwReadObjectAs<GTTFontFile>(in));
    if (in.bad())
        return;
    fFontFile = std::move(file);
}

bool GTTFontImp::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The cast below relies on the base comparison having refused null and objects of another
    // class.
    if (!GBitmapFontImp::equalContents(other))
        return false;
    const GTTFontFile* theirs = static_cast<const GTTFontImp&>(*other).fontFile();
    if (fontFile() == theirs)
        return true;
    // Reached when the handles differ as objects; two fonts still compare equal if their handles
    // lead to the same reader or to readers with equal contents.
    return fontFile() && theirs && fontFile()->equalContents(theirs);
}

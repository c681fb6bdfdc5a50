/*
 * Passes each TrueType question from the font handle on to its body and returns the body's answer.
 * The body is looked up by a checked cast on each call, so a handle with no body, or with one of
 * another kind, answers 0. Buffers and numbers returned by reference are cleared before that
 * check, so no old value survives a call that finds no body. The handle's own stored data is a
 * version number after the base class's.
 */
#include "fonts/tt_font.h"

#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kTTFontVersion = 1;

}  // namespace

GTTFont::GTTFont(const GFontCreationRecord& record, GRenderDevice* owner) : GBitmapFont(new GTTFontImp(record), owner) {}

DWORD GTTFont::readTableAt(DWORD index, int mayCache, std::unique_ptr<GBuffer>& out) const {
    out.reset();
    return trueTypeImp() ? trueTypeImp()->readTableAt(index, mayCache, out) : 0;
}

// Without a TrueType body `destination` is not written, so the caller must look at the result
// before using the bytes.
DWORD GTTFont::readTablePartAt(DWORD index, DWORD offset, int mayCache, BYTE* destination, DWORD length) const {
    return trueTypeImp() ? trueTypeImp()->readTablePartAt(index, offset, mayCache, destination, length) : 0;
}

DWORD GTTFont::readGlyph(int mayCache, DWORD glyph, std::unique_ptr<GBuffer>& out) const {
    out.reset();
    return trueTypeImp() ? trueTypeImp()->readGlyph(mayCache, glyph, out) : 0;
}

DWORD GTTFont::loadGlyphData(int mayCache, WORD glyph, WORD code, std::unique_ptr<GBuffer>& out, DWORD reserved,
                             DWORD codeType, const GFontDescriptionRecord* description) const {
    out.reset();
    return trueTypeImp() ? trueTypeImp()->loadGlyphData(mayCache, glyph, code, out, reserved, codeType, description)
                         : 0;
}

DWORD GTTFont::glyphOutline(WORD glyph, WORD code, DWORD sourceCodeType) const {
    return trueTypeImp() ? trueTypeImp()->glyphOutline(glyph, code, sourceCodeType) : 0;
}

DWORD GTTFont::glyphOffset(DWORD glyph) const {
    return trueTypeImp() ? trueTypeImp()->glyphOffset(glyph) : 0;
}

// As with a partial table read, `box` keeps its old contents when there is no TrueType body.
DWORD GTTFont::headBoundingBox(SHORT box[4]) const {
    return trueTypeImp() ? trueTypeImp()->headBoundingBox(box) : 0;
}

// The 0 given without a body is also the index of a TrueType font's missing-character glyph, so
// the result alone does not tell the two apart.
WORD GTTFont::charToGlyph(WORD code, DWORD codeType) const {
    return trueTypeImp() ? trueTypeImp()->charToGlyph(code, codeType) : 0;
}

int GTTFont::numGlyphs(WORD& count) const {
    count = 0;
    return trueTypeImp() ? trueTypeImp()->numGlyphs(count) : 0;
}

int GTTFont::typoDescender(SHORT& descender) const {
    descender = 0;
    return trueTypeImp() ? trueTypeImp()->typoDescender(descender) : 0;
}

int GTTFont::horizontalMetrics(DWORD glyph, WORD& advance, SHORT& sideBearing) const {
    advance = 0;
    sideBearing = 0;
    return trueTypeImp() ? trueTypeImp()->horizontalMetrics(glyph, advance, sideBearing) : 0;
}

int GTTFont::verticalMetrics(DWORD glyph, WORD& advance, SHORT& sideBearing) const {
    advance = 0;
    sideBearing = 0;
    return trueTypeImp() ? trueTypeImp()->verticalMetrics(glyph, advance, sideBearing) : 0;
}

DWORD GTTFont::tableLengthAt(DWORD index) const {
    return trueTypeImp() ? trueTypeImp()->tableLengthAt(index) : 0;
}

std::uint32_t GTTFont::binaryStoreSize() const {
    // The 4 bytes are the version that `saveGuts` writes after the base data.
    return GBitmapFont::binaryStoreSize() + 4;
}

void GTTFont::saveGuts(RWvostream& out) const {
    GBitmapFont::saveGuts(out);
    out << kTTFontVersion;
}

void GTTFont::restoreGuts(RWvistream& in) {
    GBitmapFont::restoreGuts(in);
    // Reading the version moves the stream past its four bytes; otherwise whatever is stored next
    // would be read from the wrong place.
    DWORD version = 0;
    in >> version;
}

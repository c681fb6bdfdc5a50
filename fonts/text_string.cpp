/*
 * Holds a run of character codes as bytes or words and converts it between code types. The copying
 * and converting constructors and restoreGuts pass fillCodes a function that yields the code at an
 * index, and it builds an owned array of the wanted width. fCodeWidth tells which holder counts:
 * fBytes for 1, fWords for 2. The length is in codes, not bytes.
 */
#include "fonts/text_string.h"

#include "fonts/char_code_allocator.h"
#include "fonts/code_types.h"
#include "fonts/unicode_converter.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>
#include <new>

namespace {

constexpr DWORD kTextStringVersion = 1;

template <class T>
bool sameCodes(const GArrayHolder<T>& a, const GArrayHolder<T>& b) {
    // A holder without elements counts as none, whatever its pointers.
    if (a.fData == b.fData || (a.fCount == 0 && b.fCount == 0))
        return a.fCount == b.fCount;
    if (!a.fData || !b.fData || a.fCount != b.fCount)
        return false;
    return std::equal(a.fData, a.fData + a.fCount, b.fData);
}

// `kind` names the code type on the non-Unicode side in both directions. Without a converter each
// code becomes 0, so the converted string keeps its length.
WORD viaService(WORD code, LONG kind, bool toUnicode) {
    GUnicodeConverter* service = GUnicodeConverter::instance();
    if (!service)
        return 0;
    return toUnicode ? service->toUnicode(code, kind) : service->fromUnicode(code, kind);
}

}  // namespace

GTextString::GTextString(GArrayHolder<BYTE> codes, WORD length, LONG codeType)
    : fBytes(codes), fLength(length), fCodeWidth(1), fCodeType(codeType) {}

GTextString::GTextString(GArrayHolder<WORD> codes, WORD length, LONG codeType)
    : fWords(codes), fLength(length), fCodeWidth(2), fCodeType(codeType) {}

GTextString::GTextString(const GTextString& other)
    : MPersistent(other), fLength(other.fLength), fCodeWidth(other.fCodeWidth), fCodeType(other.fCodeType) {
    // The copy owns its codes even when `other` borrows them. fillCodes reads fLength, which
    // therefore has to be set before.
    fillCodes(fCodeWidth, [&](DWORD i) { return other.codeAt(i); });
}

GTextString::GTextString(const GTextString& source, LONG targetType, GCharCodeAllocator* allocator)
    : fLength(source.fLength), fCodeType(targetType) {
    const LONG sourceType = source.fCodeType;
    auto code = [&](DWORD i) { return source.codeAt(i); };
    // The order of the cases matters: equal types are copied unchanged, and pairs with glyph
    // indexes or allocator codes are settled before the branches that call the converter.
    if (targetType == sourceType) {
        fillCodes(source.fCodeWidth, code);
    } else if (targetType == kAllocatorCodes) {
        fillCodes(source.fCodeWidth, [&](DWORD i) {
            const WORD c = code(i);
            // Only two-byte codes go through the allocator; one-byte codes, or a call without an
            // allocator, keep their values.
            return source.fCodeWidth == 2 && allocator ? allocator->mapCode(c) : c;
        });
    } else if (sourceType == kGlyphIndexCodes || sourceType == kAllocatorCodes || targetType == kGlyphIndexCodes) {
        // These pairs have no conversion: the result has the same length, with one zero byte a
        // character.
        fillCodes(1, [](DWORD) { return WORD{0}; });
    } else if (sourceType == kUnicodeCodes && isSingleByteCodeType(targetType)) {
        // Only the low byte of the converter's answer is kept: 0x0141 becomes 0x41.
        fillCodes(1, [&](DWORD i) { return static_cast<WORD>(viaService(code(i), targetType, false) & 0xFF); });
    } else if (targetType == kUnicodeCodes) {
        fillCodes(2, [&](DWORD i) { return viaService(code(i), sourceType, true); });
    } else {
        fillCodes(2, [&](DWORD i) { return viaService(code(i), targetType, false); });
    }
}

GTextString::~GTextString() {
    releaseCodes();
}

// Calls `code` once for each index in rising order; restoreGuts relies on this, as its function
// reads the next code from the stream. Used on a string that has no codes yet. A width other than
// 1 or 2 is recorded but gets no array.
template <class F>
void GTextString::fillCodes(LONG width, F code) {
    fCodeWidth = width;
    if (fLength == 0)
        return;
    if (width == 1) {
        BYTE* bytes = new (std::nothrow) BYTE[fLength];
        if (!bytes)
            return;  // out of memory: a string without codes
        for (DWORD i = 0; i < fLength; ++i)
            bytes[i] = static_cast<BYTE>(code(i));
        fBytes.adopt(bytes, fLength);
    } else if (width == 2) {
        WORD* words = new (std::nothrow) WORD[fLength];
        if (!words)
            return;
        for (DWORD i = 0; i < fLength; ++i)
            words[i] = code(i);
        fWords.adopt(words, fLength);
    }
}

void GTextString::releaseCodes() {
    fBytes.release();
    fWords.release();
}

void GTextString::makeOwned() {
    fBytes.makeOwned();
    fWords.makeOwned();
}

// The widths are compared before the codes, so one test picks the holder for both strings. The
// same text held as bytes and as words is unequal.
bool GTextString::equalContents(const MPersistent* other) const {
    const auto* text = dynamic_cast<const GTextString*>(other);
    return text && text->isA() == isA() && MPersistent::equalContents(other) && fLength == text->fLength &&
           fCodeWidth == text->fCodeWidth && fCodeType == text->fCodeType &&
           (fCodeWidth == 1 ? sameCodes(fBytes, text->fBytes) : sameCodes(fWords, text->fWords));
}

// The 14 bytes are version (4), length (2), width (4) and type (4). Five two-byte codes make 14 +
// 10 = 24. Other widths count no codes, just as saveGuts writes none.
std::uint32_t GTextString::binaryStoreSize() const {
    const DWORD width = fCodeWidth == 1 || fCodeWidth == 2 ? static_cast<DWORD>(fCodeWidth) : 0;
    return MPersistent::binaryStoreSize() + 14 + fLength * width;
}

void GTextString::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kTextStringVersion << fLength << fCodeWidth << fCodeType;
    for (DWORD i = 0; i < fLength && (fCodeWidth == 1 || fCodeWidth == 2); ++i) {
        if (fCodeWidth == 1)
            out << static_cast<BYTE>(codeAt(i));
        else
            out << codeAt(i);
    }
}

// Each code takes at least its width in bytes in a raw stream and more in
// the others, which bounds the length before anything is allocated.
void GTextString::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kTextStringVersion))
        return;
    WORD length = 0;
    LONG width = 0;
    LONG type = 0;
    in >> length >> width >> type;
    const bool hasCodes = width == 1 || width == 2;
    // With 9 bytes left, width 2 allows 4 codes at most. hasCodes is tested first, which also
    // keeps a width of 0 out of the division.
    if (in.good() && hasCodes && length > in.bytesLeft() / static_cast<DWORD>(width))
        in.setBad();
    if (in.bad())
        return;
    // A temporary string takes the codes, so a stream that fails midway leaves this string's
    // codes, length and type unchanged.
    GTextString read;
    read.fLength = length;
    read.fCodeType = type;
    read.fillCodes(width, [&](DWORD) {
        if (width == 1) {
            BYTE b = 0;
            in >> b;
            return WORD{b};
        }
        WORD w = 0;
        in >> w;
        return w;
    });
    // fillCodes reports no failure itself; a nonzero length without codes means that memory ran
    // out, and the stream is marked bad so that the caller notices.
    if (in.bad() || (hasCodes && length > 0 && !read.bytes() && !read.codes())) {
        in.setBad();
        return;
    }
    releaseCodes();
    fLength = length;
    fCodeWidth = width;
    fCodeType = type;
    // Swapping leaves `read` with the holders just released, so its destructor does not free the
    // codes this string now owns.
    std::swap(fBytes, read.fBytes);
    std::swap(fWords, read.fWords);
}

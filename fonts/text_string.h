// A run of character codes on its way from text output to a writer: 8-bit
// or 16-bit codes of one code type (fonts/code_types.h). It travels inside
// spooled text graphics, hence persistable.
//
// Ownership: the codes sit in an array holder that either owns its storage
// or borrows it (the platform's glyph array during one call); `makeOwned`
// copies borrowed codes before the string outlives the call. Copies and
// conversions always own their codes.
#pragma once

#include "framework/core/persistent.h"
#include "graphics/array_holder.h"

class GCharCodeAllocator;

class GTextString : public MPersistent {
    PD_PERSISTENT_CLASS(GTextString, MPersistent, 802)

public:
    GTextString() = default;
    /// One byte a code; takes over the holder as it is.
    GTextString(GArrayHolder<BYTE> codes, WORD length, LONG codeType);
    /// Two bytes a code; takes over the holder as it is.
    GTextString(GArrayHolder<WORD> codes, WORD length, LONG codeType);
    GTextString(const GTextString& other);
    /// `source` in the code type `targetType`: allocator codes come from
    /// `allocator` (borrowed; null leaves them as they are), other types
    /// through the code conversion service. Glyph indices and allocator
    /// codes convert to no other type, and nothing converts to glyph
    /// indices: such a conversion gives zeros of one byte.
    GTextString(const GTextString& source, LONG targetType, GCharCodeAllocator* allocator);
    GTextString& operator=(const GTextString&) = delete;
    ~GTextString() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    /// Copies borrowed codes into storage the string owns.
    virtual void makeOwned();

    WORD length() const { return fLength; }
    LONG codeWidth() const { return fCodeWidth; }
    LONG codeType() const { return fCodeType; }
    /// The 16-bit codes, or null for one-byte codes or none.
    const WORD* codes() const { return fWords.fData; }
    /// The one-byte codes, or null for 16-bit codes or none.
    const BYTE* bytes() const { return fBytes.fData; }
    /// The code at `index`; 0 past the codes or for a width other than 1 or 2.
    /// Inline: the writers ask for every code of a run several times.
    WORD codeAt(DWORD index) const {
        if (fCodeWidth == 1)
            return fBytes.fData && index < fBytes.fCount ? fBytes.fData[index] : 0;
        if (fCodeWidth == 2)
            return fWords.fData && index < fWords.fCount ? fWords.fData[index] : 0;
        return 0;
    }

private:
    void releaseCodes();
    /// Fills owned codes of `width` with `code(i)` for each index.
    template <class F>
    void fillCodes(LONG width, F code);

    GArrayHolder<BYTE> fBytes;  // the codes of width 1
    GArrayHolder<WORD> fWords;  // the codes of width 2
    WORD fLength = 0;
    LONG fCodeWidth = 0;
    LONG fCodeType = 0;
};

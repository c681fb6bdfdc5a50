// A run of text in one font: its codes, their advances and the position of
// the first character. Text output builds it from the glyph positions of
// the drawing call, or from a byte string with its advances; the writers
// draw it.
//
// Ownership: the graphic owns its font, text and escapements (held counted,
// so that a stream naming one object twice cannot give it two owners). The
// codes may still be the caller's until `makeSelfContained`, which also
// makes the font keep the glyphs of the run.
#pragma once

#include "fonts/font.h"
#include "fonts/text_escapements.h"
#include "fonts/text_string.h"
#include "graphics/geometry.h"
#include "graphics/graphic.h"

class GAdvanceStepper;
class GGraphicBundle;

class GTextStringGraphic : public GGraphic {
    PD_PERSISTENT_CLASS(GTextStringGraphic, GGraphic, 804)

public:
    GTextStringGraphic() = default;
    /// Text output's form: `count` 16-bit codes (owned by the text when
    /// `owned`) at `positions` (read, never kept). The font is taken over.
    GTextStringGraphic(GFont* font, WORD* codes, LONG owned, LONG codeType, const GArrayHolder<GPoint>& positions,
                       LONG defaultPlacement, WORD count, GGraphicBundle* bundle);
    GTextStringGraphic(GFont* font, WORD* codes, LONG owned, LONG codeType, const GPoint* positions,
                       LONG defaultPlacement, WORD count, GGraphicBundle* bundle);
    /// A byte string of `length` bytes (16-bit codes for code types whose
    /// `codeWidthKind` is 1) with one advance each, or measured by the font
    /// when `advances` is null; the stepper (borrowed, null allowed) adds
    /// spacing while it is active.
    GTextStringGraphic(GFont* font, LONG codeType, const void* bytes, const SHORT* advances, LONG defaultPlacement,
                       WORD length, GPoint origin, GAdvanceStepper* stepper, GGraphicBundle* bundle);
    /// A new command (id 0, the bundle shared) with copies of font, text and
    /// escapements.
    GTextStringGraphic(const GTextStringGraphic& other);

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    void makeSelfContained() override;
    WORD dispatchTo(GPeripheralHandlers* stage) override;

    GFont* font() const { return static_cast<GFont*>(fFont.get()); }
    GTextString* text() const { return static_cast<GTextString*>(fText.get()); }
    GTextEscapements* escapements() const { return static_cast<GTextEscapements*>(fEscapements.get()); }
    SHORT totalAdvance() const { return fTotalAdvance; }
    LONG defaultPlacement() const { return fDefaultPlacement; }
    GPoint origin() const { return fOrigin; }
    /// Deletes the font held and takes `font` over.
    void setFont(GFont* font) { fFont.reset(font); }

    /// 1 when a code of the text lies in the user-defined area of its code
    /// set, else 0.
    int hasUserDefinedCharacters() const;
    /// `list` is a count n and n codes in ascending order: 1 when a code of
    /// the text is one of them.
    int containsAnyCode(const WORD* list) const;

    /// 1 for 16-bit code types (1, 16), 2 for double-byte sets (17 to 23),
    /// 0 for single bytes.
    static int codeWidthKind(LONG codeType);
    /// Whether `byte` starts a two-byte character in `codeType`.
    static bool isLeadByte(LONG codeType, BYTE byte);
    /// Whether `code` lies in the user-defined area of `codeType`.
    static bool isUserDefined(LONG codeType, WORD code);

private:
    void placeCodes(WORD* codes, LONG owned, LONG codeType, const GPoint* positions, WORD count);
    void buildText(LONG codeType, const void* bytes, WORD length, std::vector<SHORT>& advances);
    void fillAdvances(std::vector<SHORT>& advances, GAdvanceStepper* stepper);
    void cacheGlyphs() const;

    GCountedRef fFont;
    GCountedRef fText;
    GCountedRef fEscapements;
    SHORT fTotalAdvance = 0;
    LONG fDefaultPlacement = 0;
    GPoint fOrigin;
};

/// The mode in which `font` keeps glyphs: 1 for a bitmap font, 2 otherwise.
int glyphCacheMode(const GFont& font);

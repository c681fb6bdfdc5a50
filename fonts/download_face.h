// The request to download a font face to the printer: a command (not a
// graphic: it carries no bundle) that text output makes at most once per
// font. Only the PostScript writer handles it.
//
// The command owns its font (held counted). Before it is stored, the font
// keeps the glyphs of the codes 32 to 255, so that a replay needs nothing
// of the engine.
#pragma once

#include "fonts/font.h"
#include "pipeline/command.h"

#include <array>

class GDownloadFace : public GCommand {
    PD_PERSISTENT_CLASS(GDownloadFace, GCommand, 806)

public:
    /// Longest face name kept, without its terminating zero.
    static constexpr std::size_t kMaxFaceName = 128;

    GDownloadFace() = default;
    /// Takes the font over; object id 0, no bundle.
    GDownloadFace(GFont* font, LONG codeType);
    /// A new command with a copy of the font and the same code type.
    GDownloadFace(const GDownloadFace& other);

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    void makeSelfContained() override;
    WORD dispatchTo(GPeripheralHandlers* stage) override;

    GFont* font() const { return static_cast<GFont*>(fFont.get()); }
    /// Holds `font` instead, handing the font held before back to whoever
    /// else owns it (it is not deleted). Answers 1.
    int setFont(GFont* font);
    /// Deletes the font held (unless somebody else holds it), then holds `font`.
    void replaceFont(GFont* font) { fFont.reset(font); }
    LONG codeType() const { return fCodeType; }
    WORD fontValue() const { return fFontValue; }
    int setFontValue(WORD value) {
        fFontValue = value;
        return 1;
    }
    /// Copies at most 128 characters and always terminates.
    void setFaceName(const char* name);
    /// Copies the face name and its terminating zero into `buffer`, which
    /// holds at least 129 bytes.
    void faceName(char* buffer) const;
    LONG extraValue() const { return fExtraValue; }
    void setExtraValue(LONG value) { fExtraValue = value; }

private:
    void cacheGlyphs() const;

    GCountedRef fFont;
    LONG fCodeType = 0;
    WORD fFontValue = 0;
    std::array<char, kMaxFaceName + 1> fFaceName{};
    LONG fExtraValue = 0;
};

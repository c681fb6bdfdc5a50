// PCL XL text: the text handler, the choice between a printer font and a
// download, the operators that select a font and its character attributes,
// the Text operator, and the writer's answers on how text output should
// treat a font.

#include "pclxl/lynxel.h"

#include "fonts/code_types.h"
#include "fonts/scaled_font.h"
#include "fonts/text_escapements.h"
#include "fonts/text_string.h"
#include "fonts/text_string_graphic.h"
#include "fonts/tt_font.h"
#include "framework/device/device_font_list.h"
#include "framework/device/media.h"
#include "pclxl/lynxel_downloaded_font.h"
#include "pclxl/xl_font_operators.h"
#include "pclxl/xl_graphics_state_operators.h"
#include "pclxl/xl_paint_operators.h"
#include "pclxl/xl_path_operators.h"
#include "pclxl/xl_text_operators.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>

namespace {

constexpr const char* kLynxelTextNoFont = "No Font";
// A size of 0 would be refused; the printer takes this as "as small as it
// gets".
const real kSmallestCharSize = 0.000001f;
const real kSimulatedBold = 0.015f;
// The lean a printer font is given for a simulated italic; a download leans
// by the engine's own slant instead.
const real kResidentItalicShear = 0.31623f;

// Values are sent again only when their single-precision bit patterns
// differ, as the kernel-mode library compares them, so both libraries send
// the same bytes (0 and -0 differ, a value that is not a number matches
// itself).
bool sameBits(real a, real b) {
    return std::bit_cast<std::uint32_t>(realToFloat(a)) == std::bit_cast<std::uint32_t>(realToFloat(b));
}
// The most elements an array of the stream carries.
constexpr size_t kLynxelTextLongestText = 0xFFFF;

constexpr DWORD kLynxelTextTreatResident = 8;
constexpr DWORD kLynxelTextTreatModuleResident = 72;
constexpr DWORD kLynxelTextTreatTrueType = 16;
constexpr DWORD kLynxelTextTreatBitmaps = 28;
constexpr DWORD kLynxelTextTreatNeither = 4;

bool lynxelTextHolds(const std::vector<LONG>& kinds, LONG kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool lynxelTextOnFontModule(const GDeviceFontDescription& description) {
    return description.location() >= 4 && description.location() <= 6;
}

bool lynxelTextResidentRuleHolds(const GDeviceFontDescription& d, const GFontDescriptionRecord& f) {
    if (d.weight() != f.weight || d.italic() != f.italic || d.familyName() != f.faceName ||
        !lynxelTextHolds(d.characterSets(), f.charSet))
        return false;
    return d.scalableKind() != 0 || (d.height() == f.emHeight && f.widthScale == 1.0f && f.heightScale == 1.0f);
}

/// The code type a printer font prints `text` in.
LONG residentCodeType(const GTextString& text, const GFont& font, const GDeviceFontDescription& description) {
    const LONG textType = text.codeType();
    const LONG own = description.characterSet();
    if (textType == kSymbolCodes && own >= 53 && own <= 55)
        return own;
    if (lynxelTextHolds(description.characterSets(), textType) || (textType == kUnicodeCodes && own == kUnicodeCodes))
        return textType;
    return font.charSet();
}

}  // namespace

// ---- bookkeeping ----

GLynxelFontList& GLynxel::fontList() const {
    return static_cast<GLynxelFontList&>(*downloadedFontList());
}

void GLynxel::resetTextState() {
    fText = TextState{};
}

void GLynxel::removeDownloadedFont(const RWCString& name) {
    if (fSessionEnding || !isInJob())
        return;
    xlRemoveFont(fStream, reinterpret_cast<const uint8_t*>(name.data()), name.length());
    if (fText.fontName == name.view())
        fText.fontName = kLynxelTextNoFont;
}

// ---- the text handler ----

WORD GLynxel::handleTextStringGraphic(GTextStringGraphic* graphic) {
    GFont* font = graphic->font();
    const GTextString* text = graphic->text();
    if (!font || !text || text->length() == 0)
        return takeStatus();
    GLynxelDownloadedFontRef* reference = findDownload(*font, text->codeType());
    if (!reference)
        return takeStatus();
    if (fPathDepth == 0)
        xlNewPath(fStream);
    const bool opaque = (fBrushKind == 0 || fBrushKind == 2) && fTransparentRop == 1;
    if (opaque)
        sendTxModes(0);
    GLynxelDownloadedFont& record = reference->lynxel();
    switch (record.kind()) {
    case GDownloadedFont::kResidentStandsIn:
        printResidentRun(*graphic, *font, record);
        break;
    case GDownloadedFont::kTrueTypeData:
        printTrueTypeRun(*graphic, *font, record);
        break;
    case GDownloadedFont::kBitmapGlyphs:
        printBitmapRun(*graphic, *font, record);
        break;
    default:
        break;
    }
    if (opaque)
        sendTxModes(1);
    return takeStatus();
}

// A download already made for the font, else a printer font, else a new
// record.
GLynxelDownloadedFontRef* GLynxel::findDownload(GFont& font, LONG textCodeType) {
    if (GDownloadedFontRef* held = fontList().heldFor(font, this))
        return static_cast<GLynxelDownloadedFontRef*>(held);
    if (textCodeType != kGlyphIndexCodes) {
        if (GLynxelDownloadedFontRef* resident = findPrinterFont(font))
            return resident;
    }
    return createDownload(font, downloadCodeType(textCodeType), textCodeType);
}

void GLynxel::printResidentRun(const GTextStringGraphic& graphic, GFont& font, GLynxelDownloadedFont& record) {
    const GDeviceFontDescription* description = record.deviceFont();
    if (!description)
        return;
    const GTextString& text = *graphic.text();
    const LONG codeType = residentCodeType(text, font, *description);
    TextState wanted;
    wanted.fontName = description->selectionString().str();
    wanted.charSize = font.emHeight();
    wanted.symbolSet = pclSymbolSet(codeType);
    if (description->scalableKind() != 0) {
        wanted.bold = description->weight() < font.renderedWeight() ? kSimulatedBold : 0;
        wanted.shearX = !description->italic() && font.renderedItalic() ? kResidentItalicShear : 0;
        wanted.scaleX = font.widthScale();
        wanted.scaleY = font.heightScale();
        wanted.angle = static_cast<float>(font.baselineAngle().degrees());
        wanted.writingMode = font.isVertical() ? 1 : 0;
    }
    selectFont(wanted);
    if (codeType == text.codeType())
        return writeText(graphic, text);
    const GTextString converted(text, codeType, codeAllocator());
    writeText(graphic, converted);
}

// The record is stamped as in use before its glyphs go, so that making room
// for them never takes out the font the run prints with.
void GLynxel::printTrueTypeRun(const GTextStringGraphic& graphic, GFont& font, GLynxelDownloadedFont& record) {
    const auto* trueType = dynamic_cast<const GTTFont*>(&font);
    if (!trueType)
        return;
    const GTextString& text = *graphic.text();
    record.setStamp(GLynxelDownloadedFont::kInUse);
    std::optional<GTextString> converted;
    if (record.codeType() != text.codeType())
        converted.emplace(text, record.codeType(), codeAllocator());
    const GTextString& codes = converted ? *converted : text;
    downloadTrueTypeGlyphs(*trueType, record, text, codes);
    if (record.bytes() != 0) {
        TextState wanted;
        wanted.fontName = record.name().str();
        wanted.charSize = font.emHeight();
        wanted.symbolSet = pclSymbolSet(record.codeType());
        wanted.bold = font.weight() < font.renderedWeight() ? kSimulatedBold : 0;
        // The italic is simulated when the face itself is upright; the
        // outlines sent are upright, and lean as the engine leans its own.
        wanted.shearX = font.renderedItalic() && !font.isItalic() ? font.italicSlant() : 0;
        wanted.scaleX = font.widthScale();
        wanted.scaleY = font.heightScale();
        wanted.angle = static_cast<float>(font.baselineAngle().degrees());
        wanted.writingMode = font.isVertical() ? 1 : 0;
        selectFont(wanted);
        writeText(graphic, codes);
    }
    record.setStamp(takeFontStamp());
}

// The printer draws a bitmap font's characters through the page transform
// as it draws everything else, so glyphs made at the page's scale would
// print scaled twice.
GScaledFont GLynxel::bitmapView(const GFont& font) {
    return GScaledFont(font, 1.0f, 1.0f);
}

void GLynxel::printBitmapRun(const GTextStringGraphic& graphic, GFont& font, GLynxelDownloadedFont& record) {
    const GTextString& text = *graphic.text();
    const GScaledFont scaled = bitmapView(font);
    record.setStamp(GLynxelDownloadedFont::kInUse);
    std::optional<GTextString> converted;
    if (record.codeType() != text.codeType())
        converted.emplace(text, record.codeType(), codeAllocator());
    const GTextString& codes = converted ? *converted : text;
    const bool whole = downloadBitmapGlyphs(scaled, record, text, codes);
    if (!whole)
        fGlyphUnsent = 1;
    if (whole && record.bytes() != 0) {
        TextState wanted;
        wanted.fontName = record.name().str();
        wanted.charSize = scaled.height();
        wanted.symbolSet = pclSymbolSet(record.codeType());
        selectFont(wanted);
        if (record.hasBands())
            writeBandedText(graphic, codes, record);
        else
            writeText(graphic, codes);
    }
    record.setStamp(takeFontStamp());
}

// ---- printer fonts ----

const GDeviceFontDescription* GLynxel::findResidentFont(const GFontDescriptionRecord& record,
                                                        const GDeviceFontList** list) const {
    return findDeviceFont([&](const GDeviceFontDescription& d) { return lynxelTextResidentRuleHolds(d, record); },
                          list);
}

GLynxelDownloadedFontRef* GLynxel::findPrinterFont(GFont& font) {
    if (font.kindFlags() & GFontRenderingRecord::kSendOwnData)
        return nullptr;
    const GDeviceFontDescription* description = findResidentFont(font.metrics());
    if (!description)
        return nullptr;
    auto* reference = new GLynxelDownloadedFontRef(this);
    reference->lynxel().setDeviceFont(*description);
    reference->lynxel().setCodeType(font.charSet());
    listStandIn(font, reference, codeBlocks(font));
    return reference;
}

// ---- selection and text ----

void GLynxel::selectFont(const TextState& wanted) {
    if (!sameBits(wanted.bold, fText.bold)) {
        xlSetCharBoldValue(fStream, wanted.bold);
        fText.bold = wanted.bold;
    }
    if (!sameBits(wanted.shearX, fText.shearX) || !sameBits(wanted.shearY, fText.shearY) ||
        !sameBits(wanted.scaleX, fText.scaleX) || !sameBits(wanted.scaleY, fText.scaleY) ||
        !sameBits(wanted.angle, fText.angle)) {
        fText.shearX = wanted.shearX;
        fText.shearY = wanted.shearY;
        fText.scaleX = wanted.scaleX;
        fText.scaleY = wanted.scaleY;
        fText.angle = wanted.angle;
        xlSetCharShearR32(fStream, wanted.shearX, wanted.shearY);
        xlSetCharScale(fStream, wanted.scaleX, wanted.scaleY);
        xlSetCharAngleR32(fStream, wanted.angle);
    }
    if (wanted.subMode != fText.subMode) {
        xlSetCharSubMode(fStream, &wanted.subMode, 1);
        fText.subMode = wanted.subMode;
    }
    if (wanted.writingMode != fText.writingMode) {
        xlSetCharAttributes(fStream, wanted.writingMode);
        fText.writingMode = wanted.writingMode;
    }
    if (wanted.fontName == fText.fontName && sameBits(wanted.charSize, fText.charSize) &&
        wanted.symbolSet == fText.symbolSet)
        return;
    fText.fontName = wanted.fontName;
    fText.charSize = wanted.charSize;
    fText.symbolSet = wanted.symbolSet;
    xlSetFont(fStream, reinterpret_cast<const uint8_t*>(wanted.fontName.data()), wanted.fontName.size(),
              wanted.charSize > 0 ? wanted.charSize : kSmallestCharSize, wanted.symbolSet);
}

void GLynxel::writeText(const GTextStringGraphic& graphic, const GTextString& codes) {
    setTextCursor(graphic);
    const GTextEscapements* escapements = graphic.escapements();
    const int16_t* x = escapements ? escapements->xAdvances() : nullptr;
    const int16_t* y = escapements ? escapements->yAdvances() : nullptr;
    const size_t count = codes.length();
    if (codes.codeWidth() != 1)
        return writeWideText(codes.codes(), x, y, count);
    const uint8_t* text = codes.bytes();
    if (x && y)
        xlTextXY(fStream, text, x, y, count);
    else if (x)
        xlTextX(fStream, text, x, count);
    else if (y)
        xlTextY(fStream, text, y, count);
    else
        xlText(fStream, text, count);
}

void GLynxel::setTextCursor(const GTextStringGraphic& graphic) {
    GPoint at = graphic.origin();
    if (fEdgeToEdge && fCurrentMedia)
        at.x = static_cast<SHORT>(at.x + fCurrentMedia->printableOrigin().x);
    xlSetCursorS16(fStream, {at.x, at.y});
}

void GLynxel::writeWideText(const uint16_t* text, const int16_t* x, const int16_t* y, size_t count) {
    if (x && y)
        xlTextWideXY(fStream, text, x, y, count);
    else if (x)
        xlTextWideX(fStream, text, x, count);
    else if (y)
        xlTextWideY(fStream, text, y, count);
    else
        xlTextWide(fStream, text, count);
}

// A character sent in bands is named with its further bands after it, all
// but the last with no advance, so that every band is drawn from the
// character's origin and the next character starts where it would have.
// Text without advances gets x advances of 0, which is what it meant; a
// run grown past what one Text carries goes on in the next, from where the
// printer's cursor stands.
void GLynxel::writeBandedText(const GTextStringGraphic& graphic, const GTextString& codes,
                              const GLynxelDownloadedFont& record) {
    const GTextEscapements* escapements = graphic.escapements();
    const bool withY = escapements && escapements->yAdvances();
    const bool withX = (escapements && escapements->xAdvances()) || !withY;
    std::vector<uint16_t> text;
    std::vector<int16_t> x, y;
    for (WORD i = 0; i < codes.length(); ++i) {
        const WORD code = codes.codeAt(i);
        const std::vector<WORD>* further = record.furtherBands(code);
        const size_t bands = 1 + (further ? further->size() : 0);
        for (size_t band = 0; band < bands; ++band) {
            const bool last = band + 1 == bands;
            text.push_back(band == 0 ? code : (*further)[band - 1]);
            x.push_back(last && escapements ? escapements->xAdvanceAt(i) : 0);
            y.push_back(last && escapements ? escapements->yAdvanceAt(i) : 0);
        }
    }
    setTextCursor(graphic);
    for (size_t at = 0; at < text.size(); at += kLynxelTextLongestText) {
        const size_t count = std::min(text.size() - at, kLynxelTextLongestText);
        writeWideText(text.data() + at, withX ? x.data() + at : nullptr, withY ? y.data() + at : nullptr, count);
    }
}

// ---- treatment ----

DWORD GLynxel::fontTreatment(const GFont& font) {
    const LONG technology = font.fontType();
    DWORD value = kLynxelTextTreatNeither + (technology & 2 ? kLynxelTextTreatTrueType : 0) + (technology & 1 ? kLynxelTextTreatBitmaps : 0);
    if (technology & 1) {
        setDeviceFontLookup();
        if (!(font.kindFlags() & GFontRenderingRecord::kSendOwnData)) {
            if (const GDeviceFontDescription* resident = findResidentFont(font.metrics()))
                value = lynxelTextOnFontModule(*resident) ? kLynxelTextTreatModuleResident : kLynxelTextTreatResident;
        }
    }
    return value;
}

DWORD GLynxel::fontRecordTreatment(const GFontDescriptionRecord& record, int mode, int keyKind,
                                   const RWCString*& name, const RWCString*& codeTable, LONG, WORD,
                                   const GDeviceFontDescription*& deviceFont) {
    name = nullptr;
    codeTable = nullptr;
    deviceFont = nullptr;
    if (mode < 0 || mode > 2)
        return kLynxelTextTreatNeither;
    DWORD value = mode == 0 ? 32 : 48;
    setDeviceFontLookup();
    const GDeviceFontList* list = nullptr;
    if (const GDeviceFontDescription* resident = findResidentFont(record, &list)) {
        if (keyKind == 0 && resident->mappingKey() != 0)
            name = list->nameForShortKey(resident->mappingKey());
        else if (keyKind == 1)
            name = list->nameForLongKey(static_cast<DWORD>(record.charSet));
        // The code table of the font that stands in, without which text
        // output would take the printer font for every character.
        codeTable = list->nameForLongKey(static_cast<DWORD>(resident->characterSet()));
        deviceFont = resident;
        value = lynxelTextOnFontModule(*resident) ? kLynxelTextTreatModuleResident : kLynxelTextTreatResident;
    }
    return value;
}

#include "tests/support/pcl5e_page_painter.h"

#include "tests/support/pcl5e_reader.h"
#include "tests/support/pcl_font_header.h"
#include "tests/support/pcl_gl2_drawing.h"
#include "tests/support/pcl_gl2_labels.h"
#include "tests/support/pcl_page_marks.h"
#include "tests/support/pcl_soft_font_reader.h"
#include "tests/support/truetype_glyph_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <span>

namespace {

constexpr double kDecipoints = 720;      // to the inch
constexpr double kPointsToInch = 72;
constexpr double kReferenceDots = 300;   // the dots the logical page's offsets are given in
constexpr double kPrintableMargin = 1.0 / 6;  // inches in from every edge of the paper
constexpr BYTE kWhite = 255;
constexpr unsigned kMissingGlyphCode = 0xFFFF;
constexpr unsigned kResidentOnly = 0xFFFFFFFF;  // a symbol set no soft font has

/// A paper the page size command names, portrait, and where the logical
/// page lies on it: its left edge `portraitOffset` 300-dpi dots in from the
/// paper's left edge (`landscapeOffset` from the paper's top edge, which is
/// the page's left in landscape), its top edge the paper's.
struct Paper {
    int code;
    double width;   // inches
    double height;
    double portraitOffset;
    double landscapeOffset;
};

constexpr Paper kPapers[] = {
    {1, 7.25, 10.5, 75, 60},               // Executive
    {2, 8.5, 11, 75, 60},                  // Letter
    {3, 8.5, 14, 75, 60},                  // Legal
    {26, 210 / 25.4, 297 / 25.4, 71, 59},  // A4
    {25, 148 / 25.4, 210 / 25.4, 71, 59},  // A5
};

/// A font chosen for the primary or the secondary place: the soft font's
/// id (none while chosen by characteristics), the characteristics that
/// choose among soft fonts and the size a scalable one prints at.
struct FontChoice {
    long id = -1;
    unsigned symbolSet = 277;  // Roman-8
    bool proportional = false;
    double height = 12;  // points
    double pitch = 10;   // characters to the inch
};

/// A loaded soft font: its characters as the stream defined them so far and
/// its header.
struct LiveFont {
    const PclSoftFont* font = nullptr;
    const PclFontHeader* header = nullptr;
};

std::string hex(unsigned code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", code);
    return text;
}

/// The share of ink of a user-defined pattern's data (one bit a pixel,
/// formats 0 and 20); none for a pattern a monochrome printer does not take.
std::optional<double> patternInk(const std::string& data) {
    const auto byte = [&data](size_t at) { return static_cast<unsigned>(static_cast<uint8_t>(data[at])); };
    if (data.size() < 8 || (byte(0) != 0 && byte(0) != 20) || byte(2) != 1)
        return std::nullopt;
    const size_t header = byte(0) == 20 ? 12 : 8;
    const size_t height = byte(4) << 8 | byte(5), width = byte(6) << 8 | byte(7), rowBytes = (width + 7) / 8;
    if (width == 0 || height == 0 || data.size() < header || (data.size() - header) / rowBytes < height)
        return std::nullopt;
    size_t ink = 0;
    for (size_t row = 0; row < height; ++row)
        for (size_t column = 0; column < width; ++column)
            ink += byte(header + row * rowBytes + column / 8) >> (7 - column % 8) & 1;
    return static_cast<double>(ink) / static_cast<double>(width * height);
}

GreyPage blankPage(int width, int height) {
    return {width, height, std::vector<BYTE>(static_cast<size_t>(width) * static_cast<size_t>(height), kWhite)};
}

/// The page being painted, made when the first mark lands.
class Sheet {
public:
    bool marked() const { return fPage.has_value(); }

    GreyPage& page(int width, int height) {
        if (!fPage)
            fPage = blankPage(width, height);
        return *fPage;
    }

    GreyPage take(int width, int height) {
        GreyPage taken = fPage ? std::move(*fPage) : blankPage(width, height);
        fPage.reset();
        return taken;
    }

private:
    std::optional<GreyPage> fPage;
};

class PagePainter {
public:
    explicit PagePainter(int dpi) : fDpi(dpi) { reset(); }

    std::vector<GreyPage> run(std::string_view bytes, std::string& fault) {
        fRead = readPcl5e(bytes);
        if (!fRead.ok)
            refuse("the stream does not read: " + fRead.error + " at byte " + std::to_string(fRead.errorAt));
        for (const PclToken& token : fRead.tokens) {
            if (!fFault.empty())
                break;
            fFontReader.take(token);
            if (!fFontReader.fonts().ok)
                refuse("soft fonts do not read: " + fFontReader.fonts().error);
            else
                take(token);
        }
        if (fFault.empty())
            endOfStream();
        fault = fFault;
        for (const std::string& undefined : fUndefined)
            fault += (fault.empty() ? "" : "\n") + undefined;
        return std::move(fPages);
    }

private:
    // ---- faults --------------------------------------------------------

    void refuse(const std::string& why) {
        if (fFault.empty())
            fFault = "page " + std::to_string(fPages.size() + 1) + ": " + why;
    }

    void refuseCommand(const PclToken& token) { refuse(token.text() + " is not painted here"); }

    void noteUndefined(unsigned code, long font) {
        const std::string line = "page " + std::to_string(fPages.size() + 1) + ": code " + hex(code) + " of font " +
                                 std::to_string(font) + " is defined by no soft font";
        if (std::find(fUndefined.begin(), fUndefined.end(), line) == fUndefined.end())
            fUndefined.push_back(line);
    }

    // ---- the stream ----------------------------------------------------

    void take(const PclToken& token) {
        if (fInRaster && !isRasterCommand(token) && !isColourExtensionCommand(token))
            return refuse(token.text() + " inside raster graphics is not painted here");
        if (token.kind == PclToken::Kind::Byte)
            return textByte(token.byte, false);
        if (fLeadByte)
            return refuse("a command cuts a two-byte code");
        if (isColourExtensionCommand(token))
            return;
        if (token.kind == PclToken::Kind::Gl2)
            return gl2(token);
        escape(token);
    }

    void escape(const PclToken& token) {
        const char p = token.parameter, g = token.group, t = token.terminator;
        if (p == 0 && t == 'E')
            return resetPrinter();
        if (p == '&' && g == 'l')
            return pageFormat(token);
        if (p == '&' && g == 'u' && t == 'D')
            return void(fUnitsPerInch = token.number() > 0 ? std::atof(token.value.c_str()) : 300);
        if (p == '&' && ((g == 'a' && (t == 'L' || t == 'M')) || (g == 'k' && t == 'G')))
            return;  // margins and line ends, which only control codes use
        if ((p == '*' && g == 'p' && (t == 'X' || t == 'Y')) || (p == '&' && g == 'a' && (t == 'H' || t == 'V')))
            return moveCursor(token);
        if (p == '&' && g == 'a' && t == 'P')
            return printDirection(token.number());
        if (p == '&' && g == 'p' && t == 'X') {
            for (const char byte : token.data)
                textByte(static_cast<uint8_t>(byte), true);
            return;
        }
        if (p == '&' && g == 't' && t == 'P')
            return parsingMethod(token.number());
        if (p == '(' || p == ')')
            return fontCommand(token);
        if (p == '*' && g == 'c')
            return fontOrPatternOrFrame(token);
        if ((p == '*' && (g == 'v' || g == 'l' || g == 'p') && t != 'X' && t != 'Y') || isRasterCommand(token))
            return printModelOrRaster(token);
        if (p == '%' && (t == 'A' || t == 'B'))
            return languageSwitch(token);
        refuseCommand(token);
    }

    void endOfStream() {
        if (fLeadByte)
            refuse("the stream ends inside a two-byte code");
        if (fInRaster)
            finishRaster();
        if (fSheet.marked())
            ejectPage();
    }

    // ---- reset, paper and page -----------------------------------------

    void resetPrinter() {
        if (fInRaster)
            finishRaster();
        if (fSheet.marked())
            ejectPage();
        reset();
    }

    // What a reset restores: the default page, print model and fonts; the
    // temporary soft fonts go.
    void reset() {
        fPaper = &kPapers[1];
        fLandscape = false;
        fUnitsPerInch = 300;
        fLeftRegistration = fTopRegistration = 0;
        fVmi = fDpi / 6.0;
        fDirection = 0;
        fParsing = 0;
        fPrimary = fSecondary = FontChoice{};
        fShifted = false;
        fPatternKind = 0;
        fPatternId = 0;
        fPatternTransparent = true;
        fSourceTransparent = true;
        fRop = kDefaultRop;
        fPatternInk.clear();
        fRasterResolution = 75;
        fPresentation = 0;
        for (auto it = fLive.begin(); it != fLive.end();)
            it = fPermanent.count(*it) ? std::next(it) : fLive.erase(it);
        newPageFormat();
        fGl2 = PclGl2LabelState{};
    }

    void pageFormat(const PclToken& token) {
        const char t = token.terminator;
        const double value = std::atof(token.value.c_str());
        if (t == 'A' || t == 'O') {
            if (fSheet.marked())
                ejectPage();
            if (t == 'A')
                paperSize(token.number());
            else if (token.number() == 0 || token.number() == 1)
                fLandscape = token.number() == 1;
            else
                return refuse("a reversed orientation is not painted here");
            newPageFormat();
        } else if (t == 'E') {
            if (fDirection != 0 && value != 0)
                return refuse("a top margin under a turned print direction is not painted here");
            fTopMargin = value * fVmi;
        } else if (t == 'C') {
            fVmi = value * fDpi / 48;
        } else if (t == 'D') {
            fVmi = value > 0 ? fDpi / value : fVmi;
        } else if (t == 'U' || t == 'Z') {
            (t == 'U' ? fLeftRegistration : fTopRegistration) = value * fDpi / kDecipoints;
        } else if (std::string_view("XHGSTMFL").find(t) == std::string_view::npos) {
            // Copies, trays, bins, sides, media, text length and perforation
            // skip change nothing a page shows.
            refuseCommand(token);
        }
    }

    void paperSize(std::int64_t code) {
        for (const Paper& paper : kPapers) {
            if (paper.code == code)
                return void(fPaper = &paper);
        }
        refuse("paper size " + std::to_string(code) + " is not painted here");
    }

    // A new paper or orientation brings back the default margins, the
    // cursor at the top and the GL/2 picture frame on the logical page.
    void newPageFormat() {
        fTopMargin = fDpi / 2.0;
        fDirection = 0;
        homeCursor();
        fFrameAnchor = {0, fTopMargin};
        fFrameSize = {logicalWidth(), defaultFrameLength()};
        fGl2.newFrame();
    }

    void homeCursor() {
        fU = 0;
        fV = fTopMargin + 0.75 * fVmi;
    }

    void ejectPage() {
        fPages.push_back(fSheet.take(pageWidth(), pageHeight()));
        homeCursor();
    }

    GreyPage& page() { return fSheet.page(pageWidth(), pageHeight()); }

    double paperWidth() const { return std::round(fPaper->width * fDpi); }
    double paperHeight() const { return std::round(fPaper->height * fDpi); }
    int pageWidth() const { return static_cast<int>(fLandscape ? paperHeight() : paperWidth()); }
    int pageHeight() const { return static_cast<int>(fLandscape ? paperWidth() : paperHeight()); }
    double offset() const {
        return (fLandscape ? fPaper->landscapeOffset : fPaper->portraitOffset) * fDpi / kReferenceDots;
    }
    double logicalWidth() const { return pageWidth() - 2 * offset(); }
    double logicalLength() const { return pageHeight(); }
    PagePoint logicalCorner() const { return {offset() + fLeftRegistration, fTopRegistration}; }

    PageBox printable() const {
        const double margin = fDpi * kPrintableMargin;
        return {margin, margin, pageWidth() - margin, pageHeight() - margin};
    }

    // ---- the cursor and the print direction ----------------------------

    // The cursor is kept in the print direction's own frame: u along its
    // lines, v down them, from the turned logical page's corner.
    double frameWidth() const { return fDirection % 180 ? logicalLength() : logicalWidth(); }
    double frameLength() const { return fDirection % 180 ? logicalWidth() : logicalLength(); }

    /// The frame's point (u, v) on the device, and its axes.
    Placement frameAt(double u, double v) const {
        const PagePoint corner = logicalCorner();
        const double width = logicalWidth(), length = logicalLength();
        switch (fDirection) {
        case 90: return {corner + PagePoint{v, length - u}, {0, -1}, {1, 0}};
        case 180: return {corner + PagePoint{width - u, length - v}, {-1, 0}, {0, -1}};
        case 270: return {corner + PagePoint{width - v, u}, {0, 1}, {-1, 0}};
        default: return {corner + PagePoint{u, v}, {1, 0}, {0, 1}};
        }
    }

    void printDirection(std::int64_t degrees) {
        if (degrees % 90 || degrees < 0 || degrees > 270)
            return refuse("print direction " + std::to_string(degrees) + " is not painted here");
        // The top margin would turn with the direction.
        if (degrees != 0 && fTopMargin != 0)
            return refuse("a turned print direction under a top margin is not painted here");
        const PagePoint at = frameAt(fU, fV).at - logicalCorner();
        fDirection = static_cast<int>(degrees);
        const double width = logicalWidth(), length = logicalLength();
        switch (fDirection) {
        case 90: fU = length - at.y, fV = at.x; break;
        case 180: fU = width - at.x, fV = length - at.y; break;
        case 270: fU = at.y, fV = width - at.x; break;
        default: fU = at.x, fV = at.y; break;
        }
    }

    // A signed value moves from where the cursor is; the cursor stays on
    // the logical page.
    void moveCursor(const PclToken& token) {
        const bool horizontal = token.terminator == 'X' || token.terminator == 'H';
        const double perInch = token.parameter == '*' ? fUnitsPerInch : kDecipoints;
        const double distance = std::atof(token.value.c_str()) * fDpi / perInch;
        const bool relative = !token.value.empty() && (token.value[0] == '+' || token.value[0] == '-');
        if (horizontal) {
            fU = std::clamp(relative ? fU + distance : distance, 0.0, frameWidth());
            return;
        }
        fV = std::clamp(relative ? fV + distance : fTopMargin + distance, 0.0, frameLength());
    }

    // ---- text ----------------------------------------------------------

    void parsingMethod(std::int64_t method) {
        if (method != 0 && method != 1 && method != 21 && method != 31 && method != 38)
            return refuse("text parsing method " + std::to_string(method) + " is not painted here");
        fParsing = static_cast<int>(method);
    }

    bool leadsTwoBytes(unsigned byte) const {
        switch (fParsing) {
        case 21: return byte >= 0x21;
        case 31: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        case 38: return byte >= 0x80;
        default: return false;
        }
    }

    // Transparent print data prints control codes as characters.
    void textByte(unsigned byte, bool transparentData) {
        if (fLeadByte) {
            const unsigned code = *fLeadByte << 8 | byte;
            fLeadByte.reset();
            return printCode(code);
        }
        if (!transparentData && byte < 0x20)
            return controlCode(byte);
        if (leadsTwoBytes(byte))
            return void(fLeadByte = byte);
        printCode(byte);
    }

    void controlCode(unsigned byte) {
        if (byte == 0x0C)
            return ejectPage();
        if (byte == 0x0E || byte == 0x0F)
            return void(fShifted = byte == 0x0E);
        char code[8];
        std::snprintf(code, sizeof code, "%02X", byte);
        refuse(std::string("control code ") + code + " is not painted here");
    }

    std::optional<LiveFont> liveFont(long id) const {
        const auto font = fFontReader.fonts().fonts.find(id);
        const auto header = fHeaders.find(id);
        if (!fLive.count(id) || font == fFontReader.fonts().fonts.end() || header == fHeaders.end())
            return std::nullopt;
        return LiveFont{&font->second, &header->second};
    }

    // A code the font lacks prints its galley character; the galley code
    // 0xFFFF names the missing-character glyph, glyph 0 sent under 0xFFFF.
    static const PclSoftCharacter* characterFor(const LiveFont& font, unsigned code) {
        if (const PclSoftCharacter* character = font.font->character(code))
            return character;
        const std::optional<unsigned> galley = font.header->galleyFor(code);
        if (!galley)
            return nullptr;
        if (*galley != kMissingGlyphCode)
            return font.font->character(*galley);
        for (auto it = font.font->characters.rbegin(); it != font.font->characters.rend(); ++it) {
            if (it->first == kMissingGlyphCode && it->second.format == 15 && it->second.glyph == 0)
                return &it->second;
        }
        return nullptr;
    }

    void printCode(unsigned code) {
        FontChoice& choice = fShifted ? fSecondary : fPrimary;
        if (choice.id < 0 && !chooseByCharacteristics(choice))
            return;
        const std::optional<LiveFont> font = liveFont(choice.id);
        if (!font)
            return refuse("text in font " + std::to_string(choice.id) + ", which is not loaded");
        const PclSoftCharacter* character = characterFor(*font, code);
        if (!character)
            return noteUndefined(code, choice.id);
        const std::optional<double> advance =
            paintCharacter(*font, *character, choice, frameAt(fU, fV), pclMarking());
        if (advance)
            fU = std::clamp(fU + *advance, 0.0, frameWidth());
    }

    /// Paints the character with its reference point at `placement` and
    /// answers its advance in device pixels; none when it cannot.
    std::optional<double> paintCharacter(const LiveFont& font, const PclSoftCharacter& character,
                                         const FontChoice& choice, const Placement& placement,
                                         const Marking& marking) {
        const PclFontHeader& header = *font.header;
        if (character.format == 4 && header.kind == PclFontHeader::Kind::Bitmap)
            return paintBitmapCharacter(header, character, placement, marking);
        if (character.format == 15 && header.kind == PclFontHeader::Kind::TrueType)
            return paintTrueTypeCharacter(font, character, choice, placement, marking);
        refuse("a character whose format its font's header does not take");
        return std::nullopt;
    }

    std::optional<double> paintBitmapCharacter(const PclFontHeader& header, const PclSoftCharacter& character,
                                               const Placement& placement, const Marking& marking) {
        // A printer turns an upright font's characters to the page and the
        // print direction.
        if (header.orientation != 0) {
            refuse("a bitmap font drawn turned is not painted here");
            return std::nullopt;
        }
        const double scale = fDpi / static_cast<double>(header.resolution);
        const Placement corner{placement.at + (scale * character.left) * placement.along -
                                   (scale * character.top) * placement.down,
                               placement.along, placement.down};
        paintGrid(page(), character.width, character.height, scale, corner,
                  [&character](int column, int row) { return character.ink(column, row); }, marking);
        // Advances are kept in quarter dots.
        return scale * (header.proportional ? character.deltaX : static_cast<int>(header.pitch)) / 4.0;
    }

    std::optional<double> paintTrueTypeCharacter(const LiveFont& font, const PclSoftCharacter& character,
                                                 const FontChoice& choice, const Placement& placement,
                                                 const Marking& marking) {
        const PclFontHeader& header = *font.header;
        if (!marking.sourceTransparent) {
            refuse("an outline character printed opaque is not painted here");
            return std::nullopt;
        }
        if (!header.proportional && header.pitch == 0) {
            refuse("a fixed-pitch font without its pitch");
            return std::nullopt;
        }
        // A proportional font's em is its height; a fixed-pitch one's
        // size follows from its pitch.
        if (!header.proportional && choice.pitch <= 0) {
            refuse("a fixed-pitch font chosen without a pitch");
            return std::nullopt;
        }
        const double advanceAtPitch = header.proportional ? 0 : fDpi / choice.pitch;
        const double perUnit = header.proportional ? choice.height * fDpi / kPointsToInch / header.scaleFactor
                                                   : advanceAtPitch / header.pitch;
        if (!paintOutline(*font.font, character.glyphData, perUnit, placement, marking))
            return std::nullopt;
        if (!header.proportional)
            return advanceAtPitch;
        const std::optional<unsigned> advance = header.advance(character.glyph);
        if (!advance)
            refuse("a proportional TrueType font without horizontal metrics");
        return advance ? std::optional<double>(*advance * perUnit) : std::nullopt;
    }

    // The outline is filled on a scratch page over its box, then marked on
    // the page through the clip.
    bool paintOutline(const PclSoftFont& font, std::span<const uint8_t> glyf, double perUnit,
                      const Placement& placement, const Marking& marking) {
        if (glyf.size() < 10)
            return true;  // a glyph without contours
        const auto unit = [&glyf](size_t at) { return static_cast<int16_t>(glyf[at] << 8 | glyf[at + 1]); };
        const auto device = [&](int x, int y) {
            return placement.at + (perUnit * x) * placement.along - (perUnit * y) * placement.down;
        };
        GreyPage& target = page();
        const PageBox box = boxAround({device(unit(2), unit(4)), device(unit(6), unit(4)), device(unit(2), unit(8)),
                                   device(unit(6), unit(8))})
                            .meet({-1, -1, target.width + 1.0, target.height + 1.0});
        if (box.right <= box.left || box.bottom <= box.top)
            return true;
        GreyPage scratch{static_cast<int>(box.right - box.left) + 2, static_cast<int>(box.bottom - box.top) + 2, {}};
        scratch.pixels.assign(static_cast<size_t>(scratch.width) * static_cast<size_t>(scratch.height), kWhite);
        const PagePoint origin = PagePoint{box.left - 1, box.top - 1};
        const GlyphToDevice toDevice{perUnit * placement.along.x,    perUnit * placement.along.y,
                                     -perUnit * placement.down.x,    -perUnit * placement.down.y,
                                     placement.at.x - origin.x,      placement.at.y - origin.y};
        const auto components = [&font](unsigned glyph) -> std::span<const uint8_t> {
            for (auto it = font.characters.rbegin(); it != font.characters.rend(); ++it) {
                if (it->second.format == 15 && it->second.glyph == glyph)
                    return it->second.glyphData;
            }
            return {};
        };
        if (!paintTrueTypeGlyph(glyf, components, toDevice, scratch)) {
            refuse("a TrueType glyph that does not read");
            return false;
        }
        const Placement corner{origin, {1, 0}, {0, 1}};
        paintGrid(target, scratch.width, scratch.height, 1, corner,
                  [&scratch](int x, int y) { return scratch.at(x, y) < 128; }, marking);
        return true;
    }

    // ---- fonts ---------------------------------------------------------

    // Font selection by id, and the height and pitch a scalable font so
    // chosen prints at when they came before it; a characteristic after it
    // asks for a font by characteristics.
    void fontCommand(const PclToken& token) {
        FontChoice& choice = token.parameter == '(' ? fPrimary : fSecondary;
        const char g = token.group, t = token.terminator;
        if (g == 's' && t == 'W')
            return token.parameter == ')' ? fontHeaderTaken() : void();  // characters: the soft font reader's
        if (g == 0 && t == 'X')
            return selectFontById(choice, token.number());
        const double value = std::atof(token.value.c_str());
        if (g == 's' && (t == 'V' || t == 'H'))
            (t == 'V' ? choice.height : choice.pitch) = value;
        else if (g == 's' && t == 'P')
            choice.proportional = value == 1;
        else if (g == 0)  // a symbol set, or the default font ('@'), which is resident
            choice.symbolSet = t == '@' ? kResidentOnly : static_cast<unsigned>(token.number() * 32 + (t - '@'));
        choice.id = -1;
    }

    // The symbol set comes first and the spacing next among the
    // characteristics that choose a font; a resident font carries none of
    // the symbol sets a writer gives its soft fonts, so one soft font left
    // by them is the printer's choice, and anything else is refused.
    bool chooseByCharacteristics(FontChoice& choice) {
        std::vector<long> bySymbolSet, bySpacing;
        for (const long id : fLive) {
            const PclFontHeader& header = fHeaders.at(id);
            if (header.symbolSet != choice.symbolSet)
                continue;
            bySymbolSet.push_back(id);
            if (header.proportional == choice.proportional)
                bySpacing.push_back(id);
        }
        const std::vector<long>& left = bySymbolSet.size() == 1 ? bySymbolSet : bySpacing;
        if (left.size() != 1) {
            refuse("text in a font chosen by its characteristics among " + std::to_string(left.size()) +
                   " soft fonts is not painted here");
            return false;
        }
        choice.id = left.front();
        return true;
    }

    void selectFontById(FontChoice& choice, std::int64_t id) {
        if (!liveFont(static_cast<long>(id)))
            return refuse("font " + std::to_string(id) + " selected, which is not loaded");
        choice.id = static_cast<long>(id);
    }

    void fontOrPatternOrFrame(const PclToken& token) {
        switch (token.terminator) {
        case 'D': fFontId = static_cast<long>(token.number()); return;
        case 'E': return;  // a character code, which the soft font reader follows
        case 'F': return fontControl(token.number());
        case 'G': fPatternId = token.number(); return;
        case 'W': return definePattern(token.data);
        case 'X':
        case 'Y': return frameSize(token.terminator, std::atof(token.value.c_str()));
        case 'T': return anchorFrame(token.number());
        default: return refuseCommand(token);
        }
    }

    // A header that reads makes the font live (its characters start
    // afresh); deleting it ends it.
    void fontHeaderTaken() {
        std::string error;
        const auto font = fFontReader.fonts().fonts.find(fFontId);
        if (font == fFontReader.fonts().fonts.end())
            return refuse("a font header the soft font reader did not keep");
        const std::optional<PclFontHeader> header = decodePclFontHeader(font->second.header, error);
        if (!header)
            return refuse("font " + std::to_string(fFontId) + ": " + error);
        fHeaders[fFontId] = *header;
        fLive.insert(fFontId);
    }

    void fontControl(std::int64_t action) {
        switch (action) {
        case 0: fLive.clear(); fPermanent.clear(); return;
        case 1:
            for (auto it = fLive.begin(); it != fLive.end();)
                it = fPermanent.count(*it) ? std::next(it) : fLive.erase(it);
            return;
        case 2: fLive.erase(fFontId); fPermanent.erase(fFontId); return;
        case 4: fPermanent.erase(fFontId); return;
        case 5: fPermanent.insert(fFontId); return;
        default: return refuse("font control " + std::to_string(action) + " is not painted here");
        }
    }

    // ---- the print model -----------------------------------------------

    void definePattern(const std::string& data) {
        if (const std::optional<double> ink = patternInk(data))
            fPatternInk[fPatternId] = *ink;
        else
            fPatternInk.erase(fPatternId);
    }

    std::optional<BYTE> patternGrey(std::int64_t kind, double level, std::int64_t id) {
        switch (kind) {
        case 0: return BYTE{0};
        case 1: return kWhite;
        case 2: return greyOfInk(level / 100);
        case 4: {
            const auto ink = fPatternInk.find(id);
            if (ink != fPatternInk.end())
                return greyOfInk(ink->second);
            refuse("user pattern " + std::to_string(id) + " is not defined");
            return std::nullopt;
        }
        default: refuse("a cross-hatch pattern is not painted here"); return std::nullopt;
        }
    }

    Marking pclMarking() {
        Marking marking;
        marking.patternGrey = patternGrey(fPatternKind, static_cast<double>(fPatternId), fPatternId).value_or(0);
        marking.patternTransparent = fPatternTransparent;
        marking.sourceTransparent = fSourceTransparent;
        marking.rop = fRop;
        marking.clip = printable();
        if (fRop != kDefaultRop && marking.patternGrey != 0)
            refuse("a logical operation with a pattern other than black is not painted here");
        return marking;
    }

    void printModelOrRaster(const PclToken& token) {
        const char g = token.group, t = token.terminator;
        if (g == 'v' && t == 'T')
            fPatternKind = token.number();
        else if (g == 'v' && t == 'N')
            fSourceTransparent = token.number() == 0;
        else if (g == 'v' && t == 'O')
            fPatternTransparent = token.number() == 0;
        else if (g == 'l' && t == 'O')
            fRop = static_cast<int>(token.number() & 0xFF);
        else if (g == 'p' && t == 'R')
            return;  // the pattern's reference point: patterns are painted as their grey
        else if (isRasterCommand(token))
            raster(token);
        else
            refuseCommand(token);
    }

    // ---- raster graphics -----------------------------------------------

    static bool isRasterCommand(const PclToken& token) {
        return token.parameter == '*' && (token.group == 'r' || token.group == 'b' ||
                                          (token.group == 't' && token.terminator == 'R'));
    }

    // Rasters start and end as the stream reader counts them, so that its
    // decoded rows are found by their order.
    void raster(const PclToken& token) {
        const char g = token.group, t = token.terminator;
        if (g == 't')
            return rasterResolution(token.number());
        if (g == 'r' && t == 'F')
            return void(fPresentation = token.number());
        if (g == 'r' && t == 'A') {
            if (fInRaster)
                finishRaster();
            return startRaster(token.number() == 0 ? 0 : fU);
        }
        if (g == 'r' && (t == 'B' || t == 'C')) {
            if (fInRaster)
                finishRaster();
            return;
        }
        if (g == 'b' && (t == 'W' || t == 'Y') && !fInRaster)
            startRaster(0);
        if (g == 'r' || (g == 'b' && (t == 'M' || t == 'W' || t == 'Y')))
            return;  // width, height, compression and rows, which the stream reader decodes
        refuseCommand(token);
    }

    void rasterResolution(std::int64_t resolution) {
        for (const std::int64_t taken : {75, 100, 150, 200, 300, 600}) {
            if (resolution == taken)
                return void(fRasterResolution = static_cast<double>(resolution));
        }
        refuse("raster resolution " + std::to_string(resolution) + " is not painted here");
    }

    void startRaster(double left) {
        if (fDirection != 0 || (fLandscape && fPresentation == 3))
            return refuse("a raster turned from the page is not painted here");
        ++fRasterIndex;
        fInRaster = true;
        fRasterOrigin = frameAt(left, fV);
        fRasterMarking = pclMarking();
    }

    // Each row moves the cursor down one raster row.
    void finishRaster() {
        fInRaster = false;
        if (fRasterIndex >= fRead.rasters.size())
            return refuse("a raster the stream reader did not count");
        const PclRaster& raster = fRead.rasters[fRasterIndex];
        if (raster.width == 0)
            return refuse("a raster without its width");
        const double scale = fDpi / fRasterResolution;
        const auto ink = [&raster](int column, int row) {
            const std::vector<unsigned char>& bits = raster.rows[static_cast<size_t>(row)];
            const auto at = static_cast<size_t>(column) / 8;
            return at < bits.size() && (bits[at] >> (7 - column % 8)) & 1;
        };
        paintGrid(page(), static_cast<int>(raster.width), static_cast<int>(raster.rows.size()), scale, fRasterOrigin,
                  ink, fRasterMarking);
        fV = std::clamp(fV + scale * static_cast<double>(raster.rows.size()), 0.0, frameLength());
    }

    // ---- GL/2 ----------------------------------------------------------

    void languageSwitch(const PclToken& token) {
        if (token.number() != 0)
            refuse(token.text() + ": moving between the PCL cursor and the pen is not painted here");
    }

    // A size of 0 brings back the default frame's: the logical page's width
    // and the text length.
    void frameSize(char axis, double decipoints) {
        const double size = decipoints * fDpi / kDecipoints;
        if (axis == 'X')
            fFrameSize.x = size > 0 ? size : logicalWidth();
        else
            fFrameSize.y = size > 0 ? size : defaultFrameLength();
        fGl2.newFrame();
    }

    double defaultFrameLength() const { return logicalLength() - fTopMargin - fDpi / 2.0; }

    void anchorFrame(std::int64_t value) {
        if (value != 0)
            return refuse("picture frame anchor " + std::to_string(value) + " is not painted here");
        fFrameAnchor = frameAt(fU, fV).at - logicalCorner();
        fGl2.newFrame();
    }

    PictureFrame pictureFrame() const {
        return {logicalCorner() + fFrameAnchor, fFrameSize, static_cast<double>(fDpi)};
    }

    void gl2(const PclToken& token) {
        if (token.mnemonic == "LB")
            return label(token.parameters);
        if (token.mnemonic == "IN")
            fDrawing.reset();
        const bool drawn = PclGl2Drawing::draws(token.mnemonic);
        if (!drawn)
            fDrawing.passedOver(token.mnemonic);
        const std::string refusal = drawn ? fDrawing.take(token, fGl2, pictureFrame()) : fGl2.take(token, pictureFrame());
        if (!refusal.empty())
            return refuse(refusal);
        for (const Gl2Shape& shape : fDrawing.takeShapes())
            paintShape(shape);
    }

    // ---- GL/2 drawings ---------------------------------------------------

    // A shape is inked through a mask of its pixels, clipped as labels are;
    // a user pattern's pixels are tiled from the anchor corner, each a
    // device pixel, its white transparent or not as TR says. A fill is the
    // area filled with the fill type: with the transparency mode off its
    // white pixels cover what lies under them too.
    void paintShape(const Gl2Shape& shape) {
        const LabelSettings& settings = fGl2.settings();
        const PictureFrame frame = pictureFrame();
        const bool patternTransparent = shape.filled ? settings.transparent : fPatternTransparent;
        Marking marking{0, patternTransparent, settings.transparent, settings.rop, printable()};
        marking.clip = marking.clip.meet(
            {frame.corner.x, frame.corner.y, frame.corner.x + frame.size.x, frame.corner.y + frame.size.y});
        if (settings.window)
            marking.clip = marking.clip.meet(*settings.window);
        if (shape.kind == 10)
            marking.patternGrey = greyOfInk(shape.value / 100);
        const PclPattern* pattern = nullptr;
        if (shape.kind == 22) {
            const auto found = fRead.patterns.find(static_cast<std::int64_t>(shape.value));
            if (found == fRead.patterns.end() || found->second.width == 0 || found->second.height == 0)
                return refuse("a GL/2 fill of user pattern " + std::to_string(static_cast<int>(shape.value)) +
                              " that is not defined");
            pattern = &found->second;
        }
        const std::optional<std::pair<GreyPage, PageBox>> mask = shapeMask(shape, marking.clip);
        if (!mask)
            return;
        const auto& [pixels, box] = *mask;
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                if (pixels.at(x, y) != 0)
                    continue;
                const int px = x + static_cast<int>(box.left), py = y + static_cast<int>(box.top);
                markPixel(page(), px, py, !pattern || patternInkAt(*pattern, shape.anchor, px, py), marking);
            }
        }
    }

    static bool patternInkAt(const PclPattern& pattern, DevicePoint anchor, int x, int y) {
        const auto wrap = [](double offset, size_t size) {
            const double cell = std::fmod(std::floor(offset), static_cast<double>(size));
            return static_cast<size_t>(cell < 0 ? cell + static_cast<double>(size) : cell);
        };
        const size_t column = wrap(x - anchor.x, pattern.width), row = wrap(y - anchor.y, pattern.height);
        return (pattern.rows[row][column / 8] >> (7 - column % 8)) & 1;
    }

    /// The shape's pixels (ink 0) over its box within the clip.
    std::optional<std::pair<GreyPage, PageBox>> shapeMask(const Gl2Shape& shape, const PageBox& clip) {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const DeviceContour& contour : shape.contours) {
            for (const DevicePoint& point : contour) {
                x0 = std::min(x0, point.x), y0 = std::min(y0, point.y);
                x1 = std::max(x1, point.x), y1 = std::max(y1, point.y);
            }
        }
        const double reach = shape.filled ? 1 : std::max(shape.style.width, 1.0) * std::max(shape.style.miterLimit, 2.0) + 2;
        const GreyPage& target = page();
        const PageBox box = PageBox{std::floor(x0 - reach), std::floor(y0 - reach), std::ceil(x1 + reach), std::ceil(y1 + reach)}
                                .meet(clip)
                                .meet({0, 0, static_cast<double>(target.width), static_cast<double>(target.height)});
        if (box.right <= box.left || box.bottom <= box.top)
            return std::nullopt;
        GreyPage mask = blankPage(static_cast<int>(box.right - box.left), static_cast<int>(box.bottom - box.top));
        std::vector<DeviceContour> contours = shape.contours;
        for (DeviceContour& contour : contours)
            for (DevicePoint& point : contour)
                point = {point.x - box.left, point.y - box.top};
        if (shape.filled) {
            fillContours(contours, shape.rule, mask);
        } else {
            for (size_t i = 0; i < contours.size(); ++i)
                strokeLine(contours[i], shape.closed[i], shape.style, mask);
        }
        return std::pair{std::move(mask), box};
    }

    // A pen, or a fill of a solid, a shading or a user pattern.
    std::optional<BYTE> labelGrey() {
        const LabelSettings& settings = fGl2.settings();
        if (settings.characterFill < 2)
            return BYTE{0};
        const std::vector<double>& fill = settings.fillType;
        const double kind = fill[0], value = fill.size() > 1 ? fill[1] : 0;
        if (kind == 1 || kind == 2)
            return BYTE{0};
        if (kind == 10)
            return greyOfInk(value / 100);
        if (kind == 22)
            return patternGrey(4, 0, static_cast<std::int64_t>(value));
        refuse("GL/2 fill type " + std::to_string(static_cast<int>(kind)) + " is not painted here");
        return std::nullopt;
    }

    // Labels are clipped to the picture frame and the input window.
    std::optional<Marking> labelMarking() {
        const LabelSettings& settings = fGl2.settings();
        const std::optional<BYTE> grey = labelGrey();
        if (!grey)
            return std::nullopt;
        const PictureFrame frame = pictureFrame();
        Marking marking{*grey, fPatternTransparent, settings.transparent, settings.rop, printable()};
        marking.clip = marking.clip.meet(
            {frame.corner.x, frame.corner.y, frame.corner.x + frame.size.x, frame.corner.y + frame.size.y});
        if (settings.window)
            marking.clip = marking.clip.meet(*settings.window);
        if (marking.rop != kDefaultRop && marking.patternGrey != 0) {
            refuse("a logical operation with a pattern other than black is not painted here");
            return std::nullopt;
        }
        return marking;
    }

    // Each character's reference point is the pen's place, as PCL would
    // print it there; the pen moves on by the advance.
    void label(const std::string& text) {
        const LabelSettings& settings = fGl2.settings();
        if (settings.labelOrigin != 21)
            return refuse("a label placed otherwise than PCL places it is not painted here");
        if (settings.penNumber == 0 || !settings.standardFont)
            return refuse("a label without the pen or in the alternate font is not painted here");
        const std::optional<LiveFont> font = liveFont(settings.fontId);
        if (!font || font->header->kind != PclFontHeader::Kind::Bitmap)
            return refuse("a label in a font other than a loaded bitmap font is not painted here");
        const std::optional<Marking> marking = labelMarking();
        const size_t step = settings.twoByte ? 2 : 1;
        for (size_t at = 0; marking && at + step <= text.size() && fFault.empty(); at += step) {
            const auto byte = [&text](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(text[i])); };
            const unsigned code = step == 2 ? byte(at) << 8 | byte(at + 1) : byte(at);
            if (code < 0x20 && !settings.transparentData)
                return refuse("a control code in a label is not painted here");
            labelCharacter(*font, code, *marking);
        }
    }

    void labelCharacter(const LiveFont& font, unsigned code, const Marking& marking) {
        const PclSoftCharacter* character = characterFor(font, code);
        if (!character)
            return noteUndefined(code, fGl2.settings().fontId);
        const PictureFrame frame = pictureFrame();
        const Placement placement{fGl2.pen(frame), {1, 0}, {0, 1}};
        if (const std::optional<double> advance = paintCharacter(font, *character, {}, placement, marking))
            fGl2.advancePen(*advance, frame);
    }

    // ---- state -----------------------------------------------------------

    int fDpi;
    PclReadResult fRead;
    PclSoftFontReader fFontReader;
    std::string fFault;
    std::vector<std::string> fUndefined;
    std::vector<GreyPage> fPages;
    Sheet fSheet;

    const Paper* fPaper = &kPapers[1];
    bool fLandscape = false;
    double fUnitsPerInch = 300;
    double fLeftRegistration = 0;
    double fTopRegistration = 0;
    double fTopMargin = 0;
    double fVmi = 0;
    int fDirection = 0;
    double fU = 0;
    double fV = 0;

    int fParsing = 0;
    std::optional<unsigned> fLeadByte;
    FontChoice fPrimary;
    FontChoice fSecondary;
    bool fShifted = false;
    long fFontId = 0;
    std::set<long> fLive;
    std::set<long> fPermanent;
    std::map<long, PclFontHeader> fHeaders;

    std::int64_t fPatternKind = 0;
    std::int64_t fPatternId = 0;
    bool fPatternTransparent = true;
    bool fSourceTransparent = true;
    int fRop = kDefaultRop;
    std::map<std::int64_t, double> fPatternInk;

    double fRasterResolution = 75;
    std::int64_t fPresentation = 0;
    bool fInRaster = false;
    size_t fRasterIndex = static_cast<size_t>(-1);
    Placement fRasterOrigin;
    Marking fRasterMarking;

    PagePoint fFrameAnchor;
    PagePoint fFrameSize;
    PclGl2LabelState fGl2;
    PclGl2Drawing fDrawing;
};

}  // namespace

std::vector<GreyPage> paintPcl5ePages(std::string_view pclPart, int dpi, std::string& fault) {
    return PagePainter(dpi).run(pclPart, fault);
}

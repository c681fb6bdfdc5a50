/*
 * Measures and draws text on a device context with FreeType, and lists font families. The selected
 * LOGFONTW is mapped to a font file, sizedFace sets the cached face to the DC's scale, and layout
 * turns the UTF-16 text into code points with advances in device pixels. Measuring adds those
 * advances up; drawing also finds a baseline origin and blends the glyph bitmaps into the surface.
 * Faces are shared by all DCs and carry their size and transform with them, so sizedFace has to
 * run again, under the DC lock, before a face is used for another call. Printer DCs can also pass
 * the text to a handler once it has been drawn.
 */
#include "platform/gdi/dc_text.h"

#include "platform/gdi/dc_drawing.h"
#include "platform/gdi/dc_state.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The em size in device pixels for a font whose lfHeight is 0.
constexpr LONG kDefaultEm = 12;
// Larger text would only waste time: no dialog or preview asks for it.
constexpr LONG kMaxEm = 2048;

// The FreeType library and the faces opened from it, kept for the process;
// used under the DC lock only.
class FontFiles {
public:
    FontFiles() { FT_Init_FreeType(&fLibrary); }
    // Faces belong to the library and have to be released before it. The map may also hold null
    // faces, for which FT_Done_Face merely returns an error.
    ~FontFiles() {
        for (auto& [name, face] : fFaces)
            FT_Done_Face(face);
        FT_Done_FreeType(fLibrary);
    }
    FontFiles(const FontFiles&) = delete;
    FontFiles& operator=(const FontFiles&) = delete;

    // The returned face stays owned by this object, so callers must not release it.
    FT_Face face(const std::string& file) {
        const auto found = fFaces.find(file);
        if (found != fFaces.end())
            return found->second;
        FT_Face face = nullptr;
        if (!fLibrary || FT_New_Face(fLibrary, file.c_str(), 0, &face) != 0)
            face = nullptr;
        // Failures are stored as null too, so a file that cannot be opened is tried once and not
        // again for every piece of text.
        fFaces[file] = face;
        return face;
    }

private:
    FT_Library fLibrary = nullptr;
    std::map<std::string, FT_Face> fFaces;
};

FontFiles& fontFiles() {
    static FontFiles files;
    return files;
}

std::string fontDirectory() {
    const char* directory = std::getenv("PD_FONT_DIR");
    // A variable that is set but empty counts as not set.
    return directory && *directory ? directory : "/usr/share/fonts/truetype/dejavu";
}

// The name may fill the whole array without a closing zero, so the scan stops at LF_FACESIZE as
// well.
std::u16string faceName(const LOGFONTW& font) {
    size_t length = 0;
    while (length < LF_FACESIZE && font.lfFaceName[length])
        ++length;
    return std::u16string(font.lfFaceName, length);
}

// Names are compared exactly, and a family without a rule here gets DejaVuSans. "Courier New" with
// weight 700 and italic becomes DejaVuSansMono-BoldOblique.ttf; the serif family says Italic where
// the others say Oblique, and a regular face has no suffix.
std::string fontFile(const LOGFONTW& font) {
    const std::u16string face = faceName(font);
    const bool bold = font.lfWeight >= 600;
    const bool italic = font.lfItalic != 0;
    std::string base = "DejaVuSans";
    if (face == u"Courier New")
        base = "DejaVuSansMono";
    else if (face == u"Times New Roman")
        base = "DejaVuSerif";
    const bool serif = base == "DejaVuSerif";
    std::string style;
    if (bold || italic)
        style = std::string("-") + (bold ? "Bold" : "") + (italic ? (serif ? "Italic" : "Oblique") : "");
    return fontDirectory() + "/" + base + style + ".ttf";
}

LOGFONTW selectedFont(const DeviceContext& dc) {
    const auto object = findGdiObject(dc.state.font);
    if (object && std::holds_alternative<FontObject>(*object))
        return std::get<FontObject>(*object).logfont;
    // The fallback for a handle that is not a font. It is used without a check, so the SYSTEM_FONT
    // stock object must exist and hold a FontObject.
    return std::get<FontObject>(*findGdiObject(GetStockObject(SYSTEM_FONT))).logfont;
}

// The selected font's face sized for the DC, or null when its file cannot
// be read.
FT_Face sizedFace(const DeviceContext& dc, const LOGFONTW& font) {
    FT_Face face = fontFiles().face(fontFile(font));
    if (!face)
        return nullptr;
    LONG em = kDefaultEm;
    // Heights beyond the largest em are cut first, so that negating one
    // cannot overflow.
    const LONG height = std::clamp<LONG>(font.lfHeight, -kMaxEm * 16, kMaxEm * 16);
    // A negative height is the em size itself, a positive one the full cell from ascender to
    // descender.
    if (height < 0) {
        em = logicalLengthToDevice(dc, -height, true);
    } else if (height > 0) {
        const LONG cell = logicalLengthToDevice(dc, height, true);
        // The descender is negative, so the difference is the full cell in font units. With 2048
        // units per em and a cell of 2560 units, a height of 20 pixels gives an em of 20 * 2048 /
        // 2560 = 16. The lower bound of 1 guards the division.
        const LONG units = std::max<LONG>(1, face->ascender - face->descender);
        em = std::max<LONG>(1, static_cast<LONG>(std::lround(static_cast<double>(cell) * face->units_per_EM / units)));
    }
    // The face is shared, and a rotation left on it would also turn the advances that layout
    // measures.
    FT_Set_Transform(face, nullptr, nullptr);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::min(em, kMaxEm))) != 0)
        return nullptr;
    return face;
}

// Joins surrogate pairs: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate
// without its partner is passed on as it stands, and the result can be shorter than count.
std::u32string codePoints(const WCHAR* text, size_t count) {
    std::u32string points;
    for (size_t i = 0; i < count; ++i) {
        const char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            points += 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else {
            points += c;
        }
    }
    return points;
}

// FreeType measures in 1/64 pixel, so adding 32 before the shift rounds to the nearest pixel: 480
// (7.5 pixels) gives 8. A character that cannot be loaded takes no room. Loading replaces the
// face's current glyph.
LONG advanceOf(FT_Face face, char32_t c) {
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0)
        return 0;
    return static_cast<LONG>((face->glyph->advance.x + 32) >> 6);
}

LONG ascentOf(FT_Face face) {
    return static_cast<LONG>((face->size->metrics.ascender + 32) >> 6);
}

// FreeType's descender is negative below the baseline; the sign is turned so that ascent plus
// descent is the line height.
LONG descentOf(FT_Face face) {
    return static_cast<LONG>((-face->size->metrics.descender + 32) >> 6);
}

// Device pixels back to logical units along one axis.
LONG deviceLengthToLogical(const DeviceContext& dc, LONG length, bool vertical) {
    // The inverse of the mapping's scale, without its sign: with a window extent of 100 on a
    // viewport extent of 50, 10 pixels become 20 units. The result is a length and never negative,
    // even when an axis is flipped.
    const DcState& s = dc.state;
    const double scale = vertical ? static_cast<double>(s.windowExt.cy) / s.viewportExt.cy
                                  : static_cast<double>(s.windowExt.cx) / s.viewportExt.cx;
    return static_cast<LONG>(std::lround(std::abs(length * scale)));
}

void blend(DeviceContext& dc, const RECT& drawable, LONG x, LONG y, BYTE coverage, DWORD colour) {
    if (coverage == 0 || !inside(drawable, x, y))
        return;
    DWORD& pixel = dc.surface->at(x, y);
    // Two colours allow no shades, so coverage of at least half sets the pixel and anything less
    // leaves it alone.
    if (dc.surface->monochrome) {
        if (coverage >= 128)
            pixel = colour;
        return;
    }
    DWORD result = 0;
    // Blue, green and red are mixed one after the other. A channel going from 0 to 200 at coverage
    // 128 becomes 200 * 128 / 255 = 100, and coverage 255 gives the text colour exactly.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int under = (pixel >> shift) & 0xFF, over = (colour >> shift) & 0xFF;
        result |= static_cast<DWORD>(under + (over - under) * coverage / 255) << shift;
    }
    pixel = result;
}

void drawBitmap(DeviceContext& dc, const RECT& drawable, const FT_Bitmap& bitmap, LONG left, LONG top, DWORD colour) {
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // The pitch is signed, and FreeType makes it negative for bitmaps stored bottom up.
        // Converting the row to a signed type first keeps the product from being worked out as
        // unsigned.
        const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            // Monochrome bitmaps pack eight pixels into a byte, leftmost in the highest bit:
            // column 10 is bit 5 of byte 1. Widening the bit to 0 or 255 lets blend treat both
            // formats alike.
            const BYTE coverage = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                      ? ((line[column / 8] >> (7 - column % 8)) & 1 ? 255 : 0)
                                      : line[column];
            blend(dc, drawable, left + static_cast<LONG>(column), top + static_cast<LONG>(row), coverage, colour);
        }
    }
}

// Text ready to be placed. Both lists have one entry per code point, and drawRun indexes them
// together.
struct TextRun {
    std::u32string points;
    std::vector<double> advances;  // device pixels
};

// Needs a face from sizedFace that carries no rotation, since the advances are meant to run along
// the baseline.
TextRun layout(const DeviceContext& dc, FT_Face face, const WCHAR* text, UINT count, const int* dx) {
    TextRun run{codePoints(text, count), {}};
    for (size_t i = 0; i < run.points.size(); ++i) {
        // logicalLengthToDevice answers with a positive length, so the sign of a spacing that
        // moves backwards is put back afterwards.
        if (dx && i < count)
            run.advances.push_back(static_cast<double>(logicalLengthToDevice(dc, dx[i], false)) * (dx[i] < 0 ? -1 : 1));
        else
            run.advances.push_back(advanceOf(face, run.points[i]));
    }
    return run;
}

void drawRun(DeviceContext& dc, FT_Face face, const TextRun& run, POINT origin, double angle, DWORD colour) {
    const double cosine = std::cos(angle), sine = std::sin(angle);
    const RECT drawable = drawableRect(dc);
    const bool rotated = angle != 0;
    if (rotated) {
        // The matrix is in 16.16 fixed point, where 0x10000 is 1, and turns the glyphs
        // counterclockwise in FreeType's upward y direction.
        FT_Matrix matrix{static_cast<FT_Fixed>(std::lround(cosine * 0x10000)), static_cast<FT_Fixed>(std::lround(-sine * 0x10000)),
                         static_cast<FT_Fixed>(std::lround(sine * 0x10000)), static_cast<FT_Fixed>(std::lround(cosine * 0x10000))};
        FT_Set_Transform(face, &matrix, nullptr);
    }
    // The pen position stays fractional and is rounded per glyph, so rounding errors do not add up
    // along a slanted line.
    double penX = origin.x, penY = origin.y;
    for (size_t i = 0; i < run.points.size(); ++i) {
        // Hinting fits shapes to an upright pixel grid, so it is turned off for rotated glyphs. A
        // glyph that fails to load is skipped, but the pen still moves on by its advance.
        if (FT_Load_Char(face, run.points[i], FT_LOAD_RENDER | (rotated ? FT_LOAD_NO_HINTING : 0)) == 0) {
            const FT_GlyphSlot glyph = face->glyph;
            drawBitmap(dc, drawable, glyph->bitmap, static_cast<LONG>(std::lround(penX)) + glyph->bitmap_left,
                       static_cast<LONG>(std::lround(penY)) - glyph->bitmap_top, colour);
        }
        penX += run.advances[i] * cosine;
        // Surface y grows downwards, so a positive angle climbs: at 90 degrees the cosine is 0,
        // the sine is 1, and each advance moves the pen straight up.
        penY -= run.advances[i] * sine;
    }
    FT_Set_Transform(face, nullptr, nullptr);
}

double totalAdvance(const TextRun& run) {
    double total = 0;
    for (double a : run.advances)
        total += a;
    return total;
}

// The baseline origin in surface pixels for text placed at `anchor` with
// the DC's alignment.
POINT baselineOrigin(const DeviceContext& dc, FT_Face face, POINT anchor, double width, double angle) {
    const UINT align = dc.state.textAlign;
    double along = 0;
    // TA_CENTER is 6 and contains the bit of TA_RIGHT, 2, so it must be compared in full and
    // tested first. TA_BASELINE, 24, stands to TA_BOTTOM, 8, in the same way.
    if ((align & TA_CENTER) == TA_CENTER)
        along = -width / 2;
    else if (align & TA_RIGHT)
        along = -width;
    double down = 0;
    if ((align & TA_BASELINE) == TA_BASELINE)
        down = 0;
    else if (align & TA_BOTTOM)
        down = -descentOf(face);
    else
        down = ascentOf(face);
    // The shifts along and down the text are turned with it. At angle 0 they simply add to x and
    // y, so text aligned to the top starts one ascent below the anchor; at 90 degrees the text's
    // own down direction points to the right.
    const double cosine = std::cos(angle), sine = std::sin(angle);
    return {static_cast<LONG>(std::lround(anchor.x + along * cosine + down * sine)),
            static_cast<LONG>(std::lround(anchor.y - along * sine + down * cosine))};
}

// Used for the call record. Each range of code points needs one more byte than the one before:
// 0xE9 becomes 0xC3 0xA9.
std::string utf8(const WCHAR* text, UINT count) {
    std::string out;
    for (char32_t c : codePoints(text, count)) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

LOGFONTW familyFont(const char16_t* face, LONG weight, BYTE italic) {
    LOGFONTW font{};
    font.lfHeight = -16;
    font.lfWeight = weight;
    font.lfItalic = italic;
    // Copies at most LF_FACESIZE - 1 characters. Since the structure starts zeroed, the name is
    // always terminated, and a longer one is cut.
    for (size_t i = 0; face[i] && i + 1 < LF_FACESIZE; ++i)
        font.lfFaceName[i] = face[i];
    return font;
}

}  // namespace

BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size) {
    // A null text is accepted together with a count of 0; the width is then 0 and the height still
    // that of the font.
    if (!size || count < 0 || (!text && count > 0))
        return FALSE;
    return withDc(dc, FALSE, [&](DeviceContext& context) {
        FT_Face face = sizedFace(context, selectedFont(context));
        if (!face)
            return FALSE;
        // No spacing array is passed, so the widths are the font's own. The sum is converted once
        // at the end, not glyph by glyph, which keeps conversion errors from piling up.
        const TextRun run = layout(context, face, text, static_cast<UINT>(count), nullptr);
        *size = {deviceLengthToLogical(context, static_cast<LONG>(std::lround(totalAdvance(run))), false),
                 deviceLengthToLogical(context, ascentOf(face) + descentOf(face), true)};
        return TRUE;
    });
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
    if (!metrics)
        return FALSE;
    return withDc(dc, FALSE, [&](DeviceContext& context) {
        const LOGFONTW font = selectedFont(context);
        FT_Face face = sizedFace(context, font);
        if (!face)
            return FALSE;
        *metrics = {};
        metrics->tmAscent = ascentOf(face);
        metrics->tmDescent = descentOf(face);
        metrics->tmHeight = metrics->tmAscent + metrics->tmDescent;
        // What the cell has beyond the em size, held at 0 for fonts whose cell is smaller than
        // their em.
        metrics->tmInternalLeading = std::max<LONG>(0, metrics->tmHeight - static_cast<LONG>(face->size->metrics.y_ppem));
        metrics->tmAveCharWidth = advanceOf(face, U'x');
        metrics->tmMaxCharWidth = static_cast<LONG>((face->size->metrics.max_advance + 32) >> 6);
        // A weight of 0 means that none was asked for, so the normal weight is reported.
        metrics->tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
        metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
        metrics->tmFirstChar = 0x20;
        metrics->tmLastChar = 0xFFFC;
        metrics->tmDefaultChar = 0x1F;
        metrics->tmBreakChar = 0x20;
        metrics->tmItalic = font.lfItalic;
        metrics->tmCharSet = font.lfCharSet;
        return TRUE;
    });
}

namespace {
BOOL drawText(HDC dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count, const int* dx);
}  // namespace

// Works in three steps: it copies the printer's handler and the font under the lock, draws, then
// calls the handler. With the copies the last step needs nothing from the DC after the lock is
// released. An unknown DC leaves the handler empty and makes drawText return FALSE.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count, const int* dx) {
    if (!text && count > 0)
        return FALSE;
    PrinterTextHandler handler;
    LOGFONTW handedFont{};
    withDc(dc, false, [&](DeviceContext& context) {
        if (context.kind == DcKind::printer && context.printer.text) {
            handler = context.printer.text;
            handedFont = selectedFont(context);
        }
        return true;
    });
    const BOOL drawn = drawText(dc, x, y, options, rect, text, count, dx);
    // The handler runs outside the lock: it may use the DC.
    if (drawn && handler)
        handler(dc, POINT{x, y}, std::u16string(text ? text : u"", count), handedFont);
    return drawn;
}

namespace {

// Failing to get a face ends the call before any state is touched, so that path has nothing to
// restore; the call is on record by then. A DC without a surface draws nothing but still succeeds,
// which lets ExtTextOutW go on to the handler.
BOOL drawText(HDC dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count, const int* dx) {
    return withDc(dc, FALSE, [&](DeviceContext& context) {
        recordCall(context, "ExtTextOutW " + std::to_string(x) + " " + std::to_string(y) + " " + utf8(text, count));
        const LOGFONTW font = selectedFont(context);
        FT_Face face = sizedFace(context, font);
        if (!face)
            return FALSE;
        // Kept for its clip, which ETO_CLIPPED narrows below. The state is not restored as a
        // whole, because that would also undo the new current position.
        const DcState saved = context.state;
        const bool updateCp = context.state.textAlign & TA_UPDATECP;
        const POINT anchorLogical = updateCp ? context.state.position : POINT{x, y};
        if (rect && (options & ETO_OPAQUE) && context.surface) {
            const HBRUSH brush = CreateSolidBrush(context.state.bkColour);
            // FillRect looks the DC up again and takes the lock a second time, which works because
            // the lock is recursive. It also adds its own entry to the call record.
            FillRect(dc, rect, brush);
            DeleteObject(brush);
        }
        if (rect && (options & ETO_CLIPPED))
            IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
        const TextRun run = layout(context, face, text, count, dx);
        // The escapement is in tenths of a degree: 900 is 90 degrees, or pi / 2.
        const double angle = font.lfEscapement / 10.0 * std::numbers::pi / 180.0;
        const double width = totalAdvance(run);
        const POINT origin = baselineOrigin(context, face, logicalToSurface(context, anchorLogical), width, angle);
        // The box behind the text is painted in full before the first glyph, so a glyph that
        // reaches over its neighbour is not cut off. It spans the line from ascent to descent and
        // is left out for rotated text.
        if (context.state.bkMode == OPAQUE && angle == 0 && context.surface) {
            const DWORD background = surfaceColour(context, context.state.bkColour);
            const RECT drawable = drawableRect(context);
            for (LONG py = origin.y - ascentOf(face); py < origin.y + descentOf(face); ++py)
                for (LONG px = origin.x; px < origin.x + static_cast<LONG>(std::lround(width)); ++px)
                    if (inside(drawable, px, py))
                        context.surface->at(px, py) = background;
        }
        if (context.surface)
            drawRun(context, face, run, origin, angle, surfaceColour(context, context.state.textColour));
        // Undoes ETO_CLIPPED, so the narrowed clip lasts for this text alone.
        context.state.clip = saved.clip;
        // Moves the position by the run's width in logical units, so that the next text with
        // TA_UPDATECP continues from there; y stays as it is.
        if (updateCp)
            context.state.position.x = anchorLogical.x + deviceLengthToLogical(context, static_cast<LONG>(std::lround(width)), false);
        return TRUE;
    });
}
}  // namespace

BOOL TextOutW(HDC dc, int x, int y, const WCHAR* text, int count) {
    // Has to come before the cast, which would turn -1 into a count of more than four thousand
    // million.
    if (count < 0)
        return FALSE;
    return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

namespace {

// Guards gAddedFamilies apart from the DC lock, so adding a family needs no DC.
std::mutex gAddedFamiliesLock;
std::vector<std::u16string> gAddedFamilies;

/// The built-in families and those added since.
std::vector<std::u16string> screenFamilies() {
    std::vector<std::u16string> families = {u"Arial", u"Courier New", u"MS Shell Dlg", u"Times New Roman"};
    const std::lock_guard<std::mutex> hold(gAddedFamiliesLock);
    families.insert(families.end(), gAddedFamilies.begin(), gAddedFamilies.end());
    return families;
}

}  // namespace

// Adds a name to the list and loads nothing: text in such a family is drawn with whatever fontFile
// maps the name to. Adding the same name again changes nothing.
void AddScreenFontFamilyW(const WCHAR* family) {
    if (!family || !*family)
        return;
    const std::lock_guard<std::mutex> hold(gAddedFamiliesLock);
    if (std::find(gAddedFamilies.begin(), gAddedFamilies.end(), family) == gAddedFamilies.end())
        gAddedFamilies.emplace_back(family);
}

// Without a family name, each known family is reported once in its regular style. With one, an
// exact match is reported four times: normal, normal italic, bold and bold italic.
int EnumFontFamiliesW(HDC dc, const WCHAR* family, FONTENUMPROCW proc, LPARAM data) {
    // The DC is looked up just to reject an unknown handle. The lock is free again before the
    // callbacks run.
    if (!proc || !withDc(dc, false, [](DeviceContext&) { return true; }))
        return 0;
    std::vector<LOGFONTW> fonts;
    for (const std::u16string& name : screenFamilies()) {
        if (!family) {
            fonts.push_back(familyFont(name.c_str(), FW_NORMAL, 0));
        } else if (std::u16string_view(family) == name) {
            for (const LONG weight : {FW_NORMAL, FW_BOLD})
                for (const BYTE italic : {BYTE{0}, BYTE{1}})
                    fonts.push_back(familyFont(name.c_str(), weight, italic));
        }
    }
    // Stays 0 if no family matches; otherwise it ends as the answer of the last callback made, and
    // a callback stops the listing by answering 0.
    int answer = 0;
    for (const LOGFONTW& font : fonts) {
        TEXTMETRICW metrics{};
        metrics.tmHeight = 16;
        metrics.tmWeight = font.lfWeight;
        metrics.tmItalic = font.lfItalic;
        answer = proc(&font, &metrics, TRUETYPE_FONTTYPE, data);
        if (answer == 0)
            break;
    }
    return answer;
}

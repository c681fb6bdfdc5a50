/*
 * Draws the preview sheet with GDI from a finished layout and the gathered values.
 * setPreviewMapping() has to prepare the DC first, because the painter works in the layout's
 * logical units with the sheet's centre at the origin. The painter fills the sheet, clips to it
 * and then draws page by page, from the grey text lines up to the watermark on top. Plain colours
 * go through one helper that applies inverse printing and Saverix. previewToDevice() turns logical
 * rectangles back into pixels under the same mapping.
 */
#include "ui/pages/preview_painter.h"

#include "platform/gdi/dc_drawing.h"
#include "platform/gdi/dc_text.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "ui/pages/preview_colours.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace {

constexpr LONG kLinesPerPage = 24;
constexpr LONG kMarginDivisor = 28;
constexpr LONG kNumberPoints = 400;
constexpr LONG kPointsPerInch = 72;
constexpr int kEmblemCorners = 12;
constexpr BYTE OUT_TT_PRECIS = 4;
// Compared with the style that GPreviewFeature::watermark() takes from wmname::styleName(), so
// these ids must match the ones it returns.
constexpr WORD kBold = 11062;
constexpr WORD kItalic = 11063;
constexpr WORD kBoldItalic = 11064;

// An object selected into a DC for a scope; one made for it (not a stock
// object) is deleted after.
class Selected {
public:
    // SelectObject() answers the object it replaces, which is kept for the destructor. Several of
    // these in one scope unwind in reverse order, so each puts back what it found.
    Selected(HDC dc, HGDIOBJ object, bool owned = true)
        : fDc(dc), fObject(object), fOwned(owned), fOld(SelectObject(dc, object)) {}
    // A copy would restore and delete the same object twice.
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;
    ~Selected() {
        // The old object goes back first, because GDI does not delete a pen or brush that is still
        // selected into a DC.
        SelectObject(fDc, fOld);
        if (fOwned)
            DeleteObject(fObject);
    }

private:
    HDC fDc;
    HGDIOBJ fObject;
    bool fOwned;
    HGDIOBJ fOld;
};

class SheetPainter {
public:
    // Layout and values are held by reference and must outlive the painter.
    SheetPainter(HDC dc, const GPreviewLayout& layout, const GPreviewValues& values)
        : fDc(dc), fLayout(layout), fValues(values) {}

    void paint() {
        shape(fLayout.sheet, colour(RGB(0, 0, 0)), colour(RGB(255, 255, 255)));
        // The saved state covers the clip region and also the text colour, alignment and
        // background mode that number() and watermark() change, so RestoreDC() hands the DC back
        // as it came.
        SaveDC(fDc);
        IntersectClipRect(fDc, fLayout.sheet.left, fLayout.sheet.top, fLayout.sheet.right, fLayout.sheet.bottom);
        // The picture goes to the first page in the list, the top left one, whatever number it
        // carries.
        for (size_t i = 0; i < fLayout.pages.size(); ++i)
            page(fLayout.pages[i], i == 0);
        RestoreDC(fDc, -1);
    }

private:
    COLORREF colour(COLORREF plain) const {
        return previewcolour::applyRules(plain, fValues.inverse, fValues.saverix);
    }
    bool numbered() const { return fValues.booklet == 0 && fLayout.pages.size() > 1; }

    // No pen or no brush leaves that part out.
    void shape(const RECT& r, std::optional<COLORREF> pen, std::optional<COLORREF> brush) {
        // A solid pen of width 0 is one device pixel wide under any mapping. Rectangle() needs
        // some pen and brush selected, so a null one stands in for the part left out; the null
        // brush is a stock object and is not owned.
        const Selected p(fDc, pen ? CreatePen(PS_SOLID, 0, *pen) : CreatePen(PS_NULL, 0, 0));
        const Selected b(fDc, brush ? CreateSolidBrush(*brush) : GetStockObject(NULL_BRUSH), brush.has_value());
        Rectangle(fDc, r.left, r.top, r.right, r.bottom);
    }
    void line(LONG x0, LONG y, LONG x1) {
        MoveToEx(fDc, x0, y, nullptr);
        LineTo(fDc, x1, y);
    }

    // Later parts cover earlier ones, so the watermark comes last. picture() draws as its result
    // is computed, and that result tells textLines() where to begin; an envelope gets no picture.
    void page(const GPreviewPage& page, bool first) {
        if (fValues.envelope)
            envelopeLines(page.rect);
        else
            textLines(page.rect, first ? picture(page.rect) : page.rect.top);
        if (fValues.borders && numbered())
            shape(page.rect, colour(RGB(0, 0, 0)), std::nullopt);
        if (numbered())
            number(page);
        if (page.watermark)
            watermark(page.rect);
    }

    // A 2550 by 3300 page gives 91 + 117 = 208.
    LONG margin(const RECT& r) const {
        return (r.right - r.left) / kMarginDivisor + (r.bottom - r.top) / kMarginDivisor;
    }
    LONG pitch(const RECT& r) const {
        // A 3300 high page gives 137. On small sub-pages the minimum of two device pixels takes
        // over, so neighbouring lines do not run together.
        return std::max(std::max(r.right - r.left, r.bottom - r.top) / kLinesPerPage, 2 * fLayout.pixel);
    }

    // Paragraphs of five lines: an indented first line, a short last one.
    void textLines(const RECT& r, LONG from) {
        const Selected pen(fDc, CreatePen(PS_SOLID, 0, colour(previewcolour::kTextLines)));
        const LONG m = margin(r);
        const LONG step = pitch(r);
        const LONG width = r.right - r.left - 2 * m;
        int index = 0;
        for (LONG y = std::max(from, r.top) + m; y < r.bottom - m; y += step, ++index) {
            // Six steps make one paragraph: slots 0 to 4 are lines and slot 5 is the blank between
            // paragraphs. With a width of 2134 the first line is indented by 266 and the last ends
            // at 1280.
            const int inParagraph = index % 6;
            if (inParagraph == 5)
                continue;
            const LONG indent = inParagraph == 0 ? width / 8 : 0;
            const LONG end = inParagraph == 4 ? width * 3 / 5 : width;
            line(r.left + m + indent, y, r.left + m + end);
        }
    }

    // The sender's three lines at the top left, the addressee's four in
    // the middle.
    void envelopeLines(const RECT& r) {
        const Selected pen(fDc, CreatePen(PS_SOLID, 0, colour(previewcolour::kTextLines)));
        const LONG m = margin(r);
        const LONG step = pitch(r);
        const LONG width = r.right - r.left;
        for (int i = 0; i < 3; ++i)
            line(r.left + m, r.top + m + i * step, r.left + m + width / 4);
        // Starting two steps above the centre puts the four lines at -2, -1, 0 and +1 steps from
        // it.
        const LONG middle = (r.top + r.bottom) / 2 - 2 * step;
        for (int i = 0; i < 4; ++i)
            line(r.left + width * 2 / 5, middle + i * step, r.left + width * 3 / 4);
    }

    // The colour bars and the emblem across the top; answers where the
    // text may start.
    LONG picture(const RECT& r) {
        const LONG m = margin(r);
        // The box takes a quarter of the height inside the margins: 721 dots on a 2550 by 3300
        // page. The bars fill 11/20 of its width, 1173 of 2134, and the emblem's square gets the
        // smaller of the box's height and the remaining width.
        const RECT box{r.left + m, r.top + m, r.right - m, r.top + m + (r.bottom - r.top - 2 * m) / 4};
        const LONG barsWidth = (box.right - box.left) * 11 / 20;
        const LONG bar = barsWidth / 4;
        for (int i = 0; i < 4; ++i) {
            const COLORREF plain = fValues.grey ? previewcolour::kGreyBars[i] : previewcolour::kBars[i];
            shape({box.left + i * bar, box.top, box.left + (i + 1) * bar, box.bottom}, std::nullopt, colour(plain));
        }
        const LONG side = std::min(box.bottom - box.top, box.right - box.left - barsWidth);
        const RECT square{box.right - side, box.top, box.right, box.top + side};
        shape(square, std::nullopt, colour(RGB(255, 255, 255)));
        emblem(square);
        return box.bottom;
    }

    // A six-pointed star: twelve corners, filled without an outline.
    void emblem(const RECT& square) {
        const double cx = (square.left + square.right) / 2.0;
        const double cy = (square.top + square.bottom) / 2.0;
        const double outer = (square.right - square.left) * 0.45;
        POINT corners[kEmblemCorners];
        for (int i = 0; i < kEmblemCorners; ++i) {
            // Even corners are the points and odd ones the notches at half the radius, 30 degrees
            // apart starting from the top. The sine is subtracted because y grows downwards.
            const double radius = i % 2 == 0 ? outer : outer / 2;
            const double a = std::numbers::pi / 2 + i * std::numbers::pi / 6;
            corners[i] = {static_cast<LONG>(std::lround(cx + radius * std::cos(a))),
                          static_cast<LONG>(std::lround(cy - radius * std::sin(a)))};
        }
        const Selected pen(fDc, CreatePen(PS_NULL, 0, 0));
        const Selected brush(fDc, CreateSolidBrush(colour(fValues.grey ? previewcolour::kGreyEmblem
                                                                         : previewcolour::kEmblem)));
        Polygon(fDc, corners, kEmblemCorners);
    }

    LOGFONTW numberFont(LONG height) const {
        LOGFONTW font{};
        // A negative height asks GDI for the character height without internal leading. At least 1
        // is kept because 0 would select a default size.
        font.lfHeight = -std::max<LONG>(1, height);
        font.lfWeight = FW_BOLD;
        std::ranges::copy(std::u16string_view(u"Arial"), font.lfFaceName);
        return font;
    }

    // White one pixel up-left and down-right, then blue over them, so the
    // number stands out on the grey lines.
    void number(const GPreviewPage& page) {
        const RECT& r = page.rect;
        // This is the paper's shorter side. At 300 dots per inch 400 points are 1666 dots, and a
        // sub-page 1338 wide of a 2550 wide paper scales them to 874.
        const LONG pageHeight = std::max<LONG>(1, std::min(fValues.paper.width, fValues.paper.height));
        const LONG height = static_cast<LONG>(static_cast<long long>(kNumberPoints) * fValues.resolution /
                                              kPointsPerInch * std::min(r.right - r.left, r.bottom - r.top) /
                                              pageHeight);
        const LOGFONTW logfont = numberFont(height);
        const Selected font(fDc, CreateFontIndirectW(&logfont));
        const std::u16string text = numberText(page.number);
        SetBkMode(fDc, TRANSPARENT);
        SetTextAlign(fDc, TA_CENTER | TA_BASELINE);
        const LONG x = (r.left + r.right) / 2;
        // Text is set on its baseline, so the baseline lies a third of the font height below the
        // middle to bring the digits near the centre.
        const LONG y = (r.top + r.bottom) / 2 + height / 3;
        // One device pixel in logical units, so the white edge is equally thin at any scale.
        const LONG p = fLayout.pixel;
        const COLORREF blue = colour(fValues.grey ? previewcolour::kGreyEmblem : previewcolour::kEmblem);
        const std::pair<POINT, COLORREF> passes[] = {
            {{x - p, y - p}, colour(RGB(255, 255, 255))}, {{x + p, y + p}, colour(RGB(255, 255, 255))}, {{x, y}, blue}};
        for (const auto& [at, c] : passes) {
            SetTextColor(fDc, c);
            TextOutW(fDc, at.x, at.y, text.c_str(), static_cast<int>(text.size()));
        }
        SetTextAlign(fDc, TA_LEFT | TA_TOP);
    }
    static std::u16string numberText(int number) {
        std::u16string text;
        for (const char c : std::to_string(number))
            text.push_back(static_cast<char16_t>(c));
        return text;
    }

    LOGFONTW watermarkFont(const RECT& r) const {
        const GPreviewWatermark& mark = fValues.watermark;
        const LONG sheetSide = std::max<LONG>(1, std::min(fLayout.sheet.right - fLayout.sheet.left,
                                                          fLayout.sheet.bottom - fLayout.sheet.top));
        LOGFONTW font{};
        // The size shrinks with the page relative to the sheet: 72 points at 300 dots per inch are
        // 300 dots, and on a sub-page 1338 wide of a sheet whose shorter side is 2550 they become
        // 157.
        font.lfHeight = static_cast<LONG>(static_cast<long long>(mark.size) * fValues.resolution / kPointsPerInch *
                                          std::min(r.right - r.left, r.bottom - r.top) / sheetSide);
        // GDI counts in tenths of a degree and, in its compatible graphics mode, expects both
        // angles to be the same.
        font.lfEscapement = mark.angle * 10;
        font.lfOrientation = mark.angle * 10;
        font.lfWeight = mark.style == kBold || mark.style == kBoldItalic ? FW_BOLD : FW_NORMAL;
        font.lfItalic = mark.style == kItalic || mark.style == kBoldItalic ? 1 : 0;
        font.lfCharSet = mark.charset;
        font.lfOutPrecision = OUT_TT_PRECIS;
        // One place is left for the terminating zero, which the empty initialisation has already
        // set; a longer face name is cut.
        std::copy_n(mark.face.begin(), std::min(mark.face.size(), LF_FACESIZE - 1), font.lfFaceName);
        return font;
    }

    // Centred on the page along its angle. A palette display shows the
    // colour by inverting the box with it, drawing black and inverting
    // again: the text keeps the colour, the rest comes back.
    void watermark(const RECT& r) {
        const GPreviewWatermark& mark = fValues.watermark;
        if (mark.text.empty() || mark.size <= 0)
            return;
        const LOGFONTW logfont = watermarkFont(r);
        // On a very small page the height can round down to 0, which GDI would take as a request
        // for its default size.
        if (logfont.lfHeight <= 0)
            return;
        const Selected font(fDc, CreateFontIndirectW(&logfont));
        SIZE extent{};
        const int count = static_cast<int>(mark.text.size());
        // The extent is measured as if the text were horizontal, so the turn has to be worked out
        // below.
        GetTextExtentPoint32W(fDc, mark.text.c_str(), count, &extent);
        const double a = mark.angle * std::numbers::pi / 180;
        const double c = std::cos(a);
        const double s = std::sin(a);
        const double halfW = extent.cx / 2.0;
        const double halfH = extent.cy / 2.0;
        // The point given to TextOutW() is the text's own top left corner, found by going back
        // from the page's centre by half the width and half the height along the turned axes. At
        // 90 degrees it lies half the height left of the centre and half the width below it, and
        // the text reads upwards.
        const LONG x = static_cast<LONG>(std::lround((r.left + r.right) / 2.0 - (halfW * c + halfH * s)));
        const LONG y = static_cast<LONG>(std::lround((r.top + r.bottom) / 2.0 - (-halfW * s + halfH * c)));
        SetBkMode(fDc, TRANSPARENT);
        SetTextAlign(fDc, TA_LEFT | TA_TOP);
        const COLORREF shown = colour(mark.colour);
        if (GetDeviceCaps(fDc, BITSPIXEL) == 8) {
            const RECT box = turnedBox(r, extent, c, s);
            const Selected brush(fDc, CreateSolidBrush(shown));
            // Both inversions need the same box and the same brush; otherwise part of the page
            // would stay inverted.
            PatBlt(fDc, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
            SetTextColor(fDc, RGB(0, 0, 0));
            TextOutW(fDc, x, y, mark.text.c_str(), count);
            PatBlt(fDc, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
            return;
        }
        SetTextColor(fDc, shown);
        TextOutW(fDc, x, y, mark.text.c_str(), count);
    }
    // The bounds of the text's box turned about the page's centre.
    static RECT turnedBox(const RECT& r, SIZE extent, double c, double s) {
        const double cx = (r.left + r.right) / 2.0;
        const double cy = (r.top + r.bottom) / 2.0;
        // Half the turned box's width and height: a text of 1000 by 200 at 90 degrees gives 100
        // and 500. The 1 added at the right and bottom makes up for the fractions cut off there.
        const double w = (std::abs(extent.cx * c) + std::abs(extent.cy * s)) / 2;
        const double h = (std::abs(extent.cx * s) + std::abs(extent.cy * c)) / 2;
        return {static_cast<LONG>(cx - w), static_cast<LONG>(cy - h), static_cast<LONG>(cx + w) + 1,
                static_cast<LONG>(cy + h) + 1};
    }

    HDC fDc;
    const GPreviewLayout& fLayout;
    const GPreviewValues& fValues;
};

}  // namespace

void setPreviewMapping(HDC dc, const GPreviewLayout& layout, const RECT& control) {
    // The order matters: extents have no effect in the fixed mapping modes, and in isotropic mode
    // the window extent must be set before the viewport extent, which GDI adjusts to keep the
    // units square. Both extents are positive, so y grows downwards.
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExtEx(dc, layout.extent, layout.extent, nullptr);
    SetViewportExtEx(dc, layout.side, layout.side, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, (control.left + control.right) / 2, (control.top + control.bottom) / 2, nullptr);
}

void paintPreviewSheet(HDC dc, const GPreviewLayout& layout, const GPreviewValues& values) {
    SheetPainter(dc, layout, values).paint();
}

RECT previewToDevice(HDC dc, const RECT& logical) {
    POINT corners[2] = {{logical.left, logical.top}, {logical.right, logical.bottom}};
    // Uses the mapping now set on the DC, so it belongs after setPreviewMapping(). The corners are
    // sorted afterwards, which gives an ordered rectangle whichever way the axes run.
    LPtoDP(dc, corners, 2);
    return {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
            std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
}

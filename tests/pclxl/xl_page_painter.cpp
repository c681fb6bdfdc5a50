#include "tests/pclxl/xl_page_painter.h"

#include "tests/fonts/glyf_decoder.h"
#include "tests/pclxl/xl_font_reader.h"
#include "tests/pclxl/xl_image_blocks.h"
#include "tests/pclxl/xl_path_reader.h"
#include "tests/pclxl/xl_protocol.h"
#include "tests/support/contour_filler.h"
#include "tests/support/stroke_painter.h"
#include "tests/support/truetype_glyph_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <span>

namespace {

constexpr uint16_t kDefaultCode = 0xFFFF;
constexpr uint16_t kArgsAreXYValues = 0x0002;
constexpr uint16_t kUseMyMetrics = 0x0200;
constexpr uint8_t kBitmapScaling = 254;
constexpr uint8_t kTrueTypeScaling = 1;
constexpr uint8_t kGrayColorSpace = 1;
constexpr uint8_t kRGBColorSpace = 2;
constexpr uint8_t kIndexedMapping = 1;

/// (x, y) to (a x + c y + e, b x + d y + f).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    /// This transform after `first`.
    Matrix after(const Matrix& first) const {
        return {a * first.a + c * first.b, b * first.a + d * first.b, a * first.c + c * first.d,
                b * first.c + d * first.d, a * first.e + c * first.f + e, b * first.e + d * first.f + f};
    }
    DevicePoint apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
    std::optional<Matrix> inverse() const {
        const double det = a * d - b * c;
        if (!std::isfinite(det) || std::abs(det) < 1e-12)
            return std::nullopt;
        return Matrix{d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
    }
    static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Matrix scaling(double x, double y) { return {x, 0, 0, y, 0, 0}; }
    /// A turn by `degrees` in the page's coordinates, whose y runs down.
    static Matrix rotation(double degrees) {
        const double turn = degrees * std::numbers::pi / 180;
        return {std::cos(turn), std::sin(turn), -std::sin(turn), std::cos(turn), 0, 0};
    }
};

/// A rectangle of device pixels, right and bottom excluded.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;

    PixelBox meet(const PixelBox& other) const {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
    bool empty() const { return left >= right || top >= bottom; }
};

/// The pixels whose centres lie in the device image of the user box.
PixelBox pixelsOf(const Matrix& ctm, double left, double top, double right, double bottom) {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const auto& [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}}) {
        const DevicePoint p = ctm.apply(x, y);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const auto edge = [](double v) { return static_cast<int>(std::clamp(std::ceil(v - 0.5), -1e6, 1e6)); };
    return {edge(x0), edge(y0), edge(x1), edge(y1)};
}

uint32_t bigEndian(std::span<const uint8_t> data, size_t at, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = value << 8 | data[at + i];
    return value;
}

int16_t signedBigEndian(std::span<const uint8_t> data, size_t at) {
    return static_cast<int16_t>(bigEndian(data, at, 2));
}

/// One character of a downloaded TrueType font.
struct TrueTypeChar {
    unsigned glyph = 0;
    std::optional<int> leftSideBearing;  // from the character; else from the font's hmtx
    std::optional<int> advance;
    std::span<const uint8_t> outline;
};

/// A downloaded font as the printer keeps it.
struct XLFont {
    bool bitmap = false;
    double unitsPerEm = 0;   // TrueType
    double resolution = 0;   // bitmap: dots per inch of its characters
    std::vector<uint8_t> hmtx;
    unsigned longMetrics = 0;
    std::map<uint16_t, std::vector<uint8_t>> chars;
    std::vector<std::vector<uint8_t>> componentChars;  // every TrueType character, components sent as 0xFFFF too
};

/// The table `tag` of a GT segment, whose directory starts it; empty when
/// it has none.
std::span<const uint8_t> globalTable(std::span<const uint8_t> segment, const char* tag) {
    if (segment.size() < 12)
        return {};
    const size_t count = bigEndian(segment, 4, 2);
    for (size_t i = 0; i < count && 12 + 16 * (i + 1) <= segment.size(); ++i) {
        const size_t entry = 12 + 16 * i;
        if (std::memcmp(segment.data() + entry, tag, 4) != 0)
            continue;
        const size_t offset = bigEndian(segment, entry + 8, 4), length = bigEndian(segment, entry + 12, 4);
        if (offset > segment.size() || length > segment.size() - offset)
            return {};
        return segment.subspan(offset, length);
    }
    return {};
}

/// The font a finished header describes; a fault when the painter cannot
/// print with it.
std::optional<XLFont> fontOf(const std::vector<uint8_t>& header, std::string& fault) {
    const XLFontHeader parsed = parseFontHeader(header);
    if (!parsed.ok || header[1] != 0) {
        fault = "a font header that does not read, or not in portrait";
        return std::nullopt;
    }
    XLFont font;
    font.bitmap = parsed.scaling == kBitmapScaling;
    for (const XLFontSegment& segment : parsed.segments) {
        if (segment.tag == "BR" && segment.data.size() >= 4)
            font.resolution = bigEndian(segment.data, 0, 2);
        if (segment.tag != "GT")
            continue;
        const std::span<const uint8_t> head = globalTable(segment.data, "head");
        const std::span<const uint8_t> hhea = globalTable(segment.data, "hhea");
        const std::span<const uint8_t> hmtx = globalTable(segment.data, "hmtx");
        if (head.size() >= 20)
            font.unitsPerEm = bigEndian(head, 18, 2);
        if (hhea.size() >= 36 && !hmtx.empty()) {
            font.longMetrics = bigEndian(hhea, 34, 2);
            font.hmtx.assign(hmtx.begin(), hmtx.end());
        }
    }
    if (font.bitmap ? font.resolution <= 0 : parsed.scaling != kTrueTypeScaling || font.unitsPerEm <= 0) {
        fault = "a font that is neither a bitmap font with its resolution nor a TrueType font with its em";
        return std::nullopt;
    }
    return font;
}

/// A TrueType character's parts by its class; nothing when they do not
/// read.
std::optional<TrueTypeChar> trueTypeChar(std::span<const uint8_t> data) {
    if (data.size() < 6 || data[0] != 1 || data[1] > 2 || bigEndian(data, 2, 2) + 2 != data.size())
        return std::nullopt;
    TrueTypeChar character;
    const size_t metrics = data[1] == 0 ? 0 : data[1] == 1 ? 4 : 6;
    if (data.size() < 6 + metrics)
        return std::nullopt;
    if (metrics > 0) {
        character.leftSideBearing = signedBigEndian(data, 4);
        character.advance = static_cast<int>(bigEndian(data, 6, 2));
    }
    character.glyph = bigEndian(data, 4 + metrics, 2);
    character.outline = data.subspan(6 + metrics);
    return character;
}

/// The grey level (0 black, 255 white) of a brush or pen, or nothing for
/// a null one.
struct Paint {
    std::optional<int> level = 0;
    /// A raster pattern tiled over the page: the decoded image's index,
    /// where a tile's corner lies on the device and how large one of its
    /// pixels is there; `level` then only says the paint is not null.
    struct Tile {
        size_t image = 0;
        DevicePoint anchor;
        double cellWidth = 1, cellHeight = 1;
    };
    std::optional<Tile> tile;
};

/// The pen's lines in the page's coordinates, as the operators set them.
struct PenLines {
    double width = 1;
    int cap = 0;   // butt, round, square, triangle
    int join = 0;  // miter, round, bevel, none
    double miterLimit = 10;
    std::vector<double> dashes;
    double dashOffset = 0;
};

struct GraphicsState {
    Matrix ctm;
    PixelBox clip;
    /// A clip by path: over the whole page, 0 where paint may fall; none
    /// when the clip is `clip` alone. Shared, as PushGS keeps it unchanged.
    std::shared_ptr<const GreyPage> clipMask;
    FillRule clipRule = FillRule::kNonZero;
    Paint brush;
    Paint pen;
    PenLines lines;
    uint8_t rop = 252;
    bool sourceTransparent = false;
    bool paintTransparent = false;
    FillRule fillRule = FillRule::kNonZero;
    uint8_t colorSpace = kGrayColorSpace;
    std::string fontName;
    double charSize = 0;
    double charAngle = 0;
    double scaleX = 1, scaleY = 1;
    double shearX = 0, shearY = 0;
    std::optional<DevicePoint> cursor;  // in the page's coordinates
};

/// ROP3 over grey levels, bit by bit: each result bit is the code's bit
/// numbered by the pattern, source and destination bits.
uint8_t rop3(uint8_t code, uint8_t pattern, uint8_t source, uint8_t destination) {
    uint8_t result = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const int index = ((pattern >> bit) & 1) << 2 | ((source >> bit) & 1) << 1 | ((destination >> bit) & 1);
        result |= static_cast<uint8_t>(((code >> index) & 1) << bit);
    }
    return result;
}

double luminance(double red, double green, double blue) {
    return 0.3 * red + 0.59 * green + 0.11 * blue;
}

class PagePainter {
public:
    explicit PagePainter(const std::vector<XLOp>& ops) : fOps(ops) {}

    XLPaintedPages paint() {
        for (fAt = 0; fAt < fOps.size() && fDone.fault.empty(); ++fAt)
            follow(fOps[fAt]);
        if (!fDone.fault.empty())
            fDone.pages.clear();
        return std::move(fDone);
    }

private:
    void fail(const std::string& why) {
        if (fDone.fault.empty())
            fDone.fault = why + " (operator " + std::to_string(fAt) + ", page " + std::to_string(fDone.pages.size() + 1) + ")";
    }

    void follow(const XLOp& op) {
        switch (op.code) {
        case xlop::kBeginSession:
            beginSession(op);
            break;
        case xlop::kBeginPage:
            beginPage(op);
            break;
        case xlop::kEndPage:
            endPage();
            break;
        case xlop::kBeginFontHeader:
            beginFontHeader(op);
            break;
        case xlop::kReadFontHeader:
            fHeader.insert(fHeader.end(), op.data.begin(), op.data.end());
            break;
        case xlop::kEndFontHeader:
            endFontHeader();
            break;
        case xlop::kBeginChar:
            fCharsOf = attrText(op, xlattr::kFontName);
            break;
        case xlop::kReadChar:
            readChar(op);
            break;
        case xlop::kRemoveFont:
            fFonts.erase(attrText(op, xlattr::kFontName));
            break;
        case xlop::kBeginRastPattern:
            definePattern();
            break;
        case xlop::kEndChar:
        case xlop::kEndSession:
        case xlop::kVendorUnique:
        case xlop::kComment:
        case xlop::kOpenDataSource:
        case xlop::kCloseDataSource:
        case xlop::kSetColorTreatment:
        case xlop::kSetHalftoneMethod:
        case xlop::kSetNeutralAxis:
        case xlop::kSetColorTrapping:
        case xlop::kSetAdaptiveHalftoning:
        case xlop::kNewPath:
        case xlop::kCloseSubPath:
        case xlop::kReadRastPattern:
        case xlop::kEndRastPattern:
        case xlop::kReadImage:
        case xlop::kEndImage:
            break;
        default: followOnPage(op); break;
        }
    }

    void followOnPage(const XLOp& op) {
        if (!fPage)
            return fail("a drawing operator outside a page");
        switch (op.code) {
        case xlop::kPushGS:
            fSaved.push_back(fState);
            break;
        case xlop::kPopGS:
            popState();
            break;
        case xlop::kSetPageDefaultCTM:
            fState.ctm = Matrix{};
            break;
        case xlop::kSetPageOrigin:
        case xlop::kSetPageRotation:
        case xlop::kSetPageScale:
            transformPage(op);
            break;
        case xlop::kSetClipRectangle:
            clipRectangle(op);
            break;
        case xlop::kSetClipToPage:
            fState.clip = fPrintable;
            fState.clipMask.reset();
            break;
        case xlop::kSetClipMode:
            fState.clipRule = attrValue(op, xlattr::kClipMode) == 1 ? FillRule::kEvenOdd : FillRule::kNonZero;
            break;
        case xlop::kSetClipReplace:
        case xlop::kSetClipIntersect:
            clipPath(op);
            break;
        case xlop::kSetBrushSource:
            fState.brush = paintOf(op, xlattr::kNullBrush);
            break;
        case xlop::kSetPenSource:
            fState.pen = paintOf(op, xlattr::kNullPen);
            break;
        case xlop::kSetPenWidth:
            setValue(op, xlattr::kPenWidth, fState.lines.width);
            break;
        case xlop::kSetLineCap:
            fState.lines.cap = static_cast<int>(attrValue(op, xlattr::kLineCapStyle));
            break;
        case xlop::kSetLineJoin:
            fState.lines.join = static_cast<int>(attrValue(op, xlattr::kLineJoinStyle));
            break;
        case xlop::kSetMiterLimit:
            setValue(op, xlattr::kMiterLength, fState.lines.miterLimit);
            break;
        case xlop::kSetLineDash:
            lineDash(op);
            break;
        case xlop::kSetColorSpace:
            fState.colorSpace = static_cast<uint8_t>(attrValue(op, xlattr::kColorSpace));
            break;
        case xlop::kSetFillMode:
            fState.fillRule = attrValue(op, xlattr::kFillMode) == 1 ? FillRule::kEvenOdd : FillRule::kNonZero;
            break;
        case xlop::kSetROP:
            fState.rop = static_cast<uint8_t>(attrValue(op, xlattr::kROP3));
            break;
        case xlop::kSetSourceTxMode:
            fState.sourceTransparent = attrValue(op, xlattr::kTxMode) == 1;
            break;
        case xlop::kSetPaintTxMode:
            fState.paintTransparent = attrValue(op, xlattr::kTxMode) == 1;
            break;
        case xlop::kSetCursor:
        case xlop::kSetCursorRel:
            moveCursor(op);
            break;
        case xlop::kSetFont:
            setFont(op);
            break;
        case xlop::kSetCharAngle:
            setValue(op, xlattr::kCharAngle, fState.charAngle);
            break;
        case xlop::kSetCharScale:
            setPair(op, xlattr::kCharScale, fState.scaleX, fState.scaleY);
            break;
        case xlop::kSetCharShear:
            setPair(op, xlattr::kCharShear, fState.shearX, fState.shearY);
            break;
        case xlop::kSetCharBoldValue:
            if (attrValue(op, xlattr::kCharBoldValue) != 0)
                fail("a bold value");
            break;
        case xlop::kSetCharAttributes:
            if (attrValue(op, xlattr::kWritingMode) != 0)
                fail("vertical writing");
            break;
        case xlop::kSetCharSubMode:
            if (attrArray(op, xlattr::kCharSubModeArray) != std::vector<double>{0})
                fail("a character sub-mode");
            break;
        case xlop::kText:
            text(op);
            break;
        case xlop::kPaintPath:
            paintPath();
            break;
        case xlop::kBeginImage:
            image(op);
            break;
        default:
            if (!isPathConstruction(op.code))
                fail("operator 0x" + hexByte(op.code) + " the painter does not paint");
            break;
        }
    }

    static std::string hexByte(uint8_t value) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        return {kDigits[value >> 4], kDigits[value & 15]};
    }

    /// The operators that build a path, which the path reader follows.
    static bool isPathConstruction(uint8_t code) {
        static constexpr uint8_t kBuilders[] = {
            xlop::kArcPath,  xlop::kBezierPath,  xlop::kBezierRelPath, xlop::kChordPath,     xlop::kEllipsePath,
            xlop::kLinePath, xlop::kLineRelPath, xlop::kPiePath,       xlop::kRectanglePath, xlop::kRoundRectanglePath};
        return std::find(std::begin(kBuilders), std::end(kBuilders), code) != std::end(kBuilders);
    }

    void beginSession(const XLOp& op) {
        const std::vector<double> units = attrArray(op, xlattr::kUnitsPerMeasure);
        static constexpr double kPerInch[] = {1, 25.4, 254};
        const double measure = attrValue(op, xlattr::kMeasure);
        if (units.size() != 2 || units[0] != units[1] || measure < 0 || measure > 2)
            return fail("a session whose units are not one square unit");
        fUnitsPerInch = units[0] * kPerInch[static_cast<size_t>(measure)];
    }

    /// The paper's size in inches, portrait: by its enumeration or name,
    /// or a custom size in the units CustomMediaSizeUnits names (inches,
    /// millimetres or tenths of a millimetre).
    static std::optional<std::pair<double, double>> paperInches(const XLOp& op) {
        static constexpr double kMm = 1 / 25.4;
        static const struct {
            const char* name;
            int enumeration;
            double width, height;
        } kPapers[] = {
            {"LETTER", 0, 8.5, 11},
            {"LEGAL", 1, 8.5, 14},
            {"A4", 2, 210 * kMm, 297 * kMm},
            {"EXEC", 3, 7.25, 10.5},
            {"LEDGER", 4, 11, 17},
            {"A3", 5, 297 * kMm, 420 * kMm},
            {"COM10", 6, 4.125, 9.5},
            {"MONARCH", 7, 3.875, 7.5},
            {"C5", 8, 162 * kMm, 229 * kMm},
            {"DL", 9, 110 * kMm, 220 * kMm},
            {"JB4", 10, 257 * kMm, 364 * kMm},
            {"JB5", 11, 182 * kMm, 257 * kMm},
            {"B5", 12, 176 * kMm, 250 * kMm},
            {nullptr, 13, 176 * kMm, 250 * kMm},
            {"JPOST", 14, 100 * kMm, 148 * kMm},
            {"JPOSTD", 15, 148 * kMm, 200 * kMm},
            {"A5", 16, 148 * kMm, 210 * kMm},
            {"A6", 17, 105 * kMm, 148 * kMm},
            {"JB6", 18, 128 * kMm, 182 * kMm},
        };
        const std::vector<double> custom = attrArray(op, xlattr::kCustomMediaSize);
        if (!custom.empty()) {
            // No printer takes a sheet of more than a few feet; a larger
            // size would only exhaust the painter's memory.
            static constexpr double kInchesPer[] = {1, kMm, kMm / 10};
            static constexpr double kLongestInches = 50;
            const double units = attrValue(op, xlattr::kCustomMediaSizeUnits);
            if (custom.size() != 2 || units < 0 || units > 2)
                return std::nullopt;
            const double perUnit = kInchesPer[static_cast<size_t>(units)];
            const double width = custom[0] * perUnit, height = custom[1] * perUnit;
            if (!(width > 0 && height > 0 && width <= kLongestInches && height <= kLongestInches))
                return std::nullopt;
            return std::pair{width, height};
        }
        const std::string name = attrText(op, xlattr::kMediaSize);
        const std::vector<double> value = attrArray(op, xlattr::kMediaSize);
        for (const auto& paper : kPapers) {
            if ((paper.name && name == paper.name) || (value.size() == 1 && value[0] == paper.enumeration))
                return std::pair{paper.width, paper.height};
        }
        return std::nullopt;
    }

    // A landscape page is as wide as its paper is long, its origin the
    // turned page's upper left corner. A reversed page is its orientation
    // turned half round on the sheet; the painter paints the page as it is
    // read, so it paints the same as the page the right way up.
    void beginPage(const XLOp& op) {
        const std::optional<std::pair<double, double>> paper = paperInches(op);
        const double orientation = attrValue(op, xlattr::kOrientation);
        if (orientation < 0 || orientation > 3 || orientation != std::floor(orientation) || !paper)
            return fail("a page of a paper the painter does not know, or of no orientation");
        const bool landscape = orientation == 1 || orientation == 3;
        const int width = static_cast<int>(std::lround((landscape ? paper->second : paper->first) * fUnitsPerInch));
        const int height = static_cast<int>(std::lround((landscape ? paper->first : paper->second) * fUnitsPerInch));
        fPage = GreyPage{width, height, std::vector<BYTE>(static_cast<size_t>(width) * static_cast<size_t>(height), 255)};
        const int margin = static_cast<int>(std::lround(fUnitsPerInch / 6));
        fPrintable = {margin, margin, width - margin, height - margin};
        fState = GraphicsState{};
        fState.clip = fPrintable;
        fSaved.clear();
    }

    void endPage() {
        if (!fPage)
            return fail("EndPage outside a page");
        fDone.pages.push_back(std::move(*fPage));
        fPage.reset();
    }

    void popState() {
        if (fSaved.empty())
            return fail("PopGS without PushGS");
        fState = fSaved.back();
        fSaved.pop_back();
    }

    void transformPage(const XLOp& op) {
        if (op.code == xlop::kSetPageOrigin) {
            const std::vector<double> origin = attrArray(op, xlattr::kPageOrigin);
            if (origin.size() != 2)
                return fail("SetPageOrigin without its origin");
            fState.ctm = fState.ctm.after(Matrix::translation(origin[0], origin[1]));
        } else if (op.code == xlop::kSetPageRotation) {
            double angle = 0;
            setValue(op, xlattr::kPageAngle, angle);
            fState.ctm = fState.ctm.after(Matrix::rotation(angle));
        } else {
            const std::vector<double> scale = attrArray(op, xlattr::kPageScale);
            if (scale.size() != 2)
                return fail("SetPageScale without its scale");
            fState.ctm = fState.ctm.after(Matrix::scaling(scale[0], scale[1]));
        }
    }

    /// The rectangle replaces the clip; the printer prints no further out
    /// than its printable area.
    void clipRectangle(const XLOp& op) {
        const std::vector<double> box = attrArray(op, xlattr::kBoundingBox);
        if (box.size() != 4 || attrValue(op, xlattr::kClipRegion) != 0 ||
            std::abs(fState.ctm.b) + std::abs(fState.ctm.c) > 0)
            return fail("a clip other than an upright interior rectangle");
        fState.clip = fPrintable.meet(pixelsOf(fState.ctm, box[0], box[1], box[2], box[3]));
        fState.clipMask.reset();
    }

    /// The path, filled by the clip mode, becomes the clip (SetClipReplace)
    /// or cuts the clip there is (SetClipIntersect): its interior, or all
    /// the printable area outside it.
    void clipPath(const XLOp& op) {
        const std::optional<DevicePath> path = devicePath();
        if (!path)
            return;
        const bool exterior = attrValue(op, xlattr::kClipRegion) == 1;
        const bool replace = op.code == xlop::kSetClipReplace;
        GreyPage inside{fPage->width, fPage->height, std::vector<BYTE>(fPage->pixels.size(), 255)};
        fillContours(path->contours, fState.clipRule, inside);
        auto mask = std::make_shared<GreyPage>(std::move(inside));
        // Through plain pointers: a byte written through the mask's own
        // could be any of the state's, all read again a pixel.
        BYTE* pixels = mask->pixels.data();
        const BYTE* kept = replace || !fState.clipMask ? nullptr : fState.clipMask->pixels.data();
        const size_t count = mask->pixels.size();
        for (size_t i = 0; i < count; ++i) {
            const bool paintable = (pixels[i] == 0) != exterior && (!kept || kept[i] == 0);
            pixels[i] = paintable ? 0 : 255;
        }
        const PixelBox reach = exterior ? fPrintable : fPrintable.meet(path->box);
        fState.clip = replace ? reach : fState.clip.meet(reach);
        fState.clipMask = std::move(mask);
    }

    /// Whether the clip by path keeps paint off device pixel (x, y), which
    /// lies in the clip's box.
    bool maskedOut(int x, int y) const {
        return fState.clipMask && fState.clipMask->at(x, y) != 0;
    }

    Paint paintOf(const XLOp& op, uint8_t nullId) {
        if (!attrArray(op, nullId).empty())
            return {std::nullopt, std::nullopt};
        if (const std::vector<double> pattern = attrArray(op, xlattr::kPatternSelectID); !pattern.empty())
            return patternPaint(static_cast<int>(pattern[0]), op);
        const XLAttr* grey = nullptr;
        const XLAttr* rgb = nullptr;
        for (const XLAttr& attr : op.attributes) {
            grey = attr.id == xlattr::kGrayLevel ? &attr : grey;
            rgb = attr.id == xlattr::kRGBColor ? &attr : rgb;
        }
        // Real levels run from 0 to 1, byte levels to 255.
        const auto level = [](const XLAttr& attr, size_t i) {
            const double value = attr.value.elements.at(i);
            return attr.value.tag == xltype::kReal32 || attr.value.tag == xltype::kReal32Array ? value * 255 : value;
        };
        if (grey && grey->value.elements.size() == 1 && fState.colorSpace == kGrayColorSpace)
            return {static_cast<int>(std::lround(level(*grey, 0))), std::nullopt};
        if (rgb && rgb->value.elements.size() == 3 && fState.colorSpace == kRGBColorSpace)
            return {static_cast<int>(std::lround(luminance(level(*rgb, 0), level(*rgb, 1), level(*rgb, 2)))), std::nullopt};
        fail("a brush or pen other than a grey level or RGB colour of the colour space");
        return {};
    }

    // A raster pattern prints at its destination size in the page's
    // units, its tiles anchored at the pattern origin (the page's origin
    // unless SetBrushSource names another) as the page transform places it
    // when the pattern is selected.
    Paint patternPaint(int id, const XLOp& op) {
        const auto defined = fPatterns.find(id);
        if (defined == fPatterns.end()) {
            fail("a brush of a pattern not defined");
            return {};
        }
        const XLImage& pattern = (*fImages)[defined->second];
        if (pattern.sourceWidth == 0 || pattern.sourceHeight == 0 || std::abs(fState.ctm.b) + std::abs(fState.ctm.c) > 0) {
            fail("a brush of an empty pattern, or on a turned page");
            return {};
        }
        const std::vector<double> origin = attrArray(op, xlattr::kPatternOrigin);
        const std::vector<double> size = attrArray(op, xlattr::kNewDestinationSize);
        const double width = size.size() == 2 ? size[0] : pattern.destinationWidth;
        const double height = size.size() == 2 ? size[1] : pattern.destinationHeight;
        Paint::Tile tile{defined->second, fState.ctm.apply(origin.size() == 2 ? origin[0] : 0, origin.size() == 2 ? origin[1] : 0),
                         std::abs(fState.ctm.a) * width / pattern.sourceWidth,
                         std::abs(fState.ctm.d) * height / pattern.sourceHeight};
        if (!(tile.cellWidth > 0 && tile.cellHeight > 0)) {
            fail("a pattern of no size on the page");
            return {};
        }
        return {0, tile};
    }

    /// The level of the paint at device pixel (x, y).
    std::optional<int> levelAt(const Paint& paint, int x, int y) const {
        if (!paint.tile)
            return paint.level;
        const XLImage& pattern = (*fImages)[paint.tile->image];
        const double column = std::floor((x + 0.5 - paint.tile->anchor.x) / paint.tile->cellWidth);
        const double row = std::floor((y + 0.5 - paint.tile->anchor.y) / paint.tile->cellHeight);
        const auto wrap = [](double value, uint32_t size) {
            const double cell = std::fmod(value, static_cast<double>(size));
            return static_cast<size_t>(cell < 0 ? cell + size : cell);
        };
        return imageLevel(pattern, wrap(column, pattern.sourceWidth), wrap(row, pattern.sourceHeight));
    }

    /// The next image or raster pattern of the stream, decoded.
    const XLImage* nextImage() {
        if (!fImages)
            fImages = decodeXLImages(fOps);
        if (fNextImage >= fImages->size()) {
            fail("an image the decoder did not reach");
            return nullptr;
        }
        return &(*fImages)[fNextImage++];
    }

    void definePattern() {
        const XLImage* pattern = nextImage();
        if (pattern && pattern->fault.empty())
            fPatterns[pattern->patternId] = fNextImage - 1;
        else if (pattern)
            fail("a raster pattern that does not decode: " + pattern->fault);
    }

    void setValue(const XLOp& op, uint8_t id, double& value) {
        const std::vector<double> values = attrArray(op, id);
        if (values.size() != 1)
            return fail("an attribute without its value");
        value = values[0];
    }

    void setPair(const XLOp& op, uint8_t id, double& x, double& y) {
        const std::vector<double> pair = attrArray(op, id);
        if (pair.size() != 2)
            return fail("a character attribute without its pair");
        x = pair[0];
        y = pair[1];
    }

    void moveCursor(const XLOp& op) {
        const std::vector<double> point = attrArray(op, xlattr::kPoint);
        if (point.size() != 2)
            return fail("a cursor move without its point");
        if (op.code == xlop::kSetCursor)
            fState.cursor = DevicePoint{point[0], point[1]};
        else if (fState.cursor)
            fState.cursor = DevicePoint{fState.cursor->x + point[0], fState.cursor->y + point[1]};
        else
            fail("SetCursorRel before the cursor is set");
    }

    void beginFontHeader(const XLOp& op) {
        fHeaderOf = attrText(op, xlattr::kFontName);
        fHeader.clear();
    }

    void endFontHeader() {
        std::string fault;
        std::optional<XLFont> font = fontOf(fHeader, fault);
        if (!font)
            return fail(fault + ": " + fHeaderOf);
        fFonts[fHeaderOf] = std::move(*font);
    }

    void readChar(const XLOp& op) {
        const auto font = fFonts.find(fCharsOf);
        if (font == fFonts.end())
            return fail("ReadChar for a font the printer does not hold");
        const auto code = static_cast<uint16_t>(attrValue(op, xlattr::kCharCode));
        if (!font->second.bitmap)
            font->second.componentChars.push_back(op.data);
        if (font->second.bitmap || code != kDefaultCode)
            font->second.chars[code] = op.data;
    }

    void setFont(const XLOp& op) {
        fState.fontName = attrText(op, xlattr::kFontName);
        fState.charSize = attrValue(op, xlattr::kCharSize);
        if (!fFonts.count(fState.fontName))
            fail("SetFont of a font not downloaded: " + fState.fontName);
    }

    /// Lays the ink of `mask`, its pixel (0, 0) at device pixel (`left`,
    /// `top`), on the page with the brush (or `paint`), the ROP and the
    /// clip.
    void layInk(const GreyPage& mask, int left, int top) { layInk(mask, left, top, fState.brush); }

    void layInk(const GreyPage& mask, int left, int top, const Paint& paint) {
        if (!paint.level)
            return;
        const PixelBox box = fState.clip.meet({left, top, left + mask.width, top + mask.height});
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                if (mask.at(x - left, y - top) != 0 || maskedOut(x, y))
                    continue;
                const std::optional<int> level = levelAt(paint, x, y);
                if (!level)
                    return fail("a pattern pixel that does not decode");
                const auto pattern = static_cast<uint8_t>(std::clamp(*level, 0, 255));
                if (fState.paintTransparent && pattern == 255)
                    continue;
                BYTE& pixel = fPage->pixels[static_cast<size_t>(y) * static_cast<size_t>(fPage->width) + static_cast<size_t>(x)];
                pixel = rop3(fState.rop, pattern, 0, pixel);
            }
        }
    }

    /// A blank mask over the device pixels of `box`, cut to the clip;
    /// nothing when none is left.
    std::optional<std::pair<GreyPage, PixelBox>> maskOver(PixelBox box) const {
        box = box.meet(fState.clip);
        if (box.empty())
            return std::nullopt;
        const int width = box.right - box.left, height = box.bottom - box.top;
        return std::pair{GreyPage{width, height, std::vector<BYTE>(static_cast<size_t>(width) * static_cast<size_t>(height), 255)},
                         box};
    }

    void text(const XLOp& op) {
        const auto font = fFonts.find(fState.fontName);
        if (font == fFonts.end())
            return fail("Text without a downloaded font");
        if (!fState.cursor)
            return fail("Text before the cursor is set");
        const std::vector<double> codes = attrArray(op, xlattr::kTextData);
        const std::vector<double> xAdvances = attrArray(op, xlattr::kXSpacingData),
                                  yAdvances = attrArray(op, xlattr::kYSpacingData);
        if ((!xAdvances.empty() && xAdvances.size() != codes.size()) ||
            (!yAdvances.empty() && yAdvances.size() != codes.size()))
            return fail("spacing data whose length is not the text's");
        for (size_t i = 0; i < codes.size() && fDone.fault.empty(); ++i) {
            const auto code = static_cast<uint16_t>(codes[i]);
            std::optional<DevicePoint> advance;
            if (font->second.bitmap)
                bitmapChar(font->second, code);
            else
                advance = trueTypeChar(font->second, code);
            if (!xAdvances.empty() || !yAdvances.empty())
                advance = DevicePoint{xAdvances.empty() ? 0 : xAdvances[i], yAdvances.empty() ? 0 : yAdvances[i]};
            if (!advance && i + 1 < codes.size())
                return fail("a bitmap character without spacing data");
            if (!advance) {
                fState.cursor.reset();  // the last bitmap character's advance is not known
                return;
            }
            fState.cursor = DevicePoint{fState.cursor->x + advance->x, fState.cursor->y + advance->y};
        }
    }

    /// The character's data, its font's default when it has none.
    const std::vector<uint8_t>* bitmapData(const XLFont& font, uint16_t code) {
        auto found = font.chars.find(code);
        if (found != font.chars.end())
            return &found->second;
        fDone.bitmapDefaults.push_back("page " + std::to_string(fDone.pages.size() + 1) + ": code " +
                                       std::to_string(code) + " of " + fState.fontName);
        found = font.chars.find(kDefaultCode);
        return found == font.chars.end() ? nullptr : &found->second;
    }

    void bitmapChar(const XLFont& font, uint16_t code) {
        if (fState.charAngle != 0 || fState.scaleX != 1 || fState.scaleY != 1 || fState.shearX != 0 ||
            fState.shearY != 0)
            return fail("a bitmap font turned, scaled or sheared");
        const std::vector<uint8_t>* data = bitmapData(font, code);
        if (!data)
            return fail("a bitmap code without a character or a default");
        if (data->size() < 10 || (*data)[0] != 0 || (*data)[1] != 0)
            return fail("a bitmap character that is not format 0, class 0");
        const std::span<const uint8_t> bytes(*data);
        const int left = signedBigEndian(bytes, 2), top = signedBigEndian(bytes, 4);
        const int width = static_cast<int>(bigEndian(bytes, 6, 2)), height = static_cast<int>(bigEndian(bytes, 8, 2));
        const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
        if (bytes.size() != 10 + rowBytes * static_cast<size_t>(height))
            return fail("a bitmap character whose rows are not its size");
        // One character pixel is a unit of the font's resolution.
        const double unit = fUnitsPerInch / font.resolution;
        const Matrix toDevice = fState.ctm.after(
            Matrix{unit, 0, 0, unit, fState.cursor->x + left * unit, fState.cursor->y - top * unit});
        paintPixels(toDevice, width, height, [&](int x, int y) {
            return ((bytes[10 + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1) != 0;
        });
    }

    /// Paints, through `toDevice`, a picture of `width` x `height` cells
    /// of which `inked` says which are ink: each device pixel whose centre
    /// falls in an inked cell.
    template <class Inked>
    void paintPixels(const Matrix& toDevice, int width, int height, Inked&& inked) {
        const std::optional<Matrix> back = toDevice.inverse();
        if (!back)
            return fail("a picture the page transform flattens");
        const std::optional<std::pair<GreyPage, PixelBox>> mask = maskOver(pixelsOf(toDevice, 0, 0, width, height));
        if (!mask)
            return;
        auto [page, box] = *mask;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const DevicePoint cell = back->apply(x + 0.5, y + 0.5);
                const int cx = static_cast<int>(std::floor(cell.x)), cy = static_cast<int>(std::floor(cell.y));
                if (cx >= 0 && cy >= 0 && cx < width && cy < height && inked(cx, cy))
                    page.pixels[static_cast<size_t>(y - box.top) * static_cast<size_t>(page.width) +
                                static_cast<size_t>(x - box.left)] = 0;
            }
        }
        layInk(page, box.left, box.top);
    }

    /// The glyph of `code`, the font's missing glyph (index 0) when it has
    /// no character for it.
    std::optional<TrueTypeChar> trueTypeData(const XLFont& font, uint16_t code) {
        if (const auto found = font.chars.find(code); found != font.chars.end() && code != kDefaultCode)
            return ::trueTypeChar(found->second);
        return glyphData(font, 0);
    }

    static std::optional<TrueTypeChar> glyphData(const XLFont& font, unsigned glyph) {
        for (const std::vector<uint8_t>& data : font.componentChars) {
            const std::optional<TrueTypeChar> character = ::trueTypeChar(data);
            if (character && character->glyph == glyph)
                return character;
        }
        return std::nullopt;
    }

    /// The character's metrics: its own, else the font's hmtx.
    static bool fillMetrics(const XLFont& font, TrueTypeChar& character) {
        return character.leftSideBearing || fontMetrics(font, character);
    }

    /// The metrics the font's hmtx keeps for the character's glyph; false
    /// when it keeps none.
    static bool fontMetrics(const XLFont& font, TrueTypeChar& character) {
        const size_t longMetrics = font.longMetrics;
        if (longMetrics == 0)
            return false;
        const size_t glyph = character.glyph;
        const size_t advanceAt = 4 * std::min(glyph, longMetrics - 1);
        const size_t bearingAt = glyph < longMetrics ? 4 * glyph + 2 : 4 * longMetrics + 2 * (glyph - longMetrics);
        if (bearingAt + 2 > font.hmtx.size() || advanceAt + 2 > font.hmtx.size())
            return false;
        character.advance = static_cast<int>(bigEndian(font.hmtx, advanceAt, 2));
        character.leftSideBearing = signedBigEndian(font.hmtx, bearingAt);
        return true;
    }

    /// The character's glyph from font units (y up) to the page: the em
    /// CharSize units, scaled, sheared (x by y, y by x, y up), flipped to
    /// the page's y, turned by CharAngle, at the cursor.
    Matrix characterMatrix(const XLFont& font) const {
        const double em = fState.charSize / font.unitsPerEm;
        const Matrix shaped =
            Matrix{1, fState.shearY, fState.shearX, 1, 0, 0}.after(Matrix::scaling(em * fState.scaleX, em * fState.scaleY));
        return Matrix::translation(fState.cursor->x, fState.cursor->y)
            .after(Matrix::rotation(fState.charAngle))
            .after(Matrix::scaling(1, -1))
            .after(shaped);
    }

    /// Paints the character of `code`; answers its advance in the page's
    /// coordinates.
    std::optional<DevicePoint> trueTypeChar(const XLFont& font, uint16_t code) {
        std::optional<TrueTypeChar> character = trueTypeData(font, code);
        if (!character) {
            fail("code " + std::to_string(code) + " of " + fState.fontName + " without a glyph or a missing glyph");
            return std::nullopt;
        }
        if (!fillMetrics(font, *character)) {
            fail("a TrueType character without metrics");
            return std::nullopt;
        }
        const Matrix toPage = characterMatrix(font);
        std::optional<GlyphPlacement> placed = GlyphPlacement{0, *character->advance};
        if (character->outline.size() >= 10)
            placed = placement(font, *character);
        if (!placed) {
            fail("a composite whose metrics come from a component the font does not hold");
            return std::nullopt;
        }
        if (character->outline.size() >= 10)
            paintShifted(font, *character, toPage, placed->shift);
        return DevicePoint{toPage.a * placed->advance, toPage.b * placed->advance};
    }

    struct GlyphPlacement {
        double shift = 0;  // how far right of the glyph's own coordinates the origin puts it
        int advance = 0;
    };

    /// Where the origin puts the glyph, and its advance: its own left side
    /// bearing puts its leftmost point (xMin) that far right of the origin.
    /// A composite with a component flagged to lend it its metrics takes
    /// that component's bearing, leftmost point (at the component's offset)
    /// and advance instead, read as the TrueType rule reads a glyph's
    /// metrics: from the font's hmtx. A character's header speaks for its
    /// own glyph alone, so a font without hmtx lends a bearing and an
    /// advance of 0.
    static std::optional<GlyphPlacement> placement(const XLFont& font, const TrueTypeChar& character) {
        GlyphPlacement own{double(*character.leftSideBearing - signedBigEndian(character.outline, 2)),
                           *character.advance};
        if (signedBigEndian(character.outline, 0) >= 0)
            return own;
        const DecodedGlyph composite = decodeGlyph(character.outline);
        for (const DecodedGlyph::Component& component : composite.components) {
            if (!(component.flags & kUseMyMetrics) || !(component.flags & kArgsAreXYValues))
                continue;
            std::optional<TrueTypeChar> lender = glyphData(font, component.glyph);
            if (!lender || lender->outline.size() < 10)
                return std::nullopt;
            lender->leftSideBearing = 0;
            lender->advance = 0;
            fontMetrics(font, *lender);
            const int lenderShift = *lender->leftSideBearing - signedBigEndian(lender->outline, 2) - component.arg1;
            return GlyphPlacement{double(lenderShift), *lender->advance};
        }
        return own;
    }

    void paintShifted(const XLFont& font, const TrueTypeChar& character, const Matrix& toPage, double shift) {
        const double xMin = signedBigEndian(character.outline, 2) + shift, yMin = signedBigEndian(character.outline, 4);
        const double xMax = signedBigEndian(character.outline, 6) + shift, yMax = signedBigEndian(character.outline, 8);
        const Matrix toDevice = fState.ctm.after(toPage).after(Matrix::translation(shift, 0));
        PixelBox box = pixelsOf(fState.ctm.after(toPage), xMin, yMin, xMax, yMax);
        box = {box.left - 2, box.top - 2, box.right + 2, box.bottom + 2};
        const std::optional<std::pair<GreyPage, PixelBox>> mask = maskOver(box);
        if (!mask)
            return;
        auto [page, at] = *mask;
        const GlyphToDevice onMask{toDevice.a, toDevice.b, toDevice.c, toDevice.d, toDevice.e - at.left, toDevice.f - at.top};
        std::vector<std::vector<uint8_t>> held;
        const auto components = [&](unsigned glyph) -> std::span<const uint8_t> {
            const std::optional<TrueTypeChar> component = glyphData(font, glyph);
            if (!component) {
                fail("a component glyph " + std::to_string(glyph) + " the font does not hold");
                return {};
            }
            return component->outline;
        };
        if (!paintTrueTypeGlyph(character.outline, components, onMask, page))
            return fail("glyph " + std::to_string(character.glyph) + " whose outline does not read");
        layInk(page, at.left, at.top);
    }

    // A dash style of lengths, its offset, or a solid line again.
    void lineDash(const XLOp& op) {
        const std::vector<double> dashes = attrArray(op, xlattr::kLineDashStyle);
        if (!dashes.empty() && (dashes.size() > 20 || std::any_of(dashes.begin(), dashes.end(),
                                                                   [](double dash) { return dash < 0; })))
            return fail("a dash style of more than 20 lengths or a negative length");
        fState.lines.dashes = dashes;
        const std::vector<double> offset = attrArray(op, xlattr::kDashOffset);
        fState.lines.dashOffset = offset.empty() ? 0 : offset[0];
        if (dashes.empty() && attrArray(op, xlattr::kSolidLine).empty())
            fail("SetLineDash without a dash style or a solid line");
    }

    /// The pen's lines on the device: widths and lengths scale with the
    /// page transform, which the painter takes as the same both ways.
    StrokeStyle strokeStyle() const {
        const double scale = std::sqrt(std::abs(fState.ctm.a * fState.ctm.d - fState.ctm.b * fState.ctm.c));
        StrokeStyle style;
        style.width = fState.lines.width * scale;
        style.cap = static_cast<StrokeStyle::Cap>(std::clamp(fState.lines.cap, 0, 3));
        style.join = static_cast<StrokeStyle::Join>(std::clamp(fState.lines.join, 0, 3));
        style.miterLimit = fState.lines.miterLimit;
        for (const double dash : fState.lines.dashes)
            style.dashes.push_back(dash * scale);
        style.dashOffset = fState.lines.dashOffset * scale;
        return style;
    }

    /// Strokes each sub-path with the pen, over the path's box widened by
    /// the longest reach of a miter.
    void strokePath(const std::vector<DeviceContour>& lines, const std::vector<bool>& closed, PixelBox box) {
        const StrokeStyle style = strokeStyle();
        const int reach = static_cast<int>(std::ceil(std::max(style.width, 1.0) / 2 * std::max(style.miterLimit, 2.0))) + 2;
        const std::optional<std::pair<GreyPage, PixelBox>> mask =
            maskOver({box.left - reach, box.top - reach, box.right + reach, box.bottom + reach});
        if (!mask)
            return;
        auto [page, at] = *mask;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::vector<DevicePoint> points;
            for (const DevicePoint& point : lines[i])
                points.push_back({point.x - at.left, point.y - at.top});
            strokeLine(points, closed[i], style, page);
        }
        layInk(page, at.left, at.top, fState.pen);
    }

    /// A path on the device: its sub-paths flattened, which of them are
    /// closed, and the pixels around them.
    struct DevicePath {
        std::vector<DeviceContour> contours;
        std::vector<bool> closed;
        PixelBox box;
    };

    /// The path the operator at hand uses, on the device; nothing (and a
    /// fault) when it does not read.
    std::optional<DevicePath> devicePath() {
        if (!fPaths) {
            fPaths = readPaths(fOps);
            if (!fPaths->fault.empty() && fPaths->faultOp <= fAt) {
                fail("a path that does not read: " + fPaths->fault);
                return std::nullopt;
            }
        }
        const auto path = std::find_if(fPaths->paths.begin(), fPaths->paths.end(),
                                       [this](const XLPath& p) { return p.opIndex == fAt; });
        if (path == fPaths->paths.end()) {
            fail("a path the path reader did not reach");
            return std::nullopt;
        }
        DevicePath onDevice;
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        for (const XLSubPath& subPath : path->subPaths) {
            if (subPath.figureCode != 0 && subPath.figureCode != xlop::kRectanglePath) {
                fail("a figure other than a rectangle in a path");
                return std::nullopt;
            }
            onDevice.closed.push_back(subPath.closed || subPath.figureCode != 0);
            DeviceContour& contour = onDevice.contours.emplace_back();
            for (const XLFlatPoint& point : flatten(subPath)) {
                contour.push_back(fState.ctm.apply(point.x, point.y));
                x0 = std::min(x0, contour.back().x), y0 = std::min(y0, contour.back().y);
                x1 = std::max(x1, contour.back().x), y1 = std::max(y1, contour.back().y);
            }
        }
        onDevice.box = pixelsOf(Matrix{}, x0 - 1, y0 - 1, x1 + 1, y1 + 1);
        return onDevice;
    }

    void paintPath() {
        const std::optional<DevicePath> path = devicePath();
        if (!path)
            return;
        if (fState.brush.level)
            fillPath(path->contours, path->box);
        if (fState.pen.level)
            strokePath(path->contours, path->closed, path->box);
    }

    void fillPath(std::vector<DeviceContour> contours, PixelBox box) {
        const std::optional<std::pair<GreyPage, PixelBox>> mask = maskOver(box);
        if (!mask)
            return;
        auto [page, at] = *mask;
        for (DeviceContour& contour : contours)
            for (DevicePoint& point : contour)
                point = {point.x - at.left, point.y - at.top};
        fillContours(contours, fState.fillRule, page);
        layInk(page, at.left, at.top);
    }

    /// The grey level of pixel (x, y) of a decoded image.
    static std::optional<int> imageLevel(const XLImage& image, size_t x, size_t y) {
        static constexpr size_t kBits[] = {1, 4, 8};
        if (image.colorDepth > 2 || y >= image.rows.size())
            return std::nullopt;
        const size_t bits = kBits[image.colorDepth];
        const size_t samples = image.colorSpace == kRGBColorSpace && image.colorMapping != kIndexedMapping ? 3 : 1;
        const std::vector<uint8_t>& row = image.rows[y];
        const auto sample = [&](size_t index) -> std::optional<unsigned> {
            const size_t bit = index * bits;
            if (bit / 8 >= row.size())
                return std::nullopt;
            return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        };
        if (image.colorMapping == kIndexedMapping) {
            const std::optional<unsigned> index = sample(x);
            const size_t entry = image.colorSpace == kRGBColorSpace ? 3 : 1;
            if (!index || (*index + 1) * entry > image.paletteData.size())
                return std::nullopt;
            const uint8_t* colour = image.paletteData.data() + *index * entry;
            return entry == 3 ? static_cast<int>(std::lround(luminance(colour[0], colour[1], colour[2]))) : colour[0];
        }
        const unsigned top = (1u << bits) - 1;
        if (samples == 1) {
            const std::optional<unsigned> value = sample(x);
            return value ? std::optional(static_cast<int>(*value * 255 / top)) : std::nullopt;
        }
        const std::optional<unsigned> r = sample(3 * x), g = sample(3 * x + 1), b = sample(3 * x + 2);
        if (!r || !g || !b)
            return std::nullopt;
        return static_cast<int>(std::lround(luminance(*r, *g, *b) * 255 / top));
    }

    void image(const XLOp& op) {
        const XLImage* decoded = nextImage();
        if (!decoded)
            return;
        const XLImage& image = *decoded;
        const std::vector<double> destination = attrArray(op, xlattr::kDestinationSize);
        if (!image.fault.empty() || destination.size() != 2 || !fState.cursor || image.sourceWidth == 0 ||
            image.sourceHeight == 0)
            return fail("an image that does not decode or has no place: " + image.fault);
        const Matrix toDevice = fState.ctm.after(Matrix{destination[0] / image.sourceWidth, 0, 0,
                                                        destination[1] / image.sourceHeight, fState.cursor->x,
                                                        fState.cursor->y});
        const std::optional<Matrix> back = toDevice.inverse();
        const PixelBox box = pixelsOf(toDevice, 0, 0, image.sourceWidth, image.sourceHeight).meet(fState.clip);
        if (!back)
            return fail("an image the page transform flattens");
        const auto pattern = static_cast<uint8_t>(std::clamp(fState.brush.level.value_or(255), 0, 255));
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const DevicePoint cell = back->apply(x + 0.5, y + 0.5);
                if (cell.x < 0 || cell.y < 0 || cell.x >= image.sourceWidth || cell.y >= image.sourceHeight ||
                    maskedOut(x, y))
                    continue;
                const std::optional<int> level =
                    imageLevel(image, static_cast<size_t>(cell.x), static_cast<size_t>(cell.y));
                if (!level)
                    return fail("an image pixel that does not decode");
                if (fState.sourceTransparent && *level == 255)
                    continue;
                BYTE& pixel = fPage->pixels[static_cast<size_t>(y) * static_cast<size_t>(fPage->width) + static_cast<size_t>(x)];
                pixel = rop3(fState.rop, pattern, static_cast<uint8_t>(*level), pixel);
            }
        }
    }

    const std::vector<XLOp>& fOps;
    size_t fAt = 0;
    XLPaintedPages fDone;
    double fUnitsPerInch = 600;
    std::optional<GreyPage> fPage;
    PixelBox fPrintable;
    GraphicsState fState;
    std::vector<GraphicsState> fSaved;
    std::map<std::string, XLFont> fFonts;
    std::string fHeaderOf, fCharsOf;
    std::vector<uint8_t> fHeader;
    std::optional<XLPathReading> fPaths;
    std::optional<std::vector<XLImage>> fImages;
    size_t fNextImage = 0;
    std::map<int, size_t> fPatterns;  // each pattern's last definition among the images
};

}  // namespace

XLPaintedPages paintXLPages(const std::vector<XLOp>& ops) {
    return PagePainter(ops).paint();
}

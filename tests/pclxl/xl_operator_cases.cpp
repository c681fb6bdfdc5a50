#include "tests/pclxl/xl_operator_cases.h"

#include <array>

#include "pclxl/xl_font_operators.h"
#include "pclxl/xl_graphics_state_operators.h"
#include "pclxl/xl_image_operators.h"
#include "pclxl/xl_paint_operators.h"
#include "pclxl/xl_path_operators.h"
#include "pclxl/xl_raw_writers.h"
#include "pclxl/xl_scan_lines.h"
#include "pclxl/xl_session_operators.h"
#include "pclxl/xl_text_operators.h"
#include "pclxl/xl_value_writers.h"
#include "pclxl/xl_vendor_operators.h"

uint8_t Rand::u8() { return static_cast<uint8_t>(fGen()); }
uint16_t Rand::u16() { return static_cast<uint16_t>(fGen()); }
int16_t Rand::s16() { return static_cast<int16_t>(fGen()); }
uint32_t Rand::u32() { return fGen(); }
int32_t Rand::s32() { return static_cast<int32_t>(fGen()); }
float Rand::r32() { return std::uniform_real_distribution<float>(-1e6f, 1e6f)(fGen); }
size_t Rand::below(size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(fGen); }

std::vector<uint8_t> Rand::bytes(size_t maxLength) {
    std::vector<uint8_t> out(below(maxLength + 1));
    for (uint8_t& b : out)
        b = u8();
    return out;
}

namespace {

using Cases = std::vector<OperatorCase>;
using Elements = std::vector<double>;

// Tags of the protocol's data types.
constexpr uint8_t kUByte = 0xC0, kUInt16 = 0xC1, kUInt32 = 0xC2, kSInt16 = 0xC3, kReal32 = 0xC5;
constexpr uint8_t kUByteArray = 0xC8, kUInt16Array = 0xC9, kSInt16Array = 0xCB,
                  kReal32Array = 0xCD;
constexpr uint8_t kUInt16XY = 0xD1, kUInt32XY = 0xD2, kSInt32XY = 0xD4, kReal32XY = 0xD5;

XLAttr attr(uint8_t id, uint8_t tag, Elements elements) {
    return {id, {tag, std::move(elements)}};
}

template <class T>
Elements elementsOf(const std::vector<T>& values) {
    return Elements(values.begin(), values.end());
}

XLOp op(uint8_t code, std::vector<XLAttr> attributes = {}) {
    return {code, std::move(attributes), false, {}};
}

XLOp opWithData(uint8_t code, std::vector<XLAttr> attributes, std::vector<uint8_t> data) {
    return {code, std::move(attributes), true, std::move(data)};
}

// --- coordinate variants -------------------------------------------------

template <class T>
struct Coord;
template <>
struct Coord<int16_t> {
    static constexpr uint8_t xy = 0xD3, box = 0xE3;
    static int16_t draw(Rand& r) { return r.s16(); }
};
template <>
struct Coord<uint16_t> {
    static constexpr uint8_t xy = 0xD1, box = 0xE1;
    static uint16_t draw(Rand& r) { return r.u16(); }
};
template <>
struct Coord<int32_t> {
    static constexpr uint8_t xy = 0xD4, box = 0xE4;
    static int32_t draw(Rand& r) { return r.s32(); }
};
template <>
struct Coord<uint32_t> {
    static constexpr uint8_t xy = 0xD2, box = 0xE2;
    static uint32_t draw(Rand& r) { return r.u32(); }
};
template <>
struct Coord<float> {
    static constexpr uint8_t xy = 0xD5, box = 0xE5;
    static float draw(Rand& r) { return r.r32(); }
};

template <class T>
XLPoint<T> drawPoint(Rand& r) {
    return {Coord<T>::draw(r), Coord<T>::draw(r)};
}

template <class T>
XLBox<T> drawBox(Rand& r) {
    return {Coord<T>::draw(r), Coord<T>::draw(r), Coord<T>::draw(r), Coord<T>::draw(r)};
}

template <class T>
XLAttr pointAttr(uint8_t id, XLPoint<T> p) {
    return attr(id, Coord<T>::xy, {double(p.x), double(p.y)});
}

template <class T>
XLAttr boxAttr(uint8_t id, XLBox<T> b) {
    return attr(id, Coord<T>::box, {double(b.left), double(b.top), double(b.right), double(b.bottom)});
}

template <class T, class RR, class RRP>
struct CoordFunctions {
    const char* suffix;
    void (*arcPath)(XLStream*, XLBox<T>, XLPoint<T>, XLPoint<T>, uint8_t);
    std::array<void (*)(XLStream*, XLPoint<T>, XLPoint<T>, XLPoint<T>), 2> curves;
    std::array<void (*)(XLStream*, XLBox<T>, XLPoint<T>, XLPoint<T>), 4> arcs;
    std::array<void (*)(XLStream*, XLBox<T>), 4> boxes;
    std::array<void (*)(XLStream*, XLPoint<T>), 5> points;
    void (*roundRectangle)(XLStream*, XLBox<T>, XLPoint<RR>);
    void (*roundRectanglePath)(XLStream*, XLBox<T>, XLPoint<RRP>);
    void (*setClipRectangle)(XLStream*, XLBox<T>, uint8_t);
};

// Operator codes and attribute ids in the order of CoordFunctions' arrays.
constexpr std::array<uint8_t, 2> kCurveCodes = {0x93, 0x95};
constexpr std::array<uint8_t, 4> kArcCodes = {0x96, 0x97, 0x9E, 0x9F};
constexpr std::array<uint8_t, 4> kBoxCodes = {0x98, 0x99, 0xA0, 0xA1};
constexpr std::array<std::pair<uint8_t, uint8_t>, 5> kPointCodes = {
    {{0x9B, 0x45}, {0x9D, 0x45}, {0x6B, 0x4C}, {0x6C, 0x4C}, {0x75, 0x2A}}};

template <class T, class RR, class RRP>
void addCoordinateCases(Cases& cases, const CoordFunctions<T, RR, RRP>& f) {
    const std::string suffix = f.suffix;
    cases.push_back({"ArcPath" + suffix, [fn = f.arcPath](Rand& r) {
        const auto box = drawBox<T>(r);
        const auto start = drawPoint<T>(r), end = drawPoint<T>(r);
        const uint8_t direction = r.u8();
        return OperatorSample{[=](XLStream* s) { fn(s, box, start, end, direction); },
                              op(0x91, {boxAttr(0x42, box), pointAttr(0x4F, start),
                                        pointAttr(0x45, end), attr(0x41, kUByte, {double(direction)})})};
    }});
    for (size_t i = 0; i < f.curves.size(); ++i)
        cases.push_back({"Curve" + std::to_string(i) + suffix, [fn = f.curves[i], code = kCurveCodes[i]](Rand& r) {
            const auto c1 = drawPoint<T>(r), c2 = drawPoint<T>(r), end = drawPoint<T>(r);
            return OperatorSample{[=](XLStream* s) { fn(s, c1, c2, end); },
                                  op(code, {pointAttr(0x51, c1), pointAttr(0x52, c2), pointAttr(0x45, end)})};
        }});
    for (size_t i = 0; i < f.arcs.size(); ++i)
        cases.push_back({"Arc" + std::to_string(i) + suffix, [fn = f.arcs[i], code = kArcCodes[i]](Rand& r) {
            const auto box = drawBox<T>(r);
            const auto start = drawPoint<T>(r), end = drawPoint<T>(r);
            return OperatorSample{[=](XLStream* s) { fn(s, box, start, end); },
                                  op(code, {boxAttr(0x42, box), pointAttr(0x4F, start), pointAttr(0x45, end)})};
        }});
    for (size_t i = 0; i < f.boxes.size(); ++i)
        cases.push_back({"Box" + std::to_string(i) + suffix, [fn = f.boxes[i], code = kBoxCodes[i]](Rand& r) {
            const auto box = drawBox<T>(r);
            return OperatorSample{[=](XLStream* s) { fn(s, box); }, op(code, {boxAttr(0x42, box)})};
        }});
    for (size_t i = 0; i < f.points.size(); ++i)
        cases.push_back({"Point" + std::to_string(i) + suffix, [fn = f.points[i], codes = kPointCodes[i]](Rand& r) {
            const auto point = drawPoint<T>(r);
            return OperatorSample{[=](XLStream* s) { fn(s, point); },
                                  op(codes.first, {pointAttr(codes.second, point)})};
        }});
    cases.push_back({"RoundRectangle" + suffix, [fn = f.roundRectangle](Rand& r) {
        const auto box = drawBox<T>(r);
        const auto ellipse = drawPoint<RR>(r);
        return OperatorSample{[=](XLStream* s) { fn(s, box, ellipse); },
                              op(0xA2, {boxAttr(0x42, box), pointAttr(0x44, ellipse)})};
    }});
    cases.push_back({"RoundRectanglePath" + suffix, [fn = f.roundRectanglePath](Rand& r) {
        const auto box = drawBox<T>(r);
        const auto ellipse = drawPoint<RRP>(r);
        return OperatorSample{[=](XLStream* s) { fn(s, box, ellipse); },
                              op(0xA3, {boxAttr(0x42, box), pointAttr(0x44, ellipse)})};
    }});
    cases.push_back({"SetClipRectangle" + suffix, [fn = f.setClipRectangle](Rand& r) {
        const auto box = drawBox<T>(r);
        const uint8_t region = r.u8();
        return OperatorSample{[=](XLStream* s) { fn(s, box, region); },
                              op(0x68, {boxAttr(0x42, box), attr(0x53, kUByte, {double(region)})})};
    }});
}

void addAllCoordinateCases(Cases& cases) {
    addCoordinateCases(cases, CoordFunctions<int16_t, uint16_t, uint16_t>{
        "S16", xlArcPathS16, {xlBezierPathS16, xlBezierRelPathS16},
        {xlChordS16, xlChordPathS16, xlPieS16, xlPiePathS16},
        {xlEllipseS16, xlEllipsePathS16, xlRectangleS16, xlRectanglePathS16},
        {xlLinePathS16, xlLineRelPathS16, xlSetCursorS16, xlSetCursorRelS16, xlSetPageOriginS16},
        xlRoundRectangleS16, xlRoundRectanglePathS16, xlSetClipRectangleS16});
    addCoordinateCases(cases, CoordFunctions<uint16_t, uint16_t, uint16_t>{
        "U16", xlArcPathU16, {xlBezierPathU16, xlBezierRelPathU16},
        {xlChordU16, xlChordPathU16, xlPieU16, xlPiePathU16},
        {xlEllipseU16, xlEllipsePathU16, xlRectangleU16, xlRectanglePathU16},
        {xlLinePathU16, xlLineRelPathU16, xlSetCursorU16, xlSetCursorRelU16, xlSetPageOriginU16},
        xlRoundRectangleU16, xlRoundRectanglePathU16, xlSetClipRectangleU16});
    addCoordinateCases(cases, CoordFunctions<int32_t, uint32_t, int32_t>{
        "S32", xlArcPathS32, {xlBezierPathS32, xlBezierRelPathS32},
        {xlChordS32, xlChordPathS32, xlPieS32, xlPiePathS32},
        {xlEllipseS32, xlEllipsePathS32, xlRectangleS32, xlRectanglePathS32},
        {xlLinePathS32, xlLineRelPathS32, xlSetCursorS32, xlSetCursorRelS32, xlSetPageOriginS32},
        xlRoundRectangleS32, xlRoundRectanglePathS32, xlSetClipRectangleS32});
    addCoordinateCases(cases, CoordFunctions<float, float, float>{
        "R32", xlArcPathR32, {xlBezierPathR32, xlBezierRelPathR32},
        {xlChordR32, xlChordPathR32, xlPieR32, xlPiePathR32},
        {xlEllipseR32, xlEllipsePathR32, xlRectangleR32, xlRectanglePathR32},
        {xlLinePathR32, xlLineRelPathR32, xlSetCursorR32, xlSetCursorRelR32, xlSetPageOriginR32},
        xlRoundRectangleR32, xlRoundRectanglePathR32, xlSetClipRectangleR32});
}

// --- operators without attributes, and with one scalar -------------------

void addBareCases(Cases& cases) {
    const std::vector<std::pair<void (*)(XLStream*), uint8_t>> bare = {
        {xlEndSession, 0x42}, {xlEndPage, 0x44}, {xlCloseDataSource, 0x49},
        {xlEndFontHeader, 0x51}, {xlEndChar, 0x54}, {xlEndStream, 0x5D}, {xlPopGS, 0x60},
        {xlPushGS, 0x61}, {xlSetClipToPage, 0x69}, {xlSetPageDefaultCTM, 0x74},
        {xlSetPathToClip, 0x80}, {xlCloseSubPath, 0x84}, {xlNewPath, 0x85},
        {xlPaintPath, 0x86}, {xlEndImage, 0xB2}, {xlEndRastPattern, 0xB5},
        {xlBeginScan, 0xB6}, {xlEndScan, 0xB8}, {xlSetLineDashSolid, 0x70},
        {xlSetBrushSourceNull, 0x63}, {xlSetPenSourceNull, 0x79}};
    // Bindings are captured through initializers throughout: clang before
    // 16 cannot capture a structured binding by name.
    for (const auto& [fn, code] : bare) {
        std::vector<XLAttr> attributes;
        if (fn == xlSetLineDashSolid)
            attributes = {attr(0x4E, kUByte, {0})};
        if (fn == xlSetBrushSourceNull)
            attributes = {attr(0x04, kUByte, {0})};
        if (fn == xlSetPenSourceNull)
            attributes = {attr(0x05, kUByte, {0})};
        cases.push_back({"Bare" + std::to_string(code), [fn = fn, expected = op(code, attributes)](Rand&) {
            return OperatorSample{[fn](XLStream* s) { fn(s); }, expected};
        }});
    }
}

template <class V>
void addScalarCases(Cases& cases, uint8_t tag, V (Rand::*draw)(),
                    std::vector<std::tuple<void (*)(XLStream*, V), uint8_t, uint8_t>> list) {
    for (const auto& [fn, code, id] : list)
        cases.push_back({"Scalar" + std::to_string(code) + "." + std::to_string(id),
                         [fn = fn, code = code, id = id, tag, draw](Rand& r) {
            const V value = (r.*draw)();
            return OperatorSample{[=](XLStream* s) { fn(s, value); },
                                  op(code, {attr(id, tag, {double(value)})})};
        }});
}

void addAllScalarCases(Cases& cases) {
    addScalarCases<uint8_t>(cases, kUByte, &Rand::u8, {
        {xlEndPageSource, 0x44, 0x26}, {xlOpenDataSource, 0x48, 0x88},
        {xlSetCharAttributes, 0x56, 0xAD}, {xlSetClipReplace, 0x62, 0x53},
        {xlSetClipIntersect, 0x67, 0x53}, {xlSetClipMode, 0x7F, 0x54},
        {xlSetColorSpace, 0x6A, 0x03}, {xlSetHalftoneMethodDevice, 0x6D, 0x21},
        {xlSetFillMode, 0x6E, 0x46}, {xlSetLineCap, 0x71, 0x47}, {xlSetLineJoin, 0x72, 0x48},
        {xlSetPaintTxMode, 0x78, 0x2D}, {xlSetSourceTxMode, 0x7C, 0x2D},
        {xlSetROP, 0x7B, 0x2C}, {xlSetColorTreatment, 0x58, 0x78},
        {xlSetNeutralAxisText, 0x7E, 0x1E}, {xlSetNeutralAxisVector, 0x7E, 0x1F},
        {xlSetNeutralAxisRaster, 0x7E, 0x20}, {xlSetNeutralAxisAll, 0x7E, 0x1D},
        {xlSetColorTrapping, 0x92, 0x1D}, {xlSetBrushSourceGrayByte, 0x63, 0x09},
        {xlSetPenSourceGrayByte, 0x79, 0x09}});
    addScalarCases<uint16_t>(cases, kUInt16, &Rand::u16, {
        {xlEndPageCopies, 0x44, 0x31}, {xlReadFontHeader, 0x50, 0xA7},
        {xlSetMiterLimitU16, 0x73, 0x49}, {xlSetPenWidthU16, 0x7A, 0x4B}});
    addScalarCases<int16_t>(cases, kSInt16, &Rand::s16, {
        {xlSetCharAngleS16, 0x64, 0xA1}, {xlSetPageRotationS16, 0x76, 0x29},
        {xlSetBrushSourcePattern, 0x63, 0x08}, {xlSetPenSourcePattern, 0x79, 0x08}});
    addScalarCases<uint32_t>(cases, kUInt32, &Rand::u32, {
        {xlReadStream, 0x5C, 0x8C}, {xlExecStream, 0x5E, 0x8C}, {xlRemoveStream, 0x5F, 0x8C}});
    addScalarCases<float>(cases, kReal32, &Rand::r32, {
        {xlSetCharAngleR32, 0x64, 0xA1}, {xlSetPageRotationR32, 0x76, 0x29},
        {xlSetCharBoldValue, 0x7D, 0xB1}, {xlSetMiterLimitR32, 0x73, 0x49},
        {xlSetPenWidthR32, 0x7A, 0x4B}, {xlSetBrushSourceGray, 0x63, 0x09},
        {xlSetPenSourceGray, 0x79, 0x09}});
}

// Operators whose one attribute is a ubyte_array.
void addByteArrayCases(Cases& cases) {
    const std::vector<std::tuple<void (*)(XLStream*, const uint8_t*, size_t), uint8_t, uint8_t>> list = {
        {xlComment, 0x47, 0x81}, {xlEchoComment, 0x4A, 0x81}, {xlQuery, 0x4B, 0x8A},
        {xlBeginChar, 0x52, 0xA8}, {xlRemoveFont, 0x55, 0xA8}, {xlBeginStream, 0x5B, 0x8B},
        {xlSetCharSubMode, 0x81, 0xAC}};
    for (const auto& [fn, code, id] : list)
        cases.push_back({"Bytes" + std::to_string(code), [fn = fn, code = code, id = id](Rand& r) {
            const std::vector<uint8_t> bytes = r.bytes(300);
            return OperatorSample{[=](XLStream* s) { fn(s, bytes.data(), bytes.size()); },
                                  op(code, {attr(id, kUByteArray, elementsOf(bytes))})};
        }});
}

// --- session, page, fonts --------------------------------------------------

void addSessionCases(Cases& cases) {
    cases.push_back({"BeginSession", [](Rand& r) {
        const uint16_t x = r.u16(), y = r.u16();
        const uint8_t m = r.u8();
        return OperatorSample{[=](XLStream* s) { xlBeginSession(s, x, y, m); },
                              op(0x41, {attr(0x89, kUInt16XY, {double(x), double(y)}),
                                        attr(0x86, kUByte, {double(m)})})};
    }});
    cases.push_back({"BeginSessionErrorReport", [](Rand& r) {
        const uint16_t x = r.u16(), y = r.u16();
        const uint8_t m = r.u8(), e = r.u8();
        return OperatorSample{[=](XLStream* s) { xlBeginSessionErrorReport(s, x, y, m, e); },
                              op(0x41, {attr(0x89, kUInt16XY, {double(x), double(y)}),
                                        attr(0x86, kUByte, {double(m)}),
                                        attr(0x8F, kUByte, {double(e)})})};
    }});
    cases.push_back({"EndPageCopiesSource", [](Rand& r) {
        const uint16_t copies = r.u16();
        const uint8_t source = r.u8();
        return OperatorSample{[=](XLStream* s) { xlEndPageCopiesSource(s, copies, source); },
                              op(0x44, {attr(0x31, kUInt16, {double(copies)}),
                                        attr(0x26, kUByte, {double(source)})})};
    }});
    cases.push_back({"OpenDataSourceDataOrg", [](Rand& r) {
        const uint8_t type = r.u8(), org = r.u8();
        return OperatorSample{[=](XLStream* s) { xlOpenDataSourceDataOrg(s, type, org); },
                              op(0x48, {attr(0x88, kUByte, {double(type)}),
                                        attr(0x82, kUByte, {double(org)})})};
    }});
    cases.push_back({"PassThrough", [](Rand& r) {
        const std::vector<uint8_t> data = r.bytes(400);
        return OperatorSample{[=](XLStream* s) { xlPassThrough(s, data.data(), data.size()); },
                              opWithData(0xBF, {}, data)};
    }});
}

void addPageCases(Cases& cases) {
    cases.push_back({"BeginPage", [](Rand& r) {
        const uint8_t o = r.u8(), size = r.u8();
        return OperatorSample{[=](XLStream* s) { xlBeginPage(s, o, size); },
                              op(0x43, {attr(0x28, kUByte, {double(o)}), attr(0x25, kUByte, {double(size)})})};
    }});
    cases.push_back({"BeginPageSource", [](Rand& r) {
        const uint8_t o = r.u8(), size = r.u8(), source = r.u8();
        return OperatorSample{[=](XLStream* s) { xlBeginPageSource(s, o, size, source); },
                              op(0x43, {attr(0x28, kUByte, {double(o)}), attr(0x25, kUByte, {double(size)}),
                                        attr(0x26, kUByte, {double(source)})})};
    }});
    cases.push_back({"BeginPageTypeSource", [](Rand& r) {
        const uint8_t o = r.u8(), size = r.u8(), source = r.u8();
        const std::vector<uint8_t> type = r.bytes(20);
        return OperatorSample{
            [=](XLStream* s) { xlBeginPageTypeSource(s, o, size, type.data(), type.size(), source); },
            op(0x43, {attr(0x28, kUByte, {double(o)}), attr(0x25, kUByte, {double(size)}),
                      attr(0x27, kUByteArray, elementsOf(type)), attr(0x26, kUByte, {double(source)})})};
    }});
    cases.push_back({"BeginPageCustom", [](Rand& r) {
        const uint8_t o = r.u8(), units = r.u8();
        const uint16_t w = r.u16(), h = r.u16();
        return OperatorSample{[=](XLStream* s) { xlBeginPageCustom(s, o, w, h, units); },
                              op(0x43, {attr(0x28, kUByte, {double(o)}), attr(0x2F, kUInt16XY, {double(w), double(h)}),
                                        attr(0x30, kUByte, {double(units)})})};
    }});
    cases.push_back({"BeginPageCustomSource", [](Rand& r) {
        const uint8_t o = r.u8(), units = r.u8(), source = r.u8();
        const uint16_t w = r.u16(), h = r.u16();
        return OperatorSample{[=](XLStream* s) { xlBeginPageCustomSource(s, o, w, h, units, source); },
                              op(0x43, {attr(0x28, kUByte, {double(o)}), attr(0x2F, kUInt16XY, {double(w), double(h)}),
                                        attr(0x30, kUByte, {double(units)}), attr(0x26, kUByte, {double(source)})})};
    }});
    cases.push_back({"BeginPageCustomTypeSource", [](Rand& r) {
        const uint8_t o = r.u8(), units = r.u8(), source = r.u8();
        const uint16_t w = r.u16(), h = r.u16();
        const std::vector<uint8_t> type = r.bytes(20);
        return OperatorSample{
            [=](XLStream* s) { xlBeginPageCustomTypeSource(s, o, w, h, units, type.data(), type.size(), source); },
            op(0x43, {attr(0x28, kUByte, {double(o)}), attr(0x2F, kUInt16XY, {double(w), double(h)}),
                      attr(0x30, kUByte, {double(units)}), attr(0x27, kUByteArray, elementsOf(type)),
                      attr(0x26, kUByte, {double(source)})})};
    }});
}

void addFontCases(Cases& cases) {
    cases.push_back({"BeginFontHeader", [](Rand& r) {
        const std::vector<uint8_t> name = r.bytes(20);
        const uint8_t format = r.u8();
        return OperatorSample{[=](XLStream* s) { xlBeginFontHeader(s, name.data(), name.size(), format); },
                              op(0x4F, {attr(0xA8, kUByteArray, elementsOf(name)), attr(0xA9, kUByte, {double(format)})})};
    }});
    cases.push_back({"ReadChar", [](Rand& r) {
        const uint16_t code = r.u16();
        const uint32_t size = r.u32();
        return OperatorSample{[=](XLStream* s) { xlReadChar(s, code, size); },
                              op(0x53, {attr(0xA2, kUInt16, {double(code)}), attr(0xA3, kUInt32, {double(size)})})};
    }});
    cases.push_back({"SetFont", [](Rand& r) {
        const std::vector<uint8_t> name = r.bytes(20);
        const float size = r.r32();
        const uint16_t symbols = r.u16();
        return OperatorSample{[=](XLStream* s) { xlSetFont(s, name.data(), name.size(), size, symbols); },
                              op(0x6F, {attr(0xA8, kUByteArray, elementsOf(name)), attr(0xA6, kReal32, {double(size)}),
                                        attr(0xAA, kUInt16, {double(symbols)})})};
    }});
    cases.push_back({"SetCharScale", [](Rand& r) {
        const float x = r.r32(), y = r.r32();
        return OperatorSample{[=](XLStream* s) { xlSetCharScale(s, x, y); },
                              op(0x65, {attr(0xA4, kReal32XY, {double(x), double(y)})})};
    }});
    cases.push_back({"SetCharShearS16", [](Rand& r) {
        const int16_t x = r.s16(), y = r.s16();
        return OperatorSample{[=](XLStream* s) { xlSetCharShearS16(s, x, y); },
                              op(0x66, {attr(0xA5, 0xD3, {double(x), double(y)})})};
    }});
    cases.push_back({"SetCharShearR32", [](Rand& r) {
        const float x = r.r32(), y = r.r32();
        return OperatorSample{[=](XLStream* s) { xlSetCharShearR32(s, x, y); },
                              op(0x66, {attr(0xA5, kReal32XY, {double(x), double(y)})})};
    }});
    cases.push_back({"SetPageScale", [](Rand& r) {
        const float x = r.r32(), y = r.r32();
        return OperatorSample{[=](XLStream* s) { xlSetPageScale(s, x, y); },
                              op(0x77, {attr(0x2B, kReal32XY, {double(x), double(y)})})};
    }});
}

// --- text ------------------------------------------------------------------

// Spacing drawn small (all in 0-255) or wide, so both array kinds come up.
std::vector<int16_t> drawSpacing(Rand& r, size_t count) {
    const bool small = r.below(2) == 0;
    std::vector<int16_t> spacing(count);
    for (int16_t& v : spacing)
        v = small ? static_cast<int16_t>(r.u8()) : r.s16();
    return spacing;
}

XLAttr loneSpacingAttr(uint8_t id, const std::vector<int16_t>& spacing) {
    for (const int16_t v : spacing)
        if (v < 0 || v > 255)
            return attr(id, kSInt16Array, elementsOf(spacing));
    return attr(id, kUByteArray, elementsOf(spacing));
}

template <class Code>
struct TextFunctions {
    void (*plain)(XLStream*, const Code*, size_t);
    void (*x)(XLStream*, const Code*, const int16_t*, size_t);
    void (*y)(XLStream*, const Code*, const int16_t*, size_t);
    void (*xy)(XLStream*, const Code*, const int16_t*, const int16_t*, size_t);
};

template <class Code>
void addTextCases(Cases& cases, const std::string& name, uint8_t code, uint8_t textTag,
                  TextFunctions<Code> f) {
    auto drawText = [](Rand& r) {
        std::vector<Code> text(r.below(40));
        for (Code& c : text)
            c = static_cast<Code>(r.u16());
        return text;
    };
    cases.push_back({name, [=](Rand& r) {
        const auto text = drawText(r);
        return OperatorSample{[=](XLStream* s) { f.plain(s, text.data(), text.size()); },
                              op(code, {attr(0xAB, textTag, elementsOf(text))})};
    }});
    for (const uint8_t id : {uint8_t{0xAF}, uint8_t{0xB0}})
        cases.push_back({name + (id == 0xAF ? "X" : "Y"), [=](Rand& r) {
            const auto text = drawText(r);
            const auto spacing = drawSpacing(r, text.size());
            const auto fn = id == 0xAF ? f.x : f.y;
            return OperatorSample{[=](XLStream* s) { fn(s, text.data(), spacing.data(), text.size()); },
                                  op(code, {attr(0xAB, textTag, elementsOf(text)), loneSpacingAttr(id, spacing)})};
        }});
    cases.push_back({name + "XY", [=](Rand& r) {
        const auto text = drawText(r);
        const auto x = drawSpacing(r, text.size()), y = drawSpacing(r, text.size());
        return OperatorSample{[=](XLStream* s) { f.xy(s, text.data(), x.data(), y.data(), text.size()); },
                              op(code, {attr(0xAB, textTag, elementsOf(text)), attr(0xAF, kSInt16Array, elementsOf(x)),
                                        attr(0xB0, kSInt16Array, elementsOf(y))})};
    }});
}

void addAllTextCases(Cases& cases) {
    addTextCases<uint8_t>(cases, "Text", 0xA8, kUByteArray, {xlText, xlTextX, xlTextY, xlTextXY});
    addTextCases<uint16_t>(cases, "TextWide", 0xA8, kUInt16Array,
                           {xlTextWide, xlTextWideX, xlTextWideY, xlTextWideXY});
    addTextCases<uint8_t>(cases, "TextPath", 0xA9, kUByteArray,
                          {xlTextPath, xlTextPathX, xlTextPathY, xlTextPathXY});
    addTextCases<uint16_t>(cases, "TextPathWide", 0xA9, kUInt16Array,
                           {xlTextPathWide, xlTextPathWideX, xlTextPathWideY, xlTextPathWideXY});
}

// --- paint -----------------------------------------------------------------

struct SourceFunctions {
    uint8_t code;
    void (*patternSize)(XLStream*, uint16_t, uint16_t, int16_t);
    void (*rgb)(XLStream*, const float[3]);
    void (*rgbBytes)(XLStream*, const uint8_t[3]);
    void (*primary)(XLStream*, uint8_t, const uint8_t*, size_t);
};

void addSourceCases(Cases& cases, const std::string& name, SourceFunctions f) {
    cases.push_back({name + "PatternSize", [f](Rand& r) {
        const uint16_t w = r.u16(), h = r.u16();
        const int16_t id = r.s16();
        return OperatorSample{[=](XLStream* s) { f.patternSize(s, w, h, id); },
                              op(f.code, {attr(0x0D, kUInt16XY, {double(w), double(h)}), attr(0x08, kSInt16, {double(id)})})};
    }});
    cases.push_back({name + "RGB", [f](Rand& r) {
        const std::array<float, 3> rgb = {r.r32(), r.r32(), r.r32()};
        return OperatorSample{[=](XLStream* s) { f.rgb(s, rgb.data()); },
                              op(f.code, {attr(0x0B, kReal32Array, {rgb[0], rgb[1], rgb[2]})})};
    }});
    cases.push_back({name + "RGBByte", [f](Rand& r) {
        const std::array<uint8_t, 3> rgb = {r.u8(), r.u8(), r.u8()};
        return OperatorSample{[=](XLStream* s) { f.rgbBytes(s, rgb.data()); },
                              op(f.code, {attr(0x0B, kUByteArray, {double(rgb[0]), double(rgb[1]), double(rgb[2])})})};
    }});
    cases.push_back({name + "Primary", [f](Rand& r) {
        const uint8_t depth = r.u8();
        const std::vector<uint8_t> primaries = r.bytes(4);
        return OperatorSample{[=](XLStream* s) { f.primary(s, depth, primaries.data(), primaries.size()); },
                              op(f.code, {attr(0x0F, kUByte, {double(depth)}), attr(0x0E, kUByteArray, elementsOf(primaries))})};
    }});
}

std::vector<float> drawReals(Rand& r, size_t count) {
    std::vector<float> values(count);
    for (float& v : values)
        v = r.r32();
    return values;
}

void addPaintCases(Cases& cases) {
    addSourceCases(cases, "Brush", {0x63, xlSetBrushSourcePatternSize, xlSetBrushSourceRGB,
                                    xlSetBrushSourceRGBByte, xlSetBrushSourcePrimary});
    addSourceCases(cases, "Pen", {0x79, xlSetPenSourcePatternSize, xlSetPenSourceRGB,
                                  xlSetPenSourceRGBByte, xlSetPenSourcePrimary});
    cases.push_back({"SetColorSpacePalette", [](Rand& r) {
        const uint8_t space = r.u8(), depth = r.u8();
        const std::vector<uint8_t> palette = r.bytes(768);
        return OperatorSample{[=](XLStream* s) { xlSetColorSpacePalette(s, space, depth, palette.data(), palette.size()); },
                              op(0x6A, {attr(0x03, kUByte, {double(space)}), attr(0x02, kUByte, {double(depth)}),
                                        attr(0x06, kUByteArray, elementsOf(palette))})};
    }});
    cases.push_back({"SetColorSpaceColorimetric", [](Rand& r) {
        const uint8_t space = r.u8();
        const auto xy = drawReals(r, 6), white = drawReals(r, 2), minMax = drawReals(r, 6), gamma = drawReals(r, 6);
        return OperatorSample{
            [=](XLStream* s) { xlSetColorSpaceColorimetric(s, space, xy.data(), white.data(), minMax.data(), gamma.data()); },
            op(0x6A, {attr(0x11, kUByte, {double(space)}), attr(0x12, kReal32Array, elementsOf(xy)),
                      attr(0x13, kReal32Array, elementsOf(white)), attr(0x14, kReal32Array, elementsOf(minMax)),
                      attr(0x15, kReal32Array, elementsOf(gamma))})};
    }});
    using Three = void (*)(XLStream*, uint8_t, uint8_t, uint8_t);
    for (const auto& [fn, code] : {std::pair<Three, uint8_t>{xlSetHalftoneMethodObjects, 0x6D},
                                   {xlSetNeutralAxis, 0x7E}, {xlSetAdaptiveHalftoning, 0x94}})
        cases.push_back({"Objects" + std::to_string(code), [fn = fn, code = code](Rand& r) {
            const uint8_t t = r.u8(), v = r.u8(), ra = r.u8();
            return OperatorSample{[=](XLStream* s) { fn(s, t, v, ra); },
                                  op(code, {attr(0x1E, kUByte, {double(t)}), attr(0x1F, kUByte, {double(v)}),
                                            attr(0x20, kUByte, {double(ra)})})};
        }});
    cases.push_back({"SetHalftoneMethodObjectsOrigin", [](Rand& r) {
        const uint8_t t = r.u8(), v = r.u8(), ra = r.u8();
        const uint16_t x = r.u16(), y = r.u16();
        return OperatorSample{[=](XLStream* s) { xlSetHalftoneMethodObjectsOrigin(s, t, v, ra, x, y); },
                              op(0x6D, {attr(0x1E, kUByte, {double(t)}), attr(0x1F, kUByte, {double(v)}),
                                        attr(0x20, kUByte, {double(ra)}), attr(0x23, kUInt16XY, {double(x), double(y)})})};
    }});
    cases.push_back({"SetHalftoneMethodDither", [](Rand& r) {
        const uint16_t w = r.u16(), h = r.u16();
        const uint8_t depth = r.u8(), type = r.u8();
        return OperatorSample{[=](XLStream* s) { xlSetHalftoneMethodDither(s, w, h, depth, type); },
                              op(0x6D, {attr(0x32, kUInt16XY, {double(w), double(h)}), attr(0x33, kUByte, {double(depth)}),
                                        attr(0x22, kUByte, {double(type)})})};
    }});
    cases.push_back({"SetHalftoneMethodDitherOrigin", [](Rand& r) {
        const uint16_t w = r.u16(), h = r.u16(), x = r.u16(), y = r.u16();
        const uint8_t depth = r.u8(), type = r.u8();
        return OperatorSample{[=](XLStream* s) { xlSetHalftoneMethodDitherOrigin(s, w, h, depth, type, x, y); },
                              op(0x6D, {attr(0x32, kUInt16XY, {double(w), double(h)}), attr(0x33, kUByte, {double(depth)}),
                                        attr(0x22, kUByte, {double(type)}), attr(0x23, kUInt16XY, {double(x), double(y)})})};
    }});
    cases.push_back({"SetLineDash", [](Rand& r) {
        std::vector<uint16_t> dashes(r.below(10));
        for (uint16_t& d : dashes)
            d = r.u16();
        return OperatorSample{[=](XLStream* s) { xlSetLineDash(s, dashes.data(), dashes.size()); },
                              op(0x70, {attr(0x4A, kUInt16Array, elementsOf(dashes))})};
    }});
    cases.push_back({"SetLineDashOffset", [](Rand& r) {
        std::vector<uint16_t> dashes(r.below(10));
        for (uint16_t& d : dashes)
            d = r.u16();
        const uint16_t offset = r.u16();
        return OperatorSample{[=](XLStream* s) { xlSetLineDashOffset(s, dashes.data(), dashes.size(), offset); },
                              op(0x70, {attr(0x4A, kUInt16Array, elementsOf(dashes)), attr(0x43, kUInt16, {double(offset)})})};
    }});
}

// --- images, paths with point data, vendor operators -----------------------

std::vector<XLAttr> imageAttrs(uint8_t sizeTag, uint8_t destTag, uint8_t mapping, uint8_t depth,
                               double w, double h, double dw, double dh) {
    return {attr(0x64, kUByte, {double(mapping)}), attr(0x62, kUByte, {double(depth)}),
            attr(0x6C, sizeTag, {w}), attr(0x6B, sizeTag, {h}), attr(0x67, destTag, {dw, dh})};
}

void addImageCases(Cases& cases) {
    cases.push_back({"BeginImageU16", [](Rand& r) {
        const uint8_t m = r.u8(), d = r.u8();
        const uint16_t w = r.u16(), h = r.u16(), dw = r.u16(), dh = r.u16();
        return OperatorSample{[=](XLStream* s) { xlBeginImageU16(s, m, d, w, h, dw, dh); },
                              op(0xB0, imageAttrs(kUInt16, kUInt16XY, m, d, w, h, dw, dh))};
    }});
    cases.push_back({"BeginImageU32", [](Rand& r) {
        const uint8_t m = r.u8(), d = r.u8();
        const uint32_t w = r.u32(), h = r.u32();
        const uint16_t dw = r.u16(), dh = r.u16();
        return OperatorSample{[=](XLStream* s) { xlBeginImageU32(s, m, d, w, h, dw, dh); },
                              op(0xB0, imageAttrs(kUInt32, kUInt16XY, m, d, w, h, dw, dh))};
    }});
    cases.push_back({"BeginRastPatternU16", [](Rand& r) {
        const uint8_t m = r.u8(), d = r.u8(), persistence = r.u8();
        const uint16_t w = r.u16(), h = r.u16(), dw = r.u16(), dh = r.u16();
        const int16_t id = r.s16();
        auto attributes = imageAttrs(kUInt16, kUInt16XY, m, d, w, h, dw, dh);
        attributes.push_back(attr(0x69, kSInt16, {double(id)}));
        attributes.push_back(attr(0x68, kUByte, {double(persistence)}));
        return OperatorSample{[=](XLStream* s) { xlBeginRastPatternU16(s, m, d, w, h, dw, dh, id, persistence); },
                              op(0xB3, attributes)};
    }});
    cases.push_back({"BeginRastPatternU32", [](Rand& r) {
        const uint8_t m = r.u8(), d = r.u8();
        const uint32_t w = r.u32(), h = r.u32(), dw = r.u32(), dh = r.u32();
        const int16_t id = r.s16();
        auto attributes = imageAttrs(kUInt32, kUInt32XY, m, d, w, h, dw, dh);
        attributes.push_back(attr(0x69, kSInt16, {double(id)}));
        return OperatorSample{[=](XLStream* s) { xlBeginRastPatternU32(s, m, d, w, h, dw, dh, id); },
                              op(0xB3, attributes)};
    }});
    using Block16 = void (*)(XLStream*, uint16_t, uint16_t, uint8_t);
    using Block32 = void (*)(XLStream*, uint32_t, uint32_t, uint8_t);
    for (const auto& [fn, code] : {std::pair<Block16, uint8_t>{xlReadImageU16, 0xB1}, {xlReadRastPatternU16, 0xB4}})
        cases.push_back({"Block16." + std::to_string(code), [fn = fn, code = code](Rand& r) {
            const uint16_t start = r.u16(), height = r.u16();
            const uint8_t mode = r.u8();
            const std::vector<uint8_t> data = r.bytes(600);
            return OperatorSample{[=](XLStream* s) {
                                      fn(s, start, height, mode);
                                      xlDataLength(s, data.size());
                                      xlRawBytes(s, data.data(), data.size());
                                  },
                                  opWithData(code, {attr(0x6D, kUInt16, {double(start)}), attr(0x63, kUInt16, {double(height)}),
                                                    attr(0x65, kUByte, {double(mode)})}, data)};
        }});
    for (const auto& [fn, code] : {std::pair<Block32, uint8_t>{xlReadImageU32, 0xB1}, {xlReadRastPatternU32, 0xB4}})
        cases.push_back({"Block32." + std::to_string(code), [fn = fn, code = code](Rand& r) {
            const uint32_t start = r.u32(), height = r.u32();
            const uint8_t mode = r.u8();
            return OperatorSample{[=](XLStream* s) { fn(s, start, height, mode); },
                                  op(code, {attr(0x6D, kUInt32, {double(start)}), attr(0x63, kUInt32, {double(height)}),
                                            attr(0x65, kUByte, {double(mode)})})};
        }});
    cases.push_back({"ReadImageU32Pad", [](Rand& r) {
        const uint32_t start = r.u32(), height = r.u32();
        const uint8_t mode = r.u8(), pad = r.u8();
        return OperatorSample{[=](XLStream* s) { xlReadImageU32Pad(s, start, height, mode, pad); },
                              op(0xB1, {attr(0x6D, kUInt32, {double(start)}), attr(0x63, kUInt32, {double(height)}),
                                        attr(0x65, kUByte, {double(mode)}), attr(0x6E, kUByte, {double(pad)})})};
    }});
    cases.push_back({"ScanLineRel", [](Rand& r) {
        const uint16_t first = r.u16(), second = r.u16();
        std::vector<uint16_t> pairs(2 * r.below(20));
        const bool small = r.below(2) == 0;
        for (uint16_t& v : pairs)
            v = small ? r.u8() : r.u16();
        const bool bytes = std::all_of(pairs.begin(), pairs.end(), [](uint16_t v) { return v < 256; });
        std::vector<uint8_t> data = {3, uint8_t(second), uint8_t(second >> 8), uint8_t(first),
                                     uint8_t(first >> 8), uint8_t(pairs.size() / 2),
                                     uint8_t(pairs.size() / 2 >> 8), uint8_t(bytes ? 0 : 2)};
        for (const uint16_t v : pairs) {
            data.push_back(uint8_t(v));
            if (!bytes)
                data.push_back(uint8_t(v >> 8));
        }
        return OperatorSample{[=](XLStream* s) { xlScanLineRel(s, first, second, pairs.data(), pairs.size() / 2); },
                              opWithData(0xB9, {}, data)};
    }});
}

void addPointDataCases(Cases& cases) {
    using Points = void (*)(XLStream*, uint16_t, uint8_t);
    for (const auto& [fn, code] : {std::pair<Points, uint8_t>{xlBezierPathPoints, 0x93}, {xlBezierRelPathPoints, 0x95},
                                   {xlLinePathPoints, 0x9B}, {xlLineRelPathPoints, 0x9D}})
        cases.push_back({"Points" + std::to_string(code), [fn = fn, code = code](Rand& r) {
            const uint16_t count = static_cast<uint16_t>(r.below(50));
            const uint8_t type = r.below(2) ? 1 : 3;
            std::vector<uint8_t> data(count * (type == 1 ? 2u : 4u));
            for (uint8_t& b : data)
                b = r.u8();
            return OperatorSample{[=](XLStream* s) {
                                      fn(s, count, type);
                                      xlDataLength(s, data.size());
                                      xlRawBytes(s, data.data(), data.size());
                                  },
                                  opWithData(code, {attr(0x4D, kUInt16, {double(count)}), attr(0x50, kUByte, {double(type)})}, data)};
        }});
}

// The extension table as transcribed: number and kind per index.
constexpr std::array<std::pair<uint32_t, int>, 30> kVendorTable = {{
    {0x7A71301B, 5}, {0x7A71301C, 5}, {0x7A71301D, 5}, {0x7A71301E, 5}, {0x7A713001, 4},
    {0x7A713002, 4}, {0x7A713003, 4}, {0x7A713004, 4}, {0x7A713005, 4}, {0x7A713006, 4},
    {0x7A713007, 4}, {0x7A713008, 4}, {0x7A713009, 3}, {0x7A71300A, 2}, {0x7A71300B, 3},
    {0x7A71300C, 1}, {0x7A71300D, 2}, {0x7A71300E, 1}, {0x7A71300F, 1}, {0x7A713010, 3},
    {0x7A713011, 3}, {0x7A713012, 3}, {0x7A713013, 3}, {0x7A713014, 3}, {0x7A713015, 3},
    {0x7A713016, 3}, {0x7A713017, 3}, {0x7A713018, 3}, {0x7A713019, 3}, {0x7A71301A, 5}}};

void addVendorCases(Cases& cases) {
    using ByteWord = void (*)(XLStream*, uint8_t, uint16_t);
    for (const auto& [fn, number] : {std::pair<ByteWord, uint32_t>{xlVendorUnique1001, 0x7A711001},
                                     {xlVendorUnique1002, 0x7A711002}})
        cases.push_back({"Vendor" + std::to_string(number), [fn = fn, number = number](Rand& r) {
            const uint8_t a = r.u8();
            const uint16_t b = r.u16();
            return OperatorSample{[=](XLStream* s) { fn(s, a, b); },
                                  op(0x46, {attr(0x91, kUInt32, {double(number)}), attr(0x93, kUByte, {double(a)}),
                                            attr(0x94, kUInt16, {double(b)})})};
        }});
    cases.push_back({"Vendor2002", [](Rand& r) {
        const uint8_t a = r.u8();
        return OperatorSample{[=](XLStream* s) { xlVendorUnique2002(s, a); },
                              op(0x46, {attr(0x91, kUInt32, {double(0x7A712002)}), attr(0x93, kUByte, {double(a)})})};
    }});
    cases.push_back({"Vendor2001", [](Rand& r) {
        const uint8_t a = r.u8(), b = r.u8();
        return OperatorSample{[=](XLStream* s) { xlVendorUnique2001(s, a, b); },
                              op(0x46, {attr(0x91, kUInt32, {double(0x7A712001)}), attr(0x93, kUByte, {double(a)}),
                                        attr(0x94, kUByte, {double(b)})})};
    }});
    cases.push_back({"Vendor1003", [](Rand& r) {
        const uint8_t a = r.u8();
        const uint16_t b = r.u16();
        const std::vector<uint8_t> data = r.bytes(300);
        return OperatorSample{[=](XLStream* s) { xlVendorUnique1003(s, a, b, data.data(), data.size()); },
                              opWithData(0x46, {attr(0x91, kUInt32, {double(0x7A711003)}), attr(0x94, kUByte, {double(a)}),
                                                attr(0x93, kUInt16, {double(b)}), attr(0x92, kUInt32, {double(data.size())})},
                                         data)};
    }});
    cases.push_back({"VendorTable", [](Rand& r) {
        const size_t index = r.below(kVendorTable.size());
        XLVendorValues v;
        v.value97 = r.u32();
        v.value96 = r.u16();
        v.value95 = r.u16();
        v.value94 = r.u16();
        v.value93 = r.u16();
        v.value98 = r.u8();
        v.value9A = r.r32();
        v.value99 = r.r32();
        v.value9B = r.u16();
        const auto [number, kind] = kVendorTable[index];
        std::vector<XLAttr> attributes = {attr(0x91, kUInt32, {double(number)})};
        if (kind < 5)
            attributes.push_back(attr(0x97, kUInt32, {double(v.value97)}));
        if (kind < 4)
            for (const auto& [id, value] : {std::pair<uint8_t, uint16_t>{0x96, v.value96}, {0x95, v.value95},
                                            {0x94, v.value94}, {0x93, v.value93}})
                attributes.push_back(attr(id, kUInt16, {double(value)}));
        if (kind < 3)
            attributes.push_back(attr(0x98, kUByte, {double(v.value98)}));
        if (kind == 1) {
            attributes.push_back(attr(0x9A, kReal32, {double(v.value9A)}));
            attributes.push_back(attr(0x99, kReal32, {double(v.value99)}));
        }
        if (kind == 2)
            attributes.push_back(attr(0x9B, kUInt16, {double(v.value9B)}));
        return OperatorSample{[=](XLStream* s) { xlVendorUniqueExtension(s, index, v); }, op(0x46, attributes)};
    }});
}

Cases buildCases() {
    Cases cases;
    addAllCoordinateCases(cases);
    addBareCases(cases);
    addAllScalarCases(cases);
    addByteArrayCases(cases);
    addSessionCases(cases);
    addPageCases(cases);
    addFontCases(cases);
    addAllTextCases(cases);
    addPaintCases(cases);
    addImageCases(cases);
    addPointDataCases(cases);
    addVendorCases(cases);
    return cases;
}

}  // namespace

const std::vector<OperatorCase>& allOperatorCases() {
    static const Cases cases = buildCases();
    return cases;
}

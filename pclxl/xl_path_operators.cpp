#include "pclxl/xl_path_operators.h"

#include "pclxl/xl_attribute_writers.h"

using A = XLAttribute;
using Op = XLOperator;

namespace {

template <class T>
void arc(XLStream* s, Op op, const XLBox<T>& box, XLPoint<T> start, XLPoint<T> end) {
    xlOperatorWithAll(s, op, xlAttribute(A::BoundingBox, box), xlAttribute(A::StartPoint, start),
                      xlAttribute(A::EndPoint, end));
}

template <class T>
void arcPath(XLStream* s, const XLBox<T>& box, XLPoint<T> start, XLPoint<T> end, uint8_t arcDirection) {
    xlOperatorWithAll(s, Op::ArcPath, xlAttribute(A::BoundingBox, box), xlAttribute(A::StartPoint, start),
                      xlAttribute(A::EndPoint, end), xlAttribute(A::ArcDirection, arcDirection));
}

template <class T>
void curve(XLStream* s, Op op, XLPoint<T> control1, XLPoint<T> control2, XLPoint<T> end) {
    xlOperatorWithAll(s, op, xlAttribute(A::ControlPoint1, control1), xlAttribute(A::ControlPoint2, control2),
                      xlAttribute(A::EndPoint, end));
}

template <class T, class E>
void roundRectangle(XLStream* s, Op op, const XLBox<T>& box, XLPoint<E> ellipse) {
    xlOperatorWithAll(s, op, xlAttribute(A::BoundingBox, box), xlAttribute(A::EllipseDimension, ellipse));
}

void points(XLStream* s, Op op, uint16_t numberOfPoints, uint8_t pointType) {
    xlOperatorWithAll(s, op, xlAttribute(A::NumberOfPoints, numberOfPoints), xlAttribute(A::PointType, pointType));
}

}  // namespace

void xlNewPath(XLStream* s) { xlOperator(s, Op::NewPath); }
void xlCloseSubPath(XLStream* s) { xlOperator(s, Op::CloseSubPath); }
void xlPaintPath(XLStream* s) { xlOperator(s, Op::PaintPath); }


void xlArcPathS16(XLStream* s, XLBox<int16_t> box, XLPoint<int16_t> start, XLPoint<int16_t> end, uint8_t arcDirection) {
    arcPath(s, box, start, end, arcDirection);
}
void xlBezierPathS16(XLStream* s, XLPoint<int16_t> control1, XLPoint<int16_t> control2, XLPoint<int16_t> end) {
    curve(s, Op::BezierPath, control1, control2, end);
}
void xlBezierRelPathS16(XLStream* s, XLPoint<int16_t> control1, XLPoint<int16_t> control2, XLPoint<int16_t> end) {
    curve(s, Op::BezierRelPath, control1, control2, end);
}
void xlChordS16(XLStream* s, XLBox<int16_t> box, XLPoint<int16_t> start, XLPoint<int16_t> end) {
    arc(s, Op::Chord, box, start, end);
}
void xlChordPathS16(XLStream* s, XLBox<int16_t> box, XLPoint<int16_t> start, XLPoint<int16_t> end) {
    arc(s, Op::ChordPath, box, start, end);
}
void xlPieS16(XLStream* s, XLBox<int16_t> box, XLPoint<int16_t> start, XLPoint<int16_t> end) {
    arc(s, Op::Pie, box, start, end);
}
void xlPiePathS16(XLStream* s, XLBox<int16_t> box, XLPoint<int16_t> start, XLPoint<int16_t> end) {
    arc(s, Op::PiePath, box, start, end);
}
void xlEllipseS16(XLStream* s, XLBox<int16_t> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::Ellipse);
}
void xlEllipsePathS16(XLStream* s, XLBox<int16_t> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::EllipsePath);
}
void xlRectangleS16(XLStream* s, XLBox<int16_t> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::Rectangle);
}
void xlRectanglePathS16(XLStream* s, XLBox<int16_t> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::RectanglePath);
}
void xlLinePathS16(XLStream* s, XLPoint<int16_t> end) {
    xlOperatorWith(s, A::EndPoint, end, Op::LinePath);
}
void xlLineRelPathS16(XLStream* s, XLPoint<int16_t> end) {
    xlOperatorWith(s, A::EndPoint, end, Op::LineRelPath);
}
void xlRoundRectangleS16(XLStream* s, XLBox<int16_t> box, XLPoint<uint16_t> ellipse) {
    roundRectangle(s, Op::RoundRectangle, box, ellipse);
}
void xlRoundRectanglePathS16(XLStream* s, XLBox<int16_t> box, XLPoint<uint16_t> ellipse) {
    roundRectangle(s, Op::RoundRectanglePath, box, ellipse);
}

void xlArcPathU16(XLStream* s, XLBox<uint16_t> box, XLPoint<uint16_t> start, XLPoint<uint16_t> end, uint8_t arcDirection) {
    arcPath(s, box, start, end, arcDirection);
}
void xlBezierPathU16(XLStream* s, XLPoint<uint16_t> control1, XLPoint<uint16_t> control2, XLPoint<uint16_t> end) {
    curve(s, Op::BezierPath, control1, control2, end);
}
void xlBezierRelPathU16(XLStream* s, XLPoint<uint16_t> control1, XLPoint<uint16_t> control2, XLPoint<uint16_t> end) {
    curve(s, Op::BezierRelPath, control1, control2, end);
}
void xlChordU16(XLStream* s, XLBox<uint16_t> box, XLPoint<uint16_t> start, XLPoint<uint16_t> end) {
    arc(s, Op::Chord, box, start, end);
}
void xlChordPathU16(XLStream* s, XLBox<uint16_t> box, XLPoint<uint16_t> start, XLPoint<uint16_t> end) {
    arc(s, Op::ChordPath, box, start, end);
}
void xlPieU16(XLStream* s, XLBox<uint16_t> box, XLPoint<uint16_t> start, XLPoint<uint16_t> end) {
    arc(s, Op::Pie, box, start, end);
}
void xlPiePathU16(XLStream* s, XLBox<uint16_t> box, XLPoint<uint16_t> start, XLPoint<uint16_t> end) {
    arc(s, Op::PiePath, box, start, end);
}
void xlEllipseU16(XLStream* s, XLBox<uint16_t> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::Ellipse);
}
void xlEllipsePathU16(XLStream* s, XLBox<uint16_t> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::EllipsePath);
}
void xlRectangleU16(XLStream* s, XLBox<uint16_t> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::Rectangle);
}
void xlRectanglePathU16(XLStream* s, XLBox<uint16_t> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::RectanglePath);
}
void xlLinePathU16(XLStream* s, XLPoint<uint16_t> end) {
    xlOperatorWith(s, A::EndPoint, end, Op::LinePath);
}
void xlLineRelPathU16(XLStream* s, XLPoint<uint16_t> end) {
    xlOperatorWith(s, A::EndPoint, end, Op::LineRelPath);
}
void xlRoundRectangleU16(XLStream* s, XLBox<uint16_t> box, XLPoint<uint16_t> ellipse) {
    roundRectangle(s, Op::RoundRectangle, box, ellipse);
}
void xlRoundRectanglePathU16(XLStream* s, XLBox<uint16_t> box, XLPoint<uint16_t> ellipse) {
    roundRectangle(s, Op::RoundRectanglePath, box, ellipse);
}

void xlArcPathS32(XLStream* s, XLBox<int32_t> box, XLPoint<int32_t> start, XLPoint<int32_t> end, uint8_t arcDirection) {
    arcPath(s, box, start, end, arcDirection);
}
void xlBezierPathS32(XLStream* s, XLPoint<int32_t> control1, XLPoint<int32_t> control2, XLPoint<int32_t> end) {
    curve(s, Op::BezierPath, control1, control2, end);
}
void xlBezierRelPathS32(XLStream* s, XLPoint<int32_t> control1, XLPoint<int32_t> control2, XLPoint<int32_t> end) {
    curve(s, Op::BezierRelPath, control1, control2, end);
}
void xlChordS32(XLStream* s, XLBox<int32_t> box, XLPoint<int32_t> start, XLPoint<int32_t> end) {
    arc(s, Op::Chord, box, start, end);
}
void xlChordPathS32(XLStream* s, XLBox<int32_t> box, XLPoint<int32_t> start, XLPoint<int32_t> end) {
    arc(s, Op::ChordPath, box, start, end);
}
void xlPieS32(XLStream* s, XLBox<int32_t> box, XLPoint<int32_t> start, XLPoint<int32_t> end) {
    arc(s, Op::Pie, box, start, end);
}
void xlPiePathS32(XLStream* s, XLBox<int32_t> box, XLPoint<int32_t> start, XLPoint<int32_t> end) {
    arc(s, Op::PiePath, box, start, end);
}
void xlEllipseS32(XLStream* s, XLBox<int32_t> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::Ellipse);
}
void xlEllipsePathS32(XLStream* s, XLBox<int32_t> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::EllipsePath);
}
void xlRectangleS32(XLStream* s, XLBox<int32_t> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::Rectangle);
}
void xlRectanglePathS32(XLStream* s, XLBox<int32_t> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::RectanglePath);
}
void xlLinePathS32(XLStream* s, XLPoint<int32_t> end) {
    xlOperatorWith(s, A::EndPoint, end, Op::LinePath);
}
void xlLineRelPathS32(XLStream* s, XLPoint<int32_t> end) {
    xlOperatorWith(s, A::EndPoint, end, Op::LineRelPath);
}
void xlRoundRectangleS32(XLStream* s, XLBox<int32_t> box, XLPoint<uint32_t> ellipse) {
    roundRectangle(s, Op::RoundRectangle, box, ellipse);
}
void xlRoundRectanglePathS32(XLStream* s, XLBox<int32_t> box, XLPoint<int32_t> ellipse) {
    roundRectangle(s, Op::RoundRectanglePath, box, ellipse);
}

void xlArcPathR32(XLStream* s, XLBox<real> box, XLPoint<real> start, XLPoint<real> end, uint8_t arcDirection) {
    arcPath(s, box, start, end, arcDirection);
}
void xlBezierPathR32(XLStream* s, XLPoint<real> control1, XLPoint<real> control2, XLPoint<real> end) {
    curve(s, Op::BezierPath, control1, control2, end);
}
void xlBezierRelPathR32(XLStream* s, XLPoint<real> control1, XLPoint<real> control2, XLPoint<real> end) {
    curve(s, Op::BezierRelPath, control1, control2, end);
}
void xlChordR32(XLStream* s, XLBox<real> box, XLPoint<real> start, XLPoint<real> end) {
    arc(s, Op::Chord, box, start, end);
}
void xlChordPathR32(XLStream* s, XLBox<real> box, XLPoint<real> start, XLPoint<real> end) {
    arc(s, Op::ChordPath, box, start, end);
}
void xlPieR32(XLStream* s, XLBox<real> box, XLPoint<real> start, XLPoint<real> end) {
    arc(s, Op::Pie, box, start, end);
}
void xlPiePathR32(XLStream* s, XLBox<real> box, XLPoint<real> start, XLPoint<real> end) {
    arc(s, Op::PiePath, box, start, end);
}
void xlEllipseR32(XLStream* s, XLBox<real> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::Ellipse);
}
void xlEllipsePathR32(XLStream* s, XLBox<real> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::EllipsePath);
}
void xlRectangleR32(XLStream* s, XLBox<real> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::Rectangle);
}
void xlRectanglePathR32(XLStream* s, XLBox<real> box) {
    xlOperatorWith(s, A::BoundingBox, box, Op::RectanglePath);
}
void xlLinePathR32(XLStream* s, XLPoint<real> end) {
    xlOperatorWith(s, A::EndPoint, end, Op::LinePath);
}
void xlLineRelPathR32(XLStream* s, XLPoint<real> end) {
    xlOperatorWith(s, A::EndPoint, end, Op::LineRelPath);
}
void xlRoundRectangleR32(XLStream* s, XLBox<real> box, XLPoint<real> ellipse) {
    roundRectangle(s, Op::RoundRectangle, box, ellipse);
}
void xlRoundRectanglePathR32(XLStream* s, XLBox<real> box, XLPoint<real> ellipse) {
    roundRectangle(s, Op::RoundRectanglePath, box, ellipse);
}

void xlBezierPathPoints(XLStream* s, uint16_t numberOfPoints, uint8_t pointType) {
    points(s, Op::BezierPath, numberOfPoints, pointType);
}
void xlBezierRelPathPoints(XLStream* s, uint16_t numberOfPoints, uint8_t pointType) {
    points(s, Op::BezierRelPath, numberOfPoints, pointType);
}
void xlLinePathPoints(XLStream* s, uint16_t numberOfPoints, uint8_t pointType) {
    points(s, Op::LinePath, numberOfPoints, pointType);
}
void xlLineRelPathPoints(XLStream* s, uint16_t numberOfPoints, uint8_t pointType) {
    points(s, Op::LineRelPath, numberOfPoints, pointType);
}

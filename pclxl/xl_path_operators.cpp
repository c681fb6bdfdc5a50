/*
 * Writes the path and shape operators of PCL XL. Function templates build the attribute list of
 * each kind of shape, and macros wrap them into the plain named functions that the header
 * declares, one set for each wire type. The type of the points and boxes passed in carries through
 * the templates to xlAttribute, so a variant needs no code of its own. Operators without
 * attributes and the ...Points forms have no typed variants and are written out by hand.
 */
#include "pclxl/xl_path_operators.h"

#include "pclxl/xl_attribute_writers.h"

using A = XLAttribute;
using Op = XLOperator;

namespace {

// Serves the four shapes made of a box and two points: Chord, ChordPath, Pie and PiePath. Box and
// points share T, so one call can't mix wire types.
template <class T>
void arc(XLStream* s, Op op, const XLBox<T>& box, XLPoint<T> start, XLPoint<T> end) {
    xlOperatorWithAll(s, op, xlAttribute(A::BoundingBox, box), xlAttribute(A::StartPoint, start),
                      xlAttribute(A::EndPoint, end));
}

// Separate from arc because ArcPath alone takes a direction as a fourth attribute; its operator is
// therefore fixed here.
template <class T>
void arcPath(XLStream* s, const XLBox<T>& box, XLPoint<T> start, XLPoint<T> end, uint8_t arcDirection) {
    xlOperatorWithAll(s, Op::ArcPath, xlAttribute(A::BoundingBox, box), xlAttribute(A::StartPoint, start),
                      xlAttribute(A::EndPoint, end), xlAttribute(A::ArcDirection, arcDirection));
}

// Absolute and relative curves send the same three attributes, so only op tells whether the points
// are positions or offsets.
template <class T>
void curve(XLStream* s, Op op, XLPoint<T> control1, XLPoint<T> control2, XLPoint<T> end) {
    xlOperatorWithAll(s, op, xlAttribute(A::ControlPoint1, control1), xlAttribute(A::ControlPoint2, control2),
                      xlAttribute(A::EndPoint, end));
}

// E is independent of T because the ellipse may have another type than the box, as in S16, where a
// signed box goes with unsigned dimensions.
template <class T, class E>
void roundRectangle(XLStream* s, Op op, const XLBox<T>& box, XLPoint<E> ellipse) {
    xlOperatorWithAll(s, op, xlAttribute(A::BoundingBox, box), xlAttribute(A::EllipseDimension, ellipse));
}

// Describes point data without sending it; numberOfPoints can reach 65535 in one operator.
void points(XLStream* s, Op op, uint16_t numberOfPoints, uint8_t pointType) {
    xlOperatorWithAll(s, op, xlAttribute(A::NumberOfPoints, numberOfPoints), xlAttribute(A::PointType, pointType));
}

}  // namespace

void xlNewPath(XLStream* s) { xlOperator(s, Op::NewPath); }
void xlCloseSubPath(XLStream* s) { xlOperator(s, Op::CloseSubPath); }
void xlPaintPath(XLStream* s) { xlOperator(s, Op::PaintPath); }


// One operator of each kind, its name given as `Name` and its wire type
// as `Suffix` with the type T of its points and boxes.
#define XL_ARC(Name, Suffix, T)                                                          \
    void xl##Name##Suffix(XLStream* s, XLBox<T> box, XLPoint<T> start, XLPoint<T> end) { \
        arc(s, Op::Name, box, start, end);                                               \
    }
// Name is both pasted into the function's name and looked up as an enumerator:
// XL_CURVE(BezierPath, S16, int16_t) defines xlBezierPathS16, which sends Op::BezierPath. A Name
// that XLOperator lacks fails to compile.
#define XL_CURVE(Name, Suffix, T)                                                                  \
    void xl##Name##Suffix(XLStream* s, XLPoint<T> control1, XLPoint<T> control2, XLPoint<T> end) { \
        curve(s, Op::Name, control1, control2, end);                                               \
    }
#define XL_BOX(Name, Suffix, T)                                                                            \
    void xl##Name##Suffix(XLStream* s, XLBox<T> box) { xlOperatorWith(s, A::BoundingBox, box, Op::Name); }
// The start point is not a parameter: a line needs only its end, as it continues from the current
// point of the path.
#define XL_END_POINT(Name, Suffix, T)                                                                     \
    void xl##Name##Suffix(XLStream* s, XLPoint<T> end) { xlOperatorWith(s, A::EndPoint, end, Op::Name); }
// The only kind with two types, T for the box and E for the ellipse.
#define XL_ROUND_RECTANGLE(Name, Suffix, T, E)                             \
    void xl##Name##Suffix(XLStream* s, XLBox<T> box, XLPoint<E> ellipse) { \
        roundRectangle(s, Op::Name, box, ellipse);                         \
    }

// The variants of one wire type differ only in the types of their points
// and boxes (T) and of their ellipse dimensions (E for RoundRectangle, PathE
// for RoundRectanglePath); the header declares each function they define.
#define XL_SHAPE_OPERATORS(Suffix, T, E, PathE)                                                                 \
    void xlArcPath##Suffix(XLStream* s, XLBox<T> box, XLPoint<T> start, XLPoint<T> end, uint8_t arcDirection) { \
        arcPath(s, box, start, end, arcDirection);                                                              \
    }                                                                                                           \
    XL_CURVE(BezierPath, Suffix, T) XL_CURVE(BezierRelPath, Suffix, T)                                          \
    XL_ARC(Chord, Suffix, T) XL_ARC(ChordPath, Suffix, T) XL_ARC(Pie, Suffix, T) XL_ARC(PiePath, Suffix, T)     \
    XL_BOX(Ellipse, Suffix, T) XL_BOX(EllipsePath, Suffix, T)                                                   \
    XL_BOX(Rectangle, Suffix, T) XL_BOX(RectanglePath, Suffix, T)                                               \
    XL_END_POINT(LinePath, Suffix, T) XL_END_POINT(LineRelPath, Suffix, T)                                      \
    XL_ROUND_RECTANGLE(RoundRectangle, Suffix, T, E) XL_ROUND_RECTANGLE(RoundRectanglePath, Suffix, T, PathE)

// Each line defines 15 functions: one ArcPath, two curves, four arcs, four boxes, two lines and
// two round rectangles, 60 over the four lines. A new wire type needs a line here and a matching
// block in the header.
XL_SHAPE_OPERATORS(S16, int16_t, uint16_t, uint16_t)
XL_SHAPE_OPERATORS(U16, uint16_t, uint16_t, uint16_t)
XL_SHAPE_OPERATORS(S32, int32_t, uint32_t, int32_t)
XL_SHAPE_OPERATORS(R32, real, real, real)

#undef XL_SHAPE_OPERATORS
#undef XL_ROUND_RECTANGLE
#undef XL_END_POINT
#undef XL_BOX
#undef XL_CURVE
#undef XL_ARC

void xlBezierPathPoints(XLStream* s, uint16_t numberOfPoints, uint8_t pointType) {
    // Same operator as the typed BezierPath functions, but with a count and a point type in place
    // of the three points.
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

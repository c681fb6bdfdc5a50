#include "tests/support/pcl_gl2_drawing.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr int kCurveSteps = 32;  // lines a Bezier curve is drawn as

bool isOneOf(const std::string& mnemonic, std::initializer_list<const char*> mnemonics) {
    return std::any_of(mnemonics.begin(), mnemonics.end(), [&](const char* m) { return mnemonic == m; });
}

DevicePoint onDevice(PagePoint point) { return {point.x, point.y}; }

/// A GL/2 instruction of `mnemonic` with these parameters, as the label
/// state reads it.
PclToken instruction(const std::string& mnemonic, const std::string& parameters = "") {
    PclToken token;
    token.kind = PclToken::Kind::Gl2;
    token.mnemonic = mnemonic;
    token.parameters = parameters;
    return token;
}

std::string pair(PagePoint point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

DevicePoint cubic(DevicePoint p0, DevicePoint p1, DevicePoint p2, DevicePoint p3, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

}  // namespace

bool PclGl2Drawing::draws(const std::string& m) {
    return isOneOf(m, {"PU", "PD", "PA", "PR", "PE", "BZ", "BR", "RR", "RA", "ER", "EA", "PM", "FP", "EP", "PW", "LA",
                       "LT", "UL", "SV", "FT", "AC", "WU"});
}

// A fixed line type's pattern runs on from one line to the next, pen up
// between them or not, until one of these instructions or a line type
// other than 99 is chosen; the figures of CI, EA, EP, ER, EW, FP, PM, RA,
// RR and WG keep what is left for the lines after them.
void PclGl2Drawing::passedOver(const std::string& m) {
    if (isOneOf(m, {"AC", "LA", "PW", "RF", "SP", "TR", "UL", "WU", "DF", "IN", "IP", "IR", "IW", "RO", "SC"}))
        fResidue = 0;
}

std::string PclGl2Drawing::take(const PclToken& token, PclGl2LabelState& labels, const PictureFrame& frame) {
    const std::string& m = token.mnemonic;
    const std::vector<double> values = gl2Values(token.parameters);
    fDpi = frame.dpi;
    if (!fPenKnown) {
        fPen = onDevice(labels.pen(frame));
        fPenKnown = true;
    }
    if (m == "PU" || m == "PD" || m == "PA" || m == "PR")
        return penMove(m, values, labels, frame);
    if (m == "PE")
        return encodedPolyline(token, labels, frame);
    if (m == "BZ" || m == "BR")
        return bezier(m, values, labels, frame);
    if (m == "RR" || m == "RA" || m == "ER" || m == "EA")
        return rectangle(m, values, labels, frame);
    if (m == "PM")
        return polygonMode(values.empty() ? 0 : static_cast<int>(values[0]), labels, frame);
    if (m == "FP" || m == "EP")
        return fillOrEdge(m, values, frame);
    flushLine();
    passedOver(m);
    if (m == "PW") {
        fWidth = values.empty() ? 0.35 : values[0];
    } else if (m == "LA") {
        return lineAttributes(values);
    } else if (m == "LT") {
        return lineType(values, frame);
    } else if (m == "UL") {
        if (values.empty())
            return "UL without a line type is not painted here";
        fUserTypes[static_cast<int>(values[0])] = std::vector<double>(values.begin() + 1, values.end());
    } else if (m == "SV") {
        fScreenKind = values.empty() ? 0 : static_cast<int>(values[0]);
        fScreenValue = values.size() > 1 ? values[1] : 0;
        if (fScreenKind != 0 && fScreenKind != 1 && fScreenKind != 22)
            return "screened vectors of kind " + std::to_string(fScreenKind) + " are not painted here";
        fScreenKind = fScreenKind == 0 ? 1 : fScreenKind == 1 ? 10 : 22;
    } else if (m == "FT") {
        return fillType(values);
    } else if (m == "AC") {
        // The anchor counts in the units in force when it is given; without
        // parameters it is the frame's lower left corner.
        if (values.size() < 2) {
            fAnchor = PagePoint{};
            return {};
        }
        std::string refusal;
        const std::optional<PagePoint> anchor = labels.toPlotter(PagePoint{values[0], values[1]}, frame, refusal);
        if (!anchor)
            return refusal;
        fAnchor = *anchor;
    } else if (m == "WU" && !values.empty() && values[0] != 0) {
        return "pen widths relative to the frame are not painted here";
    }
    return {};
}

std::vector<Gl2Shape> PclGl2Drawing::takeShapes() {
    flushLine();
    std::vector<Gl2Shape> shapes = std::move(fShapes);
    fShapes.clear();
    return shapes;
}

// PU and PD lift and lower the pen; PA and PR choose how the coordinates
// count; each pair moves the pen.
std::string PclGl2Drawing::penMove(const std::string& m, const std::vector<double>& values, PclGl2LabelState& labels,
                                   const PictureFrame& frame) {
    if (m == "PU" || m == "PD") {
        fDown = m == "PD";
        if (!fDown && !fPolygon)
            flushLine();
    }
    const bool relative = m == "PA" ? false : m == "PR" ? true : labels.relative();
    if (m == "PA" || m == "PR")
        labels.take(instruction(m), frame);
    if (values.size() % 2)
        return m + " with an odd number of coordinates";
    for (size_t i = 0; i + 1 < values.size(); i += 2) {
        const std::string refusal = moveTo({values[i], values[i + 1]}, relative, fDown, labels, frame);
        if (!refusal.empty())
            return refusal;
    }
    return {};
}

// A move with the pen down draws a line, in polygon mode into the polygon
// buffer; a move with it up starts the next line or sub-polygon.
std::string PclGl2Drawing::moveTo(PagePoint user, bool relative, bool down, PclGl2LabelState& labels,
                                  const PictureFrame& frame) {
    const std::string refusal = labels.take(instruction(relative ? "PR" : "PA", pair(user)), frame);
    if (!refusal.empty())
        return refusal;
    const DevicePoint from = fPen;
    fPen = onDevice(labels.pen(frame));
    if (fPolygon) {
        if (down && !fPolygonBuffer.empty()) {
            fPolygonBuffer.back().push_back(fPen);
        } else {
            fPolygonBuffer.push_back({fPen});
            fPolygonClosed.push_back(true);
        }
    } else if (down) {
        if (fLine.empty())
            fLine.push_back(from);
        fLine.push_back(fPen);
    } else {
        flushLine();
    }
    return {};
}

// Each point of an encoded polyline is where the pen goes, lifted for the
// points flagged so; the pen keeps its state and the way coordinates
// count afterwards.
std::string PclGl2Drawing::encodedPolyline(const PclToken& token, PclGl2LabelState& labels,
                                           const PictureFrame& frame) {
    const bool relative = labels.relative();
    for (const PclPePoint& point : token.points) {
        const std::string refusal = moveTo({static_cast<double>(point.atX), static_cast<double>(point.atY)}, false,
                                           !point.penUp, labels, frame);
        if (!refusal.empty())
            return refusal;
    }
    if (relative)
        labels.take(instruction("PR"), frame);
    return {};
}

// Each three pairs are a curve from the pen through two control points to
// its end, absolute for BZ and from the curve's start for BR.
std::string PclGl2Drawing::bezier(const std::string& m, const std::vector<double>& values, PclGl2LabelState& labels,
                                  const PictureFrame& frame) {
    if (values.size() % 6)
        return m + " without whole curves";
    std::string refusal;
    const std::optional<PagePoint> zero = labels.device({0, 0}, frame, refusal);
    for (size_t i = 0; i + 5 < values.size() && refusal.empty(); i += 6) {
        DevicePoint points[4] = {fPen};
        for (int k = 0; k < 3 && refusal.empty(); ++k) {
            const std::optional<PagePoint> at = labels.device({values[i + 2 * k], values[i + 2 * k + 1]}, frame, refusal);
            if (at && zero)
                points[k + 1] = m == "BZ" ? onDevice(*at)
                                          : DevicePoint{fPen.x + at->x - zero->x, fPen.y + at->y - zero->y};
        }
        if (!refusal.empty())
            break;
        for (int step = 1; step < kCurveSteps && fDown; ++step) {
            const DevicePoint on = cubic(points[0], points[1], points[2], points[3], static_cast<double>(step) / kCurveSteps);
            if (fPolygon && !fPolygonBuffer.empty()) {
                fPolygonBuffer.back().push_back(on);
            } else if (!fPolygon) {
                if (fLine.empty())
                    fLine.push_back(fPen);
                fLine.push_back(on);
            }
        }
        refusal = moveTo({values[i + 4], values[i + 5]}, m == "BR", fDown, labels, frame);
    }
    return refusal;
}

// The rectangle from the pen to the corner (relative for RR and ER),
// filled with the fill type or edged with the pen; the pen stays.
std::string PclGl2Drawing::rectangle(const std::string& m, const std::vector<double>& values,
                                     PclGl2LabelState& labels, const PictureFrame& frame) {
    if (values.size() < 2)
        return m + " without its corner";
    std::string refusal;
    const std::optional<PagePoint> corner = labels.device({values[0], values[1]}, frame, refusal);
    const std::optional<PagePoint> zero = labels.device({0, 0}, frame, refusal);
    if (!corner || !zero)
        return refusal;
    const bool relative = m == "RR" || m == "ER";
    const DevicePoint far = relative ? DevicePoint{fPen.x + corner->x - zero->x, fPen.y + corner->y - zero->y}
                                     : onDevice(*corner);
    const DeviceContour box = {fPen, {far.x, fPen.y}, far, {fPen.x, far.y}};
    if (m == "RR" || m == "RA")
        fShapes.push_back(fill({box}, FillRule::kEvenOdd, frame));
    else
        fShapes.push_back(stroke({box}, {true}));
    return {};
}

std::string PclGl2Drawing::polygonMode(int mode, PclGl2LabelState&, const PictureFrame&) {
    flushLine();
    if (mode == 0) {
        fPolygon = true;
        fPolygonBuffer = {{fPen}};
        fPolygonClosed = {true};
    } else if (mode == 1) {
        fPolygonBuffer.push_back({fPen});
        fPolygonClosed.push_back(true);
    } else if (mode == 2) {
        fPolygon = false;
    } else {
        return "polygon mode " + std::to_string(mode) + " is not painted here";
    }
    return {};
}

std::string PclGl2Drawing::fillOrEdge(const std::string& m, const std::vector<double>& values,
                                      const PictureFrame& frame) {
    std::vector<DeviceContour> areas;
    std::vector<bool> closed;
    for (size_t i = 0; i < fPolygonBuffer.size(); ++i) {
        if (fPolygonBuffer[i].size() > 1) {
            areas.push_back(fPolygonBuffer[i]);
            closed.push_back(fPolygonClosed[i]);
        }
    }
    if (m == "FP")
        fShapes.push_back(fill(areas, !values.empty() && values[0] == 1 ? FillRule::kNonZero : FillRule::kEvenOdd,
                               frame));
    else
        fShapes.push_back(stroke(areas, closed));
    return {};
}

// Kinds 1 (ends: butt, square, triangular, round), 2 (joins: mitred,
// mitred or bevelled, triangular, round, bevelled, none) and 3 (the miter
// limit); none brings back the defaults.
std::string PclGl2Drawing::lineAttributes(const std::vector<double>& values) {
    if (values.empty()) {
        fStyle.cap = StrokeStyle::Cap::kButt;
        fStyle.join = StrokeStyle::Join::kMiter;
        fStyle.miterLimit = 5;
        return {};
    }
    static constexpr StrokeStyle::Cap kCaps[] = {StrokeStyle::Cap::kButt, StrokeStyle::Cap::kSquare,
                                                 StrokeStyle::Cap::kTriangle, StrokeStyle::Cap::kRound};
    static constexpr StrokeStyle::Join kJoins[] = {StrokeStyle::Join::kMiter, StrokeStyle::Join::kMiter,
                                                   StrokeStyle::Join::kBevel, StrokeStyle::Join::kRound,
                                                   StrokeStyle::Join::kBevel, StrokeStyle::Join::kNone};
    for (size_t i = 0; i + 1 < values.size(); i += 2) {
        const int kind = static_cast<int>(values[i]), value = static_cast<int>(values[i + 1]);
        if (kind == 1 && value >= 1 && value <= 4)
            fStyle.cap = kCaps[value - 1];
        else if (kind == 2 && value >= 1 && value <= 6)
            fStyle.join = kJoins[value - 1];
        else if (kind == 3 && values[i + 1] >= 1)
            fStyle.miterLimit = values[i + 1];
        else
            return "line attribute " + std::to_string(kind) + "," + std::to_string(value) + " is not painted here";
    }
    return {};
}

// A line type of a user-defined pattern, its length in millimetres; a
// relative length would need the frame's P1 and P2.
std::string PclGl2Drawing::lineType(const std::vector<double>& values, const PictureFrame&) {
    if (values.empty()) {
        fLineType = 0;
        return {};
    }
    const int type = static_cast<int>(values[0]);
    fResidue = 0;
    if (!fUserTypes.count(type))
        return "line type " + std::to_string(type) + " that no UL defined is not painted here";
    if (values.size() < 3 || values[2] != 1)
        return "a line type whose length is relative to P1 and P2 is not painted here";
    fLineType = type;
    fPatternLength = values[1];
    return {};
}

std::string PclGl2Drawing::fillType(const std::vector<double>& values) {
    const int kind = values.empty() ? 1 : static_cast<int>(values[0]);
    if (kind == 1 || kind == 2) {
        fFillKind = 1;
    } else if (kind == 10 || kind == 22) {
        fFillKind = kind;
        fFillValue = values.size() > 1 ? values[1] : 0;
    } else {
        return "GL/2 fill type " + std::to_string(kind) + " is not painted here";
    }
    return {};
}

void PclGl2Drawing::flushLine() {
    if (fLine.size() > 1) {
        fShapes.push_back(stroke({fLine}, {false}, fResidue));
        const std::vector<double>& dashes = fShapes.back().style.dashes;
        const double period = std::accumulate(dashes.begin(), dashes.end(), 0.0);
        for (size_t i = 0; period > 0 && i + 1 < fLine.size(); ++i) {
            const double length = std::hypot(fLine[i + 1].x - fLine[i].x, fLine[i + 1].y - fLine[i].y);
            fResidue = std::fmod(fResidue + length, period);
        }
    }
    fLine.clear();
}

Gl2Shape PclGl2Drawing::stroke(std::vector<DeviceContour> lines, std::vector<bool> closed, double dashOffset) const {
    Gl2Shape shape;
    shape.contours = std::move(lines);
    shape.closed = std::move(closed);
    shape.style = fStyle;
    shape.kind = fScreenKind;
    shape.value = fScreenValue;
    const double perMillimetre = fDpi / kMillimetresPerInch;
    shape.style.width = fWidth * perMillimetre;
    if (fLineType != 0) {
        const std::vector<double>& gaps = fUserTypes.at(fLineType);
        double sum = 0;
        for (const double gap : gaps)
            sum += gap;
        for (const double gap : gaps)
            shape.style.dashes.push_back(sum > 0 ? fPatternLength * perMillimetre * gap / sum : 0);
        shape.style.dashOffset = dashOffset;
    }
    return shape;
}

Gl2Shape PclGl2Drawing::fill(std::vector<DeviceContour> areas, FillRule rule, const PictureFrame& frame) const {
    Gl2Shape shape;
    shape.filled = true;
    shape.contours = std::move(areas);
    shape.rule = rule;
    shape.kind = fFillKind;
    shape.value = fFillValue;
    shape.anchor = onDevice(PclGl2LabelState::plotterOnDevice(fAnchor, frame));
    return shape;
}

#pragma once

// GL/2's drawing instructions, for the test-side PCL 5e page painter,
// written from the public HP-GL/2 reference: the pen down and up, absolute
// and relative lines (PD, PU, PA, PR), encoded polylines (PE), Bezier
// curves (BZ, BR), rectangles (RR, RA, ER, EA) and polygon mode (PM, FP,
// EP); the pen's width in millimetres (PW), its ends, joins and miter
// limit (LA), fixed line types of user-defined patterns, their length in
// millimetres and running on from line to line (UL, LT), the screen of
// lines (SV), the fill type (FT) and its anchor corner (AC). Positions go
// through the label state's scaling and picture frame; what it draws comes
// out as shapes on the device for the painter to mark.

#include "tests/support/contour_filler.h"
#include "tests/support/pcl_gl2_labels.h"
#include "tests/support/stroke_painter.h"

#include <map>
#include <string>
#include <vector>

/// A shape to mark: lines stroked with the pen and its screen, or areas
/// filled with the fill type.
struct Gl2Shape {
    bool filled = false;
    std::vector<DeviceContour> contours;
    std::vector<bool> closed;  // for each line
    StrokeStyle style;
    FillRule rule = FillRule::kEvenOdd;
    /// How it is inked: 1 solid, 10 a shading of `value` percent, 22 the
    /// user pattern `value`.
    int kind = 1;
    double value = 0;
    /// Where a pattern's tiles are anchored on the device.
    DevicePoint anchor;
};

class PclGl2Drawing {
public:
    /// Whether the instruction is one this drawing carries out.
    static bool draws(const std::string& mnemonic);
    /// Carries out a drawing instruction, moving the pen through `labels`;
    /// answers why it cannot be painted, or "".
    std::string take(const PclToken& token, PclGl2LabelState& labels, const PictureFrame& frame);
    /// The shapes drawn since the last call.
    std::vector<Gl2Shape> takeShapes();
    /// IN and a new picture frame bring back the defaults.
    void reset() { *this = PclGl2Drawing{}; }
    /// Follows an instruction the label state carries out: some of them
    /// start a fixed line type's pattern afresh.
    void passedOver(const std::string& mnemonic);

private:
    std::string penMove(const std::string& mnemonic, const std::vector<double>& values, PclGl2LabelState& labels,
                        const PictureFrame& frame);
    std::string moveTo(PagePoint user, bool relative, bool down, PclGl2LabelState& labels,
                       const PictureFrame& frame);
    std::string encodedPolyline(const PclToken& token, PclGl2LabelState& labels, const PictureFrame& frame);
    std::string bezier(const std::string& mnemonic, const std::vector<double>& values, PclGl2LabelState& labels,
                       const PictureFrame& frame);
    std::string rectangle(const std::string& mnemonic, const std::vector<double>& values,
                          PclGl2LabelState& labels, const PictureFrame& frame);
    std::string polygonMode(int mode, PclGl2LabelState& labels, const PictureFrame& frame);
    std::string fillOrEdge(const std::string& mnemonic, const std::vector<double>& values, const PictureFrame& frame);
    std::string lineAttributes(const std::vector<double>& values);
    std::string lineType(const std::vector<double>& values, const PictureFrame& frame);
    std::string fillType(const std::vector<double>& values);
    void flushLine();
    Gl2Shape stroke(std::vector<DeviceContour> lines, std::vector<bool> closed, double dashOffset = 0) const;
    Gl2Shape fill(std::vector<DeviceContour> areas, FillRule rule, const PictureFrame& frame) const;

    double fDpi = 300;
    bool fDown = false;
    DevicePoint fPen;
    bool fPenKnown = false;
    DeviceContour fLine;  // the pen-down line being drawn
    std::vector<Gl2Shape> fShapes;

    StrokeStyle fStyle;
    double fWidth = 0.35;  // millimetres
    int fLineType = 0;     // 0 solid
    double fPatternLength = 4;  // millimetres
    /// How far into its pattern a fixed line type's next line starts, in
    /// device pixels: what the lines before it left over.
    double fResidue = 0;
    std::map<int, std::vector<double>> fUserTypes;
    int fScreenKind = 1;
    double fScreenValue = 0;
    int fFillKind = 1;
    double fFillValue = 0;
    PagePoint fAnchor;  // plotter units

    bool fPolygon = false;
    std::vector<DeviceContour> fPolygonBuffer;
    std::vector<bool> fPolygonClosed;
};

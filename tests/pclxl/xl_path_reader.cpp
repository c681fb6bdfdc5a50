/*
 * Replays a stream's operators against a current path and a cursor, and records the path each time
 * an operator uses it. A single pass carries the state: move, line, curve and figure operators add
 * sub-paths or segments in absolute coordinates, and a paint or clip operator copies what has been
 * built so far. The cursor can be unknown, and an operator that needs it then ends the reading
 * with a fault rather than a guessed position. Separate helpers turn a finished sub-path into its
 * named points or into a polyline, and print points and segments for test messages.
 */
#include "tests/pclxl/xl_path_reader.h"

#include "tests/pclxl/xl_protocol.h"

#include <optional>
#include <ostream>

namespace {

XLPathPoint operator+(XLPathPoint a, XLPathPoint b) {
    return {a.x + b.x, a.y + b.y};
}

// The first attribute with the id wins. The pointer refers into the operator, so it is good only
// while that operator lives.
const XLAttr* findAttribute(const XLOp& op, uint8_t id) {
    for (const XLAttr& attr : op.attributes) {
        if (attr.id == id)
            return &attr;
    }
    return nullptr;
}

// Needs exactly two elements; fractions are cut toward zero, so 12.9 reads as 12.
std::optional<XLPathPoint> pointAttribute(const XLOp& op, uint8_t id) {
    const XLAttr* attr = findAttribute(op, id);
    if (!attr || attr->value.elements.size() != 2)
        return std::nullopt;
    return XLPathPoint{static_cast<int>(attr->value.elements[0]), static_cast<int>(attr->value.elements[1])};
}

/// The points of a path operator: its embedded data when it carries
/// NumberOfPoints, else its single point (EndPoint, or the two control
/// points and EndPoint of a curve). Empty when they cannot be read.
std::vector<XLPathPoint> operatorPoints(const XLOp& op, bool curve) {
    if (!findAttribute(op, xlattr::kNumberOfPoints)) {
        std::vector<XLPathPoint> points;
        for (const uint8_t id :
             curve ? std::vector<uint8_t>{xlattr::kControlPoint1, xlattr::kControlPoint2, xlattr::kEndPoint}
                   : std::vector<uint8_t>{xlattr::kEndPoint}) {
            const std::optional<XLPathPoint> point = pointAttribute(op, id);
            // One missing point discards them all, so a curve is never built from part of its
            // control points.
            if (!point)
                return {};
            points.push_back(*point);
        }
        return points;
    }
    const double count = attrValue(op, xlattr::kNumberOfPoints), type = attrValue(op, xlattr::kPointType);
    if (count < 1 || type < 0 || type > 3 || !op.hasData)
        return {};
    // Types 0 and 1 take one byte a coordinate, 2 and 3 take two. Three points of type 3 therefore
    // need exactly 3 x 2 x 2 = 12 bytes, and a shorter or longer block is refused.
    const size_t size = type < 2 ? 1 : 2;
    const bool isSigned = type == 1 || type == 3;
    const auto points = static_cast<size_t>(count);
    if (op.data.size() != points * 2 * size)
        return {};
    auto coordinate = [&](size_t at) {
        // Low byte first: the bytes 0xFE 0xFF give 0xFFFE, which is 65534 unsigned and -2 once
        // narrowed to int16_t below. A single signed byte 0xFE also becomes -2.
        const unsigned raw = size == 1 ? op.data[at] : op.data[at] | op.data[at + 1] << 8;
        if (!isSigned)
            return static_cast<int>(raw);
        return size == 1 ? static_cast<int>(static_cast<int8_t>(raw)) : static_cast<int>(static_cast<int16_t>(raw));
    };
    std::vector<XLPathPoint> result;
    for (size_t i = 0; i < points; ++i)
        result.push_back({coordinate(i * 2 * size), coordinate((i * 2 + 1) * size)});
    return result;
}

bool isFigure(uint8_t code) {
    return code == xlop::kArcPath || code == xlop::kChordPath || code == xlop::kEllipsePath || code == xlop::kPiePath ||
           code == xlop::kRectanglePath || code == xlop::kRoundRectanglePath;
}

// Good for one reading, since read moves its results out. The first fault stops the loop, but
// paths recorded before it are still returned, and pending holds the path as it stood at the
// fault.
class PathFollower {
public:
    XLPathReading read(const std::vector<XLOp>& ops) {
        for (fAt = 0; fAt < ops.size() && fReading.fault.empty(); ++fAt)
            follow(ops[fAt]);
        fReading.pending = std::move(fPath);
        return std::move(fReading);
    }

private:
    void fail(const char* why) {
        fReading.fault = why;
        fReading.faultOp = fAt;
    }

    void follow(const XLOp& op) {
        switch (op.code) {
        case xlop::kBeginPage:
            ++fPage;
            break;
        case xlop::kNewPath:
            newPath();
            break;
        case xlop::kSetCursor:
            moveTo(pointAttribute(op, xlattr::kPoint), false);
            break;
        case xlop::kSetCursorRel:
            moveTo(pointAttribute(op, xlattr::kPoint), true);
            break;
        case xlop::kLinePath:
        case xlop::kLineRelPath:
            addLines(op, op.code == xlop::kLineRelPath);
            break;
        case xlop::kBezierPath:
        case xlop::kBezierRelPath:
            addCurves(op, op.code == xlop::kBezierRelPath);
            break;
        case xlop::kCloseSubPath:
            closeSubPath();
            break;
        case xlop::kPaintPath:
        case xlop::kSetClipReplace:
        case xlop::kSetClipIntersect:
            // The path is copied and not cleared, so a later paint or clip finds the same
            // sub-paths until NewPath empties them.
            fReading.paths.push_back({fPath, op.code, fAt, fPage});
            break;
        // An operator that is neither a path operator nor text is passed over without a fault.
        default:
            if (isFigure(op.code))
                addFigure(op);
            else if (op.code == xlop::kText || op.code == xlop::kTextPath)
                fCursor.reset();  // text moves the cursor by its escapements
            break;
        }
    }

    // The cursor survives, so a line straight after NewPath starts a sub-path at the old position.
    void newPath() {
        fPath.clear();
        fOpen = false;
    }

    void moveTo(std::optional<XLPathPoint> point, bool relative) {
        if (!point)
            return fail("SetCursor without a Point");
        if (relative && !fCursor)
            return fail("SetCursorRel where the cursor is not known");
        fCursor = relative ? *fCursor + *point : *point;
        // Each move adds a sub-path, even if no segment follows, and leaves the one before it
        // unclosed.
        fPath.push_back({*fCursor, {}, false, 0, {}});
        fOpen = true;
    }

    /// The sub-path that takes the next segment: a closed one is followed
    /// by a new one from the cursor.
    bool openSubPath() {
        if (!fCursor) {
            fail("a path point where the cursor is not known");
            return false;
        }
        if (!fOpen) {
            fPath.push_back({*fCursor, {}, false, 0, {}});
            fOpen = true;
        }
        return true;
    }

    void addLines(const XLOp& op, bool relative) {
        const std::vector<XLPathPoint> points = operatorPoints(op, false);
        // Checked before a sub-path is opened, so an unreadable operator leaves the path as it
        // was.
        if (points.empty())
            return fail("a line operator whose points cannot be read");
        if (!openSubPath())
            return;
        for (const XLPathPoint& point : points) {
            // The cursor advances with each point: from (100, 100), relative points (10, 0) and
            // (0, 5) give lines to (110, 100) and (110, 105).
            fCursor = relative ? *fCursor + point : point;
            fPath.back().segments.push_back({false, {*fCursor}});
        }
    }

    // Each segment of a relative curve is measured from where it starts.
    void addCurves(const XLOp& op, bool relative) {
        const std::vector<XLPathPoint> points = operatorPoints(op, true);
        if (points.empty() || points.size() % 3 != 0)
            return fail("a curve operator whose points are not whole segments");
        if (!openSubPath())
            return;
        for (size_t i = 0; i < points.size(); i += 3) {
            // Taken once a segment, before the cursor moves. From (100, 100), relative points (10,
            // 0), (20, 0), (30, 10) become (110, 100), (120, 100), (130, 110), and the next
            // segment is measured from (130, 110). Absolute points are added to a zero origin.
            const XLPathPoint origin = relative ? *fCursor : XLPathPoint{};
            XLPathSegment segment{true, {origin + points[i], origin + points[i + 1], origin + points[i + 2]}};
            fCursor = segment.points[2];
            fPath.back().segments.push_back(std::move(segment));
        }
    }

    void closeSubPath() {
        if (!fOpen)
            return;
        fPath.back().closed = true;
        // Read from the sub-path before it stops being open; a line that follows then starts a new
        // sub-path at this same point.
        fCursor = fPath.back().start;
        fOpen = false;
    }

    void addFigure(const XLOp& op) {
        const XLAttr* box = findAttribute(op, xlattr::kBoundingBox);
        if (!box || box->value.elements.size() != 4)
            return fail("a figure without a BoundingBox");
        const std::vector<double>& b = box->value.elements;
        const XLPathPoint topLeft{static_cast<int>(b[0]), static_cast<int>(b[1])};
        // Start is the box's upper left corner whatever the figure. An arc is the one figure left
        // unclosed.
        XLSubPath figure{topLeft, {}, op.code != xlop::kArcPath, op.code, b};
        if (op.code == xlop::kRectanglePath) {
            const int right = static_cast<int>(b[2]), bottom = static_cast<int>(b[3]);
            // Three lines are enough, because the closed flag stands for the fourth side back to
            // the upper left corner. Figures other than rectangles get no segments, just their
            // box.
            for (const XLPathPoint corner : {XLPathPoint{right, topLeft.y}, XLPathPoint{right, bottom}, XLPathPoint{topLeft.x, bottom}})
                figure.segments.push_back({false, {corner}});
        }
        fPath.push_back(std::move(figure));
        fOpen = false;
        // With the cursor unknown, even an absolute line after a figure is a fault until a
        // SetCursor gives a position.
        fCursor.reset();
    }

    // Empty while the position is not known: at the start, after a figure and after text.
    std::optional<XLPathPoint> fCursor;
    std::vector<XLSubPath> fPath;
    // True only while the last entry of fPath can take more segments, so whatever clears fPath
    // must reset this too.
    bool fOpen = false;
    size_t fPage = 0;
    size_t fAt = 0;
    XLPathReading fReading;
};

}  // namespace

XLPathReading readPaths(const std::vector<XLOp>& ops) {
    return PathFollower().read(ops);
}

std::vector<XLPathPoint> pathPoints(const XLSubPath& subPath) {
    std::vector<XLPathPoint> points;
    for (const XLPathSegment& segment : subPath.segments)
        points.insert(points.end(), segment.points.begin(), segment.points.end());
    return points;
}

// The closing side of a closed sub-path is not added: a rectangle gives four points, and any other
// figure only its start. Steps must be at least 1, or a curve adds no points.
std::vector<XLFlatPoint> flatten(const XLSubPath& subPath, int steps) {
    std::vector<XLFlatPoint> flat{{static_cast<double>(subPath.start.x), static_cast<double>(subPath.start.y)}};
    for (const XLPathSegment& segment : subPath.segments) {
        // A copy, since the push_back calls below may move the vector's storage.
        const XLFlatPoint from = flat.back();
        if (!segment.curve) {
            flat.push_back({static_cast<double>(segment.points[0].x), static_cast<double>(segment.points[0].y)});
            continue;
        }
        const XLPathPoint &c1 = segment.points[0], &c2 = segment.points[1], &end = segment.points[2];
        for (int step = 1; step <= steps; ++step) {
            const double t = static_cast<double>(step) / steps, u = 1 - t;
            // Cubic Bezier weights, which add up to 1. At t = 0.5 they are 0.125, 0.375, 0.375 and
            // 0.125; at the last step t is 1, so the curve ends exactly on its end point.
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            flat.push_back({a * from.x + b * c1.x + c * c2.x + d * end.x, a * from.y + b * c1.y + c * c2.y + d * end.y});
        }
    }
    return flat;
}

// GoogleTest finds these overloads by argument type and uses them to show values in failed
// comparisons; a line to (3, 4) prints as "line (3, 4)".
void PrintTo(const XLPathPoint& point, std::ostream* out) {
    *out << "(" << point.x << ", " << point.y << ")";
}

void PrintTo(const XLPathSegment& segment, std::ostream* out) {
    *out << (segment.curve ? "curve" : "line");
    for (const XLPathPoint& point : segment.points) {
        *out << " ";
        PrintTo(point, out);
    }
}

/*
 * Turns a PageDrawing into job script text: document name, paper and page count first, then one
 * group of lines for each kind of drawing. The groups go out as text, segments, polygons and
 * pictures, the order the PostScript writer also uses, so overlapping drawings stack alike in
 * both.
 */
#include "bench/pages/job_script_writer.h"

namespace pages {
namespace {

void writeText(std::ostream& out, const TextLine& line) {
    // Indexed by the value of Face, so the order must follow the enum. The bold face repeats the
    // sans family because its weight is written as a separate word.
    static constexpr const char* kFamilies[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "DejaVu Sans"};
    out << "text " << line.origin.x << ' ' << line.origin.y << " \"" << line.text << "\" font \""
        << kFamilies[static_cast<int>(line.face)] << "\" size " << line.points;
    if (line.face == Face::kSansBold)
        out << " bold";
    out << '\n';
}

void writePolygon(std::ostream& out, const Polygon& polygon) {
    out << "path\n";
    // Only the first corner starts the path; each later one extends it.
    const char* verb = "moveto";
    for (const Point& corner : polygon.corners) {
        out << verb << ' ' << corner.x << ' ' << corner.y << '\n';
        verb = "lineto";
    }
    out << "close\ndraw fill grey " << polygon.grey << " rule winding\n";
}

}  // namespace

void writeJobScript(std::ostream& out, std::string_view document, const PageDrawing& page, int pageCount) {
    out << "document \"" << document << "\"\npaper Letter\npage " << pageCount << '\n';
    for (const TextLine& line : page.lines)
        writeText(out, line);
    for (const Segment& segment : page.segments)
        out << "line " << segment.from.x << ' ' << segment.from.y << ' ' << segment.to.x << ' ' << segment.to.y
            << " width " << segment.width << '\n';
    for (const Polygon& polygon : page.polygons)
        writePolygon(out, polygon);
    for (const Picture& picture : page.pictures)
        out << "image " << picture.topLeft.x << ' ' << picture.topLeft.y << ' ' << picture.bottomRight.x << ' '
            << picture.bottomRight.y << ' ' << picture.file << '\n';
}

}  // namespace pages

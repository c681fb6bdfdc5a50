/*
 * Writes a page drawing as a PostScript program. Short procedures, fonts and picture files are
 * defined first, then the drawings are collected into numbered part procedures, and drawpage sets
 * up device pixel coordinates and runs the parts in order. A closing loop repeats drawpage for
 * each page.
 */
#include "bench/pages/postscript_writer.h"

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/pages/pgm_file.h"

namespace pages {
namespace {

// Interpreters limit the length of a procedure, so the page's drawings are
// split into parts of this many.
constexpr size_t kDrawingsPerPart = 500;

// Indexed by the value of Face, so the order must follow the enum.
constexpr const char* kFontNames[] = {"DejaVuSans", "DejaVuSerif", "DejaVuSansMono", "DejaVuSans-Bold"};

// Names a font in both its definition and its use: serif at 10 points is F1_10.
std::string fontKey(Face face, int points) {
    return "F" + std::to_string(static_cast<int>(face)) + "_" + std::to_string(points);
}

// The page's drawings as PostScript, one string a drawing.
class Parts {
public:
    void add(std::string drawing) {
        // Drawing 0 opens the first part and drawing 500 the second, so back() always has a string
        // to append to.
        if (fCount % kDrawingsPerPart == 0)
            fParts.emplace_back();
        fParts.back() += drawing;
        fParts.back() += '\n';
        ++fCount;
    }
    const std::vector<std::string>& parts() const { return fParts; }

private:
    std::vector<std::string> fParts;
    size_t fCount = 0;
};

void writeFonts(std::ostream& out, const PageDrawing& page) {
    // The set leaves one definition for each face and size in use.
    std::set<std::pair<Face, int>> fonts;
    for (const TextLine& line : page.lines)
        fonts.insert({line.face, line.points});
    for (const auto& [face, points] : fonts) {
        // The page's y axis points down, so the glyphs are flipped back.
        char size[32];
        // Points become device pixels: 10 points give 83.3333.
        std::snprintf(size, sizeof size, "%.4f", points * double(kDotsPerInch) / 72.0);
        out << '/' << fontKey(face, points) << " /" << kFontNames[static_cast<int>(face)] << " findfont [" << size
            << " 0 0 -" << size << " 0 0] makefont def\n";
    }
}

void addText(Parts& parts, const PageDrawing& page) {
    std::string current;
    for (const TextLine& line : page.lines) {
        std::string drawing;
        const std::string key = fontKey(line.face, line.points);
        // The font stays set from one drawing to the next, across parts too, so it is named only
        // when it changes. This relies on the parts running in order.
        if (key != current)
            drawing = key + " setfont ";
        current = key;
        drawing += "(" + line.text + ") " + std::to_string(line.origin.x) + ' ' + std::to_string(line.origin.y) + " T";
        parts.add(std::move(drawing));
    }
}

void addVectors(Parts& parts, const PageDrawing& page) {
    // Operands go in reverse of their use: S takes the start point off the top of the stack, then
    // the end point, then the width.
    for (const Segment& s : page.segments)
        parts.add(std::to_string(s.width) + ' ' + std::to_string(s.to.x) + ' ' + std::to_string(s.to.y) + ' ' +
                  std::to_string(s.from.x) + ' ' + std::to_string(s.from.y) + " S");
    for (const Polygon& polygon : page.polygons) {
        // Corners go last to first, so the first one is on top for moveto.
        std::string drawing = std::to_string(polygon.grey);
        for (auto corner = polygon.corners.rbegin(); corner != polygon.corners.rend(); ++corner)
            drawing += ' ' + std::to_string(corner->x) + ' ' + std::to_string(corner->y);
        // P turns the corner count into the number of lineto calls: a triangle's 3 becomes 2 after
        // the moveto. The grey value, pushed first, is left for last.
        drawing += ' ' + std::to_string(polygon.corners.size()) + " P";
        parts.add(std::move(drawing));
    }
}

void addPictures(Parts& parts, const PageDrawing& page) {
    for (size_t i = 0; i < page.pictures.size(); ++i) {
        const Picture& picture = page.pictures[i];
        const std::string file = "pic" + std::to_string(i);
        const std::string w = std::to_string(picture.width), h = std::to_string(picture.height);
        // Every page reads the same open file, so it is first set back to the sample after the
        // header, byte 14 for a 100 by 50 picture. The unit square is scaled to the box, and as y
        // points down, the matrix puts the first row at the top.
        parts.add(file + ' ' + std::to_string(pgmHeader(picture).size()) + " setfileposition gsave " +
                  std::to_string(picture.topLeft.x) + ' ' + std::to_string(picture.topLeft.y) + " translate " +
                  std::to_string(picture.bottomRight.x - picture.topLeft.x) + ' ' +
                  std::to_string(picture.bottomRight.y - picture.topLeft.y) + " scale " + w + ' ' + h + " 8 [" + w +
                  " 0 0 " + h + " 0 0] { " + file + ' ' + file + "row readstring pop } image grestore");
    }
}

}  // namespace

void writePostScript(std::ostream& out, const PageDrawing& page, int pageCount) {
    out << "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 612 792\n%%Pages: " << pageCount << "\n%%EndComments\n"
        << "/S { moveto lineto setlinewidth stroke } bind def\n"
        << "/P { 1 sub 3 1 roll moveto { lineto } repeat closepath 100 div setgray fill } bind def\n"
        << "/T { moveto show } bind def\n";
    writeFonts(out, page);
    // Each row string holds one row of 8-bit samples.
    for (size_t i = 0; i < page.pictures.size(); ++i)
        out << "/pic" << i << " (" << page.pictures[i].file << ") (r) file def /pic" << i << "row "
            << page.pictures[i].width << " string def\n";

    Parts parts;
    addText(parts, page);
    addVectors(parts, page);
    addPictures(parts, page);
    for (size_t i = 0; i < parts.parts().size(); ++i)
        out << "/part" << i << " {\n" << parts.parts()[i] << "} bind def\n";

    char scale[32];
    // 72 / 600 gives 0.1200. Moving the origin up 792 points and negating the y scale puts it at
    // the top left with y down.
    std::snprintf(scale, sizeof scale, "%.4f", 72.0 / kDotsPerInch);
    out << "/drawpage { 0 792 translate " << scale << " -" << scale << " scale 1 setlinecap 1 setlinejoin";
    for (size_t i = 0; i < parts.parts().size(); ++i)
        out << " part" << i;
    // The gsave and grestore pair keeps the translation and scale from adding up over the pages.
    out << " } def\n" << pageCount << " { gsave drawpage grestore showpage } repeat\n%%EOF\n";
}

}  // namespace pages

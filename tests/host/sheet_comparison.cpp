/*
 * Measures how closely a printed sheet's ink matches the engine's own drawing of the same job.
 * engineDrawings renders each line on a page of its own, placementOf says where a layout puts a
 * page, and placedInk carries that page's black pixels onto an engine map shared by the sheet's
 * lines. inkOf turns the printed sheet into a map of the same kind, and agreementOf compares the
 * two in both directions. Place all lines of a sheet before calling agreementOf, since printed ink
 * near one line may belong to its neighbour.
 */
#include "tests/host/sheet_comparison.h"

#include "host/render.h"
#include "tests/support/printed_pages.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

// At half size the page keeps its printable corner and its drawings come
// half as far from it. Two and four up, the sheet's printable area less
// 30-pixel gaps is cut into cells (cellPlacement).
std::pair<Placement, size_t> placementOf(Layout layout, size_t page, const SheetGeometry& geometry) {
    const PrintableArea& area = geometry.page;
    switch (layout) {
    case Layout::kPlain: return {Placement{1, area.left, area.top}, page};
    case Layout::kHalfSize: return {Placement{0.5, area.left, area.top}, page};
    // Pages fill one sheet before the next begins: two up, page 3 goes to cell 1 of sheet 1; four
    // up, page 6 goes to cell 2 of sheet 1, the first cell of the second row.
    case Layout::kTwoUp: return {cellPlacement(page % 2, 2, 1, geometry.sheet, area, geometry.paper), page / 2};
    case Layout::kFourUp: break;
    }
    return {cellPlacement(page % 4, 2, 2, geometry.sheet, area, geometry.paper), page / 4};
}

Placement cellPlacement(size_t cell, int columns, int rows, const PrintableArea& sheet, const PrintableArea& page,
                        std::pair<double, double> paper) {
    // Each page, its paper scaled into a cell of the sheet's printable area,
    // keeps its own printable corner where the scaled paper has it.
    constexpr double kGap = 30;
    // With 4900 by 6400 pixels printable from (100, 100) on both page and sheet and a 5100 by 6600
    // paper, four up gives cells of 2431 by 3181 and a scale of 2431 / 5100 = 0.4767. Cell 3 then
    // lands at left 100 + 2 + 2461 + 47 = 2610 and top 100 + 2 + 3211 + 65 = 3378.
    const double cellWidth = std::trunc((sheet.width - kGap * (columns - 1)) / columns) - 4;
    const double cellHeight = std::trunc((sheet.height - kGap * (rows - 1)) / rows) - 4;
    const auto [paperWidth, paperHeight] = paper;
    const double scale = std::min(cellWidth / paperWidth, cellHeight / paperHeight);
    const auto column = static_cast<double>(cell % static_cast<size_t>(columns));
    const auto row = static_cast<double>(cell / static_cast<size_t>(columns));
    return Placement{scale,
                     sheet.left + 2 + column * (cellWidth + kGap) +
                         std::trunc((cellWidth - scale * paperWidth) / 2 + scale * page.left),
                     sheet.top + 2 + row * (cellHeight + kGap) +
                         std::trunc((cellHeight - scale * paperHeight) / 2 + scale * page.top)};
}

int printerReach(const std::string& printer) {
    return printer == "Office Laser PS" ? 3 : 2;
}

std::vector<GreyPage> printedSheets(const std::string& printer, const std::string& job, std::string& findings) {
    PrintedPages printed = printedPages(printer, job, kDpi);
    findings += printed.faults + printed.defaults;
    return std::move(printed.pages);
}

std::string playFaults(const std::string& errors) {
    std::istringstream in(errors);
    std::string faults;
    for (std::string line; std::getline(in, line);) {
        const bool pageSent = line.starts_with("host play: page ") && line.ends_with(" sent");
        if (!pageSent && !line.starts_with("host play: form "))
            faults += line + "\n";
    }
    return faults;
}

// Most pixels asked about have ink of their own, or beside them: the look
// stops at the first ink it meets.
bool InkMap::anyNear(int x, int y, int reach, const InkBox& window) const {
    // Cuts the square around the point to the window and the map: x = 10 with reach 2 gives
    // columns 8 to 12, x1 being 13. Distance counts per axis, so ink at (x + 2, y + 2) is near.
    // The window must hold the point, or x0 could pass x1 and the scan below would get a reversed
    // range.
    const int x0 = std::max({x - reach, window.left, 0}), x1 = std::min({x + reach + 1, window.right, fWidth});
    const int y0 = std::max({y - reach, window.top, 0}), y1 = std::min({y + reach + 1, window.bottom, fHeight});
    if (x >= x0 && x < x1 && y >= y0 && y < y1 && at(x, y))
        return true;
    for (int row = y0; row < y1; ++row) {
        const unsigned char* ink = fInk.get() + index(0, row);
        if (std::any_of(ink + x0, ink + x1, [](unsigned char pixel) { return pixel != 0; }))
            return true;
    }
    return false;
}

// The comparison with kInk is strict, so grey 159 is ink and 160 is not. A band of half the page
// or more leaves the map blank.
InkMap inkOf(const GreyPage& page, int band) {
    InkMap ink(page.width, page.height);
    for (int y = band; y < page.height - band; ++y)
        for (int x = band; x < page.width - band; ++x)
            if (page.at(x, y) < kInk)
                ink.set(x, y);
    return ink;
}

namespace {

void takeIntoBox(PlacedInk& ink, int x, int y) {
    ink.left = std::min(ink.left, x);
    ink.top = std::min(ink.top, y);
    ink.right = std::max(ink.right, x + 1);
    ink.bottom = std::max(ink.bottom, y + 1);
}

}  // namespace

std::optional<PlacedInk> placedInk(std::string_view enginePage, const Placement& placement, InkMap& sheet,
                                   const InkClip& clip) {
    std::istringstream header{std::string(enginePage.substr(0, 64))};
    std::string magic;
    int width = 0, height = 0;
    header >> magic >> width >> height;
    if (!header || magic != "P4" || width <= 0 || height <= 0)
        return std::nullopt;
    // The pixels start one whitespace byte after the height: for a two-line header of "P4" and "64
    // 48", reading stops at byte 8 and the pixels start at 9.
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    if (enginePage.size() < start + rowBytes * static_cast<size_t>(height))
        return std::nullopt;
    // The rectangle starts inside out, left at the sheet's width and right at 0, so that the first
    // pixel sets all four sides. If nothing lands it stays that way, so pixels.empty() has to be
    // asked before the sides are used.
    PlacedInk placed{{}, sheet.width(), sheet.height(), 0, 0};
    // The placement's scale is positive, so that the page's rows land on the
    // sheet's in order: several page pixels landing on one sheet pixel all
    // do so while its row is the current one, and a row's worth of marks
    // keeps each sheet pixel once.
    std::vector<unsigned char> taken(static_cast<size_t>(sheet.width()));
    int sheetRow = -1;
    size_t rowStart = 0;
    // Clears only the marks the finished row made, found through the pixels added since rowStart,
    // which is cheaper than wiping the sheet's whole width for each row of a mostly blank page.
    const auto endRow = [&] {
        for (size_t i = rowStart; i < placed.pixels.size(); ++i)
            taken[static_cast<size_t>(placed.pixels[i].first)] = 0;
        rowStart = placed.pixels.size();
    };
    for (int y = 0; y < height; ++y) {
        // The pixel's centre is what gets mapped. At scale 0.5 and top 100, page rows 0 and 1 give
        // 100.25 and 100.75, both sheet row 100, and row 2 gives 101. floor sends a position just
        // above the sheet to -1, where a plain cast would pull it into row 0.
        const int sy = static_cast<int>(std::floor(placement.top + placement.scale * (y + 0.5)));
        if (sy < 0 || sy >= sheet.height())
            continue;
        if (sy != sheetRow)
            endRow();
        sheetRow = sy;
        const std::string_view row = enginePage.substr(start + static_cast<size_t>(y) * rowBytes, rowBytes);
        for (size_t byte = 0; byte < rowBytes; ++byte) {
            for (int bit = 0; row[byte] != 0 && bit < 8; ++bit) {
                const int x = static_cast<int>(byte * 8) + bit;
                // Skips the padding bits past the width in a row's last byte. The page clip is
                // tested here in page pixels, before scaling; the sheet clip below is in sheet
                // pixels.
                if (x >= width || !((static_cast<unsigned char>(row[byte]) >> (7 - bit)) & 1) ||
                    (clip.page && !clip.page->holds(x, y)))
                    continue;
                const int sx = static_cast<int>(std::floor(placement.left + placement.scale * (x + 0.5)));
                if (sx < 0 || sx >= sheet.width() || (clip.sheet && !clip.sheet->holds(sx, sy)) ||
                    taken[static_cast<size_t>(sx)])
                    continue;
                taken[static_cast<size_t>(sx)] = 1;
                placed.pixels.emplace_back(sx, sy);
                sheet.set(sx, sy);
                takeIntoBox(placed, sx, sy);
            }
        }
    }
    return placed;
}

InkBox sheetBox(const PrintableArea& area) {
    return {static_cast<int>(area.left), static_cast<int>(area.top), static_cast<int>(area.left + area.width),
            static_cast<int>(area.top + area.height)};
}

InkBox pageBox(const PrintableArea& area) {
    return {0, 0, static_cast<int>(area.width), static_cast<int>(area.height)};
}

PlacedInk inkWithin(const PlacedInk& ink, const InkBox& box) {
    // Most lines lie wholly within the box: kept whole, with their own
    // rectangle.
    if (!ink.pixels.empty() && box.holds(ink.left, ink.top) && ink.right <= box.right && ink.bottom <= box.bottom)
        return ink;
    PlacedInk kept{{}, box.right, box.bottom, box.left, box.top};
    for (const auto& [x, y] : ink.pixels) {
        if (!box.holds(x, y))
            continue;
        kept.pixels.emplace_back(x, y);
        takeIntoBox(kept, x, y);
    }
    return kept;
}

Agreement agreementOf(const PlacedInk& line, const InkMap& engineSheet, const InkMap& printed, int reach) {
    Agreement agreement;
    agreement.engineInk = line.pixels.size();
    if (line.pixels.empty())
        return agreement;
    // The window is wider than the reach so that stray ink counts against the line: at reach 2 it
    // extends 6 pixels, and a printed pixel 5 away with no engine ink near it lowers
    // printedInkDrawn.
    const int margin = reach + 4;
    const int left = std::max(line.left - margin, 0), top = std::max(line.top - margin, 0);
    const int right = std::min(line.right + margin, printed.width());
    const int bottom = std::min(line.bottom + margin, printed.height());
    const InkBox window{left, top, right, bottom};
    size_t reached = 0;
    for (const auto& [x, y] : line.pixels)
        reached += printed.anyNear(x, y, reach, window) ? 1 : 0;
    size_t drawn = 0;
    agreement.printedLeft = right, agreement.printedTop = bottom;
    for (int y = top; y < bottom; ++y) {
        printed.forEachInk(y, left, right, [&](int x) {
            ++agreement.printedInk;
            agreement.printedLeft = std::min(agreement.printedLeft, x);
            agreement.printedTop = std::min(agreement.printedTop, y);
            agreement.printedRight = std::max(agreement.printedRight, x + 1);
            agreement.printedBottom = std::max(agreement.printedBottom, y + 1);
            drawn += engineSheet.anyNear(x, y, reach, window) ? 1 : 0;
        });
    }
    agreement.engineInkPrinted = static_cast<double>(reached) / static_cast<double>(agreement.engineInk);
    // With no printed ink the share is 0, so a line that was not printed does not pass for a
    // perfect match.
    agreement.printedInkDrawn =
        agreement.printedInk ? static_cast<double>(drawn) / static_cast<double>(agreement.printedInk) : 0;
    return agreement;
}

std::vector<std::string> engineDrawings(const std::filesystem::path& directory, const std::vector<std::string>& lines,
                                        int dpi, std::string& fault, const std::string& setup) {
    std::string script = "document \"Engine\"\n" + setup;
    for (const std::string& line : lines)
        script += "page\n" + line + "\n";
    // The names are fixed, so a second call with the same directory replaces the script and draws
    // into the same folder; read the first call's pages before making another.
    const std::filesystem::path scriptPath = directory / "engine.job";
    const std::filesystem::path pages = directory / "engine";
    std::ofstream(scriptPath, std::ios::binary) << script;
    std::filesystem::create_directories(pages);
    RenderRequest request;
    request.scriptPath = scriptPath.string();
    request.directory = pages.string();
    request.resolution = dpi;
    request.depth = 1;
    std::ostringstream out, errors;
    // `fault` is not cleared on success, so it should come in empty. After a failure the paths
    // that were listed are still returned, which makes `fault` the thing to check first.
    if (renderJob(request, out, errors) != 0)
        fault = errors.str();
    std::vector<std::string> paths;
    std::istringstream files(out.str());
    for (std::string path; std::getline(files, path);)
        paths.push_back(path);
    return paths;
}

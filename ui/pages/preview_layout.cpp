/*
 * Works out the geometry of the preview picture from the gathered values and the control's size,
 * without drawing anything. previewLayout() first turns the sheet where the page count asks for
 * it, then fixes the scale, centres the sheet on the origin and places either one scaled page or a
 * grid of equal sub-pages. The grid follows the sheet's final shape, so the turn has to come
 * first.
 */
#include "ui/pages/preview_layout.h"

#include <algorithm>
#include <utility>

namespace {

// Below this the margin of the mapping leaves no room for a sheet.
constexpr LONG kMargin = 15;
constexpr LONG kGutterDivisor = 28;
// Booklet sheets whose halves meet without a gutter.
constexpr SHORT kGaplessBookletSheets[] = {21, 22};

// With 2 or 6 pages a 2550 by 3300 sheet becomes 3300 by 2550, which suits upright sub-pages. A
// booklet is left out because its sheet was already asked for lying across the page.
bool turnsSheet(const GPreviewValues& v) {
    return v.booklet == 0 && (v.pages == 2 || v.pages == 6);
}

GPreviewGrid gridOf(const GPreviewValues& v, LONG width, LONG height) {
    if (v.booklet != 0)
        return width >= height ? GPreviewGrid{1, 2} : GPreviewGrid{2, 1};
    const GPreviewGrid grid = previewGrid(v.pages);
    // The longer run of pages lies along the sheet's longer side.
    const int longer = std::max(grid.rows, grid.columns);
    const int shorter = std::min(grid.rows, grid.columns);
    return width > height ? GPreviewGrid{shorter, longer} : GPreviewGrid{longer, shorter};
}

LONG gutterOf(const GPreviewValues& v, LONG width, LONG height) {
    if (v.booklet != 0 && std::ranges::find(kGaplessBookletSheets, v.bookletSheet) != std::end(kGaplessBookletSheets))
        return 0;
    return (width + height) / kGutterDivisor;
}

// The single page: the paper at its scale, centred on the sheet (the
// sheet's clip cuts what overhangs).
GPreviewPage singlePage(const GPreviewValues& v) {
    const SHORT scale = v.scale > 0 ? v.scale : 100;
    const LONG width = std::max<LONG>(1, v.paper.width * scale / 100);
    const LONG height = std::max<LONG>(1, v.paper.height * scale / 100);
    // Adding the width to the left edge keeps odd sizes whole: 5 runs from -2 to 3.
    return {{-width / 2, -height / 2, -width / 2 + width, -height / 2 + height}, 1, true};
}

// Sub-pages keep the page's proportions; the gaps are spread evenly.
std::vector<GPreviewPage> gridPages(const GPreviewValues& v, const RECT& sheet) {
    const LONG width = sheet.right - sheet.left;
    const LONG height = sheet.bottom - sheet.top;
    const GPreviewGrid grid = gridOf(v, width, height);
    const LONG gutter = gutterOf(v, width, height);
    // Two pages on a 3300 by 2550 sheet have a gutter of 208, so a cell is (3300 - 624) / 2 = 1338
    // wide and 2134 high. A 2550 by 3300 page then becomes 1338 by 1731, with gaps of 208 across
    // and 409 down.
    const LONG cellWidth = std::max<LONG>(1, (width - (grid.columns + 1) * gutter) / grid.columns);
    const LONG cellHeight = std::max<LONG>(1, (height - (grid.rows + 1) * gutter) / grid.rows);
    const LONG pageWidth = std::max<LONG>(1, v.paper.width);
    const LONG pageHeight = std::max<LONG>(1, v.paper.height);
    LONG subWidth = cellWidth;
    // The product is taken in 64 bits because two large dot counts can exceed a LONG.
    LONG subHeight = static_cast<LONG>(static_cast<long long>(cellWidth) * pageHeight / pageWidth);
    if (subHeight > cellHeight) {
        subHeight = cellHeight;
        subWidth = static_cast<LONG>(static_cast<long long>(cellHeight) * pageWidth / pageHeight);
    }
    const LONG gapX = (width - grid.columns * subWidth) / (grid.columns + 1);
    const LONG gapY = (height - grid.rows * subHeight) / (grid.rows + 1);
    std::vector<GPreviewPage> pages;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            const LONG left = sheet.left + gapX + column * (subWidth + gapX);
            const LONG top = sheet.top + gapY + row * (subHeight + gapY);
            // Pages are stored by position, row by row; the order changes just their numbers.
            const int number = previewPageNumber(row, column, grid, v.order);
            // A booklet's first page is its second half.
            const bool first = v.booklet != 0 ? row * grid.columns + column == 1 : number == 1;
            pages.push_back({{left, top, left + subWidth, top + subHeight}, number, !v.firstPageOnly || first});
        }
    }
    return pages;
}

}  // namespace

GPreviewGrid previewGrid(SHORT pages) {
    switch (pages) {
    case 2: return {2, 1};
    case 4: return {2, 2};
    case 6: return {3, 2};
    case 9: return {3, 3};
    case 16: return {4, 4};
    default: return {1, 1};
    }
}

// With order 3 on 2 rows of 3, the top right page is 1, the one below it 2 and the top left 5.
int previewPageNumber(int row, int column, GPreviewGrid grid, SHORT order) {
    switch (order) {
    case 1: return column * grid.rows + row + 1;
    case 2: return row * grid.columns + (grid.columns - 1 - column) + 1;
    case 3: return (grid.columns - 1 - column) * grid.rows + row + 1;
    default: return row * grid.columns + column + 1;
    }
}

std::optional<GPreviewLayout> previewLayout(const GPreviewValues& values, LONG width, LONG height) {
    GPreviewValues v = values;
    if (turnsSheet(v))
        std::swap(v.sheet.width, v.sheet.height);
    const LONG side = std::min(width, height);
    if (side <= kMargin || v.sheet.width <= 0 || v.sheet.height <= 0 || v.paper.width <= 0 || v.paper.height <= 0)
        return std::nullopt;
    GPreviewLayout layout;
    layout.side = side;
    const LONG longest = std::max({v.reference, v.sheet.width, v.sheet.height});
    // The quotient plus one is the number of units per pixel, rounded so that the longest side
    // stays within the control less its margin. A side of 115 and a length of 5100 give 5100 / 100
    // + 1 = 52 units, and the length takes about 98 pixels.
    layout.extent = side * (longest / (side - kMargin) + 1);
    layout.pixel = std::max<LONG>(1, layout.extent / side);
    const LONG left = -v.sheet.width / 2;
    const LONG top = -v.sheet.height / 2;
    layout.sheet = {left, top, left + v.sheet.width, top + v.sheet.height};
    if (v.booklet == 0 && previewGrid(v.pages).rows * previewGrid(v.pages).columns == 1)
        layout.pages.push_back(singlePage(v));
    else
        layout.pages = gridPages(v, layout.sheet);
    return layout;
}

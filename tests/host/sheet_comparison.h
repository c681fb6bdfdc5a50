#pragma once

// A printed sheet laid over the engine's own drawing of a job's lines
// (`host render`): where a layout puts each page on its sheet, the sheets
// each printer prints, the ink of a sheet, the engine's ink of one line
// carried onto the sheet and clipped where a printer cannot print, and how
// far the two agree.

#include "tests/host/probed_page.h"
#include "tests/support/grey_page.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Letter at 600 dpi, and the band along its edges no printer prints.
constexpr int kDpi = 600;
constexpr double kPaperWidth = 5100;
constexpr double kPaperHeight = 6600;
constexpr double kMargin = 100;

constexpr int kInk = 160;  // darker than this is ink, a forced red's grey included

constexpr int kReach = 2;            // device pixels printed ink may lie from the engine's
constexpr double kAgreement = 0.98;  // the share of ink that must lie within reach

enum class Layout { kPlain, kHalfSize, kTwoUp, kFourUp };

/// Where a page lands on its sheet: a page pixel (x, y), counted from the
/// page's printable corner, lands at (left + scale x, top + scale y) on the
/// sheet, counted from the paper's corner.
struct Placement {
    double scale = 1;
    double left = 0;
    double top = 0;
};

/// A page's paper (width and height in its orientation) and printable
/// area, and its sheet's printable area, as a printer's GDIINFO reports
/// them: a two-up sheet turns across the page.
struct SheetGeometry {
    PrintableArea page;
    PrintableArea sheet;
    std::pair<double, double> paper{kPaperWidth, kPaperHeight};
};

/// The layout's placement of the job's page `page` and the sheet it goes
/// on.
std::pair<Placement, size_t> placementOf(Layout layout, size_t page, const SheetGeometry& geometry);

/// The same for a one-up or four-up page on Letter, on a printer whose
/// printable area is `area`.
inline std::pair<Placement, size_t> placementOf(Layout layout, size_t page, const PrintableArea& area) {
    return placementOf(layout, page, SheetGeometry{area, area});
}

/// Where a layout of `columns` by `rows` pages a sheet puts the page in
/// cell `cell` (counted along the rows): the sheet's printable area `sheet`
/// less 30-pixel gaps is cut into cells, each 4 pixels short and 2 in from
/// its corner; the page's paper (`paper`, width and height), scaled to fit
/// its cell and centred in it, brings its printable corner (`page`'s) along
/// at its scale.
Placement cellPlacement(size_t cell, int columns, int rows, const PrintableArea& sheet, const PrintableArea& page,
                        std::pair<double, double> paper);

/// The printers of the tables, each printing its job's sheets as the
/// public references have it.
inline constexpr const char* kTablePrinters[] = {"Office Laser", "Office Laser XL", "Office Laser PS"};

/// How far a printer's ink may lie from the engine's, in sheet pixels:
/// Ghostscript fills a pixel that a shape's edge touches.
int printerReach(const std::string& printer);

/// The sheets of `job` at kDpi as `printer` prints them (printedPages).
std::vector<GreyPage> printedSheets(const std::string& printer, const std::string& job, std::string& findings);

/// The lines of a play's error stream that are neither a page's report nor
/// a form's answer.
std::string playFaults(const std::string& errors);

/// A rectangle of pixels, right and bottom excluded.
struct InkBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool holds(int x, int y) const { return x >= left && y >= top && x < right && y < bottom; }
};

/// Ink on a sheet as one byte a pixel.
class InkMap {
public:
    // Zeroed by the allocator, which takes a sheet's 33 MB at 600 dpi as
    // fresh pages from the system: a mostly blank map is never written
    // whole.
    InkMap(int width, int height)
        : fWidth(width), fHeight(height),
          fInk(static_cast<unsigned char*>(
              std::calloc(std::max<size_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 1), 1))) {
        if (!fInk)
            throw std::bad_alloc();
    }
    InkMap(const InkMap& other) : InkMap(other.fWidth, other.fHeight) {
        std::memcpy(fInk.get(), other.fInk.get(), static_cast<size_t>(fWidth) * static_cast<size_t>(fHeight));
    }
    InkMap(InkMap&&) = default;
    InkMap& operator=(InkMap&&) = default;

    int width() const { return fWidth; }
    int height() const { return fHeight; }
    bool at(int x, int y) const { return fInk[index(x, y)] != 0; }
    /// The ink pixels of row `y` from `left` up to `right`, in order, each
    /// handed to `take` as its x.
    template <class Take>
    void forEachInk(int y, int left, int right, Take&& take) const {
        const unsigned char* row = fInk.get() + index(0, y);
        for (const void* ink = std::memchr(row + left, 1, static_cast<size_t>(std::max(right - left, 0))); ink;) {
            const int x = static_cast<int>(static_cast<const unsigned char*>(ink) - row);
            take(x);
            ink = std::memchr(row + x + 1, 1, static_cast<size_t>(right - x - 1));
        }
    }
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < fWidth && y < fHeight)
            fInk[index(x, y)] = 1;
    }

    /// Whether any ink of the map within `window` (which holds (x, y))
    /// lies within `reach` of (x, y), either way.
    bool anyNear(int x, int y, int reach, const InkBox& window) const;

private:
    struct Release {
        void operator()(unsigned char* ink) const { std::free(ink); }
    };

    size_t index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(fWidth) + static_cast<size_t>(x);
    }

    int fWidth;
    int fHeight;
    std::unique_ptr<unsigned char[], Release> fInk;
};

/// The ink of a sheet, but for what lies within `band` pixels of its
/// edges, where a printer cannot print.
InkMap inkOf(const GreyPage& page, int band = 0);

/// The engine's ink of one line, carried onto the sheet by `placement`,
/// and the rectangle that holds it.
struct PlacedInk {
    std::vector<std::pair<int, int>> pixels;
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
};

/// The printable area `area` on its sheet, counted from the paper's corner.
InkBox sheetBox(const PrintableArea& area);
/// The printable area `area` on its page, counted from its own corner.
InkBox pageBox(const PrintableArea& area);

/// What of the engine's ink a printer can print: the page's pixels within
/// `page` (the page's printable area, where a layout clips it), landing on
/// the sheet within `sheet` (the sheet's).
struct InkClip {
    std::optional<InkBox> page;
    std::optional<InkBox> sheet;
};

/// Carries the engine's ink, a page of `host render` at depth 1 (a binary
/// PBM, black 1), onto `sheet` (which gathers the ink of every line placed
/// on it) and answers it; nothing when the page does not read.
std::optional<PlacedInk> placedInk(std::string_view enginePage, const Placement& placement, InkMap& sheet,
                                   const InkClip& clip = {});

/// The part of `ink` that lies within `box` (a printer's printable area,
/// where the engine draws past it), and the rectangle that holds it.
PlacedInk inkWithin(const PlacedInk& ink, const InkBox& box);

/// How a line's printed ink agrees with the engine's: the shares of the
/// engine's ink with printed ink within reach, and of the printed ink in
/// the line's rectangle with the engine's ink (of any line) within reach.
struct Agreement {
    size_t engineInk = 0;
    size_t printedInk = 0;
    double engineInkPrinted = 0;
    double printedInkDrawn = 0;
    /// The rectangle of the printed ink near the line, as PlacedInk's.
    int printedLeft = 0, printedTop = 0, printedRight = 0, printedBottom = 0;
};

/// `reach` is how far printed ink may lie from the engine's, in sheet
/// pixels.
Agreement agreementOf(const PlacedInk& line, const InkMap& engineSheet, const InkMap& printed, int reach);

/// The engine's drawing of each of `lines` on a Letter page of its own at
/// `dpi`, made in `directory` (which holds the script and the pages); the
/// files in the order of `lines`, with `fault` set when the engine failed.
/// A line may hold several drawings, one a line; `setup` names another
/// paper or orientation.
std::vector<std::string> engineDrawings(const std::filesystem::path& directory, const std::vector<std::string>& lines,
                                        int dpi, std::string& fault, const std::string& setup = "paper Letter\n");

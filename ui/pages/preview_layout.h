// Where the preview picture puts things, in the picture's logical units
// (device dots of the printer, the sheet centred on (0, 0)): the isotropic
// mapping onto the control, the sheet, and the pages on it with their
// numbers in page order.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "ui/pages/preview_feature.h"

#include <optional>
#include <vector>

struct GPreviewGrid {
    int rows = 1;
    int columns = 1;
};

struct GPreviewPage {
    RECT rect{0, 0, 0, 0};
    /// From 1 in page order.
    int number = 1;
    /// The watermark goes on this page.
    bool watermark = true;
};

struct GPreviewLayout {
    /// The control's smaller side in pixels.
    LONG side = 0;
    /// The window extent, both ways, mapped onto `side` pixels.
    LONG extent = 0;
    /// Logical units a device pixel spans, at least 1.
    LONG pixel = 1;
    RECT sheet{0, 0, 0, 0};
    std::vector<GPreviewPage> pages;
};

/// The grid of a pages-per-sheet count: 2 gives 2 rows of 1, 6 3 rows of
/// 2; an unknown count gives 1 by 1.
GPreviewGrid previewGrid(SHORT pages);
/// The number (from 1) of the page at row and column for a page order:
/// 0 row by row from the left, 1 column by column from the top, 2 row by
/// row from the right, 3 column by column from the right.
int previewPageNumber(int row, int column, GPreviewGrid grid, SHORT order);
/// Nothing when the control's smaller side is 15 pixels or less (the
/// mapping would divide by zero or turn the picture over) or the sheet
/// has no size.
std::optional<GPreviewLayout> previewLayout(const GPreviewValues& values, LONG width, LONG height);

/*
 * Rewrites the command stream so that several document pages land on one sheet. A document start
 * leads to setUpDocument, which reads the settings, weighs four grids and cuts the sheet into
 * cells; pageScale can trigger the same set-up earlier, and fSetUp keeps it from running twice.
 * startPage then computes fPlacement for the page's cell, and the commands that follow are
 * composed with it until the next page start. fSheetCount, raised by endPage, ties the pages
 * together: it picks the cell and decides whether a page start or end goes on or is replaced by a
 * null command carrying its state.
 */
#include "filters/nup_filter.h"

#include "filters/filter_settings.h"
#include "filters/page_transform.h"
#include "filters/placement.h"
#include "framework/core/integer_root.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/fill_mode.h"
#include "graphics/graphic_bundle.h"
#include "graphics/pen.h"
#include "graphics/raster_operation.h"
#include "graphics/rgb_color.h"
#include "graphics/state.h"
#include "pipeline/command_composite.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/null_command.h"
#include "pipeline/render_device.h"
#include "pipeline/state_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// saveGuts writes this number ahead of the filter's own fields, and restoreGuts stops when
// restoreVersion does not accept what it finds there.
constexpr LONG kNupFilterVersion = 3;
constexpr DWORD kLayoutFlags = 0x02 | 0x08 | 0x20;

/// 1000 x cell width / cell height of c columns and r rows over x by y; 0
/// when the cells would have no height.
LONG cellRatio(LONG columns, LONG rows, LONG x, LONG y, LONG columnGap, LONG rowGap) {
    // Only the gaps between cells count, so c columns lose c - 1 gaps and a single column loses
    // none. The sums are 64-bit because the product below can outgrow 32 bits: a width of 30000
    // with 100 rows gives 3000000000.
    const std::int64_t width = x + static_cast<std::int64_t>(1 - columns) * columnGap;
    const std::int64_t height = y + static_cast<std::int64_t>(1 - rows) * rowGap;
    const std::int64_t denominator = height * columns;
    if (denominator == 0)
        return 0;
    // This is (width / columns) / (height / rows), rearranged to divide once so that rounding
    // happens only at the end. Two columns by three rows over 600 x 900 without gaps give 600 x 3
    // x 1000 / 1800 = 1000, a square cell.
    return static_cast<LONG>(width * rows * 1000 / denominator);
}

}  // namespace

// The root is taken of at least 1, so a is never 0 and can serve as divisor. Six pages give a = 2,
// b = 3; seven give a = 2, b = 3 + 1 = 4, a grid of eight cells with one to spare.
GNupGrid nupGrid(LONG pagesPerSheet) {
    const LONG a = static_cast<LONG>(integerSquareRoot(static_cast<std::uint64_t>(std::max<LONG>(pagesPerSheet, 1))));
    return {a, pagesPerSheet / a + (pagesPerSheet % a > 0 ? 1 : 0)};
}

// The position of each result matters: the switch in chooseLayout derives the grid and the sheet's
// orientation from the index alone, so the two must change together.
std::array<LONG, 4> nupLayoutRatios(LONG pagesPerSheet, LONG width, LONG height, LONG columnGap, LONG rowGap) {
    const auto [a, b] = nupGrid(pagesPerSheet);
    return {cellRatio(a, b, width, height, columnGap, rowGap), cellRatio(b, a, width, height, columnGap, rowGap),
            cellRatio(a, b, height, width, columnGap, rowGap), cellRatio(b, a, height, width, columnGap, rowGap)};
}

GNupFilter::GNupFilter() = default;

// A device given here lets pageScale lay the document out before a document start has brought its
// own device.
GNupFilter::GNupFilter(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& objectId,
                       GRenderDevice* device)
    : GPeripheral(name, initial, configuration, objectId, 0, 6, 2), fRenderDevice(device) {}

GNupFilter::GNupFilter(const GNupFilter& other) = default;

// ---- persistence ----

std::uint32_t GNupFilter::binaryStoreSize() const {
    // The terms follow saveGuts: version, four margins, two gaps, pages per sheet with page order,
    // two orientations, borders, then the two media. A field added there needs its bytes added
    // here, or the announced size no longer matches what is written.
    return GPeripheral::binaryStoreSize() + 4 + 4 * 2 + 2 * 4 + 2 * 2 + 2 * 2 + 4 + fPageMedia.binaryStoreSize() +
           fSheetMedia.binaryStoreSize();
}

void GNupFilter::saveGuts(RWvostream& out) const {
    GPeripheral::saveGuts(out);
    // The orientations are LONG in memory but take 16 bits in the stream, which is enough for
    // angles below 360; restoreGuts reads them back as SHORT.
    out << kNupFilterVersion << fLeftMargin << fRightMargin << fTopMargin << fBottomMargin << fRowGap << fColumnGap
        << fPagesPerSheet << fPageOrder << static_cast<SHORT>(fDocumentOrientation)
        << static_cast<SHORT>(fPageOrientation) << fBorders;
    fPageMedia.saveGuts(out);
    fSheetMedia.saveGuts(out);
}

// Reads in the order saveGuts writes, but into locals first, so a stream that fails part-way
// leaves this class's own fields as they were. Only the base class part may have changed by then.
void GNupFilter::restoreGuts(RWvistream& in) {
    GPeripheral::restoreGuts(in);
    if (!restoreVersion(in, kNupFilterVersion))
        return;
    SHORT margins[4] = {};
    LONG gaps[2] = {};
    SHORT layout[2] = {};
    SHORT orientations[2] = {};
    LONG borders = 0;
    in >> margins[0] >> margins[1] >> margins[2] >> margins[3] >> gaps[0] >> gaps[1] >> layout[0] >> layout[1] >>
        orientations[0] >> orientations[1] >> borders;
    if (in.bad())
        return;
    GMedia pageMedia;
    GMedia sheetMedia;
    pageMedia.restoreGuts(in);
    if (in.bad())
        return;
    sheetMedia.restoreGuts(in);
    if (in.bad())
        return;
    fLeftMargin = margins[0], fRightMargin = margins[1], fTopMargin = margins[2], fBottomMargin = margins[3];
    fRowGap = gaps[0], fColumnGap = gaps[1];
    fPagesPerSheet = layout[0], fPageOrder = layout[1];
    fDocumentOrientation = orientations[0], fPageOrientation = orientations[1];
    fBorders = borders;
    fPageMedia = pageMedia;
    fSheetMedia = sheetMedia;
    // These layout values are not in the stream; they go back to blank so that they do not
    // describe the settings held before the restore.
    fLayoutScale = GScaleFactors{0.0F, 0.0F};
    fSheetCount = 0;
    fSheetOrientation = 0;
    fRows = fColumns = 0;
    fPlacement = GTransformAttribute();
    fPageTransform.reset();
}

// Compares the same fields that saveGuts writes. The cells, the sheet count and the current
// placement belong to a running job and do not make two filters differ.
bool GNupFilter::equalContents(const MPersistent* other) const {
    if (!GPeripheral::equalContents(other))
        return false;
    const auto* nup = static_cast<const GNupFilter*>(other);
    return fLeftMargin == nup->fLeftMargin && fRightMargin == nup->fRightMargin && fTopMargin == nup->fTopMargin &&
           fBottomMargin == nup->fBottomMargin && fRowGap == nup->fRowGap && fColumnGap == nup->fColumnGap &&
           fPagesPerSheet == nup->fPagesPerSheet && fPageOrder == nup->fPageOrder &&
           fDocumentOrientation == nup->fDocumentOrientation && fPageOrientation == nup->fPageOrientation &&
           fBorders == nup->fBorders && fPageMedia.equalContents(&nup->fPageMedia) &&
           fSheetMedia.equalContents(&nup->fSheetMedia);
}

// Margins set here last only until a document with a media setting is laid out, when
// takeSheetMargins replaces them. The gaps are not touched by the set-up.
void GNupFilter::setMargins(SHORT left, SHORT right, SHORT top, SHORT bottom) {
    fLeftMargin = left, fRightMargin = right, fTopMargin = top, fBottomMargin = bottom;
}

void GNupFilter::setGaps(LONG rowGap, LONG columnGap) {
    fRowGap = rowGap, fColumnGap = columnGap;
}

// ---- set-up ----

void GNupFilter::reset() {
    GPeripheral::reset();
    clearLayout();
}

// Forgets the set-up, so the next document start reads its settings afresh. Margins, gaps and the
// media copies keep their values, and the borrowed device is let go until a document start
// supplies one.
void GNupFilter::clearLayout() {
    fSetUp = 0;
    fPagesPerSheet = 1;
    fPageOrder = 0;
    fLayoutScale = GScaleFactors{0.0F, 0.0F};
    fSheetCount = 0;
    fRows = fColumns = 0;
    fSheetOrientation = 0;
    fPlacement = GTransformAttribute();
    fPageTransform.reset();
    fDocumentOrientation = fPageOrientation = 0;
    fBorders = 0;
    fCells.clear();
    fOpenSheetEnd.reset();
    fRenderDevice = nullptr;
}

// fSetUp is left alone, because being off is a finished result of the set-up and must not cause
// another one. The empty cell list makes startPage hand its command back untouched.
void GNupFilter::turnOff() {
    fPagesPerSheet = 1;
    fCells.clear();
    deactivate();
}

void GNupFilter::readNupSettings(const MPersistent* documentState) {
    const MPersistent* group = settingIn(documentState, setting::pageLayoutGroup);
    // A missing device also ends in one page per sheet, and setUpDocument relies on that: once it
    // gets past its one-page test, fRenderDevice is set and can be used without a check.
    if (!group || !fRenderDevice || fRenderDevice->isDriverLayoutOff()) {
        fPagesPerSheet = 1;
        fPageOrder = 0;
        fBorders = 0;
        return;
    }
    // No pages or a negative count would divide by zero: one per sheet. An
    // order the cell builder does not know would leave no cells: order 0.
    fPagesPerSheet = std::max<SHORT>(settingValue(group, setting::pagesPerSheet).value_or(1), 1);
    const SHORT order = settingValue(group, setting::nupPageOrder).value_or(0);
    fPageOrder = order >= 0 && order <= 3 ? order : 0;
    fBorders = settingValue(group, setting::nupBorders).value_or(0);
}

void GNupFilter::readMediaSettings(const MPersistent* documentState) {
    const GMedia* media = asMedia(settingIn(documentState, setting::media));
    if (!media)
        return;
    // The two copies serve different ends: fSheetMedia is turned to suit the layout and measured
    // for the cells, while fOutputMedia is what startPage puts into the state of each new sheet.
    fOutputMedia = *media;
    fDocumentOrientation = normalizeAngle(settingValue(documentState, setting::orientation).value_or(0));
    fSheetMedia = *media;
    takeSheetMargins();
}

void GNupFilter::takeSheetMargins() {
    const GShortPair origin = fSheetMedia.printableOrigin();
    GShortPair far;
    fSheetMedia.farMargins(far);
    fLeftMargin = origin.x;
    fTopMargin = origin.y;
    fRightMargin = far.x;
    fBottomMargin = far.y;
}

// The steps build on each other: the page count selects the grid, the media gives the paper and
// margins, the grid gives the orientation, and the cells need all of these. Whenever a step finds
// no usable layout, the filter turns off instead of running with half a result.
void GNupFilter::setUpDocument(const MPersistent* documentState) {
    readNupSettings(documentState);
    fSetUp = 1;
    if (fPagesPerSheet == 1) {
        turnOff();
        return;
    }
    activate();
    readMediaSettings(documentState);
    if (!chooseLayout()) {
        turnOff();
        return;
    }
    // Turning the sheet changes its size and printable area, so the margins are taken again before
    // buildCells measures with them.
    if (fSheetMedia.orientation() != fSheetOrientation) {
        fRenderDevice->reorientMedia(fSheetMedia, fSheetOrientation);
        takeSheetMargins();
    }
    if (!buildCells())
        turnOff();
}

bool GNupFilter::chooseLayout() {
    const auto [a, b] = nupGrid(fPagesPerSheet);
    const GShortPair paper = fSheetMedia.size();
    const LONG W = paper.x;
    const LONG H = paper.y;
    if (W <= 0 || H <= 0)
        return false;
    LONG w = static_cast<SHORT>(W - fLeftMargin - fRightMargin);
    LONG h = static_cast<SHORT>(H - fTopMargin - fBottomMargin);
    // The shape of the whole paper, times 1000, stands for the shape of a document page. The grid
    // whose cells come nearest to it leaves the least of each cell unused.
    const LONG R = 1000 * W / H;
    const std::array<LONG, 4> ratios = nupLayoutRatios(fPagesPerSheet, w, h, fColumnGap, fRowGap);
    size_t chosen = 0;
    // Strictly smaller wins, so a tie keeps the earlier arrangement. Two pages on 2000 x 3000
    // without margins or gaps: R is 666 and the ratios are 1333, 333, 3000 and 750. The last is
    // nearest, so the sheet turns to 90 with one row of two columns.
    for (size_t i = 1; i < ratios.size(); ++i) {
        if (std::abs(static_cast<std::int64_t>(ratios[i]) - R) < std::abs(static_cast<std::int64_t>(ratios[chosen]) - R))
            chosen = i;
    }
    // The start values are the grid of arrangements 1 and 3, with b columns; 0 and 2 have a
    // columns and swap. Arrangements 2 and 3 were measured over height by width, so they swap w
    // and h too.
    LONG rows = a;
    LONG columns = b;
    switch (chosen) {
    case 0:
        fSheetOrientation = fDocumentOrientation % 180;
        std::swap(rows, columns);
        break;
    case 1:
        fSheetOrientation = fDocumentOrientation % 180;
        break;
    case 2:
        fSheetOrientation = 0;
        std::swap(rows, columns);
        std::swap(w, h);
        break;
    default:
        fSheetOrientation = 90;
        std::swap(w, h);
        break;
    }
    fRows = static_cast<SHORT>(rows);
    fColumns = static_cast<SHORT>(columns);
    const real heightLeft(h + (1 - rows) * fRowGap);
    const real widthLeft(w + (1 - columns) * fColumnGap);
    // Cells wider in shape than the paper are limited by their height, the others by their width.
    // In the two-page case 750 is above 666, so the scale is 2000 / 1 / 3000 = 0.667, where the
    // width alone would have allowed 0.75.
    real s = ratios[chosen] > R ? heightLeft / real(rows) / real(H) : widthLeft / real(columns) / real(W);
    // Written as a negated test so that a NaN ends up as 0 as well as a negative scale.
    if (!(s > 0.0F))
        s = 0.0F;
    fLayoutScale = GScaleFactors{s, s};
    fPlacement.setScale(fLayoutScale);
    return true;
}

bool GNupFilter::buildCells() {
    fCells.clear();
    const GShortPair paper = fSheetMedia.size();
    if (fRows <= 0 || fColumns <= 0)
        return false;
    // Gaps and margins come off first, and each cell then gives up 4 units. A width of 3000 with
    // margins of 120, a gap of 30 and two columns gives (3000 - 30 - 240) / 2 - 4 = 1361; addCell
    // puts the columns at 122 and 1391 + 122 = 1513.
    const auto cellWidth = static_cast<SHORT>(
        (paper.x + fColumnGap * (1 - fColumns) - fLeftMargin - fRightMargin) / fColumns - 4);
    const auto cellHeight =
        static_cast<SHORT>((paper.y + fRowGap * (1 - fRows) - fBottomMargin - fTopMargin) / fRows - 4);
    // Margins and gaps can use up a small sheet or a dense grid; false makes setUpDocument turn
    // the filter off.
    if (cellWidth <= 0 || cellHeight <= 0)
        return false;
    auto addCell = [&](LONG row, LONG column) {
        GPlacementFrame cell;
        cell.set(0, static_cast<SHORT>((fColumnGap + cellWidth) * column + fLeftMargin + 2),
                 static_cast<SHORT>((fRowGap + cellHeight) * row + fTopMargin + 2), cellWidth, cellHeight, 0);
        fCells.push_back(cell);
    };
    // The grid can hold more cells than pages: five pages per sheet make 2 x 3 = 6 cells, and the
    // last one in placement order stays empty.
    fCells.reserve(static_cast<size_t>(fRows) * static_cast<size_t>(fColumns));
    // The position in fCells is the position of the page on the sheet, so the loop order alone
    // realises the page order. Orders 0 and 2 fill row by row, 1 and 3 column by column; 2 and 3
    // begin at the right-hand column.
    switch (fPageOrder) {
    case 0:
        for (LONG row = 0; row < fRows; ++row)
            for (LONG column = 0; column < fColumns; ++column)
                addCell(row, column);
        break;
    case 1:
        for (LONG column = 0; column < fColumns; ++column)
            for (LONG row = 0; row < fRows; ++row)
                addCell(row, column);
        break;
    case 2:
        for (LONG row = 0; row < fRows; ++row)
            for (LONG column = fColumns - 1; column >= 0; --column)
                addCell(row, column);
        break;
    case 3:
        for (LONG column = fColumns - 1; column >= 0; --column)
            for (LONG row = 0; row < fRows; ++row)
                addCell(row, column);
        break;
    default:
        break;
    }
    return !fCells.empty();
}

// ---- placing ----

GPlacementFrame GNupFilter::pageFrame(const GMedia& media, LONG orientation) const {
    GPlacementFrame frame;
    const GShortPair origin = media.printableOrigin();
    const GShortPair size = media.size();
    // Adding 360 keeps the difference from going negative: an upright page in a document at 90
    // gives 270. Sums of 360 and more are brought back by placePage.
    frame.set(0, origin.x, origin.y, size.x, size.y, orientation - fDocumentOrientation + 360);
    return frame;
}

// The page, scaled to its cell and centred in it along its own axes, turns
// with the cell and is set at the corner its origin lands on; the centred,
// scaled offset is rounded once, after the turn.
GTransformAttribute GNupFilter::placePage(const GPlacementFrame& cell, const GPlacementFrame& page) const {
    const LONG rotation = normalizeAngle(cell.rotation + page.rotation);
    const bool quarter = rotation == 90 || rotation == 270;
    // The cell's sides along the page's own width and height.
    const SHORT roomX = quarter ? cell.height : cell.width;
    // On a quarter turn the page's width runs along the cell's height. A 2000 x 3000 page turned
    // into a 1000 x 1200 cell has a room of 1200 x 1000, and the smaller of 0.6 and 0.333 becomes
    // the scale, so the whole page fits and keeps its proportions.
    const SHORT roomY = quarter ? cell.width : cell.height;
    // A page without a size cannot be measured against its cell: it takes
    // the scale the layout chose for the document's paper.
    const real s = page.width > 0 && page.height > 0
                       ? std::min(real(roomX) / real(page.width), real(roomY) / real(page.height))
                       : fLayoutScale.x;
    // A turn that is no quarter turn is not made: the page sits unturned.
    GPlacementFrame turned;
    turned.set(0, cell.x, cell.y, cell.width, cell.height, rotation % 90 == 0 ? rotation : 0);
    GPlacement placement(s);
    placement.moveContent(page.x, page.y)
        .shift(placement.slack(roomX, page.width), placement.slack(roomY, page.height))
        .turn(rotation)
        .move(turned.anchorX, turned.anchorY);
    return placement.transform();
}

// Cells are kept in paper coordinates, while this command draws relative to the printable origin,
// hence the origin taken off each edge. The clip covers the whole paper, so with an origin of 120
// it begins at -120.
GCommand* GNupFilter::makeBorderCommand(const GPlacementFrame& cell) const {
    auto* bundle = new GGraphicBundle;
    const GShortPair origin = fSheetMedia.printableOrigin();
    const GShortPair paper = fSheetMedia.size();
    bundle->add(new GTransformAttribute(pageIdentity(fSheetMedia)));
    bundle->setClip(new GClipToSingleRectangle(
        GRect{static_cast<SHORT>(-origin.x), static_cast<SHORT>(-origin.y), static_cast<SHORT>(paper.x - origin.x),
              static_cast<SHORT>(paper.y - origin.y)},
        0, 0, setting::clip));
    bundle->setFillMode(new GFillMode(0, 0));
    bundle->setRasterOperation(new GRasterOperation(0xF0, 0, 0));
    bundle->setBrush(new GNoBrush);
    if (!fBorders) {
        bundle->setPen(new GNoPen);
        return new GNullCommand(bundle, 0);
    }
    bundle->setPen(new GPen(2, new GColorPaint(new GRGBColor(0, 0, 0, 255)), 0));
    // The frame lies one unit outside the cell. With a cell at 122, 1361 wide, and an origin of
    // 120, it runs from 1 to 1364.
    const GRect border{static_cast<SHORT>(cell.x - 1 - origin.x), static_cast<SHORT>(cell.y - 1 - origin.y),
                       static_cast<SHORT>(cell.x - origin.x + cell.width + 1),
                       static_cast<SHORT>(cell.y - origin.y + cell.height + 1)};
    return new GRectangleGraphic(border, bundle, 0);
}

// ---- the commands ----

void GNupFilter::swapDuplexBinding(MPersistent* state) {
    auto* duplex = dynamic_cast<GValueAttribute*>(settingIn(state, setting::duplex));
    // A value of 0 stays 0, and a state without the setting is left alone. Two calls on the same
    // state cancel out for the values 1 and 2.
    if (duplex && duplex->value() != 0)
        duplex->setValue(duplex->value() == 1 ? 2 : 1);
}

GCommand* GNupFilter::transform(GCommand* command) {
    switch (command->isA()) {
    case GDocumentStart::kClassNumber: {
        auto* start = static_cast<GDocumentStart*>(command);
        // The device must be in place before setUpDocument, which would otherwise settle on one
        // page per sheet.
        fRenderDevice = start->renderDevice();
        if (!fSetUp)
            setUpDocument(start->peekAttributes());
        // This changes the document's own state; the state of each sheet's first page is handled
        // separately in startPage.
        if (isActive() && fSheetOrientation != fDocumentOrientation && (fPagesPerSheet == 2 || fPagesPerSheet == 6))
            swapDuplexBinding(start->peekAttributes());
        break;
    }
    case GPageStart::kClassNumber:
        return startPage(command);
    case GPageEnd::kClassNumber:
        return endPage(command);
    case GDocumentEnd::kClassNumber:
    case GManualDuplexFirstHalf::kClassNumber:
        // With five pages at four per sheet, the fifth leaves the count at 1 and its end was held
        // back, so a page end is made here and goes ahead of the command. Clearing the count keeps
        // a document end that follows a first half from closing the same sheet again.
        if (fSheetCount != 0) {
            // A partial sheet is open: it ends before the document does.
            fSheetCount = 0;
            auto* composite = new GCommandComposite;
            auto* end = new GPageEnd(0);
            if (fOpenSheetEnd)
                end->setAttributes(fOpenSheetEnd->deepCopy());
            fOpenSheetEnd.reset();
            composite->add(end);
            composite->add(command);
            return composite;
        }
        break;
    default:
        break;
    }
    return placeCommand(command);
}

GCommand* GNupFilter::startPage(GCommand* command) {
    if (fCells.empty())
        return command;
    // The state is owned here until it is handed to the outgoing command below, so the values
    // removed from it and the state itself are freed on the way out.
    std::unique_ptr<MPersistent> state(command->takeAttributes());
    if (!state)
        state = std::make_unique<GState>(setting::pageState);
    // Orientation and media describe the single page, not the sheet. They come out of the state
    // for every page, and only the first page of a sheet gets the sheet's values in their place.
    std::unique_ptr<MPersistent> orientation(state->removeById(setting::orientation));
    const SHORT rawOrientation = settingValue(orientation.get()).value_or(0);
    fPageOrientation = normalizeAngle(rawOrientation);
    // A page that names no media keeps the media of the page before it.
    std::unique_ptr<MPersistent> media(state->removeById(setting::media));
    if (const GMedia* pageMedia = asMedia(media.get()))
        fPageMedia = *pageMedia;
    if (fRenderDevice)
        fRenderDevice->reorientMedia(fPageMedia, fPageOrientation);
    // The count is raised only at the page end, so a page's start, drawing and border all use the
    // same cell.
    const LONG index = fSheetCount % fPagesPerSheet;
    fPlacement = placePage(cellFor(index), pageFrame(fPageMedia, fPageOrientation));
    GCommand* continuing = command;
    if (index == 0) {
        // A first page at 180 or 270 turns the sheet the other way up. The new value stays in
        // fSheetOrientation and so applies to the following sheets too.
        if (rawOrientation == 270 || rawOrientation == 180) {
            if (fSheetOrientation == 90)
                fSheetOrientation = 270;
            else if (fSheetOrientation == 0)
                fSheetOrientation = 180;
        }
        state->add(new GValueAttribute(static_cast<SHORT>(fSheetOrientation), setting::orientation));
        if (fOutputMedia.orientation() != fSheetOrientation && fRenderDevice)
            fRenderDevice->reorientMedia(fOutputMedia, fSheetOrientation);
        // The media type of a sheet follows its first page; the types of the other pages have no
        // effect on it.
        if (fPageMedia.mediaType() != fOutputMedia.mediaType())
            fOutputMedia.setMediaType(fPageMedia.mediaType());
        auto* output = new GMedia(fOutputMedia);
        output->setObjectId(setting::media);
        state->add(output);
        if (fDocumentOrientation != fSheetOrientation)
            swapDuplexBinding(state.get());
    } else {
        // A second page start would open another sheet in the later stages, so this page's state
        // travels on a null command instead.
        continuing = new GNullCommand(0);
    }
    // The page's own transform goes, the cell's placement takes its place;
    // it still tells which of the page's drawing lands on its paper.
    fPageTransform.reset();
    if (MPersistent* old = state->removeByClass(GTransformAttribute::kClassNumber)) {
        fPageTransform = *static_cast<GTransformAttribute*>(old);
        deleteIfUnheld(old);
    }
    continuing->setAttributes(state.release());
    return withPlacement(continuing, fPlacement);
}

const GPlacementFrame& GNupFilter::cellFor(LONG index) const {
    // The grid has at least fPagesPerSheet cells, so an index within the sheet is unchanged by the
    // remainder. An empty list would divide by zero, which is why callers test fCells first.
    return fCells[static_cast<size_t>(index) % fCells.size()];
}

GCommand* GNupFilter::endPage(GCommand* command) {
    if (fCells.empty())
        return placeCommand(command);
    auto* composite = new GCommandComposite;
    // The border is built before the count moves on, so it belongs to the page that is ending. At
    // four pages per sheet the counts 1, 2 and 3 produce carriers, and the fourth end returns the
    // count to 0 and is passed on itself.
    composite->add(makeBorderCommand(cellFor(fSheetCount % fPagesPerSheet)));
    if (++fSheetCount >= fPagesPerSheet) {
        fSheetCount = 0;
        fOpenSheetEnd.reset();
        composite->add(command);
    } else {
        auto* carrier = new GNullCommand(0);
        carrier->setAttributes(command->takeAttributes());
        // The carrier goes on to later stages with the state it took, so the open sheet keeps a
        // deep copy of its own.
        fOpenSheetEnd.reset(carrier->peekAttributes() ? carrier->peekAttributes()->deepCopy() : nullptr);
        composite->add(carrier);
        deleteIfUnheld(command);
    }
    return composite;
}

GCommand* GNupFilter::placeCommand(GCommand* command) {
    composeIntoBundle(*command, fPlacement);
    // The page keeps to its own printable area, placed with the rest of it.
    limitPageClip(*command, printableContent(fPageTransform ? &*fPageTransform : nullptr, fPageMedia));
    return command;
}

// Answers the scale a page will get without placing it: the page media is turned in a local copy,
// so the current page's fPageMedia and fPlacement stay as they are. A document not seen yet is set
// up on the way.
GScaleFactors GNupFilter::pageScale(GState* documentState, GState* pageState, LONG pageNumber, LONG* mode) {
    if (mode && *mode == 3)
        return {0.0F, 0.0F};
    if (!fSetUp)
        setUpDocument(documentState);
    if (fPagesPerSheet == 1 || fCells.empty())
        return {};
    GMedia media = fPageMedia;
    if (const GMedia* pageMedia = asMedia(settingIn(pageState, setting::media)))
        media = *pageMedia;
    const LONG orientation = normalizeAngle(settingValue(pageState, setting::orientation).value_or(0));
    if (fRenderDevice)
        fRenderDevice->reorientMedia(media, orientation);
    const LONG count = fPagesPerSheet;
    GScaleFactors scale;
    // The double remainder keeps negative page numbers in range: -1 at four per sheet gives (-1 +
    // 4) % 4 = 3, the last cell used.
    placePage(cellFor((pageNumber % count + count) % count), pageFrame(media, orientation)).scale(scale);
    return scale;
}

DWORD GNupFilter::featureFlags() const {
    // A new filter already holds two pages per sheet, so fSetUp has to be tested too before a
    // layout is reported.
    return fSetUp && fPagesPerSheet != 1 ? kLayoutFlags : 0;
}

/*
 * Keeps a rectangle of threshold bytes, stored row after row, together with the resolution, depth,
 * mode and variant it is meant for. Thresholds are read by position, copied out in bulk, or walked
 * with a cursor that `setRowCursor` places and `nextThreshold` moves round one row.
 * `findDitherMatrix` picks matrices from a list by their properties, and the save and restore
 * methods must agree on one field order.
 */
#include "raster/dither_matrix.h"

#include "framework/core/stored_version.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>

namespace {

constexpr DWORD kDitherMatrixVersion = 3;
// Version 1 has no download flag, version 2 no y resolution, depth, mode or
// variant: those keep what the matrix was built with.
constexpr DWORD kFirstVersion = 1;
constexpr DWORD kFlagVersion = 2;
// The constructors take width and height as bytes; a stored matrix wider or
// taller than that is damaged.
constexpr WORD kMaxSide = 255;

// A 0 on either side stands for any value, so a matrix from the short constructor, with depth and
// mode 0, suits every depth and mode.
bool matchesOrAny(WORD wanted, WORD own) {
    return wanted == own || wanted == 0 || own == 0;
}

bool matches(const GDitherMatrix& matrix, WORD xResolution, WORD yResolution, BYTE bitsPerPixel, BYTE mode,
             SHORT variant, BOOL alternativeOnly) {
    if (matrix.xResolution() != xResolution || matrix.yResolution() != yResolution)
        return false;
    if (!matchesOrAny(bitsPerPixel, matrix.bitsPerPixel()) || !matchesOrAny(mode, matrix.modeCode()))
        return false;
    // Here the `variant` argument plays no part, and 0 is no longer a wildcard.
    if (alternativeOnly)
        return matrix.variant() == GDitherMatrix::kAlternativeVariant;
    return variant == matrix.variant() || variant == 0 || matrix.variant() == 0;
}

}  // namespace

GDitherMatrix::GDitherMatrix(BYTE width, BYTE height, const BYTE* thresholds, WORD resolution,
                             const DWORD& objectId)
    : GDitherMatrix(width, height, thresholds, resolution, resolution, 0, 0, 0, objectId) {}

// `thresholds` must hold width x height bytes, row by row; they are copied.
GDitherMatrix::GDitherMatrix(BYTE width, BYTE height, const BYTE* thresholds, WORD xResolution,
                             WORD yResolution, BYTE bitsPerPixel, BYTE mode, SHORT variant,
                             const DWORD& objectId)
    : MPersistent(objectId),
      fWidth(width),
      fHeight(height),
      fThresholds(thresholds, thresholds + size_t{width} * height),
      fXResolution(xResolution),
      fYResolution(yResolution),
      fBitsPerPixel(bitsPerPixel),
      fMode(mode),
      fVariant(variant) {}

std::uint32_t GDitherMatrix::binaryStoreSize() const {
    // The 22 bytes are the version and the download flag at 4 each, and seven 16-bit fields:
    // width, height, both resolutions, depth, mode and variant. A field added to `saveGuts` must
    // be counted here.
    return MPersistent::binaryStoreSize() + static_cast<std::uint32_t>(fThresholds.size()) + 22;
}

void GDitherMatrix::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kDitherMatrixVersion << fWidth << fHeight;
    for (BYTE threshold : fThresholds)
        out << threshold;
    // Fields of later versions come after those of earlier ones, so `restoreGuts` can read a
    // shorter record in the same order and stop sooner.
    out << fXResolution << fDownloadFlag << fYResolution << fBitsPerPixel << fMode << fVariant;
}

void GDitherMatrix::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    DWORD version = 0;
    if (!restoreVersionIn(in, kFirstVersion, kDitherMatrixVersion, version) || !restoreThresholds(in))
        return;
    WORD xResolution = 0;
    in >> xResolution;
    DWORD downloadFlag = fDownloadFlag;
    if (version >= kFlagVersion)
        in >> downloadFlag;
    // Before version 3 the y resolution follows the x resolution just read, while depth, mode and
    // variant start from the present values.
    WORD yResolution = xResolution;
    WORD bitsPerPixel = fBitsPerPixel;
    WORD mode = fMode;
    SHORT variant = fVariant;
    if (version >= kDitherMatrixVersion)
        in >> yResolution >> bitsPerPixel >> mode >> variant;
    // The fields after the thresholds wait in locals until here, so a stream that fails among them
    // changes none of them.
    if (in.bad())
        return;
    fXResolution = xResolution;
    fDownloadFlag = downloadFlag;
    fYResolution = yResolution;
    fBitsPerPixel = bitsPerPixel;
    fMode = mode;
    fVariant = variant;
}

bool GDitherMatrix::restoreThresholds(RWvistream& in) {
    WORD width = 0;
    WORD height = 0;
    in >> width >> height;
    const size_t count = size_t{width} * height;
    // Checked before the vector is allocated, so a damaged size cannot ask for more than 255 x 255
    // bytes or more than the stream still holds.
    if (in.bad() || width > kMaxSide || height > kMaxSide || count > in.bytesLeft()) {
        in.setBad();
        return false;
    }
    // Filled apart from fThresholds, so a read that fails midway leaves the old size and
    // thresholds in place.
    std::vector<BYTE> thresholds(count);
    for (BYTE& threshold : thresholds)
        in >> threshold;
    if (in.bad())
        return false;
    fWidth = width;
    fHeight = height;
    fThresholds = std::move(thresholds);
    return true;
}

bool GDitherMatrix::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The type check must come before the cast below. The row cursor takes no part in the
    // comparison.
    if (!other || other->isA() != isA())
        return false;
    const auto& matrix = static_cast<const GDitherMatrix&>(*other);
    return fWidth == matrix.fWidth && fHeight == matrix.fHeight && fXResolution == matrix.fXResolution &&
           fYResolution == matrix.fYResolution && fBitsPerPixel == matrix.fBitsPerPixel &&
           fMode == matrix.fMode && fVariant == matrix.fVariant && fDownloadFlag == matrix.fDownloadFlag &&
           fThresholds == matrix.fThresholds && MPersistent::equalContents(other);
}

BYTE GDitherMatrix::thresholdAt(WORD row, WORD column) const {
    if (row >= fHeight || column >= fWidth)
        return 0;
    return fThresholds[size_t{row} * fWidth + column];
}

DWORD GDitherMatrix::copyThresholds(BYTE* buffer, WORD width, WORD height) const {
    // Width and height only limit the number of bytes; rows are not cropped. A 4 x 4 matrix copied
    // with width 2 and height 4 gives its first 8 bytes, which are its first two whole rows.
    const size_t count = std::min(size_t{width} * height, fThresholds.size());
    std::copy_n(fThresholds.begin(), count, buffer);
    return static_cast<DWORD>(count);
}

void GDitherMatrix::setRowCursor(WORD startColumn, WORD row) {
    fLastColumn = fWidth == 0 ? 0 : static_cast<WORD>(fWidth - 1);
    // A start past the row's end wraps, so the cursor stays on its row.
    fColumn = fWidth == 0 ? 0 : static_cast<WORD>(startColumn % fWidth);
    // With width 8, row 2 and start column 11, the row starts at 16, the column wraps to 3 and the
    // position is 19. The row itself is not checked here; `nextThreshold` tests the position.
    fRowStart = DWORD{row} * fWidth;
    fPosition = fRowStart + fColumn;
}

// A cursor placed outside the matrix answers 0, as `thresholdAt` does.
BYTE GDitherMatrix::nextThreshold() {
    const BYTE threshold = fPosition < fThresholds.size() ? fThresholds[fPosition] : 0;
    if (fColumn >= fLastColumn) {
        fColumn = 0;
        fPosition = fRowStart;
    } else {
        ++fColumn;
        ++fPosition;
    }
    return threshold;
}

// `buffer` must hold fWidth bytes. With width 4 and start column 3 it receives columns 3, 0, 1, 2.
// The cursor used by `nextThreshold` is moved to this row.
void GDitherMatrix::copyRowWrapped(BYTE* buffer, WORD startColumn, WORD row) {
    setRowCursor(startColumn, row);
    for (WORD i = 0; i < fWidth; ++i)
        buffer[i] = nextThreshold();
}

// Searches from the entry after `position`, or from the first when it is negative, and stores the
// index found there, so passing the same variable again steps through the matches. When nothing is
// found `position` stays as it was. Null entries and objects of other types are passed over. The
// answer is a plain pointer, so the matrix must be kept alive by its counted pointers.
GDitherMatrix* findDitherMatrix(WORD xResolution, WORD yResolution, BYTE bitsPerPixel, BYTE mode, SHORT variant,
                                std::span<const GCountedPtr> matrices, LONG& position, BOOL alternativeOnly) {
    for (size_t i = position < 0 ? 0 : size_t(position) + 1; i < matrices.size(); ++i) {
        auto* matrix = dynamic_cast<GDitherMatrix*>(matrices[i].get());
        if (matrix && matches(*matrix, xResolution, yResolution, bitsPerPixel, mode, variant, alternativeOnly)) {
            position = static_cast<LONG>(i);
            return matrix;
        }
    }
    return nullptr;
}

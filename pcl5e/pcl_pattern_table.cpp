/*
 * Hands out pattern ids for grey levels and raster paints, and downloads new patterns through the
 * owning writer. A grey request searches the table first and downloads only when no entry's bounds
 * hold the level; a raster request downloads every time. Both paths reserve an index, send the
 * pattern and then store its entry. Ids are index + 1, which leaves 0 to mean that no pattern was
 * defined.
 */
#include "pcl5e/pcl_pattern_table.h"

#include "pcl5e/pcl5e.h"
#include "raster/dither_matrix.h"

#include <vector>

int GPclPatternTable::findGreyPattern(const Entry& query, WORD& index) const {
    if (query.kind != kGrey)
        return 0;
    const BYTE grey = query.data[1];
    if (const WORD found = fGreyFound[grey]) {
        index = static_cast<WORD>(found - 1);
        return 1;
    }
    for (WORD i = 0; i < fUsed; ++i) {
        const Entry& candidate = fEntries[i];
        if (candidate.kind == kGrey && candidate.data[1] <= grey && grey < candidate.data[2]) {
            index = i;
            fGreyFound[grey] = static_cast<WORD>(i + 1);
            return 1;
        }
    }
    return 0;
}

int GPclPatternTable::allocatePatternId(WORD& index) {
    index = fNext;
    fEntries[index] = Entry{};
    // The reused entry may be the remembered answer for some grey levels, which would otherwise
    // keep getting an id whose pattern is being replaced.
    fGreyFound.fill(0);
    fNext = static_cast<WORD>((fNext + 1) % kEntries);
    // Grows to 256 and stays there once fNext wraps to 0, so searches go on covering the whole
    // table.
    if (fUsed < index + 1)
        fUsed = static_cast<WORD>(index + 1);
    return 1;
}

int GPclPatternTable::storePattern(WORD index, const Entry& entry) {
    fEntries[index % kEntries] = entry;
    fGreyFound.fill(0);
    return 1;
}

int GPclPatternTable::patternPalette(WORD id, BYTE& palette) const {
    palette = id >= 1 && id <= kEntries ? fEntries[id - 1].data[0] : BYTE{0};
    return 1;
}

WORD GPclPatternTable::defineGreyPattern(const GRGBTriple& color) {
    const BYTE grey = fOwner.patternGrey(color);
    Entry query;
    query.kind = kGrey;
    query.data[1] = grey;
    WORD index = 0;
    if (findGreyPattern(query, index))
        return static_cast<WORD>(index + 1);
    const GDitherMatrix* matrix = fOwner.ditherMatrix();
    if (!matrix || matrix->width() == 0 || matrix->height() == 0)
        return 0;
    allocatePatternId(index);
    const int mode = fOwner.inGl2();
    fOwner.enterPclMode(0, false);
    // W announces 12 header bytes plus the rows: a 16 by 16 matrix gives 23 / 8, truncated to 2,
    // times 16, plus 12, so 44. sendGreyRows must send exactly the remaining 32.
    fOwner.send("#1b*c%fA%A0G#1b*c%fB7+8/iC*12+%A0W#14#00#01#00%fC%I2%fB%I2%fD%I2%fD%I2",
                {index + 1, matrix->width(), matrix->height(), fOwner.xResolution()});
    Entry entry;
    entry.kind = kGrey;
    sendGreyRows(grey, entry);
    storePattern(index, entry);
    fOwner.setMode(mode);
    return static_cast<WORD>(index + 1);
}

// The matrix is read with row and column exchanged, so the pattern is the
// matrix turned about its diagonal; the bounds record which grey levels
// give this same pattern.
void GPclPatternTable::sendGreyRows(BYTE grey, Entry& entry) {
    const GDitherMatrix& matrix = *fOwner.ditherMatrix();
    const WORD width = matrix.width();
    const WORD height = matrix.height();
    BYTE high = 255;
    BYTE low = 0;
    std::vector<BYTE> row((width + 7) / 8);
    for (WORD r = 0; r < height; ++r) {
        std::fill(row.begin(), row.end(), BYTE{0});
        for (WORD c = 0; c < width; ++c) {
            const BYTE threshold = matrix.thresholdAt(c, r);
            if (threshold > grey) {
                row[c / 8] |= static_cast<BYTE>(0x80 >> (c % 8));
                // With thresholds 10, 50 and 90, grey 60 ends with low 50 and high 90: levels 50
                // to 89 set the same bits.
                high = std::min(high, threshold);
            } else {
                low = std::max(low, threshold);
            }
        }
        fOwner.putBytes(row.data(), static_cast<LONG>(row.size()));
    }
    entry.data[0] = 2;
    entry.data[1] = low;
    entry.data[2] = high;
}

WORD GPclPatternTable::defineRasterPattern(GRasterPaint* paint) {
    WORD index = 0;
    allocatePatternId(index);
    const int mode = fOwner.inGl2();
    BYTE palette = fOwner.paletteInForce();
    fOwner.downloadRasterPattern(paint, static_cast<WORD>(index + 1), palette);
    Entry entry;
    entry.kind = kRaster;
    entry.data[0] = palette;
    // The index is below 256 and fits a byte; findGreyPattern checks the kind first, so it is not
    // taken for a grey bound.
    entry.data[1] = static_cast<BYTE>(index);
    storePattern(index, entry);
    fOwner.setMode(mode);
    return static_cast<WORD>(index + 1);
}

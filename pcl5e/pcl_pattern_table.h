// The user-defined patterns a PCL 5e writer has downloaded in the job: grey
// patterns, each standing for a range of grey levels and defined once, and
// the patterns of raster paints. Entry i has the pattern id i + 1; after 256
// definitions the ids are used again in order, and the new download
// redefines the id in the printer.
//
// The table belongs to one writer (borrowed back-link) and writes through
// it; it is made afresh whenever the writer's state is.
#pragma once

#include "graphics/rgb_color.h"
#include "platform/win32/windows_types.h"

#include <array>

class GPcl5e;
class GRasterPaint;

class GPclPatternTable {
public:
    static constexpr int kEntries = 256;
    enum Kind : DWORD { kFree = 0, kGrey = 1, kRaster = 2 };

    /// A grey entry: data 2, low bound, high bound. A raster entry: the
    /// palette in force after its download, its index.
    struct Entry {
        DWORD kind = kFree;
        BYTE data[4] = {};
    };

    explicit GPclPatternTable(GPcl5e& owner) : fOwner(owner) {}

    /// For a grey query (data byte 1 the grey level): 1 and the first grey
    /// entry whose bounds hold the level, else 0.
    int findGreyPattern(const Entry& query, WORD& index) const;
    /// Frees the entry at the next index and hands that index out.
    int allocatePatternId(WORD& index);
    int storePattern(WORD index, const Entry& entry);
    /// Data byte 0 of the entry of pattern `id`; 0 for an id outside the
    /// table.
    int patternPalette(WORD id, BYTE& palette) const;
    /// The id of a grey pattern for `color`, downloaded when no defined one
    /// covers its grey level; 0 when the writer has no usable dither matrix,
    /// in which case the caller fills solid.
    WORD defineGreyPattern(const GRGBTriple& color);
    /// The id a raster paint's pattern is downloaded under.
    WORD defineRasterPattern(GRasterPaint* paint);

    WORD usedCount() const { return fUsed; }
    const Entry& entry(WORD index) const { return fEntries[index % kEntries]; }

private:
    void sendGreyRows(BYTE grey, Entry& entry);

    GPcl5e& fOwner;  // borrowed: the writer owns the table
    std::array<Entry, kEntries> fEntries{};
    // The answer of the grey search for each level, index + 1 (0: not yet
    // searched); every drawing call looks its grey up, and the table changes
    // seldom, so any change forgets them all.
    mutable std::array<WORD, 256> fGreyFound{};
    WORD fUsed = 0;
    WORD fNext = 0;
};

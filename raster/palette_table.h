// An ordered list of colours that gives the pixel values of an indexed image,
// or of a printer palette, their meaning. The palette holds its colours: a
// copy of a palette copies every colour.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/core/persistent.h"

#include <span>
#include <vector>

class GColor;

class GPaletteTable : public MPersistent {
    PD_PERSISTENT_CLASS(GPaletteTable, MPersistent, 553)

public:
    /// White (255, 255, 255, 255) at index 0, black (0, 0, 0, 255) at 1.
    GPaletteTable();
    /// A copy of each colour, in order.
    explicit GPaletteTable(std::span<const GColor* const> colors);
    GPaletteTable(const GPaletteTable& other);
    GPaletteTable& operator=(const GPaletteTable& other);
    ~GPaletteTable() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    /// Raises the kit's index error (RWBoundsErr) at or past the count.
    GColor* at(DWORD index) const;
    DWORD entries() const override { return static_cast<DWORD>(fColors.size()); }
    /// 1 when every colour has red = green = blue (an empty palette too).
    BOOL isGray() const;

private:
    void copyColors(const GPaletteTable& other);

    std::vector<GCountedRef> fColors;
};

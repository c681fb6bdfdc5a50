/*
 * Keeps an ordered list of counted colour objects and copies, compares, stores and restores it.
 * Copying goes through each colour's own `copy`, so that a change to one palette's colours does
 * not reach another's. Saving writes the base part, a version, the count and then the colours, and
 * restoring reads them back in that order. A change to what is saved therefore has to be made in
 * the size calculation, the saving and the restoring together.
 */
#include "raster/palette_table.h"

#include "graphics/rgb_color.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/ordered_vector.h"
#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kPaletteTableVersion = 1;

}  // namespace

GPaletteTable::GPaletteTable() {
    fColors.emplace_back(new GRGBColor(255, 255, 255, 255));
    fColors.emplace_back(new GRGBColor(0, 0, 0, 255));
}

GPaletteTable::GPaletteTable(std::span<const GColor* const> colors) {
    fColors.reserve(colors.size());
    for (const GColor* color : colors)
        fColors.emplace_back(color->copy());
}

GPaletteTable::GPaletteTable(const GPaletteTable& other) : MPersistent(other) {
    copyColors(other);
}

GPaletteTable& GPaletteTable::operator=(const GPaletteTable& other) {
    if (this != &other) {
        MPersistent::operator=(other);
        copyColors(other);
    }
    return *this;
}

GPaletteTable::~GPaletteTable() = default;

void GPaletteTable::copyColors(const GPaletteTable& other) {
    // The copies are gathered aside and moved in last, so an exception part way leaves the old
    // colours in place.
    std::vector<GCountedRef> colors;
    colors.reserve(other.fColors.size());
    for (const GCountedRef& color : other.fColors)
        colors.emplace_back(color->copy());
    fColors = std::move(colors);
}

GColor* GPaletteTable::at(DWORD index) const {
    if (index >= fColors.size())
        throw RWBoundsErr(index, fColors.size());
    // The list holds plain counted references; the cast relies on every path that fills it putting
    // in a GColor.
    return static_cast<GColor*>(fColors[index].get());
}

BOOL GPaletteTable::isGray() const {
    for (const GCountedRef& entry : fColors) {
        const GRGBColor color = static_cast<const GColor*>(entry.get())->toRGBColor();
        // Two comparisons are enough, since red = green and green = blue give red = blue. The
        // fourth component is not looked at.
        if (color.red() != color.green() || color.green() != color.blue())
            return 0;
    }
    return 1;
}

bool GPaletteTable::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The classes must match before the cast below is valid.
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    const auto& palette = static_cast<const GPaletteTable&>(*other);
    if (palette.fColors.size() != fColors.size())
        return false;
    for (size_t i = 0; i < fColors.size(); ++i) {
        if (fColors[i]->differs(palette.fColors[i].get()))
            return false;
    }
    return true;
}

std::uint32_t GPaletteTable::binaryStoreSize() const {
    // The 8 is the version and the count that saveGuts writes, 4 bytes each.
    std::uint32_t size = MPersistent::binaryStoreSize() + 8;
    for (const GCountedRef& color : fColors)
        size += rwStoreSize(color.get());
    return size;
}

void GPaletteTable::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kPaletteTableVersion << static_cast<DWORD>(fColors.size());
    for (const GCountedRef& color : fColors)
        rwWriteObject(out, color.get());
}

// The colours are read into a list of their own and replace the old ones
// only when all of them came back; on failure the reader disposes of what
// was read once the whole restore is over.
void GPaletteTable::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kPaletteTableVersion))
        return;
    DWORD count = 0;
    in >> count;
    // Refuses an impossible count before any colour is read: with 10 bytes left, a count of 11
    // marks the stream bad.
    if (in.bad() || count > in.bytesLeft()) {
        in.setBad();
        return;
    }
    std::vector<GColor*> read;
    while (read.size() < count && in.good()) {
        GColor* color = rwReadObjectAs<GColor>(in);
        if (!color)
            in.setBad();
        else
            read.push_back(color);
    }
    if (in.bad()) {
        for (GColor* color : read)
            discardRestored(in, color);
        return;
    }
    fColors.clear();
    for (GColor* color : read)
        fColors.emplace_back(color);
}

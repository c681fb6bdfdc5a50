/*
 * Keeps each palette as a kernel object behind its handle. Lookups check the object's type as well
 * as the handle, so a handle to another kind of object counts as no palette.
 */
#include "platform/gdi/palettes.h"

#include "platform/win32/kernel_object.h"

#include <memory>
#include <vector>

namespace {

// More entries than any indexed device palette has; bounds what a bad count
// can make the engine allocate.
constexpr ULONG kMaxIndexedColors = 65536;

struct EnginePalette : KernelObject {
    ULONG mode = 0;
    std::vector<ULONG> colors;
    FLONG red = 0;
    FLONG green = 0;
    FLONG blue = 0;
};

bool knownMode(ULONG mode) {
    return mode == PAL_INDEXED || mode == PAL_BITFIELDS || mode == PAL_RGB || mode == PAL_BGR;
}

}  // namespace

HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen, FLONG flBlue) {
    if (!knownMode(iMode))
        return nullptr;
    auto palette = std::make_unique<EnginePalette>();
    if (iMode == PAL_INDEXED) {
        // Only an indexed palette reads the count and the entries; the other modes ignore both and
        // keep an empty table.
        if (cColors == 0 || cColors > kMaxIndexedColors || !pulColors)
            return nullptr;
        palette->colors.assign(pulColors, pulColors + cColors);
    }
    palette->mode = iMode;
    palette->red = flRed;
    palette->green = flGreen;
    palette->blue = flBlue;
    return static_cast<HPALETTE>(openKernelHandle(std::move(palette)));
}

BOOL EngDeletePalette(HPALETTE hpal) {
    // The type is checked first because CloseHandle would also close handles of other kinds.
    if (!dynamic_cast<EnginePalette*>(findKernelObject(hpal)))
        return FALSE;
    return CloseHandle(hpal);
}

PaletteContents enginePaletteContents(HPALETTE hpal) {
    const auto* palette = dynamic_cast<EnginePalette*>(findKernelObject(hpal));
    // The entries are copied, so the result outlives the palette.
    return palette ? PaletteContents{palette->mode, palette->colors} : PaletteContents{};
}

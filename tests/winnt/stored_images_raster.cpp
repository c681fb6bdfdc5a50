// Stored images of palettes, dither matrices and bitmaps with their shared
// implementation.
#include "framework/core/iterator.h"
#include "graphics/bitmap.h"
#include "graphics/hatch_pattern.h"
#include "graphics/raster_graphic.h"
#include "raster/dither_matrix.h"
#include "graphics/rgb_color.h"
#include "raster/palette_table.h"
#include "tests/winnt/stored_images.h"

namespace {

MPersistent* ditherMatrix() {
    const BYTE thresholds[] = {7, 8};
    auto* matrix = new GDitherMatrix(2, 1, thresholds, 300, 600, 1, 4, -1, 9);
    matrix->setDownloadFlag(1);
    return pinned(matrix);
}

MPersistent* rasterBitmap() {
    GBitmapDescription d;
    d.owned = 1;
    d.bits = new BYTE[2]{1, 2};
    d.byteCount = 2;
    d.bounds = GRect{0, 0, 2, 1};
    d.bitsPerPixel = 8;
    auto* bitmap = new GBitmap(d);
    bitmap->imp()->setStamp(kPinnedStamp);
    return pinned(bitmap);
}

MPersistent* hatchPattern() {
    auto* hatch = new GHatchPattern(1, GRGBColor(0, 0, 0, 255), GRGBColor(255, 255, 255, 255));
    hatch->imp()->setStamp(kPinnedStamp);
    return pinned(hatch);
}

/// An image of the 2 x 1 bitmap drawn at (1, 2, 3, 4), without a mask.
template <class Graphic>
MPersistent* rasterGraphic() {
    const std::unique_ptr<GBitmap> image(static_cast<GBitmap*>(rasterBitmap()));
    return pinned(new Graphic(*image, nullptr, GRect{0, 0, 2, 1}, GRect{1, 2, 3, 4}, GBitmap()));
}

// The image after the raster graphic's version: the bitmap handle (its
// stamp is the embedded handle's own), its implementation, the source and
// destination rectangles, and an empty mask.
constexpr const char* kRasterFields =
    "01 2702 01000000 00000000 ........ 01000000"
    "01 2802 01000000 00000000 4D000000"
    "01000000 01000000 02000000 0000 0000 0200 0100 08 01"
    "00000000 00000000 00000000 01 0000 00000000 0000 00000000 00000000"
    "02000000 02000000 00000000 00000000 00 00 00000000 00 00 00000000 00 00 00 01 02"
    "0000 0000 0200 0100"            // source (0, 0, 2, 1)
    "0100 0200 0300 0400"            // destination (1, 2, 3, 4)
    "01 2702 01000000 00000000 ........ 01000000 00";  // empty mask

}  // namespace

std::vector<StoredImage> rasterImages() {
    return {
        {"dither matrix", ditherMatrix,
         "01 0603"                      // class 774
         "01000000 09000000 4D000000"   // root: id 9
         "03000000 0200 0100 07 08"     // version 3, 2 x 1 thresholds
         "2C01 01000000 5802"           // x resolution 300, download flag, y resolution 600
         "0100 0400 FFFF"},             // 1 bit, mode 4, variant -1
        {"palette", [] { return pinned(new GPaletteTable); },
         "01 2902"                      // class 553
         "01000000 00000000 4D000000"
         "01000000 02000000"            // version 1, two colours
         "01 3500 01000000 00000000 ........ 01000000 01000000 FF FF FF FF"
         "01 3500 01000000 00000000 ........ 01000000 01000000 00 00 00 FF"},
        {"bitmap", rasterBitmap,
         "01 2702"                      // class 551
         "01000000 00000000 4D000000"
         "01000000"                     // version 1, then the implementation
         "01 2802 01000000 00000000 4D000000"
         "01000000 01000000 02000000"   // version 1, owned, 2 bytes of bits
         "0000 0000 0200 0100 08 01"    // bounds (0, 0, 2, 1), 8 bits, 1 plane
         "00000000 00000000 00000000"   // colour order, compression, bottom-up
         "01 0000 00000000 0000"        // alignment 1, rows per segment, extra, segment step
         "00000000 00000000"            // decoded size, not yet valid
         "02000000 02000000 00000000"   // stride 2, row bytes 2, no masks
         "00000000 00 00 00000000 00 00 00000000 00 00"
         "00"                           // no palette
         "01 02"},                      // the bits
        {"hatch pattern", hatchPattern,
         "01 0F06"                      // class 1551, its number as stored
         "01000000 00000000 4D000000"
         "01000000"                     // bitmap: version 1, then the implementation
         "01 2802 01000000 00000000 4D000000"
         "01000000 01000000 08000000"   // version 1, owned, 8 bytes of bits
         "0000 0000 0800 0800 01 01"    // bounds (0, 0, 8, 8), 1 bit, 1 plane
         "00000000 00000000 00000000"   // colour order, compression, top-down
         "01 0000 00000000 0000"        // alignment 1, rows per segment, extra, segment step
         "00000000 00000000"            // decoded size, not yet valid
         "01000000 01000000 00000000"   // stride 1, row bytes 1, no masks
         "00000000 00 00 00000000 00 00 00000000 00 00"
         "01 2902 01000000 00000000 ........ 01000000 02000000"  // palette: two colours
         "01 3500 01000000 00000000 ........ 01000000 01000000 00 00 00 FF"  //   black foreground
         "01 3500 01000000 00000000 ........ 01000000 01000000 FF FF FF FF"  //   white background
         "F7F7F7F7 F7F7F7F7"            // the vertical lines, top row first
         "01000000"},                   // hatch pattern: version 1
        {"raster graphic", rasterGraphic<GRasterGraphic>,
         std::string("01 5C02"          // class 604
                     "01000000 00000000 4D000000"
                     "01000000 00"      // command: version 1, no bundle
                     "01000000"         // graphic: version 1
                     "01000000 ") +     // version 1
             kRasterFields},
        {"pre-scaled raster graphic", rasterGraphic<GPreScaledRasterGraphic>,
         std::string("01 6102"          // class 609: the same form
                     "01000000 00000000 4D000000 01000000 00 01000000 01000000 ") +
             kRasterFields},
    };
}

#include "raster/raster_classes.h"

#include "framework/core/class_block.h"
#include "raster/dither_matrix.h"
#include "raster/palette_table.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using RasterClasses = PersistentClassList<
    GDitherMatrix,
    GPaletteTable>;

}  // namespace

void registerRasterClasses() {
    RasterClasses::registerAll();
}

void unregisterRasterClasses() {
    RasterClasses::unregisterAll();
}

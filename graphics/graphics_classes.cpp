/*
 * Fills the class factory with creators for the display list's classes and takes them out again.
 * Classes with a number of their own go through one type list; two that answer another class's
 * number are added by hand, under their stored number and their name. The compact records go in
 * last and come out first, so the two functions mirror each other, and a class added by hand in
 * one needs its removal in the other.
 */
#include "graphics/graphics_classes.h"

#include "framework/core/class_block.h"
#include "graphics/bitmap.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/fill_mode.h"
#include "graphics/graphic_bundle.h"
#include "graphics/graphics_compact_records.h"
#include "graphics/hatch_pattern.h"
#include "graphics/huewise_attribute.h"
#include "graphics/line_attributes.h"
#include "graphics/path_graphic.h"
#include "graphics/raster_graphic.h"
#include "graphics/pen.h"
#include "graphics/raster_operation.h"
#include "graphics/raster_paint.h"
#include "graphics/rendering_value_attribute.h"
#include "graphics/rgb_color.h"
#include "graphics/state.h"
#include "graphics/text_graphic.h"
#include "graphics/transform_attribute.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
// GHalftoneEnhanced shares its number with GHalftone, GHatchPattern with
// GBitmap; each is registered under the number it is stored by.
using GraphicsClasses = PersistentClassList<
    GState,
    GGraphicBundle,
    GGraphicComposite,
    GPathGraphic,
    GTextGraphic,
    GRasterGraphic,
    GPreScaledRasterGraphic,
    GRectangleGraphic,
    GEllipseGraphic,
    GPolygonGraphic,
    GPolyLineGraphic,
    GPolyBezierGraphic,
    GPolyLineToGraphic,
    GPolyBezierToGraphic,
    GPen,
    GNoPen,
    GDashedPen,
    GBrush,
    GNoBrush,
    GCap,
    GJoint,
    GMiterJoint,
    GFillMode,
    GRasterOperation,
    GRGBColor,
    GColorPaint,
    GRasterPaint,
    GRasterPaintImp,
    GClipToPage,
    GClipToPath,
    GClipToRectangle,
    GClipToSingleRectangle,
    GTransformAttribute,
    GBitmap,
    GBitmapImp,
    GColorMap,
    GHalftone,
    GNeutralGrays,
    GEdgeControl,
    GSRGBColor,
    GHuewiseAttribute,
    GHuewiseEnhancedAttribute>;

}  // namespace

void registerGraphicsClasses() {
    GraphicsClasses::registerAll();
    RWFactory& factory = RWFactory::getFactory();
    // The shared class number already belongs to GHalftone's entry, so the enhanced halftone is
    // entered under its stored number instead.
    factory.addFunction(&createPersistent<GHalftoneEnhanced>, GHalftoneEnhanced::kStoredClassNumber);
    factory.addFunction(&createPersistent<GHalftoneEnhanced>, GHalftoneEnhanced::kClassName);
    // Stored number 1551 brings back a hatch pattern, while 551, which both classes answer, brings
    // back a bitmap.
    factory.addFunction(&createPersistent<GHatchPattern>, GHatchPattern::kStoredClassNumber);
    factory.addFunction(&createPersistent<GHatchPattern>, GHatchPattern::kClassName);
    installCompactGraphicsRecords();
}

void unregisterGraphicsClasses() {
    uninstallCompactGraphicsRecords();
    RWFactory& factory = RWFactory::getFactory();
    // The type list does not know these entries, so number and name are each removed here. One
    // left behind would point to a creator function in a module that may be unloaded.
    factory.removeFunction(GHalftoneEnhanced::kStoredClassNumber);
    factory.removeFunction(GHalftoneEnhanced::kClassName);
    factory.removeFunction(GHatchPattern::kStoredClassNumber);
    factory.removeFunction(GHatchPattern::kClassName);
    GraphicsClasses::unregisterAll();
}

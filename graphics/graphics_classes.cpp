#include "graphics/graphics_classes.h"

#include "framework/core/class_block.h"
#include "graphics/bitmap.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/fill_mode.h"
#include "graphics/graphic_bundle.h"
#include "graphics/line_attributes.h"
#include "graphics/path_graphic.h"
#include "graphics/pen.h"
#include "graphics/raster_operation.h"
#include "graphics/rgb_color.h"
#include "graphics/state.h"
#include "graphics/transform_attribute.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using GraphicsClasses = PersistentClassList<
    GState,
    GGraphicBundle,
    GGraphicComposite,
    GPathGraphic,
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
    GClipToPage,
    GClipToPath,
    GClipToRectangle,
    GClipToSingleRectangle,
    GTransformAttribute,
    GBitmap,
    GBitmapImp>;

}  // namespace

void registerGraphicsClasses() {
    GraphicsClasses::registerAll();
}

void unregisterGraphicsClasses() {
    GraphicsClasses::unregisterAll();
}

#include "graphics/graphics_classes.h"

#include "framework/core/class_block.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/path_graphic.h"
#include "graphics/state.h"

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
    GPolyBezierToGraphic>;

}  // namespace

void registerGraphicsClasses() {
    GraphicsClasses::registerAll();
}

void unregisterGraphicsClasses() {
    GraphicsClasses::unregisterAll();
}

#include "graphics/graphics_classes.h"

#include "framework/core/class_block.h"
#include "graphics/graphic_bundle.h"
#include "graphics/state.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using GraphicsClasses = PersistentClassList<
    GState,
    GGraphicBundle>;

}  // namespace

void registerGraphicsClasses() {
    GraphicsClasses::registerAll();
}

void unregisterGraphicsClasses() {
    GraphicsClasses::unregisterAll();
}

// The classes the raster tests store and restore.
#include "framework/core/framework_classes.h"
#include "graphics/graphics_classes.h"
#include "raster/raster_classes.h"
#include "tests/support/class_registration.h"

namespace {

const auto* const gRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerRasterClasses, unregisterRasterClasses},
});

}  // namespace

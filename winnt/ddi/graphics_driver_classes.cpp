/*
 * Calls the registration functions of the folders in a fixed order and keeps no state of its own.
 * Framework classes go in first and come out last; winnt classes go in last and come out first.
 */
#include "winnt/ddi/graphics_driver_classes.h"

#include "filters/filters_classes.h"
#include "fonts/fonts_classes.h"
#include "framework/core/framework_classes.h"
#include "graphics/graphics_classes.h"
#include "pcl5e/pcl5e_classes.h"
#include "pclxl/pclxl_classes.h"
#include "pipeline/pipeline_classes.h"
#include "postscript/postscript_classes.h"
#include "pjl/pjl_classes.h"
#include "raster/raster_classes.h"
#include "winnt/winnt_classes.h"

void registerGraphicsDriverClasses() {
    registerFrameworkClasses();
    registerGraphicsClasses();
    registerPipelineClasses();
    registerRasterClasses();
    registerFontsClasses();
    registerPcl5eClasses();
    registerPclxlClasses();
    registerFiltersClasses();
    registerPostScriptClasses();
    registerPjlClasses();
    registerWinntClasses();
}

// Must name the same eleven folders as the registering function: a folder added there but not here
// would keep its classes registered.
void unregisterGraphicsDriverClasses() {
    unregisterWinntClasses();
    unregisterFiltersClasses();
    unregisterPjlClasses();
    unregisterPostScriptClasses();
    unregisterPclxlClasses();
    unregisterPcl5eClasses();
    unregisterFontsClasses();
    unregisterRasterClasses();
    unregisterPipelineClasses();
    unregisterGraphicsClasses();
    unregisterFrameworkClasses();
}

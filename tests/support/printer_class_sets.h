// The class sets of a whole PCL 5e printer's graph, for a test program that
// builds or restores one: the framework, the display list, the stages,
// raster, fonts, the PCL 5e writer, the PJL stage and the page filters,
// each after those it builds on.
#pragma once

#include "filters/filters_classes.h"
#include "fonts/fonts_classes.h"
#include "framework/core/framework_classes.h"
#include "graphics/graphics_classes.h"
#include "pcl5e/pcl5e_classes.h"
#include "pipeline/pipeline_classes.h"
#include "pjl/pjl_classes.h"
#include "raster/raster_classes.h"
#include "tests/support/class_registration.h"

#include <vector>

inline std::vector<ClassSet> pcl5ePrinterClassSets() {
    return {
        {registerFrameworkClasses, unregisterFrameworkClasses},
        {registerGraphicsClasses, unregisterGraphicsClasses},
        {registerPipelineClasses, unregisterPipelineClasses},
        {registerRasterClasses, unregisterRasterClasses},
        {registerFontsClasses, unregisterFontsClasses},
        {registerPcl5eClasses, unregisterPcl5eClasses},
        {registerPjlClasses, unregisterPjlClasses},
        {registerFiltersClasses, unregisterFiltersClasses},
    };
}

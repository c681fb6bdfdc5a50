// The start-up of the PCL 5e graphics module: registers every persistable
// class the module links when the module is loaded, so that the printer's
// stored objects can be recreated by class number, and removes them again
// when it is unloaded.

#include "fonts/fonts_classes.h"
#include "framework/core/framework_classes.h"
#include "graphics/graphics_classes.h"
#include "pcl5e/pcl5e_classes.h"
#include "pipeline/pipeline_classes.h"
#include "pjl/pjl_classes.h"
#include "raster/raster_classes.h"
#include "winnt/winnt_classes.h"

namespace {

class ModuleClasses {
public:
    ModuleClasses() {
        registerFrameworkClasses();
        registerGraphicsClasses();
        registerPipelineClasses();
        registerRasterClasses();
        registerFontsClasses();
        registerPcl5eClasses();
        registerPjlClasses();
        registerWinntClasses();
    }
    ~ModuleClasses() {
        unregisterWinntClasses();
        unregisterPjlClasses();
        unregisterPcl5eClasses();
        unregisterFontsClasses();
        unregisterRasterClasses();
        unregisterPipelineClasses();
        unregisterGraphicsClasses();
        unregisterFrameworkClasses();
    }
    ModuleClasses(const ModuleClasses&) = delete;
    ModuleClasses& operator=(const ModuleClasses&) = delete;
};

const ModuleClasses gModuleClasses;

}  // namespace

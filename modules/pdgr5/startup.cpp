// The start-up of the PCL 5e graphics module: registers every persistable
// class the module links when the module is loaded, so that the printer's
// stored objects can be recreated by class number, and removes them again
// when it is unloaded.

#include "winnt/ddi/graphics_driver_classes.h"

namespace {

class ModuleClasses {
public:
    ModuleClasses() { registerGraphicsDriverClasses(); }
    ~ModuleClasses() { unregisterGraphicsDriverClasses(); }
    ModuleClasses(const ModuleClasses&) = delete;
    ModuleClasses& operator=(const ModuleClasses&) = delete;
};

const ModuleClasses gModuleClasses;

}  // namespace

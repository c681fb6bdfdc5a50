// What the PCL 5e writer benchmarks share to drive a writer outside a
// printer stage: the classes it reads from its configuration, and commands
// sent through it one at a time.
#pragma once

#include "framework/core/framework_classes.h"
#include "graphics/graphics_classes.h"
#include "pcl5e/pcl5e_classes.h"
#include "pipeline/command.h"
#include "pipeline/peripheral.h"
#include "pipeline/pipeline_classes.h"

inline void registerPcl5eWriterClasses() {
    registerFrameworkClasses();
    registerGraphicsClasses();
    registerPipelineClasses();
    registerPcl5eClasses();
}

/// Sends `command` through `stage`; what the stage answers in its place, if
/// anything new, is the caller's and is deleted here.
inline void processAndDrop(GPeripheral& stage, GCommand& command) {
    if (GCommand* out = stage.process(&command); out != &command)
        delete out;
}

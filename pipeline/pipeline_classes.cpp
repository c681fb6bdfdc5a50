#include "pipeline/pipeline_classes.h"

#include "framework/class_block.h"
#include "pipeline/graphic_bundle.h"
#include "pipeline/state.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using PipelineClasses = PersistentClassList<
    GState,
    GGraphicBundle>;

}  // namespace

void registerPipelineClasses() {
    PipelineClasses::registerAll();
}

void unregisterPipelineClasses() {
    PipelineClasses::unregisterAll();
}

// Registers the pipeline's persistable classes with the class factory, so
// that stored objects can be recreated by class number or name. Each module
// calls it at start-up and the unregistering twin at unload. Registering
// also installs the job commands the extension manager uses.
#pragma once

void registerPipelineClasses();
void unregisterPipelineClasses();

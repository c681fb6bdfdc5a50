/*
 * Keeps one compile-time list of the pipeline's storable classes and runs both registration and
 * its undoing from it, so the two cannot cover different classes.
 */
#include "pipeline/pipeline_classes.h"

#include "framework/core/class_block.h"
#include "pipeline/command_composite.h"
#include "pipeline/command_composite_on_disk.h"
#include "pipeline/document_commands.h"
#include "pipeline/extension_job_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/null_command.h"
#include "pipeline/peripheral_composite.h"
#include "pipeline/peripheral_proxy.h"
#include "pipeline/printer.h"
#include "pipeline/state_commands.h"

namespace {

// Every persistable class of the folder, so that static linking keeps them.
using PipelineClasses = PersistentClassList<
    GDocumentStart,
    GDocumentEnd,
    GManualDuplexFirstHalf,
    GPageStart,
    GPageEnd,
    GJobAbort,
    GErrorCommand,
    GNoCommand,
    GPassThroughCommand,
    GDownloadHeaderCommand,
    GCommandComposite,
    GCommandCompositeOnDisk,
    GNullCommand,
    GPeripheralComposite,
    GPeripheralProxy,
    GPrinter>;

}  // namespace

void registerPipelineClasses() {
    PipelineClasses::registerAll();
    // The extension job commands are not in the class list, so they need this call of their own.
    installExtensionJobCommands();
}

// Works in the same order as registration, not in reverse: the listed classes go first, then the
// extension job commands.
void unregisterPipelineClasses() {
    PipelineClasses::unregisterAll();
    uninstallExtensionJobCommands();
}

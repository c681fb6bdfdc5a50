/*
 * Publishes one borrowed implementation pointer through an atomic, so installing and reading it
 * need no lock.
 */
#include "framework/device/extension_commands.h"

#include <atomic>

namespace {
std::atomic<const GExtensionCommands*> gInstalled{nullptr};
}  // namespace

void GExtensionCommands::install(const GExtensionCommands* commands) {
    gInstalled.store(commands);
}

const GExtensionCommands* GExtensionCommands::installed() {
    return gInstalled.load();
}

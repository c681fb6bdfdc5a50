// Installs the job commands' part of the device-extension interface: the
// bundles of document and page commands, the command composite and the
// pass-through command. Called with the folder's class registration.
#pragma once

void installExtensionJobCommands();
void uninstallExtensionJobCommands();

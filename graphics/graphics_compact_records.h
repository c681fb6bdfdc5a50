// Installs the graphics classes' part of the compact settings encoding: the
// graphics state and the Huewise attributes. Called with the folder's class
// registration.
#pragma once

void installCompactGraphicsRecords();
void uninstallCompactGraphicsRecords();

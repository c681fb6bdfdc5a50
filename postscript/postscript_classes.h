// Registers the PostScript folder's persistable classes with the class
// factory.
#pragma once

void registerPostScriptClasses();
void unregisterPostScriptClasses();

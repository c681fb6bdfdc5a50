// Registers the persistable classes of the whole graphics-driver layer with
// the class factory, folder by folder; the graphics modules call it at
// start-up and the unregistering twin at unload. The user-interface
// libraries register only the services' classes.
#pragma once

void registerWinntClasses();
void unregisterWinntClasses();

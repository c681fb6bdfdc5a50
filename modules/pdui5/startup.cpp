// The start-up of the user-interface library: registers the persistable
// classes a printer's data file holds (the same as the graphics module's) and runs the library's attach when the library is
// loaded; the detach and the removal of the classes run when it is
// unloaded.

#include "platform/win32/wait_clock.h"
#include "winnt/ddi/graphics_driver_classes.h"
#include "winnt40/ui_module.h"

#include <dlfcn.h>

namespace {

/// This library's module handle: the loader's handle of the file that
/// holds this function. Opening it again without loading only looks it
/// up, and the count goes back at once.
HMODULE ownModule() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ownModule), &info) || !info.dli_fname)
        return nullptr;
    void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return static_cast<HMODULE>(handle);
}

bool attachModule() {
    watchProcessExit();
    registerGraphicsDriverClasses();
    return attachUIModule(ownModule());
}

const bool gAttached = attachModule();

// The detach runs from the unload's list of finalisers, before the exit-time
// destructors of the library's objects (which the detach still uses). A
// library still held when the process exits is not taken down: the
// libraries it would give its objects back to may already be gone, and the
// process's end frees everything.
__attribute__((destructor)) void detachModule() {
    if (processExiting())
        return;
    if (gAttached)
        detachUIModule();
    unregisterGraphicsDriverClasses();
}

}  // namespace

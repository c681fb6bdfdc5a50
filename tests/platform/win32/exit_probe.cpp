// A library whose thread function ends its thread by unloading the library
// that holds it, as a module keeper's watchdog does.
#include "platform/win32/threads.h"

extern "C" DWORD probeThread(void* module) {
    FreeLibraryAndExitThread(static_cast<HMODULE>(module), 7);
}

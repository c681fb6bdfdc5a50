// The printer maker's helper library beside the user-interface library,
// which tells it the application flags of the program that prints. In the
// host that program is `host play`, whose flags are its job's rendering
// mode: it names them in PD_APPLICATION_FLAGS before the user-interface
// library loads, and the library writes them into each job's DEVMODE.
#include "platform/win32/windows_types.h"

#include <cstdlib>

extern "C" __attribute__((visibility("default"))) DWORD GetAppFlags() {
    const char* flags = std::getenv("PD_APPLICATION_FLAGS");
    return flags ? static_cast<DWORD>(std::strtoul(flags, nullptr, 0)) : 0;
}

#include "platform/win32k/engine_process.h"

#include <cstdint>
#include <unistd.h>

extern "C" HANDLE EngGetCurrentProcessId() {
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(::getpid()));
}

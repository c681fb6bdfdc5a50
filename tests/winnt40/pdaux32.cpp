// The sibling helper library as a test stands it up: it reports the
// public-only application flag for every program.
#include "platform/win32/windows_types.h"

extern "C" __attribute__((visibility("default"))) DWORD GetAppFlags() {
    return 0x100;
}

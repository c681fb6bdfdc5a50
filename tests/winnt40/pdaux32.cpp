// The sibling helper library as a test stands it up: it reports the
// public-only application flag for every program, and its start-up leaves
// a mark in the environment, so a test sees whether its code ran.
#include "platform/win32/windows_types.h"

#include <cstdlib>

namespace {

const int gStarted = ::setenv("PD_PDAUX32_STARTED", "1", 1);

}  // namespace

extern "C" __attribute__((visibility("default"))) DWORD GetAppFlags() {
    return gStarted == 0 ? 0x100 : 0;
}

// The mini installer as a test stands it up: it records each call of its
// two entries with the handle and name it was given, and answers the start
// with the number in PD_PDSMALL_ANSWER (0 when unset).
#include "tests/winnt40/pdsmall_calls.h"

#include <cstdlib>

#define PDSMALL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

MiniInstallerCalls gCalls;

}  // namespace

PDSMALL_EXPORT MiniInstallerCalls* recordedCalls() {
    return &gCalls;
}

PDSMALL_EXPORT int InitializeMiniInstaller(HANDLE printer, const WCHAR* name, int flag) {
    gCalls.push_back({"InitializeMiniInstaller", printer, name ? name : u"(null)", flag});
    const char* answer = std::getenv("PD_PDSMALL_ANSWER");
    return answer ? std::atoi(answer) : 0;
}

PDSMALL_EXPORT int KillMiniInstaller(HANDLE printer, const WCHAR* name, int flag) {
    gCalls.push_back({"KillMiniInstaller", printer, name ? name : u"(null)", flag});
    return 0;
}

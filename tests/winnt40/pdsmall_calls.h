// What the recording mini installer (pdsmall.cpp) was called with, one
// entry a call, read through its "recordedCalls" export.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>
#include <vector>

struct MiniInstallerCall {
    std::string entry;
    HANDLE printer = nullptr;
    std::u16string name;
    int flag = 0;
};

using MiniInstallerCalls = std::vector<MiniInstallerCall>;
using RecordedInstallerCallsFunction = MiniInstallerCalls* (*)();

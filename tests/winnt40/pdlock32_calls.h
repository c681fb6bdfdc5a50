// What the recording job-accounting plug-in a test stands up (pdlock32.cpp)
// was called with, one entry a call, read by the test through the
// plug-in's "recordedCalls" export.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>
#include <vector>

struct AccountingCall {
    std::string entry;
    std::vector<std::u16string> texts;
    std::vector<BYTE> record;
    HANDLE job = nullptr;
    int aborted = -1;
};

using AccountingCalls = std::vector<AccountingCall>;
/// The export's type: the plug-in's list, which the test may clear.
using RecordedCallsFunction = AccountingCalls* (*)();

// What a test extension module does, as the test program scripts it: each
// module keeps one script, reached through its export "pdExtensionScript",
// and notes in it what the driver asked. Both sides are built by the same
// compiler, so the script may hold library types.
#pragma once

#include "framework/device/extension_records.h"

#include <map>
#include <string>
#include <vector>

struct ExtensionScript {
    // ---- installation (version 0) ----
    WORD installEntryStatus = 0;
    bool hasDescribe = true;
    WORD describeStatus = 0;
    ExtensionDescription description{};
    /// Device arrays: bytes laid out as the driver reads them.
    bool hasInputDevices = false;
    WORD inputStatus = 0;
    std::vector<BYTE> inputArray;
    WORD inputCount = 0;
    bool hasOutputDevices = false;
    WORD outputStatus = 0;
    std::vector<BYTE> outputArray;
    WORD outputCount = 0;
    bool hasPrivateData = false;
    WORD privateDataStatus = 0;
    std::string privateData;
    /// The length answered, when it differs from the data's.
    int privateDataLength = -1;
    bool hasNotifications = true;
    int installedCalls = 0;
    int removedCalls = 0;
    DWORD writerKindSeen = 0xFFFF;

    // ---- jobs (version 2) ----
    WORD jobEntryStatus = 0;
    bool hasStart = true;
    WORD startStatus = 0;
    DWORD requestFlags = 0;
    /// The bytes answered for each request code; a code not listed answers 1.
    std::map<DWORD, std::string> answers;
    int startCalls = 0;
    int finishCalls = 0;
    int releaseCalls = 0;
    std::vector<DWORD> requestsSeen;
    /// Asked of the driver during `start`: these value types, and the
    /// private data of this key into a buffer of this size.
    std::vector<DWORD> valueTypes;
    std::vector<std::pair<WORD, SHORT>> valueAnswers;
    std::string settingsKey;
    DWORD settingsBufferSize = 0;
    WORD settingsStatus = 0xFFFF;
    std::string settingsRead;
};

using ExtensionScriptExport = ExtensionScript* (*)();

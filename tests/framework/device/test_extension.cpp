// A device-extension module for the tests: it answers the driver as its
// script says and notes what it was asked. It uses nothing of the driver
// but the records and what the driver hands it.
#include "tests/framework/device/extension_script.h"

#include <algorithm>
#include <cstring>

namespace {

// Script and record in one: the test gets its address from pdExtensionScript, fills in the
// answers, and later reads back what the driver asked.
ExtensionScript gScript;
BYTE gSettingsBuffer[256];

WORD describe(ExtensionDescription* description, DWORD writerKind) {
    gScript.writerKindSeen = writerKind;
    *description = gScript.description;
    return gScript.describeStatus;
}

// The count comes from the script, not from the array, so a test can report a number that differs
// from the entries present. The driver receives a pointer into the script's own storage.
WORD inputDevices(const void** devices, WORD* count, DWORD) {
    *devices = gScript.inputArray.data();
    *count = gScript.inputCount;
    return gScript.inputStatus;
}

WORD outputDevices(const void** devices, WORD* count, DWORD) {
    *devices = gScript.outputArray.data();
    *count = gScript.outputCount;
    return gScript.outputStatus;
}

void installed() {
    ++gScript.installedCalls;
}

void removed() {
    ++gScript.removedCalls;
}

// A length of zero or more is reported as scripted, even if the data is longer or shorter; a
// negative one means the real size.
WORD privateData(const BYTE** data, WORD* length) {
    *data = reinterpret_cast<const BYTE*>(gScript.privateData.data());
    *length = static_cast<WORD>(gScript.privateDataLength >= 0 ? gScript.privateDataLength
                                                               : static_cast<int>(gScript.privateData.size()));
    return gScript.privateDataStatus;
}

// If the driver refuses interface 50, the value and settings queries are skipped, but the request
// flags and status are still answered.
WORD start(ZQDrvQueryInterfaceFunction queryInterface, DWORD* requestFlags, void* context) {
    ++gScript.startCalls;
    DriverServiceTable services{};
    if (queryInterface(50, &services) == 0) {
        for (const DWORD type : gScript.valueTypes) {
            // A marker value: if getValue leaves its output alone, the recorded answer shows
            // -12345.
            SHORT value = -12345;
            const WORD status = services.getValue(type, &value, context);
            gScript.valueAnswers.emplace_back(status, value);
        }
        if (!gScript.settingsKey.empty()) {
            // The fill makes untouched bytes visible. One byte more than the stated size is kept
            // below, so with a size of 10 the eleventh byte still reads 0xEE if the driver stayed
            // within bounds.
            std::memset(gSettingsBuffer, 0xEE, sizeof gSettingsBuffer);
            gScript.settingsStatus = services.getExtSettings(reinterpret_cast<char*>(gSettingsBuffer),
                                                             gScript.settingsBufferSize,
                                                             gScript.settingsKey.c_str(), context);
            gScript.settingsRead.assign(reinterpret_cast<const char*>(gSettingsBuffer),
                                        std::min<size_t>(gScript.settingsBufferSize + 1, sizeof gSettingsBuffer));
        }
    }
    *requestFlags = gScript.requestFlags;
    return gScript.startStatus;
}

void finish(void*) {
    ++gScript.finishCalls;
}

WORD request(DWORD code, const BYTE** data, WORD* length, void*) {
    // Noted before the lookup, so codes without a scripted answer are recorded too; those return 1
    // and leave data and length unwritten.
    gScript.requestsSeen.push_back(code);
    const auto answer = gScript.answers.find(code);
    if (answer == gScript.answers.end())
        return 1;
    *data = reinterpret_cast<const BYTE*>(answer->second.data());
    *length = static_cast<WORD>(answer->second.size());
    return 0;
}

// The answers belong to the script, so there is nothing to free and only the call is counted.
void release(const BYTE*, void*) {
    ++gScript.releaseCalls;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ExtensionScript* pdExtensionScript() {
    return &gScript;
}

// The version decides which table type the pointer is cast to, so the caller must pass the
// matching one. Other versions return 1 without touching the table.
extern "C" __attribute__((visibility("default"))) WORD ZQExt_QueryInterface(DWORD version, void* table) {
    if (version == 0) {
        auto* install = static_cast<ExtensionInstallTable*>(table);
        // A null entry tells the driver that the extension lacks the function. The entry status is
        // scripted separately, so a filled table can come with a failure.
        install->describe = gScript.hasDescribe ? describe : nullptr;
        install->inputDevices = gScript.hasInputDevices ? inputDevices : nullptr;
        install->outputDevices = gScript.hasOutputDevices ? outputDevices : nullptr;
        install->installed = gScript.hasNotifications ? installed : nullptr;
        install->removed = gScript.hasNotifications ? removed : nullptr;
        install->privateData = gScript.hasPrivateData ? privateData : nullptr;
        return gScript.installEntryStatus;
    }
    // Only start can be withheld here; finish, request and release are set regardless of the
    // script.
    if (version == 2) {
        auto* job = static_cast<ExtensionJobTable*>(table);
        *job = {gScript.hasStart ? start : nullptr, finish, request, release};
        return gScript.jobEntryStatus;
    }
    return 1;
}

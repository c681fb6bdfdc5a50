// A pipeline stage for the tests: its handlers log each call and consume
// (clear the flag of) what they are given; a status per handler can be set.
#pragma once

#include "framework/settings/value_attribute.h"
#include "pipeline/peripheral.h"

#include <map>
#include <string>
#include <vector>

class RecordingStage : public GPeripheral {
    PD_PERSISTENT_CLASS(RecordingStage, GPeripheral, 30200)

public:
    RecordingStage() = default;
    explicit RecordingStage(const DWORD& id, std::vector<std::string>* sharedLog = nullptr)
        : GPeripheral(id), fSharedLog(sharedLog) {}
    RecordingStage(const RecordingStage& other) = default;

    DWORD featureFlags() const override { return fFeatureFlags; }
    WORD handleValueAttribute(GValueAttribute* attribute) override;
    WORD handleStringAttribute(GStringAttribute* attribute) override;
    WORD handleReserved1(MPersistent* visitor) override;
    WORD handleReserved2(MPersistent* visitor) override;
    WORD handleDocumentStart(GDocumentStart* start) override;
    WORD handleDocumentEnd(GDocumentEnd* end) override;
    WORD handlePageStart(GPageStart* page) override;
    WORD handlePageEnd(GPageEnd* page) override;
    WORD handleJobAbort(GJobAbort* abort) override;
    WORD handlePassThrough(GPassThroughCommand* command) override;

    /// Entries without the stage name; the shared log gets "name:entry".
    std::vector<std::string> fLog;
    std::vector<std::string>* fSharedLog = nullptr;
    std::map<std::string, WORD> fStatus;
    DWORD fFeatureFlags = 0;
    bool fDeactivateAtDocumentStart = false;

protected:
    WORD record(MPersistent* visitor, const std::string& entry);
};

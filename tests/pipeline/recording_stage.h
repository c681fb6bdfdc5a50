// A pipeline stage for the tests: its handlers log each call and consume
// (clear the flag of) what they are given; a status per handler can be set.
#pragma once

#include "framework/settings/value_attribute.h"
#include "graphics/graphic_bundle.h"
#include "pipeline/command.h"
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

/// A drawing command carrying a graphics bundle (null allowed); it reaches a
/// stage through `handleReserved1`.
class TestDrawing : public WithVersionOnly<GCommand> {
    PD_PERSISTENT_CLASS(TestDrawing, GCommand, 30201)

public:
    TestDrawing() = default;
    explicit TestDrawing(GGraphicBundle* bundle) : WithVersionOnly(bundle, 0) {}
    WORD dispatchTo(GPeripheralHandlers* stage) override { return stage->handleReserved1(this); }
};

/// Answers null for every command, as an add-on library may.
class NullStage : public RecordingStage {
public:
    using RecordingStage::RecordingStage;
    GCommand* process(GCommand*) override { return nullptr; }
};

// Commands that steer a job rather than draw: the job abort, the error
// command that carries a failed command down the pipeline, the no-command
// that ends a pass, the pass-through of raw bytes for one writer, and the
// download-header request.
#pragma once

#include "pipeline/command.h"

#include <vector>

class GJobAbort : public WithVersionOnly<GCommand> {
    PD_PERSISTENT_CLASS(GJobAbort, GCommand, 713)

public:
    GJobAbort() = default;
    explicit GJobAbort(const DWORD& objectId) : WithVersionOnly(objectId) {}
    GJobAbort(const GJobAbort& other) = default;

    WORD dispatchTo(GPeripheralHandlers* stage) override;
};

/// A handler's nonzero status, with the command that failed (kept alive by a
/// counted reference for as long as the error command lives).
class GErrorCommand : public GCommand {
    PD_PERSISTENT_CLASS(GErrorCommand, GCommand, 714)

public:
    GErrorCommand() = default;
    explicit GErrorCommand(const DWORD& objectId) : GCommand(objectId) {}
    GErrorCommand(WORD errorCode, MPersistent* failedCommand, const DWORD& objectId);
    GErrorCommand(const GErrorCommand& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* stage) override;

    WORD errorCode() const { return fErrorCode; }
    /// Answers the code it replaces.
    WORD setErrorCode(WORD code);
    MPersistent* failedCommand() const { return fFailedCommand.get(); }
    void setFailedCommand(const GCountedRef& command) { fFailedCommand = command; }
    /// Forgets the failed command and hands it over as an owned object (a copy
    /// when somebody else still holds it).
    MPersistent* takeFailedCommand() { return fFailedCommand.handOver(); }

private:
    WORD fErrorCode = 0;
    GCountedRef fFailedCommand;
};

/// Ends a pass through the pipeline; never carries a bundle.
class GNoCommand : public WithVersionOnly<GCommand> {
    PD_PERSISTENT_CLASS(GNoCommand, GCommand, 715)

public:
    GNoCommand() = default;
    explicit GNoCommand(const DWORD& objectId) : WithVersionOnly(objectId) {}
    GNoCommand(const GNoCommand& other) = default;

    void assignAttributes(const GCountedRef&) override {}
    WORD dispatchTo(GPeripheralHandlers*) override { return 0; }

protected:
    bool acceptsBundle(const MPersistent*) const override { return false; }
};

/// Raw bytes for one writer class, sent straight to its output. The bytes are
/// the producer's until `ownData` copies them; a copy of a command that owns
/// its bytes owns a copy of them.
class GPassThroughCommand : public GCommand {
    PD_PERSISTENT_CLASS(GPassThroughCommand, GCommand, 608)

public:
    GPassThroughCommand() = default;
    explicit GPassThroughCommand(const DWORD& objectId) : GCommand(objectId) {}
    GPassThroughCommand(const BYTE* data, WORD length, RWClassID targetClass, const DWORD& objectId);
    GPassThroughCommand(const GPassThroughCommand& other);

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* stage) override;
    void makeSelfContained() override { ownData(); }

    const BYTE* data() const { return fData; }
    WORD length() const { return fLength; }
    RWClassID targetClass() const { return fTargetClass; }
    bool ownsData() const { return fData && fData == fOwned.data(); }
    /// Copies the bytes into the command; answers 1 (0 when out of memory,
    /// leaving the command on the producer's bytes).
    int ownData();

private:
    const BYTE* fData = nullptr;
    WORD fLength = 0;
    RWClassID fTargetClass = 0;
    std::vector<BYTE> fOwned;
};

class GDownloadHeaderCommand : public GCommand {
    PD_PERSISTENT_CLASS(GDownloadHeaderCommand, GCommand, 610)

public:
    GDownloadHeaderCommand() = default;
    explicit GDownloadHeaderCommand(const DWORD& objectId) : GCommand(objectId) {}
    GDownloadHeaderCommand(LONG headerCode, const DWORD& objectId) : GCommand(objectId), fHeaderCode(headerCode) {}
    GDownloadHeaderCommand(const GDownloadHeaderCommand& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* stage) override;

    LONG headerCode() const { return fHeaderCode; }

private:
    LONG fHeaderCode = 0;
};

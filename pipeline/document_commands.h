// The commands that open and close a document. Each carries the document
// state (a GState numbered 246), the document and port names, and the output
// channel the document is printed through. The channel is borrowed: the
// stage that created it owns it, so a command never deletes one.
#pragma once

#include "framework/settings/setting_ids.h"
#include "pipeline/command.h"

#include <string>

class GOutputChannel;
class GRenderDevice;
class GState;

class GDocumentCommand : public GCommand {
    PD_ABSTRACT_CLASS(GDocumentCommand, GCommand, 704)

public:
    GDocumentCommand() : GDocumentCommand(0) {}
    explicit GDocumentCommand(const DWORD& objectId) : GDocumentCommand(nullptr, objectId) {}
    /// A null state is replaced by a new empty one.
    GDocumentCommand(GState* state, const DWORD& objectId);
    GDocumentCommand(std::u16string documentName, std::u16string portName, const DWORD& objectId);
    GDocumentCommand(std::u16string documentName, std::u16string portName, GState* state, const DWORD& objectId);
    GDocumentCommand(const GDocumentCommand& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    const std::u16string& documentName() const { return fDocumentName; }
    const std::u16string& portName() const { return fPortName; }
    void setDocumentName(std::u16string name) { fDocumentName = std::move(name); }
    void setPortName(std::u16string name) { fPortName = std::move(name); }
    /// Replaces the channel; the one held before is not deleted.
    void setOutputChannel(GOutputChannel* channel) { fOutputChannel = channel; }
    GOutputChannel* outputChannel() const { return fOutputChannel; }
    GOutputChannel* takeOutputChannel();

protected:
    bool acceptsBundle(const MPersistent* bundle) const override;
    DWORD bundleId() const override { return setting::documentState; }
    MPersistent* newDefaultBundle() const override;

private:
    std::u16string fDocumentName;
    std::u16string fPortName;
    GOutputChannel* fOutputChannel = nullptr;  // borrowed, see above
};

class GDocumentStart : public GDocumentCommand {
    PD_PERSISTENT_CLASS(GDocumentStart, GDocumentCommand, 705)

public:
    GDocumentStart() = default;
    explicit GDocumentStart(const DWORD& objectId) : GDocumentCommand(objectId) {}
    GDocumentStart(std::u16string documentName, std::u16string portName, GRenderDevice* device,
                   const DWORD& objectId);
    GDocumentStart(std::u16string documentName, std::u16string portName, GRenderDevice* device, GState* state,
                   const DWORD& objectId);
    GDocumentStart(const GDocumentStart& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers* stage) override;

    /// The device that opened the document (borrowed; may be null).
    GRenderDevice* renderDevice() const { return fRenderDevice; }

private:
    GRenderDevice* fRenderDevice = nullptr;
};

class GDocumentEnd : public WithVersionOnly<GDocumentCommand> {
    PD_PERSISTENT_CLASS(GDocumentEnd, GDocumentCommand, 706)

public:
    GDocumentEnd() = default;
    explicit GDocumentEnd(const DWORD& objectId) : WithVersionOnly(objectId) {}
    GDocumentEnd(std::u16string documentName, std::u16string portName, const DWORD& objectId)
        : WithVersionOnly(std::move(documentName), std::move(portName), objectId) {}
    GDocumentEnd(std::u16string documentName, std::u16string portName, GState* state, const DWORD& objectId)
        : WithVersionOnly(std::move(documentName), std::move(portName), state, objectId) {}
    GDocumentEnd(const GDocumentEnd& other) = default;

    WORD dispatchTo(GPeripheralHandlers* stage) override;
};

/// Ends the first pass of a two-pass (manual) duplex job: the stages send
/// what the printer needs before the user turns the stack over.
class GManualDuplexFirstHalf : public WithVersionOnly<GDocumentCommand> {
    PD_PERSISTENT_CLASS(GManualDuplexFirstHalf, GDocumentCommand, 718)

public:
    GManualDuplexFirstHalf() = default;
    explicit GManualDuplexFirstHalf(const DWORD& objectId) : WithVersionOnly(objectId) {}
    GManualDuplexFirstHalf(const GManualDuplexFirstHalf& other) = default;

    WORD dispatchTo(GPeripheralHandlers* stage) override;
};

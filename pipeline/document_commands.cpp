/*
 * Builds, stores, compares and dispatches the commands that mark a document's start, its end and
 * the half-way point of a manual duplex job. The shared base adopts a state bundle at construction
 * and keeps the names. Storing runs base first: each level shown writes its version and then its
 * own fields, and restoring reads them back in the same order, so the two sides and the store size
 * must change together. On dispatch a command calls the one stage handler that matches its class
 * and passes that handler's status back.
 */
#include "pipeline/document_commands.h"

#include "framework/settings/peripheral_handlers.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"
#include "pipeline/render_device.h"
#include "platform/toolsh/wstring.h"

namespace {
constexpr DWORD kDocumentCommandsVersion = 1;
}  // namespace

// ---- GDocumentCommand ----

GDocumentCommand::GDocumentCommand(GState* state, const DWORD& objectId) : GCommand(objectId) {
    // During construction the virtual call resolves to this class's own newDefaultBundle, so an
    // override in a derived class would not be used here.
    adoptBundle(state ? state : newDefaultBundle());
}

GDocumentCommand::GDocumentCommand(std::u16string documentName, std::u16string portName, const DWORD& objectId)
    : GDocumentCommand(std::move(documentName), std::move(portName), nullptr, objectId) {}

GDocumentCommand::GDocumentCommand(std::u16string documentName, std::u16string portName, GState* state,
                                   const DWORD& objectId)
    : GDocumentCommand(state, objectId) {
    fDocumentName = std::move(documentName);
    fPortName = std::move(portName);
}

std::uint32_t GDocumentCommand::binaryStoreSize() const {
    // The 4 is the version DWORD that saveGuts writes ahead of the two names.
    return GCommand::binaryStoreSize() + 4 + wideStoreSize(fDocumentName) + wideStoreSize(fPortName);
}

void GDocumentCommand::saveGuts(RWvostream& out) const {
    GCommand::saveGuts(out);
    out << kDocumentCommandsVersion << fDocumentName << fPortName;
}

void GDocumentCommand::restoreGuts(RWvistream& in) {
    GCommand::restoreGuts(in);
    if (!restoreVersion(in, kDocumentCommandsVersion))
        return;
    // Reads into locals first, so a stream that fails part way leaves both names as they were,
    // though the base part has already been restored.
    std::u16string documentName, portName;
    in >> documentName >> portName;
    if (in.bad())
        return;
    fDocumentName = std::move(documentName);
    fPortName = std::move(portName);
}

bool GDocumentCommand::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!GCommand::equalContents(other))
        return false;
    const auto& command = static_cast<const GDocumentCommand&>(*other);
    // The output channel takes no part in equality, nor is it stored: it belongs to the running
    // job, not to the command's contents.
    return fPortName == command.fPortName && fDocumentName == command.fDocumentName;
}

GOutputChannel* GDocumentCommand::takeOutputChannel() {
    // Hands the channel over and forgets it, so a second call answers null until setOutputChannel
    // is called again.
    GOutputChannel* channel = fOutputChannel;
    fOutputChannel = nullptr;
    return channel;
}

MPersistent* GDocumentCommand::newDefaultBundle() const {
    return new GState(setting::documentState);
}

bool GDocumentCommand::acceptsBundle(const MPersistent* bundle) const {
    // Needs a non-null bundle, since the class test is made on the object itself.
    return bundle->isKindOf(GState::kClassNumber);
}

// ---- GDocumentStart ----

GDocumentStart::GDocumentStart(std::u16string documentName, std::u16string portName, GRenderDevice* device,
                               const DWORD& objectId)
    : GDocumentStart(std::move(documentName), std::move(portName), device, nullptr, objectId) {}

GDocumentStart::GDocumentStart(std::u16string documentName, std::u16string portName, GRenderDevice* device,
                               GState* state, const DWORD& objectId)
    : GDocumentCommand(std::move(documentName), std::move(portName), state, objectId), fRenderDevice(device) {}

std::uint32_t GDocumentStart::binaryStoreSize() const {
    // Version and device flag take 4 bytes each, 8 together; a device adds its 4-byte handle,
    // making 12.
    return GDocumentCommand::binaryStoreSize() + (fRenderDevice ? 12 : 8);
}

void GDocumentStart::saveGuts(RWvostream& out) const {
    GDocumentCommand::saveGuts(out);
    out << kDocumentCommandsVersion;
    if (fRenderDevice)
        out << LONG{1} << fRenderDevice->deviceId();
    else
        out << LONG{0};
}

void GDocumentStart::restoreGuts(RWvistream& in) {
    GDocumentCommand::restoreGuts(in);
    if (!restoreVersion(in, kDocumentCommandsVersion))
        return;
    LONG hasDevice = 0;
    LONG handle = 0;
    in >> hasDevice;
    if (hasDevice)
        in >> handle;
    // A pointer means nothing in a stream, so the stored handle is looked up again as a device.
    // After a failed read the device stays unchanged, while the base fields may already be the new
    // ones.
    if (in.good())
        fRenderDevice = hasDevice ? renderDeviceForHandle(handle) : nullptr;
}

bool GDocumentStart::equalContents(const MPersistent* other) const {
    // The base comparison must come first, as the cast is reached only when it succeeds. Devices
    // are equal only when they are the same object.
    return GDocumentCommand::equalContents(other) &&
           fRenderDevice == static_cast<const GDocumentStart*>(other)->fRenderDevice;
}

WORD GDocumentStart::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handleDocumentStart(this);
}

// ---- GDocumentEnd ----

WORD GDocumentEnd::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handleDocumentEnd(this);
}

// ---- GManualDuplexFirstHalf ----

WORD GManualDuplexFirstHalf::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handleManualDuplexFirstHalf(this);
}

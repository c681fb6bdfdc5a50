/*
 * Implements the commands that steer a job: each stores and compares its own fields and calls its
 * matching stage handler on dispatch. Stored forms put the base part first, then a version, then
 * the fields, and restoring commits the fields only after they were read successfully. The
 * pass-through command needs the most care, because its data pointer refers either to the
 * producer's bytes or to its own vector, and copying, restoring and ownData each have to keep the
 * two in step.
 */
#include "pipeline/job_commands.h"

#include "framework/settings/peripheral_handlers.h"
#include "platform/toolsh/object_io.h"

#include <algorithm>
#include <utility>
#include <new>

namespace {
constexpr DWORD kJobCommandsVersion = 1;
}  // namespace

WORD GJobAbort::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handleJobAbort(this);
}

// ---- GErrorCommand ----

GErrorCommand::GErrorCommand(WORD errorCode, MPersistent* failedCommand, const DWORD& objectId)
    : GCommand(objectId), fErrorCode(errorCode), fFailedCommand(failedCommand) {}

std::uint32_t GErrorCommand::binaryStoreSize() const {
    // Version 4, error code 2 and presence flag 4 bytes, the order saveGuts writes them in; a
    // failed command adds its own stored size.
    std::uint32_t size = GCommand::binaryStoreSize() + 4 + 2 + 4;
    if (fFailedCommand)
        size += rwStoreSize(fFailedCommand.get());
    return size;
}

void GErrorCommand::saveGuts(RWvostream& out) const {
    GCommand::saveGuts(out);
    out << kJobCommandsVersion << fErrorCode;
    if (fFailedCommand) {
        out << LONG{1};
        rwWriteObject(out, fFailedCommand.get());
    } else {
        out << LONG{0};
    }
}

void GErrorCommand::restoreGuts(RWvistream& in) {
    GCommand::restoreGuts(in);
    if (!restoreVersion(in, kJobCommandsVersion))
        return;
    WORD code = 0;
    LONG hasCommand = 0;
    in >> code >> hasCommand;
    // The flag decides whether an object follows; reading one when the flag is 0 would consume
    // bytes that belong to whatever comes next.
    MPersistent* failed = hasCommand && in.good() ? rwReadObjectAs<GCommand>(in) : nullptr;
    if (in.bad())
        return;
    fErrorCode = code;
    fFailedCommand.reset(failed);
}

bool GErrorCommand::equalContents(const MPersistent* other) const {
    if (!GCommand::equalContents(other))
        return false;
    const auto& error = static_cast<const GErrorCommand&>(*other);
    // Failed commands are compared by identity: two separate commands with the same contents make
    // the errors unequal.
    return fErrorCode == error.fErrorCode && fFailedCommand.get() == error.fFailedCommand.get();
}

WORD GErrorCommand::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handleErrorCommand(this);
}

WORD GErrorCommand::setErrorCode(WORD code) {
    return std::exchange(fErrorCode, code);
}

// ---- GPassThroughCommand ----

GPassThroughCommand::GPassThroughCommand(const BYTE* data, WORD length, RWClassID targetClass,
                                         const DWORD& objectId)
    : GCommand(objectId), fData(data), fLength(length), fTargetClass(targetClass) {}

// A copy of a command that owns its bytes takes bytes of its own, so that
// neither depends on the other's lifetime.
GPassThroughCommand::GPassThroughCommand(const GPassThroughCommand& other)
    : GCommand(other), fData(other.fData), fLength(other.fLength), fTargetClass(other.fTargetClass) {
    // The initialiser copied the other command's pointer, which for owned bytes points into the
    // other's vector, so it is redirected to this copy's vector. A borrowed pointer stays shared,
    // and the producer's bytes must then outlive both commands.
    if (other.ownsData()) {
        fOwned = other.fOwned;
        fData = fOwned.data();
    }
}

std::uint32_t GPassThroughCommand::binaryStoreSize() const {
    // Version 4, length 2 and target class 2 bytes, then the data: 3 data bytes add 11 to the base
    // size.
    return GCommand::binaryStoreSize() + 4 + 2 + 2 + fLength;
}

void GPassThroughCommand::saveGuts(RWvostream& out) const {
    GCommand::saveGuts(out);
    out << kJobCommandsVersion << fLength << fTargetClass;
    // With no data pointer, zeros stand in for the bytes, so the stream still holds as many as the
    // length written before them promises.
    for (WORD i = 0; i < fLength; ++i)
        out << (fData ? fData[i] : BYTE{0});
}

void GPassThroughCommand::restoreGuts(RWvistream& in) {
    GCommand::restoreGuts(in);
    if (!restoreVersion(in, kJobCommandsVersion))
        return;
    WORD length = 0;
    RWClassID targetClass = 0;
    in >> length >> targetClass;
    // The length comes from the stream, so it is checked before anything is allocated: a length of
    // 500 with 20 bytes left marks the stream bad and leaves the fields untouched.
    if (in.bad() || length > in.bytesLeft()) {
        in.setBad();
        return;
    }
    std::vector<BYTE> bytes(length);
    for (BYTE& byte : bytes)
        in >> byte;
    if (in.bad())
        return;
    fOwned = std::move(bytes);
    // An empty vector may answer any pointer from data(), so null is set explicitly and ownsData
    // then answers false.
    fData = fOwned.empty() ? nullptr : fOwned.data();
    fLength = length;
    fTargetClass = targetClass;
}

bool GPassThroughCommand::equalContents(const MPersistent* other) const {
    if (!GCommand::equalContents(other))
        return false;
    const auto& command = static_cast<const GPassThroughCommand&>(*other);
    // Ownership counts as content: a command on borrowed bytes differs from one owning identical
    // bytes. Lengths are matched here too, which keeps the byte comparison below within both
    // buffers.
    if (fLength != command.fLength || fTargetClass != command.fTargetClass || ownsData() != command.ownsData())
        return false;
    // Also covers two null pointers; past this point a single null means unequal.
    if (fData == command.fData)
        return true;
    return fData && command.fData && std::equal(fData, fData + fLength, command.fData);
}

WORD GPassThroughCommand::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handlePassThrough(this);
}

int GPassThroughCommand::ownData() {
    // Bytes already owned must not be assigned again, since the source range would lie inside the
    // vector being overwritten. Null data leaves nothing to copy and counts as success.
    if (ownsData() || !fData)
        return 1;
    try {
        fOwned.assign(fData, fData + fLength);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The pointer moves only after the copy succeeded, so running out of memory leaves the command
    // on the producer's bytes.
    fData = fOwned.data();
    return 1;
}

// ---- GDownloadHeaderCommand ----

std::uint32_t GDownloadHeaderCommand::binaryStoreSize() const {
    // Version and header code, 4 bytes each.
    return GCommand::binaryStoreSize() + 8;
}

void GDownloadHeaderCommand::saveGuts(RWvostream& out) const {
    GCommand::saveGuts(out);
    out << kJobCommandsVersion << fHeaderCode;
}

void GDownloadHeaderCommand::restoreGuts(RWvistream& in) {
    GCommand::restoreGuts(in);
    if (!restoreVersion(in, kJobCommandsVersion))
        return;
    LONG code = 0;
    in >> code;
    // A failed read keeps the earlier header code.
    if (in.good())
        fHeaderCode = code;
}

bool GDownloadHeaderCommand::equalContents(const MPersistent* other) const {
    return GCommand::equalContents(other) &&
           fHeaderCode == static_cast<const GDownloadHeaderCommand*>(other)->fHeaderCode;
}

WORD GDownloadHeaderCommand::dispatchTo(GPeripheralHandlers* stage) {
    return stage->handleDownloadHeader(this);
}

/*
 * Wraps a job's bytes in PJL: process hands the commands that frames accepts to
 * GPeripheral::process and returns the others as they came. A start binds the channel, fixes the
 * job name, writes the header and then enters the document; the end and the abort test that state
 * before they write a footer, which repeats the stored name. The header is built in two halves
 * with the attached stages' turn between them.
 */
#include "pjl/pjl.h"

#include "framework/core/embedded_object.h"
#include "framework/device/media.h"
#include "framework/services/output_channel.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "pipeline/command.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pjl/pjl_header.h"
#include "pjl/pjl_text.h"

namespace {

constexpr LONG kPJLVersion = 1;

}  // namespace

GPJL::GPJL() : GPJL(0) {}

GPJL::GPJL(const DWORD& attributeId) : GPeripheralComposite(attributeId) {
    // Adds the three states without a lookup, unlike the named constructor below, whose initial
    // set may already hold some of them.
    addBundleStates(false);
}

GPJL::GPJL(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& attributeId,
           const LONG& addOnListId, LONG addOnKind, LONG addOnLoadMode)
    : GPeripheralComposite(name, initial, configuration, attributeId, addOnListId, addOnKind, addOnLoadMode) {
    addBundleStates(true);
}

void GPJL::addBundleStates(bool onlyMissing) {
    for (const DWORD id : {setting::drawingState, setting::pageState, setting::documentState}) {
        // Each set gets a GState of its own, so the initial and the working attributes do not
        // share one object.
        for (GState* set : {initialAttributes(), workingAttributes()}) {
            if (!onlyMissing || !set->findById(id))
                set->add(new GState(id));
        }
    }
    clearCache();
}

// ---- persistence ----

std::uint32_t GPJL::binaryStoreSize() const {
    // The 4 is the version number; the sum has to match what saveGuts writes, where the job name
    // also goes out as an RWCString.
    return GPeripheralComposite::binaryStoreSize() + 4 + rwStoreSize(&fMediaList) +
           RWCString(fJobName).binaryStoreSize();
}

void GPJL::saveGuts(RWvostream& out) const {
    GPeripheralComposite::saveGuts(out);
    out << kPJLVersion;
    rwWriteObject(out, &fMediaList);
    out << RWCString(fJobName);
}

void GPJL::restoreGuts(RWvistream& in) {
    GPeripheralComposite::restoreGuts(in);
    if (!restoreVersion(in, kPJLVersion))
        return;
    // The list and the name are read into locals and assigned together after the last stream
    // check, so a failed read leaves both members as they were.
    GState media;
    if (!restoreEmbedded(in, media))
        return;
    RWCString name;
    in >> name;
    if (in.bad())
        return;
    fMediaList = media;
    fJobName = name.str();
}

bool GPJL::equalContents(const MPersistent* other) const {
    if (!GPeripheralComposite::equalContents(other))
        return false;
    const auto& stage = static_cast<const GPJL&>(*other);
    return fJobName == stage.fJobName && !fMediaList.differs(&stage.fMediaList);
}

// ---- the pipeline ----

GCommand* GPJL::process(GCommand* command) {
    return frames(command) ? GPeripheral::process(command) : command;
}

// The framing switch travels with the document: it is read from the
// command's own bundle first, then from the document state a start left.
bool GPJL::frames(GCommand* command) {
    if (!command)
        return false;
    // isA gives the exact class, so a subclass with a number of its own is not framed.
    const RWClassID kind = command->isA();
    if (kind != GDocumentStart::kClassNumber && kind != GDocumentEnd::kClassNumber &&
        kind != GJobAbort::kClassNumber)
        return false;
    MPersistent* framing = nullptr;
    if (GAttributeComposite* bundle = command->peekAttributes())
        framing = bundle->findById(setting::pjlFraming);
    if (!framing)
        framing = attributesFor(setting::documentState)->findById(setting::pjlFraming);
    // Framing is on by default: a missing setting or one of another type counts as on, and a
    // stored 0 turns it off.
    return !framing || !framing->isKindOf(GValueAttribute::kClassNumber) ||
           static_cast<GValueAttribute*>(framing)->value() != 0;
}

MPersistent* GPJL::configurationObject(DWORD id) const {
    // The stage's own entry hides a parent's with the same id; among the parents the first match
    // wins.
    if (MPersistent* found = configuration()->findById(id))
        return found;
    for (const GPeripheral* parent : parents()) {
        if (MPersistent* found = parent->configuration() ? parent->configuration()->findById(id) : nullptr)
            return found;
    }
    return nullptr;
}

// Only the first change of the command counts: a stage that replaced it has
// ended the pass.
WORD GPJL::passToAttachedStages(GDocumentCommand* command) {
    GCommand* result = command;
    forEachChild([&](GPeripheral* child) {
        if (result == command)
            result = child->processOrKeep(result);
    });
    if (result == command)
        return 0;
    // The status is read before the replacement may be deleted below. A replacement that is not an
    // error answers 0, so the caller carries on.
    const WORD status =
        result->isA() == GErrorCommand::kClassNumber ? static_cast<GErrorCommand*>(result)->errorCode() : 0;
    deleteIfUnheld(result);
    return status;
}

WORD GPJL::handleDocumentStart(GDocumentStart* start) {
    if (const WORD status = bindOutputChannel(start))
        return status;
    std::string name;
    toNarrowString(start->documentName(), name);
    // A name that fails the check becomes empty. It has to be set before openingLines runs, which
    // reads it back from the stage.
    fJobName = isPjlText(name) ? name : std::string();
    fMediaList.clear();
    GPjlHeader header(*this, *start);
    std::string text = header.openingLines();
    // An error here returns before a byte of the header is written. The closing half is built
    // afterwards, so it reads the settings as the attached stages left them.
    if (const WORD status = passToAttachedStages(start))
        return status;
    text += header.closingLines();
    if (const WORD status = outputChannel()->writeString(text.c_str(), nullptr))
        return status;
    enterDocument();
    return 0;
}

// A document end with no document (none started, or one aborted) has no
// job to close, so it sends no footer.
WORD GPJL::handleDocumentEnd(GDocumentEnd* end) {
    // Taken before leaveDocument, which ends the state being asked about.
    const bool inJob = isInDocument() || isInPage();
    GOutputChannel* channel = outputChannel();
    leaveDocument();
    const WORD attached = passToAttachedStages(end);
    if (!inJob || !channel)
        return attached;
    WORD status = writeFooter(*channel);
    // An owned channel is closed even when the footer failed; the footer's status then outranks
    // the close's, and both outrank that of the attached stages.
    if (ownsOutputChannel()) {
        const WORD closed = channel->close();
        setOutputChannel(nullptr, false);
        if (!status)
            status = closed;
    }
    return status ? status : attached;
}

WORD GPJL::writeFooter(GOutputChannel& channel) {
    // The leading exit takes the printer out of the job's language, so that the lines behind it
    // are read as PJL.
    std::string footer(kUniversalExit);
    footer += pjlExtensionLines(attributesFor(setting::documentState));
    footer += "@PJL EOJ NAME=\"" + fJobName + "\"";
    footer += kLineEnd;
    const MPersistent* noExit = configurationObject(setting::jobEndWithoutUel);
    if (!noExit || !noExit->isKindOf(GValueAttribute::kClassNumber) ||
        static_cast<const GValueAttribute*>(noExit)->value() == 0)
        footer += kUniversalExit;
    return channel.writeString(footer.c_str(), nullptr);
}

// An abandoned job's stream ends as every job's does, after whatever the
// writer closed.
WORD GPJL::handleJobAbort(GJobAbort* abort) {
    const bool inJob = isInDocument() || isInPage();
    // The footer goes out before the base class handles the abort. Its status is dropped, so an
    // abort answers 0 whatever the write did.
    if (GOutputChannel* channel = outputChannel(); inJob && channel)
        writeFooter(*channel);
    leaveDocument();
    GPeripheral::handleJobAbort(abort);
    return 0;
}

WORD GPJL::handleMedia(GMedia* media) {
    // The list takes a copy, so the caller's object stays its own.
    if (media)
        fMediaList.add(media->copy());
    return 0;
}

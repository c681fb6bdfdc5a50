#include "pipeline/printer.h"

#include "framework/core/writer_classes.h"
#include "framework/services/output_channel.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "graphics/state.h"
#include "pipeline/command.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/state_commands.h"

namespace {

constexpr LONG kPrinterVersion = 1;

}  // namespace

GPrinter::GPrinter() : GPrinter(0) {}

GPrinter::GPrinter(const DWORD& attributeId) : GPeripheralComposite(attributeId) {
    configurationChanged(this);
}

GPrinter::GPrinter(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& attributeId)
    : GPeripheralComposite(name, initial, configuration, attributeId, 0, 6, 2) {
    configurationChanged(this);
}

// The copy shares the original's stages and sets; giving the stages new sets
// here would take them from the original.
GPrinter::GPrinter(const GPrinter& other) : GPeripheralComposite(other), fPrinterMode(other.fPrinterMode) {
    findStages();
}

// ---- persistence ----

std::uint32_t GPrinter::binaryStoreSize() const {
    return GPeripheralComposite::binaryStoreSize() + 8;
}

void GPrinter::saveGuts(RWvostream& out) const {
    GPeripheralComposite::saveGuts(out);
    out << kPrinterVersion << fPrinterMode;
}

void GPrinter::restoreGuts(RWvistream& in) {
    GPeripheralComposite::restoreGuts(in);
    if (!restoreVersion(in, kPrinterVersion))
        return;
    LONG mode = 0;
    in >> mode;
    if (in.bad())
        return;
    fPrinterMode = mode;
    findStages();
}

GPeripheral* GPrinter::childWithId(DWORD id) const {
    return static_cast<GPeripheral*>(children().detect([id](const MPersistent* c) { return c->objectId() == id; }));
}

void GPrinter::findStages() {
    fPjlStage = childWithId(setting::pjlStage);
    fWriterStage = childWithId(setting::writerStage);
    fFilterChain = childWithId(setting::filterChain);
}

bool GPrinter::equalContents(const MPersistent* other) const {
    return GPeripheralComposite::equalContents(other) &&
           fPrinterMode == static_cast<const GPrinter*>(other)->fPrinterMode;
}

// ---- children ----

void GPrinter::add(MPersistent* child) {
    if (child && child->isKindOf(writerclass::kPdl)) {
        auto* writer = static_cast<GPeripheral*>(child);
        writer->workingAttributes()->add(new GStringAttribute(writer->name(), setting::stageName));
    }
    GPeripheralComposite::add(child);
}

// The language name a writer brought in leaves with it, so that the PJL
// stage never announces a language that is no longer there.
MPersistent* GPrinter::remove(const MPersistent* child) {
    if (child && child->isKindOf(writerclass::kPdl)) {
        for (GState* set : {workingAttributes(), ownWorkingAttributes()}) {
            if (MPersistent* name = set->removeById(setting::stageName))
                delete name;
        }
    }
    return GPeripheralComposite::remove(child);
}

WORD GPrinter::installStage(GPeripheral* stage, DWORD stageId) {
    if (MPersistent* old = workingAttributes()->removeById(stageId))
        delete old;
    if (MPersistent* old = GPeripheralComposite::remove(childWithId(stageId)))
        delete old;
    clearCache();
    add(stage->copy());
    configurationChanged(this);
    return 0;
}

void GPrinter::configurationChanged(GPeripheral*) {
    mergeConfigurations();
    findStages();
    shareAttributeSets();
    GPeripheral::configurationChanged(this);
}

// All stages of a printer work on one working and one initial set: the
// printer's own merged with each child's, a later child's setting replacing
// an earlier one with the same id.
void GPrinter::shareAttributeSets() {
    auto* working = new GState(setting::stageAttributesState);
    auto* initial = new GState(setting::stageAttributesState);
    working->merge(ownWorkingAttributes());
    initial->merge(ownInitialAttributes());
    forEachChild([&](GPeripheral* child) {
        initial->merge(child->initialAttributes());
        working->merge(child->workingAttributes());
    });
    GPeripheral::setWorkingAttributes(working);
    GPeripheral::setInitialAttributes(initial);
    forEachChild([&](GPeripheral* child) {
        child->setInitialAttributes(initial);
        child->setWorkingAttributes(working);
    });
}

// ---- routing ----

GCommand* GPrinter::process(GCommand* command) {
    if (!command || fRouting || !fFilterChain || !isActive())
        return GPeripheral::process(command);
    GCommand* filtered = fFilterChain->processOrKeep(command);
    // A command the filters made in place of the entered one is held here
    // while it is routed; the caller gets it, or it goes.
    const bool replaced = filtered != command;
    if (replaced)
        filtered->take();
    fRouting = true;
    GCommand* routed = GPeripheral::process(filtered);
    fRouting = false;
    if (replaced) {
        if (routed == filtered)
            filtered->release();
        else
            releaseAndDelete(filtered);
    }
    return routed;
}

GCommand* GPrinter::failed(WORD status, GCommand* command) {
    return status ? new GErrorCommand(status, command, 0) : command;
}

GCommand* GPrinter::applyAndProcess(GPeripheral* stage, GCommand* command) {
    if (!stage)
        return command;
    if (GAttributeComposite* bundle = command->peekAttributes())
        stage->applyAttributes(bundle->objectId());
    return stage->processOrKeep(command);
}

// The printer stage's own handler gets the command that entered: what comes
// back from the stages may be an error command in its place.
GCommand* GPrinter::transform(GCommand* command) {
    GCommand* const entered = command;
    switch (command->isA()) {
    case GDocumentStart::kClassNumber:
        return routeDocumentStart(command);
    case GDocumentEnd::kClassNumber: {
        command = routeToWriterThenPjl(command, true);
        command = failed(handleDocumentEnd(static_cast<GDocumentEnd*>(entered)), command);
        break;
    }
    case GPageEnd::kClassNumber:
        command = routeToWriterThenPjl(command, true);
        return failed(handlePageEnd(static_cast<GPageEnd*>(entered)), command);
    case GJobAbort::kClassNumber:
        command = routeToWriterThenPjl(command, false);
        command = failed(handleJobAbort(static_cast<GJobAbort*>(entered)), command);
        break;
    default:
        return routeToWriter(command);
    }
    for (GPeripheral* stage : {fWriterStage, fPjlStage}) {
        if (stage)
            stage->detachAddOns();
    }
    return command;
}

// The PJL job header goes out before the writer's job start.
GCommand* GPrinter::routeDocumentStart(GCommand* command) {
    for (GPeripheral* stage : {fPjlStage, fWriterStage}) {
        if (stage)
            stage->attachAddOns();
    }
    command = failed(handleDocumentStart(static_cast<GDocumentStart*>(command)), command);
    command = applyAndProcess(fPjlStage, command);
    return applyAndProcess(fWriterStage, command);
}

// The writer's job or page end goes out before the PJL stage's.
GCommand* GPrinter::routeToWriterThenPjl(GCommand* command, bool applyBundle) {
    for (GPeripheral* stage : {fWriterStage, fPjlStage}) {
        if (!stage)
            continue;
        command = applyBundle ? applyAndProcess(stage, command) : stage->processOrKeep(command);
    }
    return command;
}

GCommand* GPrinter::routeToWriter(GCommand* command) {
    if (!fWriterStage)
        return command;
    if (GAttributeComposite* bundle = command->peekAttributes())
        fWriterStage->applyAttributes(bundle->objectId());
    const WORD status = command->dispatchTo(fWriterStage);
    return status ? failed(status, command) : command;
}

// ---- the channel ----

WORD GPrinter::handleDocumentStart(GDocumentStart* start) {
    if (const WORD status = bindOutputChannel(start))
        return status;
    enterDocument();
    return 0;
}

WORD GPrinter::handleDocumentEnd(GDocumentEnd*) {
    WORD status = 0;
    if (ownsOutputChannel()) {
        status = outputChannel()->close();
        setOutputChannel(nullptr, false);
    }
    leaveDocument();
    return status;
}

// Ending the channel's job is its page flush (the spooler's end of page).
WORD GPrinter::handlePageEnd(GPageEnd*) {
    return outputChannel() ? outputChannel()->endJob() : 0;
}

WORD GPrinter::handleJobAbort(GJobAbort*) {
    WORD status = 0;
    if (ownsOutputChannel()) {
        status = outputChannel()->abort();
        setOutputChannel(nullptr, false);
    }
    leaveDocument();
    return status;
}

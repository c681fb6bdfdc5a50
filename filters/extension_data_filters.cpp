#include "filters/extension_data_filters.h"

#include "framework/device/extension_manager.h"
#include "pipeline/command_composite.h"
#include "pipeline/command_composite_on_disk.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/render_device.h"
#include "pipeline/state_commands.h"

// ---- common ----

std::uint32_t GExtensionDataFilter::binaryStoreSize() const {
    return 0;
}

void GExtensionDataFilter::saveGuts(RWvostream&) const {}

void GExtensionDataFilter::restoreGuts(RWvistream&) {}

// The manager belongs to the printer of the device that opened the
// document; once that document is over the device may be gone, so a
// document without a device keeps no manager from an earlier one.
void GExtensionDataFilter::bindDocument(GCommand* start) {
    fRenderDevice = static_cast<GDocumentStart*>(start)->renderDevice();
    fExtensionHost = fRenderDevice ? fRenderDevice->extensionHost() : nullptr;
}

GCommand* GExtensionDataFilter::wrapPage(GCommand* page, int position) {
    if (!fExtensionHost)
        return page;
    MPersistent* answer = page->isA() == GPageStart::kClassNumber ? fExtensionHost->pageStart(page, position)
                                                                  : fExtensionHost->pageEnd(page, position);
    return static_cast<GCommand*>(answer);
}

// ---- first position ----

// Only the kinds `transforms` names get past its list, in both stages, so
// a chain that skips a stage for the other kinds skips nothing it would
// have done.
GCommand* GAAFilter1::transform(GCommand* command) {
    if (!transforms(command->isA()))
        return command;
    if (command->isA() != GDocumentStart::kClassNumber)
        return wrapPage(command, 0);
    bindDocument(command);
    if (extensionHost())
        extensionHost()->documentStart(command);
    return command;
}

bool GAAFilter1::transforms(RWClassID kind) const {
    return kind == GDocumentStart::kClassNumber || kind == GPageStart::kClassNumber ||
           kind == GPageEnd::kClassNumber;
}

// ---- second position ----

GCommand* GAAFilter2::transform(GCommand* command) {
    if (!transforms(command->isA()))
        return command;
    switch (command->isA()) {
    case GDocumentStart::kClassNumber:
        bindDocument(command);
        return command;
    case GDocumentEnd::kClassNumber:
        if (extensionHost())
            extensionHost()->documentEnd(command);
        return command;
    default:
        return wrapPage(command, 1);
    }
}

bool GAAFilter2::transforms(RWClassID kind) const {
    switch (kind) {
    case GDocumentStart::kClassNumber:
    case GDocumentEnd::kClassNumber:
    case GPageStart::kClassNumber:
    case GPageEnd::kClassNumber:
        return true;
    default:
        return false;
    }
}

GCommand* GAAFilter2::process(GCommand* command) {
    if (!command || !isActive())
        return command;
    command->setModified(0);
    switch (command->isA()) {
    case GCommandComposite::kClassNumber:
        return processComposite(command);
    case GCommandCompositeOnDisk::kClassNumber:
        return rewriteSpooledPage(command);
    default:
        return transform(command);
    }
}

// A page whose file failed cannot be read back whole: it goes on as an
// error, so that the job stops instead of printing part of the page.
GCommand* GAAFilter2::rewriteSpooledPage(GCommand* page) {
    auto* spooled = static_cast<GCommandCompositeOnDisk*>(page);
    for (const RWClassID kind : {GPageStart::kClassNumber, GPageEnd::kClassNumber, GDocumentEnd::kClassNumber}) {
        const GCountedRef stored = spooled->findCountedByClass(kind);
        if (!stored)
            continue;
        const GCountedRef answer(transform(static_cast<GCommand*>(stored.get())));
        spooled->replaceCountedByClass(kind, answer);
        spooled->setModified(1);
    }
    if (spooled->ioError())
        return new GErrorCommand(kPageStoreFailed, page, 0);
    spooled->close();
    return page;
}

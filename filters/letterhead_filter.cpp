/*
 * Turns the pages of letterhead duplex jobs by half a circle. The document start picks the device
 * and settles, through takesLetterhead(), whether the filter is active; the page starts that
 * follow have their orientation rewritten in place.
 */
#include "filters/letterhead_filter.h"

#include "filters/filter_settings.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"
#include "pipeline/document_commands.h"
#include "pipeline/render_device.h"
#include "pipeline/state_commands.h"

GCommand* GLetterheadFilter::transform(GCommand* command) {
    switch (command->isA()) {
    case GDocumentStart::kClassNumber:
        startDocument(command);
        break;
    case GPageStart::kClassNumber:
        if (auto* page = static_cast<GState*>(command->takeAttributes())) {
            if (GValueAttribute* orientation = valueIn(page, setting::orientation)) {
                const SHORT degrees = orientation->value();
                // Only the four right angles are turned: 90 becomes 270, and 270 becomes 450 % 360
                // = 90. Other values stay as they are.
                if (degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270)
                    orientation->setValue(static_cast<SHORT>((degrees + 180) % 360));
            }
            // The state was taken out of the command, so it goes back even when no orientation was
            // changed.
            command->setAttributes(page);
        }
        break;
    default:
        break;
    }
    return command;
}

bool GLetterheadFilter::transforms(RWClassID kind) const {
    return kind == GDocumentStart::kClassNumber || kind == GPageStart::kClassNumber;
}

void GLetterheadFilter::startDocument(GCommand* start) {
    fRenderDevice = static_cast<GDocumentStart*>(start)->renderDevice();
    auto* document = static_cast<GState*>(start->takeAttributes());
    // A true answer has already changed the document, so this runs once, before the state is
    // handed back.
    if (document && takesLetterhead(*document))
        activate();
    else
        deactivate();
    if (document)
        start->setAttributes(document);
}

bool GLetterheadFilter::takesLetterhead(GState& document) const {
    const GConfiguration* printer = fRenderDevice ? fRenderDevice->configuration() : nullptr;
    const GValueAttribute* duplexUnit = valueIn(printer, setting::duplexUnitInstalled);
    if (!duplexUnit || duplexUnit->value() == 0)
        return false;
    const GMedia* media = mediaIn(&document, setting::media);
    const GValueAttribute* duplex = valueIn(&document, setting::duplex);
    const GValueAttribute* straightPath = valueIn(&document, setting::straightPaperPath);
    GValueAttribute* turned = valueIn(&document, setting::pageOrder);
    // A missing straight-path setting counts as not taken, while media, duplex and page order must
    // all be present.
    if (!media || media->mediaType() != "Letterhead" || !duplex || duplex->value() == 0 ||
        (straightPath && straightPath->value() != 0) || !turned || turned->value() == 1)
        return false;
    // Written only after every test has passed, so a refused document keeps its value.
    turned->setValue(1);
    return true;
}

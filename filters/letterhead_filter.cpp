#include "filters/letterhead_filter.h"

#include "filters/filter_settings.h"
#include "framework/settings/configuration.h"
#include "graphics/state.h"
#include "pipeline/document_commands.h"
#include "pipeline/render_device.h"
#include "pipeline/state_commands.h"

namespace {

constexpr DWORD kDuplexUnitId = 308;
constexpr DWORD kMediaId = 259;
constexpr DWORD kDuplexId = 253;
constexpr DWORD kStraightPathId = 905;
constexpr DWORD kTurnedPagesId = 710;
constexpr DWORD kOrientationId = 265;

}  // namespace

GCommand* GLetterheadFilter::transform(GCommand* command) {
    switch (command->isA()) {
    case GDocumentStart::kClassNumber:
        startDocument(command);
        break;
    case GPageStart::kClassNumber:
        if (auto* page = static_cast<GState*>(command->takeAttributes())) {
            if (GValueAttribute* orientation = valueIn(page, kOrientationId)) {
                const SHORT degrees = orientation->value();
                if (degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270)
                    orientation->setValue(static_cast<SHORT>((degrees + 180) % 360));
            }
            command->setAttributes(page);
        }
        break;
    default:
        break;
    }
    return command;
}

void GLetterheadFilter::startDocument(GCommand* start) {
    fRenderDevice = static_cast<GDocumentStart*>(start)->renderDevice();
    auto* document = static_cast<GState*>(start->takeAttributes());
    if (document && takesLetterhead(*document))
        activate();
    else
        deactivate();
    if (document)
        start->setAttributes(document);
}

bool GLetterheadFilter::takesLetterhead(GState& document) const {
    const GConfiguration* printer = fRenderDevice ? fRenderDevice->configuration() : nullptr;
    const GValueAttribute* duplexUnit = valueIn(printer, kDuplexUnitId);
    if (!duplexUnit || duplexUnit->value() == 0)
        return false;
    const GMedia* media = mediaIn(&document, kMediaId);
    const GValueAttribute* duplex = valueIn(&document, kDuplexId);
    const GValueAttribute* straightPath = valueIn(&document, kStraightPathId);
    GValueAttribute* turned = valueIn(&document, kTurnedPagesId);
    if (!media || media->mediaType() != "Letterhead" || !duplex || duplex->value() == 0 ||
        (straightPath && straightPath->value() != 0) || !turned || turned->value() == 1)
        return false;
    turned->setValue(1);
    return true;
}

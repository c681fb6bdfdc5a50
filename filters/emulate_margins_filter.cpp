/*
 * Swaps each page's media for one found in the printer's default pool and, when emulating, moves
 * the page's content to fit that media's margins. The document start picks the mode and clears
 * what the previous document left; each page start then works out the emulated media and a
 * transform, and the commands that follow have that transform composed into their bundles until
 * the next page start. The page start and the scale query share one result, kept for the last
 * media seen, so it is recomputed only when the media changes.
 */
#include "filters/emulate_margins_filter.h"

#include "filters/filter_settings.h"
#include "filters/page_transform.h"
#include "filters/placement.h"
#include "framework/settings/paper_ids.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"
#include "framework/device/media_pool.h"
#include "pipeline/command.h"
#include "pipeline/document_commands.h"
#include "pipeline/render_device.h"
#include "pipeline/state_commands.h"

#include <algorithm>
#include <memory>

namespace {

constexpr LONG kEmulateMarginsFilterVersion = 1;
constexpr DWORD kEmulatingFlags = 0x02 | 0x08 | 0x20;

}  // namespace

GEmulateMarginsFilter::GEmulateMarginsFilter(const RWCString& name, GState* initial, GConfiguration* configuration,
                                             const DWORD& objectId)
    : GPeripheral(name, initial, configuration, objectId, 0, 6, 2) {}

// Counts the four bytes of the version, the one value saveGuts adds to the base part; the two must
// change together.
std::uint32_t GEmulateMarginsFilter::binaryStoreSize() const {
    return GPeripheral::binaryStoreSize() + 4;
}

void GEmulateMarginsFilter::saveGuts(RWvostream& out) const {
    GPeripheral::saveGuts(out);
    out << kEmulateMarginsFilterVersion;
}

void GEmulateMarginsFilter::restoreGuts(RWvistream& in) {
    GPeripheral::restoreGuts(in);
    if (!restoreVersion(in, kEmulateMarginsFilterVersion))
        return;
    // None of these fields is stored, so a restored filter begins with an identity transform and
    // no media remembered.
    fSymmetricOnly = 0;
    fTransform = GTransformAttribute();
    fLastPageMedia = GMedia();
    fEmulatedMedia = GMedia();
}

GCommand* GEmulateMarginsFilter::transform(GCommand* command) {
    switch (command->isA()) {
    case GDocumentStart::kClassNumber:
        startDocument(command);
        break;
    case GPageStart::kClassNumber:
        startPage(command);
        break;
    case GDocumentEnd::kClassNumber:
        // The flags chosen at the document start hold only up to here.
        fFlags = kUnknownFlags;
        break;
    default:
        if (!fSymmetricOnly)
            composeIntoBundle(*command, fTransform);
        break;
    }
    return command;
}

void GEmulateMarginsFilter::startDocument(GCommand* command) {
    fRenderDevice = static_cast<GDocumentStart*>(command)->renderDevice();
    // The remembered media must go too: the new document may bring another device, and equal media
    // would otherwise reuse a result from the old pool.
    fSymmetricOnly = 0;
    fTransform = GTransformAttribute();
    fLastPageMedia = GMedia();
    fEmulatedMedia = GMedia();
    const MPersistent* state = command->peekAttributes();
    // Emulation wins when both settings are 1.
    if (settingValue(state, setting::emulateMargins) == 1) {
        fFlags = kEmulatingFlags;
        fSymmetricMargins = 1;
        activate();
    } else if (settingValue(state, setting::symmetricMargins) == 1) {
        fFlags = kEmulatingFlags;
        fSymmetricOnly = 1;
        activate();
    } else {
        fFlags = 0;
        deactivate();
    }
}

void GEmulateMarginsFilter::startPage(GCommand* command) {
    const GMedia* media = asMedia(settingIn(command->peekAttributes(), setting::media));
    if (!media)
        return;
    MPersistent* state = command->takeAttributes();
    // Copied because `media` points into the state, whose entry is removed and perhaps deleted
    // just below.
    const GMedia page = *media;
    if (MPersistent* old = state->removeById(setting::media))
        deleteIfUnheld(old);
    emulateMargins(page);
    // The state gets its own copy, as fEmulatedMedia serves later pages of equal media; the id
    // lets lookups of the media setting find it.
    auto* emulated = new GMedia(fEmulatedMedia);
    emulated->setObjectId(setting::media);
    state->add(emulated);
    const GTransformAttribute* own = transformIn(state);
    // Taken by value before putTransform changes the state. Without a transform of its own the
    // page starts from the identity for its original media, which emulateMargins has just left in
    // fLastPageMedia.
    const GTransformAttribute inner = own ? *own : pageIdentity(fLastPageMedia);
    putTransform(*state, fSymmetricOnly ? inner : *composeTransforms(fTransform, inner));
    command->setAttributes(state);
}

bool GEmulateMarginsFilter::findEmulated(const GMedia& media) {
    const GMediaPool* pool = fRenderDevice ? fRenderDevice->defaultMediaPool() : nullptr;
    if (!pool)
        return false;
    // Emulation takes the own pool's margins onto the other media set's
    // pages; a printer without that set has nothing to emulate.
    if (!fSymmetricOnly && !fRenderDevice->secondMediaPool())
        return false;
    if (media.mediaId() < paperid::firstCustom) {
        const GMedia* found =
            pool->findMedia(media.mediaId(), media.orientation(), media.xResolution(), media.yResolution());
        if (!found)
            return false;
        fEmulatedMedia = *found;
        // The paper and margins come from the pool, but the media type stays the one the page
        // asked for.
        fEmulatedMedia.setMediaType(media.mediaType());
        return true;
    }
    const GMedia* largest =
        pool->findMedia(paperid::largest, media.orientation(), media.xResolution(), media.yResolution());
    if (!largest)
        return false;
    // A custom size keeps its paper and takes the largest paper's margins.
    const GShortPair size = media.size();
    // Both sides' margins together: a largest paper of 100 by 140 with a printable 94 by 130 gives
    // 6 and 10, so a custom 50 by 60 gets a printable 44 by 50.
    const GShortPair margins{static_cast<SHORT>(largest->size().x - largest->printableSize().x),
                             static_cast<SHORT>(largest->size().y - largest->printableSize().y)};
    fEmulatedMedia = GMedia(media.name(), size,
                            GShortPair(static_cast<SHORT>(size.x - margins.x), static_cast<SHORT>(size.y - margins.y)),
                            largest->printableOrigin(), media.orientation(), media.mediaId(), media.xResolution(),
                            media.yResolution(), media.objectId(), media.auxValue(), media.auxName(),
                            media.mediaType());
    return true;
}

void GEmulateMarginsFilter::emulateMargins(const GMedia& media) {
    if (media.equalContents(&fLastPageMedia))
        return;
    fLastPageMedia = media;
    if (!findEmulated(media)) {
        // Without a match the page keeps its own media and is not moved.
        fEmulatedMedia = media;
        fTransform = GTransformAttribute();
        return;
    }
    // The transform stays the identity set at the document start; only the media is exchanged.
    if (fSymmetricOnly)
        return;
    const GPlacementArea page = printableAreaOf(media);
    GShortPair far;
    fEmulatedMedia.farMargins(far);
    LONG ex = fEmulatedMedia.printableOrigin().x;
    LONG ey = fEmulatedMedia.printableOrigin().y;
    LONG er = far.x;
    LONG eb = far.y;
    // The larger margin of each pair goes to both sides: left 10 and right 14 become 14 each,
    // leaving 572 of a paper width of 600.
    if (fSymmetricMargins) {
        ex = er = std::max(ex, er);
        ey = eb = std::max(ey, eb);
    }
    // A page without a printable area has nothing to place.
    if (page.width <= 0 || page.height <= 0) {
        fTransform = GTransformAttribute();
        return;
    }
    // The emulated margins on the page's own paper.
    const GPlacementArea emulated{page.paperWidth, page.paperHeight, ex, ey, page.paperWidth - er - ex,
                                  page.paperHeight - eb - ey};
    fTransform = fitArea(emulated, page).transform();
}

GScaleFactors GEmulateMarginsFilter::pageScale(GState* documentState, GState* pageState, LONG, LONG* mode) {
    if (mode && *mode == 3)
        return {0.0F, 0.0F};
    const GMedia* media = asMedia(settingIn(pageState, setting::media));
    if (settingValue(documentState, setting::emulateMargins) != 1 || !media)
        return {};
    // Needs the device taken at the document start; the result is remembered, so a page start with
    // equal media does not compute it again.
    emulateMargins(*media);
    GScaleFactors scale;
    fTransform.scale(scale);
    return scale;
}

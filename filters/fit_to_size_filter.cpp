/*
 * Moves a job onto another paper by rewriting the state of its document and page starts and
 * composing a placement into the commands that follow. The document start fixes the target, the
 * fit mode and the device for all later steps. A page start on a different paper derives the
 * transform and clip area from them, and the default branch of transform applies both to later
 * commands. pageScale works out the same placement from bare states, without a command, but still
 * relies on the fit mode and device already held.
 */
#include "filters/fit_to_size_filter.h"

#include "filters/filter_settings.h"
#include "filters/page_transform.h"
#include "filters/placement.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"
#include "pipeline/command.h"
#include "pipeline/document_commands.h"
#include "pipeline/render_device.h"
#include "pipeline/state_commands.h"

#include <memory>

namespace {

constexpr LONG kFitToSizeFilterVersion = 1;
constexpr DWORD kScalingFlags = 0x02 | 0x08;

/// The target paper a document state asks to fit onto, or null.
const GMedia* askedTarget(const MPersistent* documentState) {
    // An absent setting, or one of another kind, compares unequal to 1 and so counts as not asked.
    // The pointer returned points into the state, so callers copy the media before they change
    // that state.
    if (settingValue(documentState, setting::fitToPaper) != 1)
        return nullptr;
    return asMedia(settingIn(documentState, setting::fitMedia));
}

}  // namespace

GFitToSizeFilter::GFitToSizeFilter(const RWCString& name, GState* initial, GConfiguration* configuration,
                                   const DWORD& objectId)
    : GPeripheral(name, initial, configuration, objectId, 0, 6, 2) {}

std::uint32_t GFitToSizeFilter::binaryStoreSize() const {
    // The 4 bytes are the version number. The fit mode is not stored, as startDocument reads it
    // again from the document.
    return GPeripheral::binaryStoreSize() + 4 + fTargetMedia.binaryStoreSize();
}

void GFitToSizeFilter::saveGuts(RWvostream& out) const {
    GPeripheral::saveGuts(out);
    out << kFitToSizeFilterVersion;
    fTargetMedia.saveGuts(out);
}

void GFitToSizeFilter::restoreGuts(RWvistream& in) {
    GPeripheral::restoreGuts(in);
    if (!restoreVersion(in, kFitToSizeFilterVersion))
        return;
    // Read into a local first, so that a stream that fails midway leaves the current target and
    // page fields untouched.
    GMedia target;
    target.restoreGuts(in);
    if (in.bad())
        return;
    fTargetMedia = target;
    fTransform = GTransformAttribute();
    fPageArea.reset();
    fPageMedia = GMedia();
}

bool GFitToSizeFilter::equalContents(const MPersistent* other) const {
    return GPeripheral::equalContents(other) &&
           fTargetMedia.equalContents(&static_cast<const GFitToSizeFilter*>(other)->fTargetMedia);
}

// In mode 0 a target 5100 wide and a page 4960 wide give a move of 70; with the papers swapped it
// is -70, so the page overhangs both edges equally. An odd difference loses its half unit toward
// zero: 139 gives 69. Any other mode scales.
GTransformAttribute GFitToSizeFilter::fitTransform(const GMedia& target, const GMedia& page) const {
    const GShortPair T = target.size();
    const GShortPair P = page.size();
    if (fFitMode == 0) {
        // Centred on the target, unscaled: the page keeps its own printable
        // origin, so only the paper slack moves it.
        return GPlacement().move((T.x - P.x) / 2, (T.y - P.y) / 2).transform();
    }
    const GPlacementArea onTarget = printableAreaOf(target);
    const GPlacementArea ofPage = printableAreaOf(page);
    // Without a printable area on either paper there is nothing to fit.
    if (onTarget.width <= 0 || onTarget.height <= 0 || ofPage.width <= 0 || ofPage.height <= 0)
        return GTransformAttribute();
    return fitArea(onTarget, ofPage).transform();
}

// Without a device the copy keeps the target's stored orientation.
GMedia GFitToSizeFilter::turnedTarget(LONG orientation) const {
    GMedia turned = fTargetMedia;
    if (fRenderDevice)
        fRenderDevice->reorientMedia(turned, orientation);
    return turned;
}

GCommand* GFitToSizeFilter::transform(GCommand* command) {
    switch (command->isA()) {
    case GDocumentStart::kClassNumber:
        startDocument(command);
        return command;
    case GPageStart::kClassNumber:
        return startPage(command);
    default:
        composeIntoBundle(*command, fTransform);
        if (fPageArea)
            limitPageClip(*command, *fPageArea);
        return command;
    }
}

void GFitToSizeFilter::startDocument(GCommand* command) {
    fTransform = GTransformAttribute();
    fPageArea.reset();
    fPageMedia = GMedia();
    fTargetMedia = GMedia();
    fRenderDevice = static_cast<GDocumentStart*>(command)->renderDevice();
    const GMedia* target = askedTarget(command->peekAttributes());
    if (!target) {
        deactivate();
        return;
    }
    fTargetMedia = *target;
    // The copy takes the id of the media setting, because it replaces the document's paper below.
    fTargetMedia.setObjectId(setting::media);
    fFitMode = settingValue(command->peekAttributes(), setting::scaleToFit).value_or(0);
    // The whole job prints on the target paper.
    MPersistent* state = command->takeAttributes();
    // The old paper is taken out before the new one goes in, and is deleted here only if nothing
    // else holds it.
    if (MPersistent* old = state->removeById(setting::media))
        deleteIfUnheld(old);
    state->add(new GMedia(fTargetMedia));
    command->setAttributes(state);
    activate();
}

// The page's placement also goes with a null command after its start, as
// the scale filter's does, so that a later layout (n-up, booklet) composes
// it with its own.
GCommand* GFitToSizeFilter::startPage(GCommand* command) {
    const GMedia* media = asMedia(settingIn(command->peekAttributes(), setting::media));
    fPageArea.reset();
    // The page is compared with the target as stored, before any turning to the page's
    // orientation.
    if (!media || media->equalContents(&fTargetMedia))
        return command;
    MPersistent* state = command->takeAttributes();
    fPageMedia = *media;
    GMedia paper = turnedTarget(normalizeAngle(settingValue(state, setting::orientation).value_or(0)));
    // Only the size comes from the target; the page's own media type is kept.
    paper.setMediaType(fPageMedia.mediaType());
    paper.setObjectId(setting::media);
    fTransform = fitTransform(paper, fPageMedia);
    state->add(new GMedia(paper));
    const GTransformAttribute* own = transformIn(state);
    // Computed from the page's own transform, so it has to come before putTransform stores the
    // combined one.
    fPageArea = printableContent(own, fPageMedia);
    putTransform(*state, *composeTransforms(fTransform, own ? *own : pageIdentity(fPageMedia)));
    command->setAttributes(state);
    return withPlacement(command, *transformIn(command->peekAttributes()));
}

// The page state is changed too: when the page is to be fitted, it receives the turned target
// paper.
GScaleFactors GFitToSizeFilter::pageScale(GState* documentState, GState* pageState, LONG, LONG* mode) {
    if (mode && *mode == 3)
        return {0.0F, 0.0F};
    const GMedia* target = askedTarget(documentState);
    const GMedia* media = asMedia(settingIn(pageState, setting::media));
    if (!target || !media)
        return {};
    GMedia asked = *target;
    asked.setObjectId(setting::media);
    if (media->equalContents(&asked))
        return {};
    if (fRenderDevice)
        fRenderDevice->reorientMedia(asked, normalizeAngle(settingValue(pageState, setting::orientation).value_or(0)));
    GScaleFactors scale;
    fitTransform(asked, *media).scale(scale);
    // The stages after this one place the page on its fitted paper.
    asked.setMediaType(media->mediaType());
    pageState->add(new GMedia(asked));
    return scale;
}

DWORD GFitToSizeFilter::featureFlags() const {
    // Centring does not scale, so mode 0 reports no flags.
    return fFitMode ? kScalingFlags : 0;
}

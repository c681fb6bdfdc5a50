/*
 * Scales a document by passing each command through transform. The document start reads the
 * percentage and switches the filter on or off; a page start builds the scale transform and puts
 * it into the page's state; every other command gets that same transform composed into its
 * drawings and its page clip limited. The transform and page area therefore carry over from a page
 * start to the commands after it.
 */
#include "filters/scale_page_filter.h"

#include "filters/filter_settings.h"
#include "filters/page_transform.h"
#include "filters/placement.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"
#include "pipeline/command.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"

namespace {

constexpr LONG kScalePageFilterVersion = 1;
constexpr DWORD kScalePageFilterScalingFlags = 0x02 | 0x08;

}  // namespace

GScalePageFilter::GScalePageFilter(const RWCString& name, GState* initial, GConfiguration* configuration,
                                   const DWORD& objectId)
    : GPeripheral(name, initial, configuration, objectId, 0, 6, 2) {}

// The 4 bytes are the version number saveGuts writes after the base part; the scale itself is not
// stored, and restoreGuts resets it.
std::uint32_t GScalePageFilter::binaryStoreSize() const {
    return GPeripheral::binaryStoreSize() + 4;
}

void GScalePageFilter::saveGuts(RWvostream& out) const {
    GPeripheral::saveGuts(out);
    out << kScalePageFilterVersion;
}

void GScalePageFilter::restoreGuts(RWvistream& in) {
    GPeripheral::restoreGuts(in);
    if (!restoreVersion(in, kScalePageFilterVersion))
        return;
    fTransform = GTransformAttribute();
    fPageArea.reset();
    fScale = 1.0F;
}

real GScalePageFilter::scaleFor(const MPersistent* documentState) {
    const auto percentage = settingValue(documentState, setting::scalingPercent);
    if (!percentage || *percentage <= 0)
        return 1.0F;
    return real(*percentage) * 0.01F;
}

GCommand* GScalePageFilter::transform(GCommand* command) {
    switch (command->isA()) {
    case GDocumentStart::kClassNumber:
        fTransform = GTransformAttribute();
        fPageArea.reset();
        fScale = scaleFor(command->peekAttributes());
        fScaling = fScale != 1.0F;
        if (fScaling)
            activate();
        else
            deactivate();
        return command;
    case GPageStart::kClassNumber: {
        fTransform = GPlacement(fScale).transform();
        GAttributeComposite* state = command->peekAttributes();
        if (!state)
            return withPlacement(command, fTransform);
        // Taken before the scale goes into the state, because the area is wanted in the page's own
        // drawing coordinates. A page that names no paper keeps the area found before.
        if (const GMedia* media = asMedia(settingIn(state, setting::media)))
            fPageArea = printableContent(transformIn(state), *media);
        // Only the state receives the combined transform. fTransform stays the bare scale, which
        // is what the drawings that follow are composed with.
        if (const GTransformAttribute* page = transformIn(state))
            putTransform(*state, *composeTransforms(*page, fTransform));
        else
            putTransform(*state, fTransform);
        return withPlacement(command, *transformIn(state));
    }
    default:
        composeIntoBundle(*command, fTransform);
        if (fPageArea)
            limitPageClip(*command, *fPageArea);
        return command;
    }
}

// Works from the given document state, not from fScale, so the answer does not depend on a
// document start having passed. A percentage of 50 gives 0.5 both ways; mode 3 gets zeros.
GScaleFactors GScalePageFilter::pageScale(GState* documentState, GState*, LONG, LONG* mode) {
    if (mode && *mode == 3)
        return {0.0F, 0.0F};
    const real scale = scaleFor(documentState);
    return {scale, scale};
}

DWORD GScalePageFilter::featureFlags() const {
    return fScaling ? kScalePageFilterScalingFlags : 0;
}

/*
 * Gives two-sided pages a transform that shrinks the printable area where opposite margins differ
 * and sets it midway on the paper. A document start reads the settings and decides whether the
 * stage works at all. A page start then works out fTransform afresh and puts it into the page's
 * state, and the commands after it get the same transform until the next page start. pageScale
 * takes its answer from the same centringScale, so the scale it reports agrees with the one the
 * pages get.
 */
#include "filters/symetrical_duplex_filter.h"

#include "filters/filter_settings.h"
#include "filters/page_transform.h"
#include "filters/placement.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"
#include "framework/device/media.h"
#include "framework/settings/configuration.h"
#include "pipeline/command.h"
#include "pipeline/document_commands.h"
#include "pipeline/render_device.h"
#include "pipeline/state_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr LONG kSymetricalDuplexFilterVersion = 1;
constexpr DWORD kSymetricalDuplexFilterScalingFlags = 0x02 | 0x08;

/// The imbalance of the margins: right minus left, bottom minus top.
GShortPair marginImbalance(const GMedia& media) {
    // The right margin is paper - origin - printable, and taking the left one off doubles the
    // origin. Paper 5100 wide, origin 100 and 4800 printable give margins of 100 and 200: 5100 -
    // 200 - 4800 = 100.
    const GShortPair paper = media.size();
    const GShortPair origin = media.printableOrigin();
    const GShortPair printable = media.printableSize();
    return {static_cast<SHORT>(paper.x - 2 * origin.x - printable.x),
            static_cast<SHORT>(paper.y - 2 * origin.y - printable.y)};
}

/// The printable area scaled about the paper's origin and centred on the
/// paper: the scaled origin and the centring slack are rounded apart.
GPlacement centredPlacement(const GMedia& media, real scale) {
    const GPlacementArea area = printableAreaOf(media);
    GPlacement placement(scale);
    placement.moveContent(-area.x, -area.y).round();
    return placement.shift(placement.slack(area.paperWidth, area.width),
                           placement.slack(area.paperHeight, area.height));
}

}  // namespace

GSymetricalDuplexFilter::GSymetricalDuplexFilter(const RWCString& name, GState* initial,
                                                 GConfiguration* configuration, const DWORD& objectId)
    : GPeripheral(name, initial, configuration, objectId, 0, 6, 2) {}

// The 4 bytes are the version number saveGuts adds after the base part; the two must change
// together.
std::uint32_t GSymetricalDuplexFilter::binaryStoreSize() const {
    return GPeripheral::binaryStoreSize() + 4;
}

void GSymetricalDuplexFilter::saveGuts(RWvostream& out) const {
    GPeripheral::saveGuts(out);
    out << kSymetricalDuplexFilterVersion;
}

void GSymetricalDuplexFilter::restoreGuts(RWvistream& in) {
    GPeripheral::restoreGuts(in);
    // The fields below are not stored, so a restored filter starts them neutral; a version that is
    // turned down leaves them as they were.
    if (!restoreVersion(in, kSymetricalDuplexFilterVersion))
        return;
    fTransform = GTransformAttribute();
    fDuplexMode = fShiftOnly = 0;
    fBackSide = 0;
}

real GSymetricalDuplexFilter::centringScale(const GMedia& media) {
    const real one = 1.0F;
    const GShortPair printable = media.printableSize();
    // Both sizes are divisors below, so an empty area must leave here.
    if (printable.x <= 0 || printable.y <= 0)
        return one;
    const GShortPair imbalance = marginImbalance(media);
    // What remains is the width between two margins of the larger size: with 4800 printable and an
    // imbalance of 100 the factor is about 0.979, a width of 4700, and 5100 - 4700 leaves 200 on
    // each side.
    const real sx = imbalance.x ? one - real(std::abs(imbalance.x)) / real(printable.x) : one;
    const real sy = imbalance.y ? one - real(std::abs(imbalance.y)) / real(printable.y) : one;
    // The smaller factor serves both axes, which keeps the page's proportions.
    return std::min(sx, sy);
}

GCommand* GSymetricalDuplexFilter::transform(GCommand* command) {
    switch (command->isA()) {
    case GDocumentStart::kClassNumber:
        startDocument(command);
        return command;
    case GPageStart::kClassNumber:
        return startPage(command);
    default:
        // Page starts never come here, since startPage composes the transform into their state
        // itself; doing both would apply it twice.
        if (fDuplexMode != 0 && !isIdentity(fTransform))
            composeIntoBundle(*command, fTransform);
        return command;
    }
}

void GSymetricalDuplexFilter::startDocument(GCommand* command) {
    const GRenderDevice* device = static_cast<GDocumentStart*>(command)->renderDevice();
    const GConfiguration* printer = device ? device->configuration() : nullptr;
    const MPersistent* state = command->peekAttributes();
    const auto shiftOnly = settingValue(state, setting::duplexShiftOnly);
    if (settingValue(printer, setting::duplexUnitAvailable).value_or(0) == 0 || !state || !shiftOnly) {
        fCentring = 0;
        deactivate();
        return;
    }
    // Each job starts on a front side.
    fTransform = GTransformAttribute();
    fBackSide = 0;
    fDuplexMode = settingValue(state, setting::duplex).value_or(0);
    fShiftOnly = *shiftOnly;
    fCentring = fShiftOnly == 0;
    activate();
}

GCommand* GSymetricalDuplexFilter::startPage(GCommand* command) {
    // Cleared first, so that a page leaving early below does not pass on the transform of the page
    // before.
    fTransform = GTransformAttribute();
    GAttributeComposite* state = command->peekAttributes();
    if (const auto duplex = settingValue(state, setting::duplex)) {
        // A back side keeps the binding of its front.
        if (*duplex == 0 || fBackSide == 0)
            fDuplexMode = *duplex;
    }
    const GMedia* media = asMedia(settingIn(state, setting::media));
    if (!state || fDuplexMode == 0 || !media) {
        // A page that is not centred breaks the pairing, so the next one counts as a front.
        fBackSide = 0;
        return command;
    }
    const GShortPair printable = media->printableSize();
    if (!fShiftOnly && printable.x > 0 && printable.y > 0) {
        fTransform = centredPlacement(*media, centringScale(*media)).transform();
    }
    // Flipped only after its use above: pages 1, 2 and 3 enter with 0, 1 and 0, and 0 on entry
    // means a front.
    fBackSide = fBackSide == 0 ? 1 : 0;
    if (const GTransformAttribute* own = transformIn(state))
        putTransform(*state, *composeTransforms(fTransform, *own));
    else
        putTransform(*state, fTransform);
    return withPlacement(command, fTransform);
}

GScaleFactors GSymetricalDuplexFilter::pageScale(GState*, GState* pageState, LONG, LONG* mode) {
    if (mode && *mode == 3)
        return {0.0F, 0.0F};
    if (!pageState || fShiftOnly)
        return {};
    // Asking for a scale also changes the mode that transform reads for the commands that follow.
    if (const auto duplex = settingValue(pageState, setting::duplex))
        fDuplexMode = *duplex;
    const GMedia* media = asMedia(settingIn(pageState, setting::media));
    if (fDuplexMode == 0 || !media)
        return {};
    const real s = centringScale(*media);
    return {s, s};
}

void GSymetricalDuplexFilter::reset() {
    GPeripheral::reset();
    fCentring = 0;
}

DWORD GSymetricalDuplexFilter::featureFlags() const {
    return fCentring ? kSymetricalDuplexFilterScalingFlags : 0;
}

#include "framework/device/custom_media.h"

#include "framework/device/margin_pool.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {


constexpr LONG kShortMaximum = 32767;

struct Margins {
    LONG unit = kUnitMicrometres;
    GULongPair nearSide;  // left, top
    GULongPair farSide;   // right, bottom
};

// A negative margin is taken as none: it would otherwise turn into a huge
// unsigned length.
DWORD marginOf(LONG value) {
    return static_cast<DWORD>(std::max<LONG>(value, 0));
}

std::optional<SHORT> customMediaValueOf(const MPersistent& settings, DWORD id) {
    const MPersistent* found = settings.findById(id);
    if (!found || !found->isKindOf(GValueAttribute::kClassNumber))
        return std::nullopt;
    return static_cast<const GValueAttribute*>(found)->value();
}

const GMarginPool* marginPoolOf(const MPersistent& configuration) {
    const MPersistent* found = configuration.findById(setting::marginPool);
    return found && found->isA() == GMarginPool::kClassNumber ? static_cast<const GMarginPool*>(found) : nullptr;
}

Margins poolMargins(const GMarginPool& pool, LONG orientation) {
    Margins margins;
    const GMarginRecord* record = pool.recordAt(0);
    if (!record || orientation < 0 || orientation > 270 || orientation % 90 != 0)
        return margins;
    const auto* group = record->data() + orientation / 90 * 4;
    margins.nearSide = {marginOf(group[0]), marginOf(group[1])};
    margins.farSide = {marginOf(group[2]), marginOf(group[3])};
    return margins;
}

Margins settingsMargins(const MPersistent& configuration) {
    Margins margins;
    const MPersistent* settings = configuration.findById(setting::customMarginGroup);
    if (!settings)
        return margins;
    const auto left = customMediaValueOf(*settings, setting::customMarginLeft);
    const auto top = customMediaValueOf(*settings, setting::customMarginTop);
    const auto right = customMediaValueOf(*settings, setting::customMarginRight);
    const auto bottom = customMediaValueOf(*settings, setting::customMarginBottom);
    if (!left || !top || !right || !bottom)
        return margins;
    margins.unit = kUnitTenThousandthsOfInch;
    margins.nearSide = {marginOf(*left), marginOf(*top)};
    margins.farSide = {marginOf(*right), marginOf(*bottom)};
    return margins;
}

Margins marginsOf(const MPersistent& configuration, LONG orientation) {
    if (const GMarginPool* pool = marginPoolOf(configuration))
        return poolMargins(*pool, orientation);
    return settingsMargins(configuration);
}

SHORT clampedLength(std::int64_t length) {
    return static_cast<SHORT>(std::clamp<std::int64_t>(length, 0, kShortMaximum));
}

GShortPair clampedPair(GULongPair pair) {
    return {clampedLength(pair.width), clampedLength(pair.height)};
}

GShortPair printableSize(GShortPair paper, GShortPair nearSide, GShortPair farSide) {
    return {clampedLength(std::int64_t{paper.width()} - nearSide.width() - farSide.width()),
            clampedLength(std::int64_t{paper.height()} - nearSide.height() - farSide.height())};
}

}  // namespace

std::unique_ptr<GMedia> makeCustomMedia(const GCustomMediaSize& size, const MPersistent& configuration,
                                        WORD xResolution, WORD yResolution, LONG orientation) {
    const Margins margins = marginsOf(configuration, orientation);
    GULongPair paper = size.sizeInDots(xResolution, yResolution);
    if (orientation == 90 || orientation == 270)
        std::swap(paper.width, paper.height);
    const GShortPair paperDots = clampedPair(paper);
    const GShortPair nearDots = clampedPair(mediaSizeInDots(margins.unit, margins.nearSide, xResolution, yResolution));
    const GShortPair farDots = clampedPair(mediaSizeInDots(margins.unit, margins.farSide, xResolution, yResolution));
    return std::make_unique<GMedia>(size.name(), paperDots, printableSize(paperDots, nearDots, farDots), nearDots,
                                    orientation, size.code(), xResolution, yResolution, setting::mediaPoolEntry, 0,
                                    RWCString(), RWCString());
}

std::unique_ptr<GMedia> makeCustomMediaForJob(const GCustomMediaSize& size, const MPersistent& jobSettings,
                                              const MPersistent& configuration) {
    const MPersistent* resolution = jobSettings.findById(setting::resolutionGroup);
    if (!resolution)
        return nullptr;
    const auto xResolution = customMediaValueOf(*resolution, setting::xResolution);
    const auto yResolution = customMediaValueOf(*resolution, setting::yResolution);
    if (!xResolution || !yResolution)
        return nullptr;
    return makeCustomMediaWithResolution(size, jobSettings, configuration, static_cast<WORD>(*xResolution),
                                         static_cast<WORD>(*yResolution));
}

std::unique_ptr<GMedia> makeCustomMediaWithResolution(const GCustomMediaSize& size, const MPersistent& jobSettings,
                                                      const MPersistent& configuration, WORD xResolution,
                                                      WORD yResolution) {
    const auto orientation = customMediaValueOf(jobSettings, setting::orientation);
    if (!orientation)
        return nullptr;
    return makeCustomMedia(size, configuration, xResolution, yResolution, *orientation);
}

/*
 * Reads one choice byte from the colour-control attribute of a settings set and widens it to a
 * WORD, so that a stored 0 or 255 stays distinct from kNoHuewiseValue.
 */
#include "filters/huewise_value.h"

#include "framework/settings/setting_ids.h"
#include "graphics/huewise_attribute.h"

namespace {

// The last setting of each kind answers without writing a choice; it has
// none to give.
constexpr int kPlainSettings = 2;
constexpr int kEnhancedSettings = 4;

MPersistent* huewiseIn(const MPersistent* settings) {
    return settings ? settings->findById(setting::colorControl) : nullptr;
}

}  // namespace

WORD huewiseValue(int kind, int setting, const MPersistent* settings) {
    const MPersistent* found = huewiseIn(settings);
    // The class is checked before the cast because both readers look under the same id, and the
    // plain and enhanced attributes are different classes.
    if (!found || !found->isKindOf(GHuewiseAttribute::kClassNumber) || setting < 0 || setting >= kPlainSettings)
        return kNoHuewiseValue;
    BYTE choice = 0;
    // Only the setting's range is checked here; the kind goes on unchecked, and a false answer
    // discards the choice.
    return static_cast<const GHuewiseAttribute*>(found)->setting(kind, setting, choice) ? choice : kNoHuewiseValue;
}

WORD huewiseEnhancedValue(int kind, int setting, const MPersistent* settings) {
    const MPersistent* found = huewiseIn(settings);
    if (!found || !found->isKindOf(GHuewiseEnhancedAttribute::kClassNumber) || setting < 0 ||
        setting >= kEnhancedSettings)
        return kNoHuewiseValue;
    BYTE choice = 0;
    return static_cast<const GHuewiseEnhancedAttribute*>(found)->value(kind, setting, choice) ? choice
                                                                                            : kNoHuewiseValue;
}

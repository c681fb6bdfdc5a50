/*
 * Copies and compares print quality presets against the live settings, driven by one table of id
 * pairs. Applying a preset copies its values to the live ids, saving copies the live ids into the
 * custom preset, and matching compares the two sides. The chosen preset is not stored: it is
 * worked out from the live values, with custom as the answer when neither best nor middle fits.
 * The radio button wrapper shows and applies that result, and the details button wrapper saves the
 * custom preset after its dialog changed the live values.
 */
#include "ui/pages/print_quality.h"

#include "framework/settings/setting_ids.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <optional>

namespace {

// The common level that sameValue puts in place of any positive one, on both sides of the
// comparison.
constexpr SHORT kCrispelOn = 4;
constexpr int kLabelChars = 127;

/// When a pair takes part in one use.
struct Condition {
    // The two device kinds look up `id` in the device view; the others ignore it. kLighterImages
    // takes its answer from the flag the feature set when it was constructed.
    enum Kind { kAlways, kNever, kDeviceHas, kDeviceNonZero, kLighterImages };
    Kind kind;
    DWORD id;
};

constexpr Condition kAlways{Condition::kAlways, 0};
constexpr Condition kNever{Condition::kNever, 0};
constexpr Condition kLighter{Condition::kLighterImages, 0};
constexpr Condition has(DWORD id) {
    return {Condition::kDeviceHas, id};
}
constexpr Condition nonZero(DWORD id) {
    return {Condition::kDeviceNonZero, id};
}

/// Where a pair lies: both ids directly in their collections, the live id
/// inside 249, or also the preset id inside the preset's 222.
enum class Place { kDirect, kLiveResolution, kResolution };

/// A preset id and its live id.
struct PresetPair {
    // The three conditions are independent, so a pair may be compared without being copied, or
    // applied without being saved.
    DWORD presetId;
    DWORD liveId;
    Place place;
    Condition apply;
    Condition save;
    Condition compare;
    /// Compare: the live value is read only when the device has this id
    /// (0: always read).
    DWORD liveNeeds = 0;
};

/// The screen rows belong to the presets only where the device says so.
constexpr Condition kScreenHeld = nonZero(setting::presetsHoldScreen);

// The conditions stand in the order apply, save, compare. Where a row is guarded by has(), the id
// is often that of the side being read: manual duplex asks for the preset id to apply and the live
// id to save. Forms on the printer disk are only compared, never copied, and image lightness is
// applied but never saved. Line screen lies directly in the preset, but inside the resolution
// group on the live side. A new row takes part in applying, saving, matching and change detection
// at once.
const PresetPair kPairs[] = {
    {setting::presetCrispel, setting::crispel, Place::kDirect, kAlways, kAlways, kAlways},
    {setting::presetScalePatterns, setting::scalePatterns, Place::kDirect, kAlways, kAlways, kAlways},
    {setting::presetEdgeToEdge, setting::edgeToEdge, Place::kDirect, kAlways, kAlways, kAlways},
    {setting::presetCompactel, setting::compactel, Place::kDirect, kAlways, kAlways, kAlways},
    {setting::presetRenderingMode, setting::renderingMode, Place::kDirect, kAlways, kAlways, kAlways},
    {setting::presetTrueTypeAsBitmaps, setting::trueTypeAsBitmaps, Place::kDirect, kAlways, kAlways, kAlways},
    {setting::presetRenderingSetupOff, setting::renderingSetupOff, Place::kDirect, kScreenHeld, kScreenHeld,
     kScreenHeld},
    {setting::presetScreenFrequency, setting::screenFrequency, Place::kDirect, kScreenHeld, kScreenHeld, kScreenHeld},
    {setting::presetScreenAngle, setting::screenAngle, Place::kDirect, kScreenHeld, kScreenHeld, kScreenHeld},
    {setting::presetManualDuplexAllowed, setting::manualDuplexAllowed, Place::kDirect,
     has(setting::presetManualDuplexAllowed), has(setting::manualDuplexAllowed),
     has(setting::presetManualDuplexAllowed)},
    {setting::presetImageMode, setting::imageMode, Place::kDirect, has(setting::presetImageMode),
     has(setting::imageMode), has(setting::presetImageMode)},
    {setting::presetPrinterCleaning, setting::printerCleaning, Place::kDirect, has(setting::printerCleaning),
     has(setting::printerCleaning), has(setting::presetPrinterCleaning)},
    {setting::presetFormsOnPrinterDisk, setting::formsOnPrinterDisk, Place::kDirect, kNever, kNever,
     has(setting::presetFormsOnPrinterDisk), setting::formsOnPrinterDisk},
    {setting::presetVendorSetting, setting::deviceRenderingStyle, Place::kDirect, has(setting::presetVendorSetting),
     has(setting::presetVendorSetting), has(setting::presetVendorSetting)},
    {setting::presetTextAsBlack, setting::textAsBlack, Place::kDirect, kAlways, kAlways, kAlways},
    {setting::presetImageLightness, setting::imageLightness, Place::kDirect, kLighter, kNever, kLighter},
    {setting::presetXResolution, setting::xResolution, Place::kResolution, kAlways, kAlways, kAlways},
    {setting::presetYResolution, setting::yResolution, Place::kResolution, kAlways, kAlways, kAlways},
    {setting::presetBitsPerPixel, setting::bitsPerPixel, Place::kResolution, kAlways, kAlways, kAlways},
    {setting::presetLineScreen, setting::lineScreen, Place::kLiveResolution, kLighter, kLighter, kLighter},
};

// Any value other than best or middle falls through to the custom group.
DWORD presetCollection(SHORT preset) {
    return preset == GPrintQualityFeature::kBest     ? setting::bestQualityPresetGroup
           : preset == GPrintQualityFeature::kMiddle ? setting::middleQualityPresetGroup
                                                     : setting::customQualityPresetGroup;
}

/// A view over a preset, or over its resolution group; none when missing.
std::optional<GSettingsView> presetView(GUIContext& context, SHORT preset, bool inResolution) {
    // The custom preset lives in the settings, where saveCustom can write it; best and middle come
    // from the device's data. The selections nest, so the resolution group is looked up inside the
    // preset group just chosen, and a failure at either step gives no view.
    GSettingsView view = preset == GPrintQualityFeature::kCustom ? context.settingsView() : context.deviceView();
    if (!view.selectComposite(presetCollection(preset)))
        return std::nullopt;
    if (inResolution && !view.selectComposite(setting::presetResolutionGroup))
        return std::nullopt;
    return view;
}

/// The live settings, or their resolution group (none when missing).
std::optional<GSettingsView> liveView(GUIContext& context, bool inResolution) {
    GSettingsView view = context.settingsView();
    // Without the resolution group there is no view at all, so a resolution id is never looked up
    // among the direct settings by mistake.
    if (inResolution && !view.selectComposite(setting::resolutionGroup))
        return std::nullopt;
    return view;
}

bool holds(GUIContext& context, const Condition& condition, bool lighterImages) {
    int value = 0;
    switch (condition.kind) {
    case Condition::kAlways: return true;
    case Condition::kNever: return false;
    case Condition::kDeviceHas: return context.deviceView().exists(condition.id) != 0;
    // An id that cannot be read counts as zero, so the condition fails.
    case Condition::kDeviceNonZero: return context.deviceView().getValue(condition.id, &value) && value != 0;
    case Condition::kLighterImages: return lighterImages;
    }
    // Reached only by a kind outside the enumeration; the pair is then left out.
    return false;
}

/// Crispel counts as on at any level; an edge-to-edge setting of -1 (not
/// known) matches whatever the preset says.
bool sameValue(const PresetPair& pair, int live, int preset) {
    // Live 2 against preset 4 gives 4 and 4, a match; live 0 against preset 4 still differs. Zero
    // and negative values are compared as they are.
    if (pair.liveId == setting::crispel) {
        live = live > 0 ? kCrispelOn : live;
        preset = preset > 0 ? kCrispelOn : preset;
    }
    // Only the live side has this exception: a preset of -1 does not match a live 1.
    if (pair.liveId == setting::edgeToEdge && live == -1)
        return true;
    return live == preset;
}

}  // namespace

// Whether lighter images are supported is decided once here, and the rows marked kLighter follow
// it for the life of the object. A null context counts as not supported.
GPrintQualityFeature::GPrintQualityFeature(GUIContext* context)
    : GFeature(context), fLighterImages(context && context->settingsView().exists(setting::imageLightness)) {}

void GPrintQualityFeature::applyPreset(SHORT preset) {
    GUIContext* owner = context();
    if (!owner)
        return;
    for (const PresetPair& pair : kPairs) {
        if (!holds(*owner, pair.apply, fLighterImages))
            continue;
        // Both views are opened anew for each pair, because the place decides which group each
        // side is read from or written to.
        const auto from = presetView(*owner, preset, pair.place == Place::kResolution);
        auto to = liveView(*owner, pair.place != Place::kDirect);
        int value = 0;
        // A missing group or value skips only this pair: its live setting keeps what it had and
        // the rest are still copied.
        if (from && to && from->getValue(pair.presetId, &value))
            to->setValue(pair.liveId, static_cast<SHORT>(value));
    }
}

// The mirror image of applyPreset, with the save condition in place of the apply one and the
// custom preset as the fixed target. Best and middle are never written.
void GPrintQualityFeature::saveCustom() {
    GUIContext* owner = context();
    if (!owner)
        return;
    for (const PresetPair& pair : kPairs) {
        if (!holds(*owner, pair.save, fLighterImages))
            continue;
        const auto from = liveView(*owner, pair.place != Place::kDirect);
        auto to = presetView(*owner, kCustom, pair.place == Place::kResolution);
        int value = 0;
        if (from && to && from->getValue(pair.liveId, &value))
            to->setValue(pair.presetId, static_cast<SHORT>(value));
    }
}

bool GPrintQualityFeature::matches(SHORT preset) {
    GUIContext* owner = context();
    // The preset and its resolution group must both exist before any pair is compared; otherwise
    // the preset cannot be the current one.
    if (!owner || !presetView(*owner, preset, false) || !presetView(*owner, preset, true))
        return false;
    for (const PresetPair& pair : kPairs) {
        if (!holds(*owner, pair.compare, fLighterImages))
            continue;
        // The two sides treat a missing value differently. A live value that cannot be read, or
        // whose liveNeeds id the device lacks, counts as 0, while a missing preset value ends the
        // comparison with no match. On a device without formsOnPrinterDisk, a preset value of 0
        // therefore still matches and a 1 does not.
        int live = 0;
        if (const auto from = liveView(*owner, pair.place != Place::kDirect);
            from && (pair.liveNeeds == 0 || owner->deviceView().exists(pair.liveNeeds)))
            from->getValue(pair.liveId, &live);
        int value = 0;
        const auto stored = presetView(*owner, preset, pair.place == Place::kResolution);
        if (!stored || !stored->getValue(pair.presetId, &value) || !sameValue(pair, live, value))
            return false;
    }
    return true;
}

// Best is tried first, so it wins when best and middle hold equal values. Custom is the remainder
// and is not compared, so this also returns custom when the live values differ from the stored
// custom preset.
SHORT GPrintQualityFeature::currentPreset() {
    if (matches(kBest))
        return kBest;
    return matches(kMiddle) ? kMiddle : kCustom;
}

int GPrintQualityFeature::qualityChanged() {
    GUIContext* owner = context();
    if (!owner)
        return 0;
    // The conditions are not consulted, so a change to a live id that takes no part on this device
    // also counts. That costs at most a needless recalculation in showValue.
    for (const PresetPair& pair : kPairs)
        if (owner->wasChanged(pair.liveId))
            return 1;
    return 0;
}

// Returns the string id stored in the middle preset under `id`, or 0 when the preset or the value
// is missing.
SHORT GPrintQualityFeature::middleString(DWORD id) {
    GUIContext* owner = context();
    if (!owner)
        return 0;
    const auto middle = presetView(*owner, kMiddle, false);
    int value = 0;
    if (middle)
        middle->getValue(id, &value);
    return static_cast<SHORT>(value);
}

SHORT GPrintQualityFeature::middleLabel() {
    return middleString(setting::middlePresetLabel);
}

SHORT GPrintQualityFeature::middleDescription() {
    return middleString(setting::middlePresetDescription);
}

namespace {

// The order serves twice: as the index of each radio button in the control table, and as the
// preset number showValue compares it with. It must stay in step with the preset constants of
// GPrintQualityFeature.
enum QualityControl { kBestButton, kMiddleButton, kCustomButton };

}  // namespace

// fQuality is a borrowed pointer into the model the base owns, taken after the move.
GPrintQualityWrapper::GPrintQualityWrapper(std::unique_ptr<GPrintQualityFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fQuality(static_cast<GPrintQualityFeature*>(GWrapper::model())) {}

void GPrintQualityWrapper::showValue(int force) {
    // Finding the preset reads up to the whole table twice, so the buttons are updated only after
    // a relevant change or when forced.
    if (force || fQuality->qualityChanged()) {
        const SHORT preset = fQuality->currentPreset();
        for (int index = kBestButton; index <= kCustomButton; ++index)
            setChecked(index, index == preset);
    }
    std::u16string label;
    loadString(static_cast<WORD>(fQuality->middleLabel()), label);
    // Longer labels are cut to 127 characters. The label is set on every call, even when the
    // quality did not change.
    if (label.size() > kLabelChars)
        label.resize(kLabelChars);
    SetDlgItemTextW(window(), controlId(kMiddleButton), label.c_str());
}

void GPrintQualityWrapper::onCommand() {
    // The choice is read from the buttons themselves. If neither best nor middle is checked,
    // custom is applied, which copies the stored custom values back over the live ones.
    SHORT preset = GPrintQualityFeature::kCustom;
    if (isChecked(kBestButton))
        preset = GPrintQualityFeature::kBest;
    else if (isChecked(kMiddleButton))
        preset = GPrintQualityFeature::kMiddle;
    fQuality->applyPreset(preset);
}

void GPrintQualityWrapper::showState() {
    setState(static_cast<SHORT>(fQuality->state()));
    // Lock level 1 disables the custom button alone. This follows setState so that the lock has
    // the last word on that button.
    enableControl(kCustomButton, fQuality->lockLevel(static_cast<int>(setting::customQualityLock)) == 1 ? 0 : 1);
}

// The wrapper owns both its model and the dialog; the dialog may be null, in which case a click
// does nothing.
GQualityDetailsButtonWrapper::GQualityDetailsButtonWrapper(std::unique_ptr<GPrintQualityFeature> model,
                                                           std::unique_ptr<GModalDialog> details,
                                                           const GControlHelp* table)
    : GWrapper(std::move(model), table), fQuality(static_cast<GPrintQualityFeature*>(GWrapper::model())),
      fDetails(std::move(details)) {}

// Only a click on the button is handled, and with 1; everything else returns 0 without reaching
// the base class.
LRESULT GQualityDetailsButtonWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND || LOWORD(wParam) != controlId(0) || HIWORD(wParam) != BN_CLICKED)
        return 0;
    onCommand();
    return 1;
}

void GQualityDetailsButtonWrapper::onCommand() {
    if (!fDetails)
        return;
    // The custom preset is overwritten only after OK and only if the live values now differ from
    // best and middle. If the dialog ends on exactly the best values, the preset counts as best
    // and the earlier custom values are kept.
    if (fDetails->run(window(), 1) == IDOK && fQuality->currentPreset() == GPrintQualityFeature::kCustom)
        fQuality->saveCustom();
}

void GQualityDetailsButtonWrapper::showState() {
    setState(static_cast<SHORT>(fQuality->state()));
}

/*
 * Translates between stored duplex settings and three check boxes for two-sided printing by hand.
 * The feature folds binding, paper path and orientation into one choice from 0 to 4, and
 * setValue() undoes that folding when the user changes a box. The wrapper only deals in choices,
 * apart from booklets, where it asks the feature for the orientation. value() and setValue() are
 * inverses and must be changed together.
 */
#include "ui/pages/manual_duplex.h"

#include "framework/settings/setting_ids.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

namespace {

constexpr SHORT kStraightBin = 2;
constexpr SHORT kStandardBin = 1;

enum ManualDuplexControl { kBothSides, kFlipUp, kStraightPathBox };

}  // namespace

GManualDuplexFeature::GManualDuplexFeature(GUIContext* context)
    : GSettingFeature(context, setting::duplex), fBooklet(context) {}

// Without a context `allowed` stays 0, so the control is hidden.
int GManualDuplexFeature::state() {
    int allowed = 0;
    if (context())
        context()->settingsView().getValue(setting::manualDuplexAllowed, &allowed);
    return allowed == 0 ? kHidden : lockLevel(static_cast<int>(setting::manualDuplexSecondLock));
}

int GManualDuplexFeature::changed() {
    GUIContext* owner = context();
    return owner && (owner->wasChanged(setting::duplex) || owner->wasChanged(setting::booklet)) ? 1 : 0;
}

// Falls back to 0 degrees, and so to portrait, when there is no context.
bool GManualDuplexFeature::portrait() {
    int degrees = 0;
    if (context())
        context()->settingsView().getValue(setting::orientation, &degrees);
    return degrees == 0 || degrees == 180;
}

// The same binding means opposite choices in the two orientations. Binding 1 without the straight
// path is kFlip in portrait but kOn in landscape; with the straight path it is kFlipStraight and
// kStraight.
SHORT GManualDuplexFeature::value() {
    const SHORT binding = GSettingFeature::value();
    int straight = 0;
    if (context())
        context()->settingsView().getValue(setting::straightPaperPath, &straight);
    const bool upright = portrait();
    if (binding == 1)
        return straight ? (upright ? kFlipStraight : kStraight) : (upright ? kFlip : kOn);
    if (binding == 2)
        return straight ? (upright ? kStraight : kFlipStraight) : (upright ? kOn : kFlip);
    return binding;
}

int GManualDuplexFeature::setValue(SHORT choice) {
    GUIContext* owner = context();
    if (!owner)
        return 0;
    int straight = 0;
    owner->settingsView().getValue(setting::straightPaperPath, &straight);
    // Kept so that the output bin is touched only if this call changes the path.
    const int before = straight;
    const SHORT first = portrait() ? 2 : 1;   // the binding of "on" in this orientation
    // Swaps 1 and 2: 3 - 2 = 1 and 3 - 1 = 2. In portrait kFlipStraight thus writes binding 1 with
    // the straight path on, which value() reads back as kFlipStraight.
    const SHORT flipped = static_cast<SHORT>(3 - first);
    // kOff keeps its own value, 0, as the binding. A choice outside the five is also written as it
    // is, with the paper path unchanged.
    SHORT binding = choice;
    switch (choice) {
    case kOff:
        fBooklet.setValue(0);
        straight = 0;
        break;
    case kOn: straight = 0, binding = first; break;
    case kFlip: straight = 0, binding = flipped; break;
    case kStraight: straight = 1, binding = first; break;
    case kFlipStraight: straight = 1, binding = flipped; break;
    default: break;
    }
    const int written = GSettingFeature::setValue(binding);
    owner->settingsView().setValue(setting::straightPaperPath, static_cast<SHORT>(straight));
    if (straight != before)
        owner->settingsView().setValue(setting::outputBin, straight == 1 ? kStraightBin : kStandardBin);
    return written;
}

GManualDuplexWrapper::GManualDuplexWrapper(std::unique_ptr<GManualDuplexFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fDuplex(static_cast<GManualDuplexFeature*>(GWrapper::model())) {}

void GManualDuplexWrapper::showValue(int force) {
    if (!force && !fDuplex->changed())
        return;
    const SHORT choice = fDuplex->value();
    setChecked(kBothSides, choice != GManualDuplexFeature::kOff);
    if (choice == GManualDuplexFeature::kOff) {
        // Off clears and disables both dependent boxes, so no stale tick is left on view.
        for (const int index : {kFlipUp, kStraightPathBox}) {
            setChecked(index, false);
            enableControl(index, 0);
        }
        return;
    }
    enableControl(kStraightPathBox, 1);
    setChecked(kStraightPathBox,
               choice == GManualDuplexFeature::kStraight || choice == GManualDuplexFeature::kFlipStraight);
    // A booklet is always bound on the sheet's long edge: the flip follows
    // the orientation.
    if (fDuplex->booklet().isOn()) {
        // The box is disabled but its tick still counts in onCommand(). Unticked in portrait gives
        // binding 2, and ticked in landscape gives 3 - 1 = 2, so a booklet gets the same binding
        // either way.
        enableControl(kFlipUp, 0);
        setChecked(kFlipUp, !fDuplex->portrait());
    } else {
        enableControl(kFlipUp, 1);
        setChecked(kFlipUp, choice == GManualDuplexFeature::kFlip || choice == GManualDuplexFeature::kFlipStraight);
    }
}

void GManualDuplexWrapper::onCommand() {
    SHORT choice = GManualDuplexFeature::kOff;
    if (isChecked(kBothSides)) {
        // Relies on the numbering of the choices: start at 4, take 1 off without the flip and 2
        // off without the straight path. Flip alone is 4 - 2 = 2 (kFlip); neither is 4 - 1 - 2 = 1
        // (kOn).
        choice = GManualDuplexFeature::kFlipStraight;
        if (!isChecked(kFlipUp))
            choice = static_cast<SHORT>(choice - 1);
        if (!isChecked(kStraightPathBox))
            choice = static_cast<SHORT>(choice - 2);
    }
    fDuplex->setValue(choice);
}

void GManualDuplexWrapper::showState() {
    setState(static_cast<SHORT>(fDuplex->state()));
}

/*
 * Builds the Print Quality Details dialog from pairs of a model, which reads and writes the live
 * settings, and a binder, which shows them in the controls. showValue refreshes the controls when
 * forced or when the model reports a change, onCommand writes the user's choice, and showState
 * hides or disables controls. The settings lean on each other: a resolution choice is worked out
 * from several values, writing one can also set Crispel, and a line screen of 0 can switch lighter
 * images off. Crispel therefore watches the resolution as well as its own setting.
 */
#include "ui/pages/quality_details.h"

#include "framework/core/iterator.h"
#include "framework/core/persistent.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/tip_wrapper.h"
#include "ui/sheet/ui_context.h"

#include <algorithm>
#include <array>

namespace {

constexpr WORD kHelpBase = 332;
constexpr SHORT kQualityDetailsLighter = 18;
// Written when the lighter images box is cleared or disabled; the box shows as checked only for
// 18.
constexpr SHORT kNormal = 22;
constexpr SHORT kQualityDetailsCrispelOn = 4;
constexpr SHORT kCrispelOff = 0;
// Written with the 141 and 180 line screens. GCrispelFeature::shownOn accepts only 4, so this
// value shows as off.
constexpr SHORT kTwoScreens = -1;
constexpr int kTextChars = 127;

struct ResolutionChoice {
    WORD text;
    // Used for both the horizontal and the vertical resolution.
    SHORT dots;
    SHORT bits;
    SHORT lineScreen;
};

// These constants index kResolutionChoices and are stored as item data in the list, so their order
// must match the table's rows.
constexpr SHORT kQuickdot = 0;
constexpr SHORT kFinedot = 1;
constexpr SHORT k600 = 2;
constexpr SHORT k300 = 3;
constexpr SHORT k141 = 4;
constexpr SHORT k180 = 5;
constexpr SHORT k212 = 6;

constexpr std::array<ResolutionChoice, 7> kResolutionChoices = {{
    {12120, 600, 2, 0},
    {12121, 1200, 1, 0},
    {12122, 600, 1, 0},
    {12123, 300, 1, 0},
    {12130, 1200, 1, 141},
    {12131, 1200, 1, 180},
    {12132, 1200, 1, 212},
}};

/// Choices 4 to 6 exist only with lighter images.
bool qualityDetailsIsChoice(SHORT choice, bool lighterImages) {
    // Choice 5 passes with lighter images; without them the limit is 3, and setChoice falls back
    // to plain 600 dots.
    return choice >= 0 && choice <= (lighterImages ? k212 : k300);
}

// An absent entry, an absent id or an attribute that is not a plain value reads as 0, so a list
// entry without a line screen counts as screen 0.
int qualityDetailsValueIn(const MPersistent* entry, DWORD id) {
    const auto* value = entry ? dynamic_cast<const GValueAttribute*>(entry->findById(id)) : nullptr;
    return value ? value->value() : 0;
}

// In these tables a control's position is the index that controlId, setChecked and isChecked take,
// and {0, 0} ends the table. Moving a row changes which control a binder addresses.
constexpr GControlHelp kDescriptionControls[] = {{9002, kNoHelp}, {0, 0}};
constexpr GControlHelp kLighterControls[] = {{9028, 352}, {0, 0}};
constexpr GControlHelp kTrueTypeControls[] = {{3021, 313}, {0, 0}};
constexpr GControlHelp kTrueTypeTipControls[] = {{3023, kNoHelp}, {0, 0}};
constexpr GControlHelp kCompactelControls[] = {{9005, 316}, {9006, 317}, {9025, kNoHelp}, {0, 0}};
constexpr GControlHelp kScalePatternsControls[] = {{9015, 331}, {0, 0}};
constexpr GControlHelp kResolutionControls[] = {{9008, 326}, {9009, 326}, {0, 0}};
// The order must match RenderingControl: the label first, then the four modes.
constexpr GControlHelp kRenderingControls[] = {{9020, kNoHelp}, {9021, 335}, {9022, 336}, {9023, 337}, {9024, 338}, {0, 0}};
constexpr GControlHelp kCrispelControls[] = {{9013, 329}, {9014, 330}, {0, 0}};
constexpr GControlHelp kCrispelTipControls[] = {{9018, kNoHelp}, {0, 0}};
constexpr GControlHelp kTextAsBlackControls[] = {{9026, 346}, {0, 0}};

}  // namespace

// Each binder gets a model of its own; the models meet only through the settings of the shared
// context. A change made by one binder therefore reaches the others as a changed setting, not as a
// call.
std::unique_ptr<GModalDialog> buildQualityDetailsDialog(GUIContext* context, WORD dialogId) {
    auto dialog = std::make_unique<GModalDialog>(dialogId, context, 1, kHelpBase);
    dialog->addWrapper(
        new GQualityDescriptionWrapper(std::make_unique<GPrintQualityFeature>(context), kDescriptionControls));
    dialog->addWrapper(new GLighterImagesWrapper(std::make_unique<GLighterImagesFeature>(context), kLighterControls));
    dialog->addWrapper(
        new GTrueTypeAsBitmapWrapper(std::make_unique<GTrueTypeAsBitmapFeature>(context), kTrueTypeControls));
    dialog->addWrapper(
        new GTipWrapper(std::make_unique<GTipFeature>(context, static_cast<int>(setting::trueTypeAsBitmapLock),
                                                      static_cast<int>(setting::trueTypeAsBitmapReason)),
                        kTrueTypeTipControls, 0));
    dialog->addWrapper(new GCompactelWrapper(std::make_unique<GCompactelFeature>(context), kCompactelControls));
    dialog->addWrapper(
        new GScalePatternsWrapper(std::make_unique<GScalePatternsFeature>(context), kScalePatternsControls));
    dialog->addWrapper(new GResolutionWrapper(std::make_unique<GResolutionFeature>(context), kResolutionControls));
    dialog->addWrapper(new GRenderingModeWrapper(std::make_unique<GRenderingModeFeature>(context), kRenderingControls));
    // A dialog with another id gets neither the Crispel buttons nor their tip, yet choosing a
    // resolution there can still write the Crispel setting.
    if (dialogId == kQualityDetailsDialog) {
        dialog->addWrapper(new GCrispelWrapper(std::make_unique<GCrispelFeature>(context), kCrispelControls));
        dialog->addWrapper(
            new GTipWrapper(std::make_unique<GTipFeature>(context, static_cast<int>(setting::edgeSmoothingLock),
                                                          static_cast<int>(setting::edgeSmoothingReason)),
                            kCrispelTipControls, 0));
    }
    dialog->addWrapper(new GTextAsBlackWrapper(std::make_unique<GTextAsBlackFeature>(context), kTextAsBlackControls));
    return dialog;
}

// ---- the current setting ----

GQualityDescriptionWrapper::GQualityDescriptionWrapper(std::unique_ptr<GPrintQualityFeature> model,
                                                       const GControlHelp* table)
    : GWrapper(std::move(model), table), fQuality(static_cast<GPrintQualityFeature*>(GWrapper::model())) {}

void GQualityDescriptionWrapper::showValue(int force) {
    // The description depends on all the preset's settings, so a change to a single one of them is
    // enough to work it out again.
    if (!force && !fQuality->qualityChanged())
        return;
    constexpr WORD kBestText = 11903;
    constexpr WORD kCustomText = 11908;
    const SHORT preset = fQuality->currentPreset();
    // Best Quality and Custom have fixed strings, while the middle preset's text id comes from the
    // device description.
    const WORD id = preset == GPrintQualityFeature::kBest     ? kBestText
                    : preset == GPrintQualityFeature::kCustom ? kCustomText
                                                              : static_cast<WORD>(fQuality->middleDescription());
    std::u16string text;
    loadString(id, text);
    // Cuts the description to 127 UTF-16 units before it is shown.
    if (text.size() > kTextChars)
        text.resize(kTextChars);
    SetDlgItemTextW(window(), controlId(0), text.c_str());
}

void GQualityDescriptionWrapper::showState() {
    setState(static_cast<SHORT>(fQuality->state()));
}

// ---- resolution ----

GResolutionFeature::GResolutionFeature(GUIContext* context)
    : GFeature(context), fLighterImages(context && context->settingsView().exists(setting::imageLightness)) {}

// Turns raw values into one of the seven choices, with k600 for whatever fits none. 600 by 600 at
// 2 bits gives kQuickdot and 300 by 300 at 1 bit gives k300, but 300 at 2 bits falls through to
// k600, as does 600 by 1200.
SHORT GResolutionFeature::choiceOf(int dots, int verticalDots, int bits, int lineScreen) const {
    if (dots != verticalDots)
        return k600;
    if (dots == 300 && bits == 1)
        return k300;
    if (dots == 600)
        return bits == 1 ? k600 : bits == 2 ? kQuickdot : k600;
    if (dots != 1200)
        return k600;
    // Without lighter images the line screen plays no part: each 1200 by 1200 entry is kFinedot,
    // whatever its screen or bits.
    if (!fLighterImages)
        return kFinedot;
    switch (lineScreen) {
    case 0: return kFinedot;
    case 141: return k141;
    case 180: return k180;
    case 212: return k212;
    default: return k600;
    }
}

SHORT GResolutionFeature::choice() {
    if (!context())
        return k600;
    GSettingsView live = context()->settingsView();
    // The resolution values are read inside their group; without the group there is nothing to
    // read, and k600 stands in.
    if (!live.selectComposite(setting::resolutionGroup))
        return k600;
    int dots = 0;
    int vertical = 0;
    int bits = 0;
    int screen = 0;
    live.getValue(setting::xResolution, &dots);
    live.getValue(setting::yResolution, &vertical);
    live.getValue(setting::bitsPerPixel, &bits);
    if (fLighterImages)
        live.getValue(setting::lineScreen, &screen);
    return choiceOf(dots, vertical, bits, screen);
}

// Writes the table row into the resolution group, then adjusts Crispel to suit. With lighter
// images, choice 5 writes 1200 both ways, 1 bit, line screen 180 and Crispel -1.
void GResolutionFeature::setChoice(SHORT choice) {
    if (!context())
        return;
    // An unknown choice is written as 600 by 600 at 1 bit with no line screen, which choiceOf
    // reads back as k600.
    const ResolutionChoice written = qualityDetailsIsChoice(choice, fLighterImages) ? kResolutionChoices[static_cast<size_t>(choice)]
                                                                      : ResolutionChoice{0, 600, 1, 0};
    GSettingsView live = context()->settingsView();
    if (live.selectComposite(setting::resolutionGroup)) {
        live.setValue(setting::xResolution, written.dots);
        live.setValue(setting::yResolution, written.dots);
        live.setValue(setting::bitsPerPixel, written.bits);
        if (fLighterImages)
            live.setValue(setting::lineScreen, written.lineScreen);
    }
    // Crispel lies outside the resolution group that `live` has selected, so it is written through
    // a fresh view.
    GSettingsView settings = context()->settingsView();
    if (!fLighterImages) {
        // Without lighter images only kFinedot touches Crispel, setting it to 0; the other choices
        // leave it as the user had it.
        if (choice == kFinedot)
            settings.setValue(setting::crispel, kCrispelOff);
        return;
    }
    // With lighter images every choice sets Crispel: kFinedot and k212 give 0, k141 and k180 give
    // -1, and the rest, unknown choices included, give 4. A user's own Crispel value is thus
    // replaced by each new resolution.
    const SHORT crispel = choice == kFinedot || choice == k212 ? kCrispelOff
                          : choice == k141 || choice == k180  ? kTwoScreens
                                                              : kQualityDetailsCrispelOn;
    settings.setValue(setting::crispel, crispel);
}

int GResolutionFeature::changed() {
    GUIContext* owner = context();
    if (!owner)
        return 0;
    // The line screen counts only with lighter images, the same condition under which choice reads
    // it.
    return owner->wasChanged(setting::xResolution) || owner->wasChanged(setting::yResolution) ||
                   owner->wasChanged(setting::bitsPerPixel) ||
                   (fLighterImages && owner->wasChanged(setting::lineScreen))
               ? 1
               : 0;
}

// Keeps the order of the device's list, which becomes the order on screen. Without a context or a
// list the result is empty.
std::vector<SHORT> GResolutionFeature::offeredChoices() {
    std::vector<SHORT> choices;
    const MPersistent* list = context() ? context()->deviceView().findComposite(setting::resolutionList) : nullptr;
    if (!list)
        return choices;
    auto entries = list->createIterator();
    // The iterator starts before the first entry, so advance has to come before current.
    while (entries && entries->advance()) {
        const MPersistent* entry = entries->current();
        const SHORT offered =
            choiceOf(qualityDetailsValueIn(entry, setting::xResolution), qualityDetailsValueIn(entry, setting::yResolution),
                     qualityDetailsValueIn(entry, setting::bitsPerPixel), fLighterImages ? qualityDetailsValueIn(entry, setting::lineScreen) : 0);
        // Several entries can map to one choice: without lighter images, 1200 dots with screens 0
        // and 141 are both kFinedot, and unrecognised entries all become k600. Each choice is
        // listed once.
        if (std::find(choices.begin(), choices.end(), offered) == choices.end())
            choices.push_back(offered);
    }
    return choices;
}

WORD GResolutionFeature::choiceText(SHORT choice) {
    // Covers all seven rows whether or not there are lighter images; a choice outside them gives 0
    // instead of reading past the table.
    return choice >= 0 && choice <= k212 ? kResolutionChoices[static_cast<size_t>(choice)].text : 0;
}

GResolutionWrapper::GResolutionWrapper(std::unique_ptr<GResolutionFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fResolution(static_cast<GResolutionFeature*>(GWrapper::model())) {}

void GResolutionWrapper::initialize() {
    // Index 1 is control 9009. The binding has to be in place before showValue fills the list.
    fList.bind(window(), controlId(1));
}

void GResolutionWrapper::showValue(int force) {
    if (!force && !fResolution->changed())
        return;
    // The list is filled anew each time, since addItem would otherwise add the choices to those
    // already there.
    fList.clear();
    for (const SHORT choice : fResolution->offeredChoices()) {
        std::u16string text;
        // The choice travels as item data, because a row's position depends on what the device
        // offers. A choice whose text does not load is left out.
        if (loadString(GResolutionFeature::choiceText(choice), text))
            fList.addItem(text, choice);
    }
    fList.selectByData(fResolution->choice());
}

LRESULT GResolutionWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A combo box also sends WM_COMMAND when it opens, closes or loses focus. These are dropped,
    // so that only a new selection can write the resolution and, with it, Crispel.
    if (message == WM_COMMAND && HIWORD(wParam) != CBN_SELCHANGE)
        return 0;
    return GWrapper::handleMessage(message, wParam, lParam);
}

void GResolutionWrapper::onCommand() {
    const LPARAM choice = fList.selectedData();
    // Negative data means nothing is selected, and the settings stay as they are.
    if (choice >= 0)
        fResolution->setChoice(static_cast<SHORT>(choice));
}

void GResolutionWrapper::showState() {
    setState(static_cast<SHORT>(fResolution->state()));
}

// ---- lighter images ----

GLighterImagesFeature::GLighterImagesFeature(GUIContext* context)
    : GSettingFeature(context, static_cast<int>(setting::imageLightness)) {}

// The box is disabled only when the device asks for a line screen (value 1) and the current one is
// 0. After k141 the screen is 141 and the box is available; after kFinedot it is 0 and the box is
// disabled.
int GLighterImagesFeature::state() {
    GUIContext* owner = context();
    if (!owner)
        return kShown;
    int needs = 0;
    if (!owner->deviceView().getValue(setting::lighterImagesNeedLineScreen, &needs) || needs != 1)
        return kShown;
    GSettingsView live = owner->settingsView();
    int screen = 0;
    if (live.selectComposite(setting::resolutionGroup))
        live.getValue(setting::lineScreen, &screen);
    return screen == 0 ? kDisabled : kShown;
}

GLighterImagesWrapper::GLighterImagesWrapper(std::unique_ptr<GLighterImagesFeature> model, const GControlHelp* table)
    : GCheckBoxWrapper(std::move(model), table, kQualityDetailsLighter, kNormal),
      fLighter(static_cast<GLighterImagesFeature*>(GWrapper::model())) {}

void GLighterImagesWrapper::showValue(int force) {
    if (!force && !fLighter->changed())
        return;
    setChecked(0, fLighter->value() == kQualityDetailsLighter);
}

void GLighterImagesWrapper::showState() {
    const int state = fLighter->state();
    // Showing the state can change a setting: when a resolution without a line screen disables the
    // box, the value goes to 22, so lighter images cannot stay on behind a disabled box. A later
    // resolution with a screen enables the box again but does not bring 18 back.
    if (state != GFeature::kShown)
        fLighter->setValue(kNormal);
    setState(static_cast<SHORT>(state));
}

// ---- the check boxes ----

GTrueTypeAsBitmapFeature::GTrueTypeAsBitmapFeature(GUIContext* context)
    : GSettingFeature(context, setting::trueTypeAsBitmaps) {}

int GTrueTypeAsBitmapFeature::state() {
    // The level comes from the same lock setting that the tip beside this box is built with.
    return lockLevel(static_cast<int>(setting::trueTypeAsBitmapLock));
}

GTrueTypeAsBitmapWrapper::GTrueTypeAsBitmapWrapper(std::unique_ptr<GTrueTypeAsBitmapFeature> model,
                                                   const GControlHelp* table)
    : GCheckBoxWrapper(std::move(model), table, 1, 0) {}

GScalePatternsFeature::GScalePatternsFeature(GUIContext* context) : GSettingFeature(context, setting::scalePatterns) {}

GScalePatternsWrapper::GScalePatternsWrapper(std::unique_ptr<GScalePatternsFeature> model, const GControlHelp* table)
    : GCheckBoxWrapper(std::move(model), table, 1, 0) {}

GTextAsBlackFeature::GTextAsBlackFeature(GUIContext* context) : GSettingFeature(context, setting::textAsBlack) {}

GTextAsBlackWrapper::GTextAsBlackWrapper(std::unique_ptr<GTextAsBlackFeature> model, const GControlHelp* table)
    : GCheckBoxWrapper(std::move(model), table, 1, 0) {}

// ---- complex graphics ----

GCompactelFeature::GCompactelFeature(GUIContext* context) : GSettingFeature(context, setting::compactel) {}

int GCompactelFeature::state() {
    int offered = 0;
    if (context())
        context()->deviceView().getValue(setting::compactelOffered, &offered);
    // A device that does not offer the setting, or a missing context, hides the controls instead
    // of disabling them.
    return offered == 0 ? kHidden : kShown;
}

GCompactelWrapper::GCompactelWrapper(std::unique_ptr<GCompactelFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fCompactel(static_cast<GCompactelFeature*>(GWrapper::model())) {}

void GCompactelWrapper::showValue(int force) {
    if (!force && !fCompactel->changed())
        return;
    // Only 1 checks the first button; any other stored value shows as the second, so exactly one
    // of the two is checked.
    const bool compactel = fCompactel->value() == 1;
    setChecked(0, compactel);
    setChecked(1, !compactel);
}

void GCompactelWrapper::onCommand() {
    // Only the first button is asked, since the two exclude each other.
    fCompactel->setValue(isChecked(0) ? 1 : 0);
}

void GCompactelWrapper::showState() {
    setState(static_cast<SHORT>(fCompactel->state()));
}

// ---- rendering mode ----

namespace {

// Positions in kRenderingControls. The mode stored in the setting is the position less kAutomatic,
// so a new entry must be added in step with the table and with both conversions below.
enum RenderingControl { kRenderingLabel, kAutomatic, kVector, kRaster, kPageRaster };

}  // namespace

GRenderingModeFeature::GRenderingModeFeature(GUIContext* context) : GSettingFeature(context, setting::renderingMode) {}

bool GRenderingModeFeature::offered() {
    int offered = 0;
    if (context())
        context()->deviceView().getValue(setting::renderingModeOffered, &offered);
    return offered != 0;
}

GRenderingModeWrapper::GRenderingModeWrapper(std::unique_ptr<GRenderingModeFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fMode(static_cast<GRenderingModeFeature*>(GWrapper::model())) {}

void GRenderingModeWrapper::showValue(int force) {
    if (!force && !fMode->changed())
        return;
    const SHORT mode = fMode->value();
    // Modes 0, 1 and 2 have their own buttons; every other value shows as kPageRaster.
    const int checked = mode == 0 ? kAutomatic : mode == 1 ? kVector : mode == 2 ? kRaster : kPageRaster;
    for (int index = kAutomatic; index <= kPageRaster; ++index)
        setChecked(index, index == checked);
}

void GRenderingModeWrapper::onCommand() {
    // Starts at 3, the mode of kPageRaster, so the loop need only test the three buttons before
    // it. With control 9022 checked, index 2 gives mode 1.
    SHORT mode = 3;
    for (int index = kAutomatic; index < kPageRaster; ++index)
        if (isChecked(index)) {
            mode = static_cast<SHORT>(index - kAutomatic);
            break;
        }
    fMode->setValue(mode);
}

void GRenderingModeWrapper::showState() {
    // A device without rendering modes hides the whole group, whatever the setting's own state is.
    setState(fMode->offered() ? static_cast<SHORT>(fMode->state()) : GFeature::kHidden);
}

// ---- Crispel ----

GCrispelFeature::GCrispelFeature(GUIContext* context)
    : GSettingFeature(context, setting::crispel), fResolution(context) {}

int GCrispelFeature::state() {
    return lockLevel(static_cast<int>(setting::edgeSmoothingLock));
}

int GCrispelFeature::changed() {
    // The resolution is watched too because shownOn depends on it: a new choice can flip the
    // buttons while the Crispel value stays the same.
    return GSettingFeature::changed() || fResolution.changed() ? 1 : 0;
}

bool GCrispelFeature::shownOn() {
    // At kFinedot the buttons show off even if the setting still holds 4; at k600 the same 4 shows
    // as on.
    return value() == kQualityDetailsCrispelOn && fResolution.choice() != kFinedot;
}

GCrispelWrapper::GCrispelWrapper(std::unique_ptr<GCrispelFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fCrispel(static_cast<GCrispelFeature*>(GWrapper::model())) {}

void GCrispelWrapper::showValue(int force) {
    if (!force && !fCrispel->changed())
        return;
    const bool on = fCrispel->shownOn();
    setChecked(0, on);
    setChecked(1, !on);
}

void GCrispelWrapper::onCommand() {
    // Writes 4 or 0 only, so a click on either button replaces the -1 that a 141 or 180 line
    // screen left.
    fCrispel->setValue(isChecked(0) ? kQualityDetailsCrispelOn : kCrispelOff);
}

void GCrispelWrapper::showState() {
    setState(static_cast<SHORT>(fCrispel->state()));
}

/*
 * Keeps the edited paper size, type, source and duplex settings printable together: after a change
 * the rules read them, put corrected values back and raise locks. Conflicts of duplex with type,
 * and of a tray with type or size, go through ask, which reverts the edit unless OK is pressed in
 * an OK/Cancel box, so the rules read the settings again afterwards. reset has to run before
 * evaluate, because it drops old locks and reads the offered forms and the assignment flag that
 * evaluate relies on. The tray rule and the form-to-tray rule raise the same source locks, and
 * here the tray rule's reset clears them for both.
 */
#include "ui/rules/paper_rules.h"

#include "framework/device/form_to_tray_database.h"
#include "framework/device/media.h"
#include "framework/device/tray.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "ui/sheet/installed_trays.h"
#include "ui/sheet/private_ids.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <algorithm>
#include <initializer_list>

using namespace rules;

namespace {

using printercode::formId;
using printercode::trayId;
/// Letter, Legal, Executive, A4 and B5 (JIS).
constexpr SHORT kStandardSizes[] = {formId(1), formId(6), formId(17), formId(23), formId(40)};
/// The envelopes #10, C5, DL and Monarch, and B5 (JIS). The printer's double
/// postcard (41) is no form of this printer.
constexpr SHORT kEnvelopeTraySizes[] = {formId(8), formId(13), formId(15), formId(16), formId(40)};
constexpr SHORT kEnvelopeTray = trayId(5);
/// The cassettes, which take the standard sizes and large custom ones. The
/// printer's Tray 4 is not among this printer's trays.
constexpr SHORT kSecondTray = trayId(1);
constexpr SHORT kThirdTray = trayId(3);
// With this optional sources code the second tray takes the standard sizes and no custom ones.
constexpr SHORT kOnlyStandardCode = 7;
// The formSupport answer that lets a size outside the standard list into a cassette, provided it
// is also large enough.
constexpr SHORT kCustomSize = 2;
// The id for the empty type name; the named types follow it in table order.
constexpr SHORT kAnyTypeId = 11101;
// In inches, compared with dots divided by dots per inch.
constexpr double kMinShortSide = 5.8;
constexpr double kMinLongSide = 8.2;

template <size_t N>
bool listed(const SHORT (&codes)[N], SHORT code) {
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// Matches internal type names exactly, including case.
bool isDuplexRefused(const std::string& type) {
    return oneOf(type, {"Transparency", "Labels"});
}

}  // namespace

// ---- GDuplexPaperConstraint ----

void GDuplexPaperConstraint::reset() {
    // The rule has two locks, more than the single pair GLockingConstraint manages, so it clears
    // them and the reason itself.
    context()->privateView().setValue(setting::manualDuplexReason, 0);
    clearLock(setting::manualDuplexLock);
    clearLock(setting::manualDuplexSecondLock);
}

// A printer without manual duplex hides both controls and gives no reason. Otherwise a refused
// type disables them with a reason, even when duplex is already off.
void GDuplexPaperConstraint::evaluate(const std::vector<DWORD>& changedIds, int initial) {
    GUIContext* sheet = context();
    SHORT reason = 0;
    if (valueOf(sheet, setting::manualDuplexAllowed) == 0) {
        raiseLock(setting::manualDuplexLock, privateid::kHidden);
        raiseLock(setting::manualDuplexSecondLock, privateid::kHidden);
    } else {
        // ask comes last in the condition, so the message appears just when duplex is on with a
        // refusing type after a relevant change. OK keeps the type and turns duplex off; Cancel
        // reverts the edit.
        if (triggered(changedIds, initial, {setting::duplex, setting::mediaType}) &&
            valueOf(sheet, setting::duplex) != 0 &&
            isDuplexRefused(textOf(sheet, setting::mediaType)) && ask(sheet, kDuplexWithType, Buttons::kOkCancel))
            setValue(sheet, setting::duplex, 0);
        // The type is read again because a Cancel above may have brought back one that can be
        // duplexed, and then nothing is locked.
        if (isDuplexRefused(textOf(sheet, setting::mediaType))) {
            raiseLock(setting::manualDuplexLock, privateid::kDisabled);
            raiseLock(setting::manualDuplexSecondLock, privateid::kDisabled);
            reason = kDuplexForType;
        }
    }
    // Written on both paths, so a reason from an earlier run gives way to 0.
    sheet->privateView().setValue(setting::manualDuplexReason, reason);
}

// ---- GPaperSourceConstraint ----

void GPaperSourceConstraint::reset() {
    clearLock(setting::firstSourceLock);
    clearLock(setting::otherSourceLock);
    // Raised by the back cover's check; without this it would stay up for
    // the life of the sheet.
    clearLock(setting::backCoverTrayLock);
}

// The order matters because each step reads what the one before it left. An uninstalled tray is
// replaced before its type and size are judged, and a tray moved to kTray1 for its type passes the
// size check at once.
void GPaperSourceConstraint::evaluate(const std::vector<DWORD>& changedIds, int initial) {
    checkInstalledTrays(changedIds, initial);
    checkTypeInTray(changedIds);
    checkSizeInTray(changedIds, initial);
}

void GPaperSourceConstraint::checkInstalledTrays(const std::vector<DWORD>& changedIds, int initial) {
    if (!triggered(changedIds, initial,
                   {setting::inputAccessory, setting::paperSource, setting::otherPagesPaperSource,
                    setting::envelopeFeederInstalled}))
        return;
    // No list means the installed trays are unknown, and the source is left alone. A list that is
    // present but empty contains no tray, so the source then becomes kAutoSelect.
    const std::optional<std::vector<const GTray*>> trays = installedTrays(context());
    const SHORT tray = valueOf(context(), setting::paperSource);
    if (trays && std::none_of(trays->begin(), trays->end(), [&](const GTray* item) { return item->trayId() == tray; }))
        setValue(context(), setting::paperSource, kAutoSelect);
}

bool GPaperSourceConstraint::typeRefused(SHORT tray, const std::string& type) {
    return tray == kEnvelopeTray && type == "Transparency";
}

// Takes no initial flag, unlike the other two checks: opening the sheet without a change to a tray
// or type raises no message here.
void GPaperSourceConstraint::checkTypeInTray(const std::vector<DWORD>& changedIds) {
    struct Pair {
        DWORD tray;
        DWORD type;
        DWORD lock;
    };
    static constexpr Pair kPairs[] = {
        {setting::paperSource, setting::mediaType, setting::firstSourceLock},
        {setting::otherPagesPaperSource, setting::otherPagesMediaType, setting::otherSourceLock},
        {setting::backCoverTray, setting::backCoverMediaType, setting::backCoverTrayLock}};
    // One pair is handled per call. If several changed, the first in table order wins, so the main
    // source goes before the other pages and the back cover.
    const auto chosen = std::find_if(std::begin(kPairs), std::end(kPairs), [&](const Pair& pair) {
        return isChanged(changedIds, pair.tray) || isChanged(changedIds, pair.type);
    });
    if (chosen == std::end(kPairs))
        return;
    GUIContext* sheet = context();
    const SHORT tray = valueOf(sheet, chosen->tray);
    if (tray == kTray1 || !typeRefused(tray, textOf(sheet, chosen->type)))
        return;
    // The box with OK alone makes ask revert whatever the answer. In the OK/Cancel box, OK keeps
    // the edit and leaves the correction to the code below.
    if (sheet->settingsView().changed(setting::paperSource))
        ask(sheet, kTrayForType, Buttons::kOkOnly);
    else
        ask(sheet, kTypeInTray, Buttons::kOkCancel);
    // The type is read again after the message, while tray is still the value from before it. With
    // Transparency newly chosen for the envelope tray, Cancel brings the old type back and this
    // test normally fails; OK keeps Transparency, so the tray becomes kTray1 and its control is
    // locked.
    if (typeRefused(tray, textOf(sheet, chosen->type))) {
        setValue(sheet, chosen->tray, kTray1);
        raiseLock(chosen->lock, privateid::kDisabled);
    }
}

bool GPaperSourceConstraint::largeEnough(SHORT size) {
    GSettingsView resolution = context()->settingsView();
    if (!resolution.selectComposite(setting::resolutionGroup))
        return true;
    int x = 0;
    int y = 0;
    resolution.getValue(setting::xResolution, &x);
    resolution.getValue(setting::yResolution, &y);
    // The lower resolution serves both axes, so one divisor turns both lengths into inches. At 0
    // no media is requested, which also keeps the division below from dividing by zero.
    const int r = std::min(x, y);
    const std::unique_ptr<GMedia> media =
        r > 0 ? context()->deviceView().mediaFor(size, 0, static_cast<SHORT>(r), static_cast<SHORT>(r)) : nullptr;
    if (!media)
        return true;
    const double width = static_cast<double>(media->size().x) / r;
    const double height = static_cast<double>(media->size().y) / r;
    // Comparing the shorter and the longer side makes orientation irrelevant. At 600 dpi, 3600 by
    // 5400 dots is 6 by 9 inches and passes, while 3300 by 5400 is 5.5 by 9 and fails.
    return std::min(width, height) >= kMinShortSide && std::max(width, height) >= kMinLongSide;
}

// The second tray obeys the third tray's rule unless the optional sources code restricts it to
// standard sizes. Trays without a case here, kTray1 among them in effect, since callers skip it,
// are not limited by size.
bool GPaperSourceConstraint::sizeRefused(SHORT tray, SHORT size) {
    switch (tray) {
    case kSecondTray:
        if (valueOf(context(), setting::optionalSourcesCode) == kOnlyStandardCode)
            return !listed(kStandardSizes, size);
        [[fallthrough]];
    case kThirdTray:
        return !listed(kStandardSizes, size) &&
               !(context()->formSupport(size) == kCustomSize && largeEnough(size));
    case kEnvelopeTray:
        return !listed(kEnvelopeTraySizes, size);
    default:
        return false;
    }
}

// The fit-to settings are triggers too, because printedSize answers the fit-to size while fit to
// is on.
void GPaperSourceConstraint::checkSizeInTray(const std::vector<DWORD>& changedIds, int initial) {
    if (!triggered(changedIds, initial,
                   {setting::paperSize, setting::paperSource, setting::fitToPaper, setting::fitPaperSize}))
        return;
    GUIContext* sheet = context();
    const SHORT tray = valueOf(sheet, setting::paperSource);
    if (tray == kTray1 || !sizeRefused(tray, printedSize(sheet)))
        return;
    if (sheet->settingsView().changed(setting::paperSource))
        ask(sheet, kTrayForSize, Buttons::kOkOnly);
    else
        ask(sheet, kSizeInTray, Buttons::kOkCancel);
    // The size is read again because ask may have reverted it; a size that now fits the tray needs
    // no correction.
    if (sizeRefused(tray, printedSize(sheet))) {
        setValue(sheet, setting::paperSource, kTray1);
        raiseLock(setting::firstSourceLock, privateid::kDisabled);
    }
}

// ---- GOptionalSourcesConstraint ----

void GOptionalSourcesConstraint::evaluate(const std::vector<DWORD>& changedIds, int initial) {
    // Without the optional sources setting there is nothing to copy, so the tray model code keeps
    // its value.
    if (!triggered(changedIds, initial, {setting::inputAccessory}) || !exists(context(), setting::optionalSourcesCode))
        return;
    setValue(context(), setting::trayModelSourcesCode, valueOf(context(), setting::optionalSourcesCode));
    // The sheet opens on settings the session has just derived; deriving
    // them again there would put the device's values over the user's
    // (a sheet's copies went back to one), so only a change of the
    // optional sources does.
    if (isChanged(changedIds, setting::inputAccessory))
        context()->reapplyDevice();
}

// ---- GPaperSizeConstraint ----

GPaperSizeConstraint::GPaperSizeConstraint(GUIContext* context)
    : GLockingConstraint(context, setting::paperSizeLock, setting::paperSizeReason) {}

int GPaperSizeConstraint::MediaNameCallback(unsigned long, unsigned short paperCode, const std::u16string&,
                                            unsigned long user) {
    auto* sought = reinterpret_cast<std::int32_t*>(user);
    if (!sought || static_cast<std::int32_t>(paperCode) != *sought)
        return 1;
    *sought = 0;
    return 0;
}

void GPaperSizeConstraint::reset() {
    GLockingConstraint::reset();
    // The forms are appended below, so the list of the previous loop must go first or entries
    // would pile up.
    fForms.clear();
    context()->enumerateForms(
        [&](LONG, SHORT paperCode, const std::u16string& name, void*) {
            fForms.emplace_back(paperCode, name);
            // Answering 1 continues the enumeration, as in MediaNameCallback.
            return 1;
        },
        nullptr, 1);
}

bool GPaperSizeConstraint::offered(SHORT paperCode) const {
    // Without any form the printer's list is unknown: nothing is corrected.
    if (fForms.empty())
        return true;
    // Going through WORD makes a negative code match the visitor's unsigned one: -100 becomes
    // 65436 on both sides. A match sets sought to 0.
    std::int32_t sought = static_cast<WORD>(paperCode);
    for (const auto& [code, name] : fForms)
        if (MediaNameCallback(0, static_cast<WORD>(code), name, reinterpret_cast<unsigned long>(&sought)) == 0)
            break;
    return sought == 0;
}

// Without fit to, an unoffered size is replaced and nothing is locked. With fit to at 1, an
// unoffered size may stay if large paper is allowed; otherwise the locale's paper replaces it and
// fit to goes off. The answer is 1 when fit to stays on and its target differs: size 8 with target
// 9 gives 1, size 9 with target 9 gives 0.
int GPaperSizeConstraint::check() {
    GUIContext* sheet = context();
    const SHORT fitTo = valueOf(sheet, setting::fitToPaper);
    const SHORT size = valueOf(sheet, setting::paperSize);
    if (fitTo != 1) {
        if (!offered(size)) {
            // A target of 0 is no paper: the locale's paper stands in.
            const SHORT target = valueOf(sheet, setting::fitPaperSize);
            setValue(sheet, setting::paperSize, target != 0 ? target : static_cast<SHORT>(sheet->platformCode()));
        }
        return 0;
    }
    if (valueOf(sheet, setting::largePaperAllowed) == 0 && !offered(size)) {
        setValue(sheet, setting::paperSize, static_cast<SHORT>(sheet->platformCode()));
        setValue(sheet, setting::fitToPaper, 0);
        return 0;
    }
    return valueOf(sheet, setting::fitPaperSize) != size ? 1 : 0;
}

// Runs on each call whatever changed, and never lowers the lock itself; that is left to reset.
void GPaperSizeConstraint::evaluate(const std::vector<DWORD>&, int) {
    if (check() == 1)
        lockFor(kOtherPaperSize);
}

// ---- GFormToTrayConstraint ----

SHORT GFormToTrayConstraint::typeStringId(const std::string& type) {
    // The position in this table gives the id: "Transparency" at index 4 is 11105. Inserting or
    // reordering names shifts the ids after them.
    static constexpr const char* kTypes[] = {"",         "Plain",    "Preprinted", "Letterhead",
                                             "Transparency", "Prepunched", "Labels", "Bond",
                                             "Recycled", "Color",    "Card Stock", "Rough"};
    for (size_t i = 0; i < std::size(kTypes); ++i)
        if (type == kTypes[i])
            return static_cast<SHORT>(kAnyTypeId + i);
    return 11144;
}

namespace {

// Null when the setting is missing or holds another class, so callers must test the result.
const GFormToTrayDatabase* databaseOf(GUIContext* context) {
    return dynamic_cast<const GFormToTrayDatabase*>(
        context->settingsView().findOfClass(setting::formToTrayDatabase, GFormToTrayDatabase::kClassNumber));
}

// The empty type fits any assignment and is left alone. A name outside the table is looked up as
// 11144 and cleared unless the database has that id for the size.
void clearUnassignedType(GUIContext* context, const GFormToTrayDatabase& database, SHORT size, DWORD typeId) {
    const SHORT type = GFormToTrayConstraint::typeStringId(textOf(context, typeId));
    if (type != kAnyTypeId && !database.hasFormAndType(size, type))
        setText(context, typeId, "");
}

}  // namespace

void GFormToTrayConstraint::reset() {
    const GFormToTrayDatabase* database = databaseOf(context());
    fAssignments = database && database->hasAssignments() ? 1 : 0;
}

void GFormToTrayConstraint::evaluate(const std::vector<DWORD>& changedIds, int initial) {
    GUIContext* sheet = context();
    const GFormToTrayDatabase* database = databaseOf(sheet);
    if (!fAssignments || !database)
        return;
    // While assignments exist the database decides the tray, so the sources return to kAutoSelect
    // and are locked on each call, before the trigger test that guards the paper corrections.
    setValue(sheet, setting::paperSource, kAutoSelect);
    const bool differentFirstPage = valueOf(sheet, setting::differentFirstPage) != 0;
    if (differentFirstPage) {
        setValue(sheet, setting::otherPagesPaperSource, kAutoSelect);
        raiseLock(setting::otherSourceLock, privateid::kDisabled);
    }
    raiseLock(setting::firstSourceLock, privateid::kDisabled);
    if (!triggered(changedIds, initial,
                   {setting::mediaType, setting::otherPagesMediaType, setting::paperSize, setting::fitToPaper,
                    setting::fitPaperSize, setting::differentFirstPage}))
        return;
    const SHORT size = printedSize(sheet);
    if (!database->isFormAssigned(size)) {
        // Fit to goes off as well, since printedSize would otherwise keep answering the fit-to
        // size and ignore the new paper size.
        if (valueOf(sheet, setting::fitToPaper) != 0)
            setValue(sheet, setting::fitToPaper, 0);
        setValue(sheet, setting::paperSize, database->firstAssignedFormId());
    }
    clearUnassignedType(sheet, *database, size, setting::mediaType);
    if (differentFirstPage)
        clearUnassignedType(sheet, *database, size, setting::otherPagesMediaType);
}

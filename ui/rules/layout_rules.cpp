/*
 * Keeps layout, stapling and output bin settings from contradicting each other, locking a control
 * and giving the reason when another setting rules it out. Pages per sheet, scaling, fit to paper
 * and booklet exclude one another, each through a list of checks in which the first that applies
 * supplies the reason. The stapling and bin rules also correct settings and may ask the user
 * first; they read the settings again after a question, so the order of their steps matters. The
 * pages-per-sheet rule additionally positions controls on the finishing page.
 */
#include "ui/rules/layout_rules.h"

#include "framework/device/accessory_names.h"
#include "framework/settings/setting_ids.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/private_ids.h"
#include "ui/sheet/property_page.h"
#include "ui/sheet/ui_context.h"

#include <algorithm>

using namespace rules;

namespace {

constexpr SHORT kStapleBin = 3;
constexpr SHORT kBookletBin = 4;
// The duplex value that stays behind when a booklet is turned off while duplex is on.
constexpr SHORT kSecondBinding = 2;
constexpr const char* kStapleOnLine = "@PJL SET OUTBINPROCESS =0 \r\n";
constexpr const char* kStapleOffLine = "@PJL SET OUTBINPROCESS =1 \r\n";

bool isStandardBin(SHORT bin) {
    return bin == 1 || bin == 2;
}

bool isLetterOrA4(SHORT size) {
    return size == kLetter || size == kA4;
}

bool isHeavyOrClear(const std::string& type) {
    return oneOf(type, {"Transparency", "Labels", "Card Stock"});
}

/// The checks the four layout rules share, each with its text.
LayoutCheck scaled(GUIContext* c) {
    return {valueOf(c, setting::scalingPercent) != 100, kSetScaling};
}
LayoutCheck severalPerSheet(GUIContext* c) {
    return {valueOf(c, setting::pagesPerSheet) != 1, kSetPagesPerSheet};
}
LayoutCheck bitmapFonts(GUIContext* c) {
    return {bitmapFontTest(c), kTrueTypeAsBitmaps};
}
LayoutCheck booklet(GUIContext* c) {
    return {valueOf(c, setting::booklet) != 0, kBookletOn};
}
LayoutCheck fitTo(GUIContext* c) {
    return {valueOf(c, setting::fitToPaper) == 1, kFitToOn};
}

// Puts the top of control dy dialog units below the top of anchor.
struct ControlMove {
    int control;
    int anchor;
    int dy;
};

}  // namespace

namespace rules {

// The order of the list is the priority: with scaling at 50 and booklet on, the pages-per-sheet
// rule reports kSetScaling because that check stands first. The whole list is built before the
// search, so every check runs even when the first one applies. 0 means that nothing applies.
SHORT firstReason(std::initializer_list<LayoutCheck> checks) {
    const auto found = std::find_if(checks.begin(), checks.end(), [](const LayoutCheck& c) { return c.applies; });
    return found != checks.end() ? found->reason : 0;
}

bool isBookletMaker(const std::string& accessory) {
    // The parameter has the same name as the namespace, but a name before :: is looked up only
    // among namespaces, types and templates, so both can be used here.
    return accessory == accessory::kBookletMaker;
}

}  // namespace rules

// ---- GPagesPerSheetConstraint ----

GPagesPerSheetConstraint::GPagesPerSheetConstraint(GUIContext* context, GPropertyPage* finishing)
    : GLockingConstraint(context, setting::pagesPerSheetLock, setting::pagesPerSheetReason),
      fFinishing(finishing) {}

void GPagesPerSheetConstraint::evaluate(const std::vector<DWORD>&, int) {
    GUIContext* c = context();
    lockOrClear(firstReason({scaled(c), bitmapFonts(c), booklet(c), fitTo(c)}));
    // Runs on every evaluation, whatever changed, because the offsets depend on whether a stapler
    // is installed.
    layOutFinishingPage();
}

void GPagesPerSheetConstraint::layOutFinishingPage() {
    // The rule can run without a finishing page or before its window exists; the locks are then
    // still set and only the placing is skipped.
    HWND page = fFinishing ? fFinishing->window() : nullptr;
    if (!page)
        return;
    // The order matters: a control must be placed before it serves as an anchor, since each move
    // reads its anchor's current position. With a stapler 3015 lies 18 units below 3027, which
    // puts 3019 at 34, 3040 at 46 and 3041 at 56; without one they are at 12, 28, 40 and 50.
    const ControlMove moves[] = {
        {3015, 3027, valueOf(context(), setting::staplerInstalled) == 1 ? 18 : 12},
        {3016, 3015, 0},
        {3018, 3015, 0},
        {3017, 3015, 1},
        {3019, 3015, 16},
        {3040, 3019, 12},
        {3041, 3040, 10},
    };
    // Each offset runs from the anchor's top edge: the up-down and the tip
    // share their edit box's row and the borders box sits under it, as the
    // page's template draws them; measured from the anchor's bottom edge the
    // group would stack every control below the one before and push the
    // page order out of the group box and off the page.
    for (const ControlMove& move : moves) {
        HWND control = GetDlgItem(page, move.control);
        HWND anchor = GetDlgItem(page, move.anchor);
        RECT place{};
        RECT anchorPlace{};
        // MapDialogRect scales bottom from dialog units to pixels by the page's font: with a
        // vertical base unit of 16 pixels, 12 units become 24.
        RECT gap{0, 0, 0, move.dy};
        // If a control or its anchor is missing, only this move is skipped and the loop goes on.
        if (!control || !anchor || !GetWindowRect(control, &place) || !GetWindowRect(anchor, &anchorPlace) ||
            !MapDialogRect(page, &gap))
            continue;
        // GetWindowRect answers in screen coordinates, but MoveWindow takes a child's position
        // relative to its parent's client area, hence the conversions. The left edge is the
        // control's own, so it moves only vertically.
        POINT topLeft{place.left, anchorPlace.top + gap.bottom};
        ScreenToClient(page, &topLeft);
        POINT current{place.left, place.top};
        ScreenToClient(page, &current);
        // A control already in its row is left alone, so repeated evaluations move nothing.
        if (current.y != topLeft.y)
            MoveWindow(control, topLeft.x, topLeft.y, place.right - place.left, place.bottom - place.top, FALSE);
    }
}

// ---- GScalingConstraint, GFitToConstraint ----

GScalingConstraint::GScalingConstraint(GUIContext* context)
    : GLockingConstraint(context, setting::scalingLock, setting::scalingReason) {}

void GScalingConstraint::evaluate(const std::vector<DWORD>&, int) {
    GUIContext* c = context();
    // A setting's own check is left out of its list; with scaled(c) here, any scaling but 100
    // would lock the very control needed to set it back.
    lockOrClear(firstReason({severalPerSheet(c), bitmapFonts(c), booklet(c), fitTo(c)}));
}

GFitToConstraint::GFitToConstraint(GUIContext* context)
    : GLockingConstraint(context, setting::fitToLock, setting::fitToReason) {}

void GFitToConstraint::evaluate(const std::vector<DWORD>&, int) {
    GUIContext* c = context();
    // The paper check comes last, so kAlwaysSelected is given only when no other setting supplies
    // a reason.
    lockOrClear(firstReason({severalPerSheet(c), bitmapFonts(c), booklet(c), scaled(c),
                             {paperOutsideLimits(c, 0), kAlwaysSelected}}));
}

// ---- GBookletConstraint ----

GBookletConstraint::GBookletConstraint(GUIContext* context)
    : GLockingConstraint(context, setting::bookletLock, setting::bookletReason) {}

// Raises the lock and, if a booklet was on, turns it off, so that a locked control never keeps a
// booklet active. Level 0 leaves the settings as they are.
void GBookletConstraint::lockAt(SHORT level) {
    raiseLock(lockId(), level);
    GUIContext* c = context();
    if (level == 0 || valueOf(c, setting::booklet) == 0)
        return;
    setValue(c, setting::booklet, 0);
    // Duplex off is itself one of the reasons for the lock, so it must stay off; only a duplex
    // value other than 0 is replaced by 2.
    if (valueOf(c, setting::duplex) != 0)
        setValue(c, setting::duplex, kSecondBinding);
}

void GBookletConstraint::evaluate(const std::vector<DWORD>&, int) {
    GUIContext* c = context();
    // A booklet needs both sides of the sheet, so with neither a duplex unit nor manual duplex the
    // control is hidden rather than disabled, and no reason is given.
    if (valueOf(c, setting::duplexUnitInstalled) == 0 && valueOf(c, setting::manualDuplexAllowed) == 0) {
        lockAt(privateid::kHidden);
        return;
    }
    const std::string accessory = textOf(c, setting::outputAccessory);
    // Stapling rules out a booklet only when the accessory is not the booklet maker.
    const SHORT reason = firstReason({
        {valueOf(c, setting::duplex) == 0, kDuplexOff},
        scaled(c),
        {!isBookletMaker(accessory) && valueOf(c, setting::staple) == 1, kStapleOn},
        severalPerSheet(c),
        bitmapFonts(c),
        fitTo(c),
        {!isLetterOrA4(valueOf(c, setting::paperSize)), kLetterOrA4},
    });
    if (reason) {
        lockAt(privateid::kDisabled);
        setReason(reason);
    } else {
        clearLock(lockId());
    }
    // Stacking follows the accessory and bin 4 alone, so it is written whether or not the booklet
    // control was just locked.
    const bool toBookletMaker = isBookletMaker(accessory) && valueOf(c, setting::outputBin) == kBookletBin;
    setValue(c, setting::bookletStacking, toBookletMaker ? 1 : 0);
}

// ---- GStapleConstraint ----

GStapleConstraint::GStapleConstraint(GUIContext* context)
    : GLockingConstraint(context, setting::stapleLock, setting::stapleReason) {}

void GStapleConstraint::evaluate(const std::vector<DWORD>& changedIds, int) {
    GUIContext* c = context();
    if (valueOf(c, setting::staplerInstalled) == 0) {
        raiseLock(lockId(), privateid::kHidden);
        setValue(c, setting::staple, 0);
        // Bin 3 goes with the stapler, so a job still sent there falls back to bin 1.
        if (valueOf(c, setting::outputBin) == kStapleBin)
            setValue(c, setting::outputBin, 1);
        return;
    }
    // The size and type are checked before the bin follows the stapler: a
    // bin the output-bin rule just refused for the same paper would else
    // come back, and with it that rule's question.
    SHORT reason = checkSize();
    if (reason == 0)
        reason = checkTypes();
    // Also runs after a refusal: the checks may just have set staple to 0, and unless the bin is
    // among the changed ids, bin 3 then goes back to 1 here before the control is locked.
    keepBinInStep(changedIds);
    if (reason != 0) {
        lockFor(reason);
        return;
    }
    finish();
}

// Whichever side the user changed wins. Picking bin 3 turns stapling on, and picking bin 1 while
// stapling turns it off. If the bin did not change, it follows instead: turning stapling on in bin
// 1 moves the job to bin 3, or to bin 4 with the booklet maker.
void GStapleConstraint::keepBinInStep(const std::vector<DWORD>& changedIds) {
    GUIContext* c = context();
    const SHORT bin = valueOf(c, setting::outputBin);
    const bool stapled = valueOf(c, setting::staple) == 1;
    const bool bookletMaker = isBookletMaker(textOf(c, setting::outputAccessory));
    const SHORT stapleBin = bookletMaker ? kBookletBin : kStapleBin;
    if (isChanged(changedIds, setting::outputBin)) {
        // The user picked a bin: stapling follows it.
        if (stapled && bin != stapleBin)
            setValue(c, setting::staple, 0);
        else if (!stapled && bin == kStapleBin)
            setValue(c, setting::staple, 1);
    } else if (stapled && bin != stapleBin) {
        setValue(c, setting::outputBin, stapleBin);
    } else if (!stapled && bin == kStapleBin) {
        // Only bin 3 is given up; bin 4 may stay chosen without stapling.
        setValue(c, setting::outputBin, 1);
    }
}

// Only the mailbox with stapler is limited to Letter and A4.
SHORT GStapleConstraint::checkSize() {
    GUIContext* c = context();
    const bool mailbox = textOf(c, setting::outputAccessory) == accessory::kMailboxWithStapler;
    if (!mailbox || isLetterOrA4(printedSize(c)))
        return 0;
    if (valueOf(c, setting::staple) == 1)
        ask(c, kStapleSize, Buttons::kOkCancel);
    // The answer itself is not used: the size is read again, and stapling is turned off only if
    // the paper is still unsuitable after the question.
    if (isLetterOrA4(printedSize(c)))
        return 0;
    setValue(c, setting::staple, 0);
    return kLetterOrA4;
}

SHORT GStapleConstraint::checkTypes() {
    GUIContext* c = context();
    SHORT reason = 0;
    // Stapling is read anew for each type. If both are Labels and stay so, the first round asks
    // and turns stapling off, so the second only confirms the reason without asking again.
    for (const DWORD typeId : {setting::mediaType, setting::otherPagesMediaType}) {
        if (valueOf(c, setting::staple) == 1 && isHeavyOrClear(textOf(c, typeId)))
            ask(c, kStapleType, Buttons::kOkCancel);
        if (isHeavyOrClear(textOf(c, typeId))) {
            setValue(c, setting::staple, 0);
            reason = kStapleTypeReason;
        }
    }
    return reason;
}

// Reached only when neither size nor type refuses stapling, so it can lift the lock.
void GStapleConstraint::finish() {
    GUIContext* c = context();
    const std::string accessory = textOf(c, setting::outputAccessory);
    const bool stapled = valueOf(c, setting::staple) == 1;
    if (isBookletMaker(accessory))
        setText(c, setting::extraPjlText, stapled ? kStapleOnLine : kStapleOffLine);
    if (stapled && accessory == accessory::kMailboxWithStapler) {
        // Advice only: the tip shows it while stapling stays available.
        setReason(kStapleAdvice);
    } else {
        clearLock(lockId());
        setReason(0);
    }
}

// ---- GOutputBinConstraint ----

GOutputBinConstraint::GOutputBinConstraint(GUIContext* context)
    : GLockingConstraint(context, setting::outputBinLock, setting::outputBinReason) {}

// Bins 0 to 2 take every type; the restriction covers the rest.
bool GOutputBinConstraint::typeRefused(SHORT bin, const std::string& type) {
    return (bin > 2 || bin < 0) && isHeavyOrClear(type);
}

bool GOutputBinConstraint::sizeRefused(SHORT bin, SHORT size, const std::string& accessory) {
    using printercode::formId;
    // Bins 0 to 2 take every size, and Letter, A4 and formId(6) are accepted in every bin.
    if (!(bin > 2 || bin < 0) || size == kLetter || size == formId(6) || size == kA4)
        return false;
    const bool largeOnlyRefusedBySevenBins = size == formId(17) || size == formId(21) || size == formId(22) ||
                                             size == formId(39) || size == formId(40);
    // The five forms above are refused only by the seven-bin mailbox, any remaining size by every
    // accessory. In bin 5, formId(17) is thus accepted with the eight-bin mailbox and refused with
    // the seven-bin one.
    return !largeOnlyRefusedBySevenBins || accessory == accessory::kSevenBinMailbox;
}

void GOutputBinConstraint::evaluate(const std::vector<DWORD>& changedIds, int initial) {
    GUIContext* c = context();
    const std::string accessory = textOf(c, setting::outputAccessory);
    // With no accessory or just the stacker only bins 1 and 2 are kept; a bin left over from a
    // removed accessory becomes 1.
    if (triggered(changedIds, initial, {setting::outputAccessory, setting::outputBin}) &&
        (accessory.empty() || accessory == accessory::kStacker) && !isStandardBin(valueOf(c, setting::outputBin)))
        setValue(c, setting::outputBin, 1);
    // Retention modes 1 and 3 are not kept without a hard disk. This stands before the accessory
    // test below because it applies to every accessory.
    const SHORT retention = valueOf(c, setting::jobRetentionMode);
    if (triggered(changedIds, initial, {setting::hardDiskInstalled, setting::jobRetentionMode}) &&
        valueOf(c, setting::hardDiskInstalled) == 0 && (retention == 1 || retention == 3))
        setValue(c, setting::jobRetentionMode, 0);
    if (!oneOf(accessory, {accessory::kMailboxWithStapler, accessory::kSevenBinMailbox, accessory::kEightBinMailbox,
                           accessory::kBookletMaker}))
        return;
    // Type comes before size, so a job refused on both counts gets the type reason and no question
    // about its size.
    SHORT reason = checkType(changedIds, initial);
    if (reason == 0)
        reason = checkSize(accessory);
    if (reason == 0)
        return;
    // The bin is moved before the lock is set, so the locked control shows a bin that takes the
    // paper.
    if (!isStandardBin(valueOf(c, setting::outputBin)))
        setValue(c, setting::outputBin, 1);
    lockFor(reason);
}

SHORT GOutputBinConstraint::checkType(const std::vector<DWORD>& changedIds, int initial) {
    GUIContext* c = context();
    if (triggered(changedIds, initial, {setting::mediaType, setting::outputBin}) &&
        typeRefused(valueOf(c, setting::outputBin), textOf(c, setting::mediaType)))
        ask(c, kBinForType, Buttons::kOkCancel);
    // The bin is not considered here: Labels lock the choice even in bin 1, because the other bins
    // would refuse them. The question, by contrast, is asked only if the current bin refuses the
    // type.
    return isHeavyOrClear(textOf(c, setting::mediaType)) ? kBinTypeReason : 0;
}

SHORT GOutputBinConstraint::checkSize(const std::string& accessory) {
    GUIContext* c = context();
    if (sizeRefused(valueOf(c, setting::outputBin), printedSize(c), accessory))
        ask(c, kBinForSize, Buttons::kOkCancel);
    // Tested again because the question may have changed the bin or the paper. Unlike the type, a
    // size gives a reason only while the current bin refuses it.
    return sizeRefused(valueOf(c, setting::outputBin), printedSize(c), accessory) ? kBinSizeReason : 0;
}

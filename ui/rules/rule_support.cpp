/*
 * Gives the rules their common means of reading and writing settings, asking the user and locking
 * controls. Helpers fetch the view anew on each call, so a rule sees what earlier corrections or a
 * revert left behind. Edited values go through the settings view, while reasons go to the private
 * view, where 0 stands for no reason.
 */
#include "ui/rules/rule_support.h"

#include "framework/device/media.h"
#include "framework/device/printer_instance.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "platform/user/dialogs.h"
#include "ui/sheet/message_box.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"
#include "winnt40/ui_session.h"

#include <algorithm>

namespace rules {

bool isChanged(const std::vector<DWORD>& changedIds, DWORD id) {
    return std::find(changedIds.begin(), changedIds.end(), id) != changedIds.end();
}

// A nonzero initial counts as a trigger whatever the list holds, so an opening sheet is checked in
// full.
bool triggered(const std::vector<DWORD>& changedIds, int initial, std::initializer_list<DWORD> triggers) {
    return initial != 0 ||
           std::any_of(triggers.begin(), triggers.end(), [&](DWORD id) { return isChanged(changedIds, id); });
}

// The value is narrowed to 16 bits, so 40000 comes back as -25536. Code comparing such values with
// unsigned ones must convert them first, as the paper size rule does.
SHORT valueOf(GUIContext* context, DWORD id) {
    int value = 0;
    context->settingsView().getValue(id, &value);
    return static_cast<SHORT>(value);
}

std::string textOf(GUIContext* context, DWORD id) {
    std::string text;
    context->settingsView().getString(id, text);
    return text;
}

bool exists(GUIContext* context, DWORD id) {
    return context->settingsView().exists(id) != 0;
}

void setValue(GUIContext* context, DWORD id, SHORT value) {
    context->settingsView().setValue(id, value);
}

void setText(GUIContext* context, DWORD id, const std::string& text) {
    context->settingsView().setString(id, text);
}

// The inner read selects which setting the outer one returns. With paper size 1 and fit-to size 9,
// the answer is 9 while fit to is nonzero and 1 otherwise.
SHORT printedSize(GUIContext* context) {
    return valueOf(context, valueOf(context, setting::fitToPaper) != 0 ? setting::fitPaperSize : setting::paperSize);
}

bool oneOf(const std::string& text, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return text == name; });
}

// Whenever the answer is false the edits have been reverted, so callers must not rely on values
// they read before the call.
bool ask(GUIContext* context, WORD textId, Buttons buttons) {
    std::u16string text;
    std::u16string caption;
    loadString(textId, text);
    loadString(kCaption, caption);
    const UINT type = MB_ICONINFORMATION | (buttons == Buttons::kOkOnly ? MB_OK : MB_OKCANCEL);
    const int answer = messageBox(context->activeWindow(), text.c_str(), caption.c_str(), type);
    // A box with OK alone never counts as accepted: it just informs, and the edit is reverted
    // after it.
    const bool accepted = buttons == Buttons::kOkCancel && answer == IDOK;
    if (!accepted)
        context->revertAll();
    return accepted;
}

// Walks from the printer to its capability set, and a missing link at any step answers false.
// Callers then apply the stricter rules for printers that do not draw these fonts.
bool printerDrawsBitmapFonts(GUIContext* context) {
    const GPrinterInstance* printer = context->printerUIObject();
    const MPersistent* configuration = printer ? printer->configuration() : nullptr;
    const MPersistent* group = configuration ? configuration->findById(setting::capabilitiesGroup) : nullptr;
    const MPersistent* set = group ? group->findById(setting::pageScalingCapabilities) : nullptr;
    const auto* capabilities = dynamic_cast<const GCapabilities*>(set);
    return capabilities && capabilities->isSet(0);
}

// The option is tested first, which spares the walk through the configuration when it is off.
bool bitmapFontTest(GUIContext* context) {
    return valueOf(context, setting::trueTypeAsBitmaps) != 0 && !printerDrawsBitmapFonts(context);
}

}  // namespace rules

void GLockingConstraint::reset() {
    setReason(0);
    clearLock(fLockId);
}

void GLockingConstraint::setReason(SHORT reason) {
    context()->privateView().setValue(fReasonId, reason);
}

void GLockingConstraint::lockFor(SHORT reason, SHORT level) {
    raiseLock(fLockId, level);
    setReason(reason);
}

// reset is virtual, so with reason 0 a derived class's override runs as well, including any lists
// it reloads.
void GLockingConstraint::lockOrClear(SHORT reason) {
    if (reason)
        lockFor(reason);
    else
        reset();
}

namespace rules {

namespace {

constexpr SHORT kLargestPaper = 17384;
constexpr SHORT kSmallestPaper = 17385;

}  // namespace

bool paperOutsideLimits(GUIContext* context, SHORT code) {
    GSettingsView resolution = context->settingsView();
    int x = 0;
    int y = 0;
    if (resolution.selectComposite(setting::resolutionGroup)) {
        resolution.getValue(setting::xResolution, &x);
        resolution.getValue(setting::yResolution, &y);
    }
    // One resolution and one orientation serve all three media, which makes their dot sizes
    // directly comparable.
    const auto r = static_cast<SHORT>(std::min(x, y));
    const SHORT orientation = valueOf(context, setting::orientation);
    // Code 0 stands for the paper size currently set.
    const SHORT paper = code != 0 ? code : valueOf(context, setting::paperSize);
    const GSettingsView device = context->deviceView();
    const auto media = device.mediaFor(paper, orientation, r, r);
    const auto largest = device.mediaFor(kLargestPaper, orientation, r, r);
    const auto smallest = device.mediaFor(kSmallestPaper, orientation, r, r);
    // If the paper or either limit has no media, nothing can be compared and the paper counts as
    // within the limits.
    if (!media || !largest || !smallest)
        return false;
    const GShortPair size = media->size();
    // One side out of range is enough, and a size equal to a limit is still inside: with a largest
    // width of 7200 dots, 7200 passes and 7201 does not.
    return largest->size().x < size.x || largest->size().y < size.y || size.x < smallest->size().x ||
           size.y < smallest->size().y;
}

}  // namespace rules

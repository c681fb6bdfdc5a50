/*
 * Keeps the watermark list of the settings and a detached copy of one record for editing.
 * beginEdit copies the selected record, the setters change the copy, and commitCurrent adds it to
 * the list and selects it by name, which is the key throughout. The models of one sheet share the
 * copy and its edit state: 0 for no watermark, 1 for a record just begun, 2 for a new one with
 * typed text, 3 for an unchanged stored one, 4 for a changed one. commitCurrent does nothing in
 * states 0 and 3.
 */
#include "ui/pages/wm_list_feature.h"

#include "framework/core/persistent.h"
#include "framework/services/os_factory.h"
#include "framework/services/os_version.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "ui/pages/wm_default_list.h"
#include "ui/pages/wm_names.h"
#include "ui/sheet/file_version_info.h"
#include "ui/sheet/private_ids.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <string>

namespace {

constexpr SHORT kNoWatermark = 2;
constexpr WORD kWmListFeatureNoneText = 11060;
constexpr WORD kNumberSign = 11072;
constexpr WORD kListFull = 11081;

struct Builtin {
    WORD text;
    SHORT number;
};
// The numbers have to agree with the default list's table, where 11075 is also 2 and 11076 also 3.
constexpr Builtin kBuiltins[] = {{11074, 1}, {11075, 2}, {11076, 3}};
constexpr SHORT kOtherBuiltin = 999;

// State 4 is left out because a changed record replaces a stored one and does not lengthen the
// list.
bool wmListFeatureIsPending(SHORT state) {
    return state == 1 || state == 2;
}

WORD resourceCodePage() {
    return GFileVersionInfo(resourceModule()).codePage();
}

// Without a factory the answer is 0, which makes the default list use the faces for families other
// than 2.
int osFamily() {
    GOSFactory* factory = GOSFactory::instance();
    return factory ? GOSVersion::family(factory->osVersion().platformCode) : 0;
}

}  // namespace

std::string wmString(WORD id) {
    std::u16string wide;
    std::string narrow;
    if (loadString(id, wide) > 0)
        toNarrowString(wide, narrow);
    return narrow;
}

GWMListFeature::GWMListFeature(GUIContext* context)
    : GFeature(context), fState(&context->registry().record<GWMListState>()) {
    // Counts the models sharing the state, so the copy under edit outlives the first of them to
    // go.
    ++fState->useCount;
}

GWMListFeature::~GWMListFeature() {
    if (--fState->useCount <= 0) {
        fState->useCount = 0;
        dropCurrent();
        fState->editState = 0;
    }
}

// A stored value that is no composite counts as no list, so callers need to test only for null.
MPersistent* GWMListFeature::list() const {
    MPersistent* found = context()->watermarkList();
    return found && found->asComposite() ? found : nullptr;
}

// ---- editing ----

int GWMListFeature::beginEdit() {
    dropCurrent();
    MPersistent* records = list();
    if (!records) {
        fState->editState = 0;
        return 1;
    }
    // Both calls come before the lookup, so that the fallback to the empty name below has a record
    // to find.
    buildDefaults(*records);
    ensureUnnamedRecord(*records);
    const std::string name = selectedName();
    const MPersistent* found = findByName(name);
    if (!found) {
        selectByName("");
        found = findByName("");
    }
    // Edits go to a deep copy, so leaving the dialog without OK needs no undoing in the list.
    fState->current.reset(found ? found->deepCopy() : nullptr);
    fState->editState = found && !name.empty() ? 3 : 0;
    return 1;
}

// Stores the copy as a list entry, at the end even when it replaces an older record. A copy
// without a name is refused, since the empty name means no watermark.
void GWMListFeature::commitCurrent() {
    const SHORT state = fState->editState;
    if (state == 0 || state == 3 || !current() || name().empty() || !list())
        return;
    // The list takes over the edited object itself, so a second copy is made first and becomes the
    // one under edit; later changes then do not reach the stored record.
    std::unique_ptr<MPersistent> copy(current()->deepCopy());
    // Read before removeSelected, which selects no watermark and so overwrites the mode. A mode of
    // 1 goes to 2 there, to 0 in selectByName, and is set back to 1 at the end.
    int mode = 0;
    context()->settingsView().getValue(setting::watermarkMode, &mode);
    if (state == 4)
        removeSelected();
    markChanged();
    // The copy joins the settings: what was recorded against it as a private
    // copy must not be put back into it once the list owns it.
    context()->forgetRecordsIn(current());
    list()->add(fState->current.release());
    fState->current = std::move(copy);
    const std::string committed = name();
    selectByName(committed);
    // Replacing the selected record keeps "first page only".
    if (state == 4 && mode != kNoWatermark)
        context()->settingsView().setValue(setting::watermarkMode, static_cast<SHORT>(mode));
    fState->editState = 3;
}

// Deletes the stored record in states 3 and 4 only. A new record has no entry yet, so for it only
// the selection is cleared.
void GWMListFeature::removeSelected() {
    const SHORT state = fState->editState;
    if (state == 3 || state == 4) {
        const std::string name = selectedName();
        // The unnamed record stands for no watermark and must stay in the list.
        if (name.empty())
            return;
        MPersistent* records = list();
        MPersistent* found = findByName(name);
        if (records && found) {
            markChanged();
            // Done while the record still exists, since removal may delete it.
            context()->forgetRecordsIn(found);
            deleteIfUnheld(records->remove(found));
        }
    }
    selectByName("");
}

// " (none)" stands for no watermark in the lists; the selection itself holds
// the empty name for it, which is what the printing side looks for.
void GWMListFeature::selectByName(const std::string& name) {
    GSettingsView view = context()->settingsView();
    const bool none = name.empty() || name == wmString(kWmListFeatureNoneText);
    int mode = 0;
    view.getValue(setting::watermarkMode, &mode);
    // Keeps mode and selection in step: no watermark sets mode 2, and a real name lifts 2 to 0 but
    // leaves another mode as it is.
    if (none)
        view.setValue(setting::watermarkMode, kNoWatermark);
    else if (mode == kNoWatermark)
        view.setValue(setting::watermarkMode, 0);
    setBuiltinNumber(name);
    view.setString(setting::watermarkSelection, none ? std::string() : name);
}

// Stores 0 for no watermark, 1 to 3 for a name equal to a built-in text of the resource module,
// and 999 for a name that matches none of them.
void GWMListFeature::setBuiltinNumber(const std::string& name) {
    SHORT number = kOtherBuiltin;
    if (name.empty() || name == wmString(kWmListFeatureNoneText))
        number = 0;
    for (const Builtin& builtin : kBuiltins)
        if (name == wmString(builtin.text))
            number = builtin.number;
    context()->settingsView().setValue(setting::watermarkNumber, number);
}

// Derives the name from the message text. If "Draft" is taken, the number sign and 2 are appended,
// then 3 and so on until a name is free. An empty text gives an empty name, which commitCurrent
// refuses.
std::string GWMListFeature::makeUniqueName() {
    const std::string base = text();
    if (base.empty())
        return {};
    // A changed record still has its old entry in the list, which would block its own name. When
    // the text is again the stored one, the old name is kept instead of a numbered one.
    if (fState->editState == 4) {
        MPersistent* selected = findByName(selectedName());
        std::string selectedText;
        if (selected && GSettingsView(selected, context(), true).getString(setting::watermarkText, selectedText) &&
            selectedText == base)
            return selectedName();
    }
    const std::string sign = wmString(kNumberSign);
    std::string candidate = base;
    // Each record blocks one candidate at most, so the walk ends.
    for (int number = 2; findByName(candidate) && number <= recordCount() + 2; ++number)
        candidate = base + sign + std::to_string(number);
    return candidate;
}

// Leaves the edit state to the caller, which sets 1 beforehand. Without a copy under edit it does
// nothing.
void GWMListFeature::startNew(const std::string& newText) {
    if (!current())
        return;
    setText(newText);
    setName();
}

// ---- the current record ----

GSettingsView GWMListFeature::recordView() const {
    return GSettingsView(current(), context(), false);
}

// Every place here that adds to the list or removes from it calls this first; keep that order in
// new code.
void GWMListFeature::markChanged() {
    if (MPersistent* records = list())
        context()->recordChange(*records, nullptr);
}

// Moving 3 to 4 is what makes commitCurrent store the change. In states 1 and 2 the record is to
// be added anyway, and in 0 the change stays in the copy.
void GWMListFeature::changeValue(DWORD id, SHORT value) {
    if (!current())
        return;
    recordView().setValue(id, value);
    if (fState->editState == 3)
        fState->editState = 4;
}

void GWMListFeature::setName() {
    if (current())
        recordView().setString(setting::watermarkName, makeUniqueName());
}

// Does not touch the edit state; the text handler of the list binder moves it after setting text
// and name.
void GWMListFeature::setText(const std::string& newText) {
    if (current())
        recordView().replace(setting::watermarkText,
                             GStringAttribute(RWCString(newText.c_str(), newText.size()), setting::watermarkText));
}

void GWMListFeature::setFace(const std::string& face) {
    if (!current())
        return;
    recordView().setString(setting::watermarkFace, face);
    if (fState->editState == 3)
        fState->editState = 4;
}

// Does not mark the record as changed by itself, so it relies on the setFace call made along with
// it.
void GWMListFeature::setCharset(SHORT characterSet) {
    if (current())
        recordView().replace(setting::watermarkCharSet, GValueAttribute(characterSet, setting::watermarkCharSet));
}

// Styles, shades and colours arrive as string identifiers, and wmname translates them to the
// stored numbers; the getters translate back.
void GWMListFeature::setStyle(WORD styleName) {
    changeValue(setting::watermarkStyle, wmname::styleBits(styleName));
}

// Answers 0 when there is no copy or when the record has no font size entry, so a size is never
// added to a record that lacks one.
int GWMListFeature::setSize(SHORT newSize) {
    if (!current() || !recordView().findValue(setting::watermarkFontSize))
        return 0;
    changeValue(setting::watermarkFontSize, newSize);
    return 1;
}

void GWMListFeature::setOrientation(SHORT mode) {
    changeValue(setting::watermarkAngleMode, mode);
}

void GWMListFeature::setAngle(SHORT degrees) {
    changeValue(setting::watermarkAngle, degrees);
}

void GWMListFeature::setShade(WORD shadeName) {
    changeValue(setting::watermarkShade, wmname::shadeLevel(shadeName));
}

void GWMListFeature::setColor(WORD colourName) {
    const std::array<SHORT, 3> bytes = wmname::colourBytes(colourName);
    changeValue(setting::watermarkRed, bytes[0]);
    changeValue(setting::watermarkGreen, bytes[1]);
    changeValue(setting::watermarkBlue, bytes[2]);
}

namespace {

std::string wmListFeatureStringOf(const GSettingsView& view, DWORD id) {
    std::string out;
    view.getString(id, out);
    return out;
}

SHORT wmListFeatureValueOf(const GSettingsView& view, DWORD id, int fallback) {
    int out = fallback;
    // A failed read may have altered out, so the fallback is set again.
    if (!view.getValue(id, &out))
        out = fallback;
    return static_cast<SHORT>(out);
}

}  // namespace

std::string GWMListFeature::name() const {
    return wmListFeatureStringOf(recordView(), setting::watermarkName);
}

std::string GWMListFeature::text() const {
    return wmListFeatureStringOf(recordView(), setting::watermarkText);
}

std::string GWMListFeature::face() const {
    return wmListFeatureStringOf(recordView(), setting::watermarkFace);
}

SHORT GWMListFeature::charset() const {
    return wmListFeatureValueOf(recordView(), setting::watermarkCharSet, 1);
}

WORD GWMListFeature::styleName() const {
    return wmname::styleName(wmListFeatureValueOf(recordView(), setting::watermarkStyle, 0));
}

SHORT GWMListFeature::size() const {
    return wmListFeatureValueOf(recordView(), setting::watermarkFontSize, 0);
}

SHORT GWMListFeature::orientation() const {
    return wmListFeatureValueOf(recordView(), setting::watermarkAngleMode, 0);
}

SHORT GWMListFeature::angle() const {
    return wmListFeatureValueOf(recordView(), setting::watermarkAngle, 0);
}

WORD GWMListFeature::shadeName() const {
    // The fallback of 224 is the same shade buildDefaults uses when the settings name none.
    return wmname::shadeName(wmListFeatureValueOf(recordView(), setting::watermarkShade, 224));
}

WORD GWMListFeature::colorName() const {
    const GSettingsView view = recordView();
    return wmname::colourName(wmListFeatureValueOf(view, setting::watermarkRed, 0), wmListFeatureValueOf(view, setting::watermarkGreen, 0),
                              wmListFeatureValueOf(view, setting::watermarkBlue, 0));
}

// ---- the list and the device ----

MPersistent* GWMListFeature::findByName(const std::string& wanted) const {
    // The first record with exactly this name wins, and an empty name finds the one for no
    // watermark. The pointer belongs to the list and must not be used after that record is
    // removed.
    const MPersistent* records = list();
    const auto entries = records ? records->createIterator() : nullptr;
    while (entries && entries->advance()) {
        MPersistent* record = entries->current();
        std::string recordName;
        if (record && GSettingsView(record, context(), true).getString(setting::watermarkName, recordName) &&
            recordName == wanted)
            return record;
    }
    return nullptr;
}

int GWMListFeature::recordCount() const {
    const MPersistent* records = list();
    return records ? static_cast<int>(records->entries()) : 0;
}

std::string GWMListFeature::selectedName() const {
    return wmListFeatureStringOf(context()->settingsView(), setting::watermarkSelection);
}

SHORT GWMListFeature::sizeMinimum() const {
    SHORT out = 0;
    context()->deviceView().rangeMinimum(setting::watermarkFontSizeRange, &out);
    return out;
}

SHORT GWMListFeature::sizeMaximum() const {
    SHORT out = 0;
    context()->deviceView().rangeMaximum(setting::watermarkFontSizeRange, &out);
    return out;
}

int GWMListFeature::colorAllowed() const {
    int allowed = 0;
    context()->deviceView().getValue(setting::deviceColorKind, &allowed);
    // Only a value of exactly 1 counts as colour; any other answers 0.
    return allowed == 1 ? 1 : 0;
}

int GWMListFeature::canChange() {
    return lockLevel(static_cast<int>(setting::permissionLock)) == 0 ? 1 : 0;
}

// Answers 1 when the list is full, counting a new record before it is stored. With a limit of 20,
// 19 stored records plus one in state 2 lock the New button, while 19 and a changed one in state 4
// do not. The unnamed record counts too.
int GWMListFeature::updateNewLock() {
    const int count = recordCount() + (wmListFeatureIsPending(fState->editState) ? 1 : 0);
    GSettingsView locks = context()->privateView();
    if (count < fState->limit) {
        locks.setValue(setting::newWatermarkLock, privateid::kHidden);
        return 0;
    }
    locks.setValue(setting::newWatermarkReason, static_cast<SHORT>(kListFull));
    locks.setValue(setting::newWatermarkLock, privateid::kDisabled);
    return 1;
}

// ---- what changed in this pass ----

int GWMListFeature::listChanged() const {
    return context()->wasChanged(setting::watermarkList);
}

int GWMListFeature::selectionChanged() const {
    return context()->wasChanged(setting::watermarkSelection);
}

int GWMListFeature::nameChanged() const {
    return context()->wasChanged(setting::watermarkName);
}

// The selection is among these because another record changes every value shown. Name and text are
// not, so typing a message alone does not make the other groups refresh.
int GWMListFeature::recordChanged() const {
    for (const DWORD id :
         {setting::watermarkSelection, setting::watermarkFace, setting::watermarkStyle, setting::watermarkSpare389,
          setting::watermarkFontSize, setting::watermarkAngleMode, setting::watermarkAngle, setting::watermarkShade,
          setting::watermarkRed, setting::watermarkGreen, setting::watermarkBlue})
        if (context()->wasChanged(id))
            return 1;
    return 0;
}

void GWMListFeature::setEditState(SHORT state) {
    if (state >= 0 && state <= 4)
        fState->editState = state;
}

void GWMListFeature::dropCurrent() {
    if (!fState->current)
        return;
    // Must come before the reset, while the recorded changes still refer to a live object.
    context()->forgetRecordsIn(fState->current.get());
    fState->current.reset();
}

void GWMListFeature::buildDefaults(MPersistent& records) {
    // Tested here as well as in buildDefaultList, so that a list left as it is does not get marked
    // as changed.
    if (records.entries() > 0)
        return;
    SHORT grey = 224;
    int stored = 0;
    if (context()->settingsView().getValue(setting::defaultWatermarkShade, &stored))
        grey = static_cast<SHORT>(stored);
    markChanged();
    buildDefaultList(records, resourceCodePage(), osFamily(), grey);
}

// Every list the editor makes has a record for "no watermark", which it can
// neither rename nor delete; a list stored elsewhere may lack it.
void GWMListFeature::ensureUnnamedRecord(MPersistent& records) {
    if (findByName(""))
        return;
    // Builds a full default list aside and takes only its first entry, the unnamed one. That list
    // dies on return, so the entry is copied before it is added.
    GAttributeComposite defaults(setting::watermarkList);
    buildDefaultList(defaults, resourceCodePage(), osFamily(), 224);
    const auto entries = defaults.createIterator();
    if (!entries->advance() || !entries->current())
        return;
    markChanged();
    records.add(entries->current()->deepCopy());
}

/*
 * Offers the media types in a list and stores the chosen one by name and by code. Built-in types
 * come from a fixed table and further ones from the context's media type list, numbered upward
 * from kFirstExtraType. fill() drops those the form-to-tray database does not pair with the
 * current paper, and showValue() then selects the stored name. onCommand() passes the selected
 * text and number to setType(), which picks the settings to write by the selected page tab.
 */
#include "ui/pages/media_type.h"

#include "framework/device/form_to_tray_database.h"
#include "framework/device/media_type_names.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "platform/user/control_messages.h"
#include "platform/win32/code_pages.h"
#include "ui/sheet/message_box.h"
#include "ui/sheet/paper_availability.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <vector>

namespace {

// The string id does triple duty: it loads the visible text, serves as item data in the list and
// is the type looked up in the form-to-tray database. The internal name is what the settings
// store.
struct MediaType {
    SHORT stringId;
    const char* internalName;
};

// In string-id order, the order of the list; each code is the settings'
// (framework/device/media_type_names.h).
constexpr MediaType kTypes[] = {
    {11102, "Plain"}, {11105, "Transparency"}, {11107, "Labels"},   {11108, "Bond"},  {11111, "Card Stock"},
    {11112, "Rough"}, {11119, "Heavy"},        {11120, "Envelope"}, {11132, "Thin"},
};

constexpr SHORT kPlain = 11102;
/// Types that switch the printer to a mode other media suffer from.
constexpr SHORT kWarnedTypes[] = {11107, 11108, 11111, 11112, 11119};
constexpr WORD kMediaTypeWarningCaption = 7073;
constexpr WORD kWarningText = 7074;
constexpr WORD kWarningMore = 7075;

// A missing list gives an empty result, and entries that are not strings are skipped. Reading
// stops at kMaxExtraTypes, which bounds the numbers fill() hands out.
std::vector<std::string> extraTypes(GUIContext* context) {
    std::vector<std::string> names;
    const MPersistent* list = context->mediaTypeList();
    const auto entries = list ? list->createIterator() : nullptr;
    while (entries && entries->advance() && names.size() < GMediaTypeFeature::kMaxExtraTypes)
        if (const auto* text = dynamic_cast<const GStringAttribute*>(entries->current()))
            names.emplace_back(text->value().view());
    return names;
}

// Null means that no assignments restrict the list, and fill() then offers every type.
const GFormToTrayDatabase* assignments(GUIContext* context) {
    if (noFormTrayAssignments(context))
        return nullptr;
    return dynamic_cast<const GFormToTrayDatabase*>(
        context->settingsView().findOfClass(setting::formToTrayDatabase, 1012));
}

}  // namespace

// An empty name counts as plain. Any unknown name gives kFirstExtraType, so for reported types the
// answer says merely that the type is not built in, not which one it is.
SHORT GMediaTypeFeature::typeStringId(const std::string& name) {
    if (name.empty())
        return kPlain;
    for (const MediaType& type : kTypes)
        if (name == type.internalName)
            return type.stringId;
    return kFirstExtraType;
}

// An id outside the table falls back to "Plain"; setType() checks isBuiltinType() first so that a
// reported type keeps its name.
std::string GMediaTypeFeature::internalTypeName(SHORT stringId) {
    for (const MediaType& type : kTypes)
        if (type.stringId == stringId)
            return type.internalName;
    return "Plain";
}

SHORT GMediaTypeFeature::mediaCode(const std::string& name) {
    return mediatype::codeOf(name);
}

int GMediaTypeFeature::isBuiltinType(SHORT stringId) {
    for (const MediaType& type : kTypes)
        if (type.stringId == stringId)
            return 1;
    return 0;
}

std::string GMediaTypeFeature::currentName() {
    GUIContext* owner = context();
    if (!owner)
        return {};
    const GSettingsView view = owner->settingsView();
    int tab = 0;
    view.getValue(setting::selectedPageTab, &tab);
    std::string name;
    // Tab 0 reads the first setting and any other tab the one for the other pages, matching where
    // setType() writes.
    view.getString(tab != 0 ? setting::otherPagesMediaType : setting::mediaType, name);
    return name;
}

void GMediaTypeFeature::setType(const std::string& text, SHORT stringId) {
    GUIContext* owner = context();
    if (!owner)
        return;
    // A type the printer reported is stored by its own name.
    const std::string name = isBuiltinType(stringId) ? internalTypeName(stringId) : text;
    GSettingsView view = owner->settingsView();
    int tab = 0;
    int different = 0;
    view.getValue(setting::selectedPageTab, &tab);
    view.getValue(setting::differentFirstPage, &different);
    if (tab == 0) {
        view.setString(setting::mediaType, name);
        // Unless the first page differs, both settings are kept equal. A choice made on another
        // tab leaves the first page's type alone.
        if (different == 0)
            view.setString(setting::otherPagesMediaType, name);
    } else {
        view.setString(setting::otherPagesMediaType, name);
    }
    // Looks at the list number, not the name. Choosing 11107 stores "Labels" and shows the
    // message; 11102 shows none. The type names are already written by then, while the code is
    // written after the user closes the box.
    for (const SHORT warned : kWarnedTypes)
        if (warned == stringId) {
            std::u16string message, more, caption;
            loadString(kWarningText, message);
            loadString(kWarningMore, more);
            loadString(kMediaTypeWarningCaption, caption);
            messageBox(owner->activeWindow(), (message + more).c_str(), caption.c_str(), MB_ICONINFORMATION);
        }
    view.setValue(setting::mediaTypeCode, mediaCode(name));
}

GMediaTypeWrapper::GMediaTypeWrapper(std::unique_ptr<GMediaTypeFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fType(static_cast<GMediaTypeFeature*>(GWrapper::model())) {}

void GMediaTypeWrapper::initialize() {
    fList.bind(window(), controlId(0));
}

void GMediaTypeWrapper::fill() {
    fList.clear();
    GUIContext* context = fType->context();
    if (!context)
        return;
    const GFormToTrayDatabase* database = assignments(context);
    int form = 0;
    int fitTo = 0;
    context->settingsView().getValue(setting::fitToPaper, &fitTo);
    // With fitting on the sheet fed is the target paper, so trays are matched against that form.
    context->settingsView().getValue(fitTo ? setting::fitPaperSize : setting::paperSize, &form);
    const auto offered = [&](SHORT stringId) {
        return !database || database->hasFormAndType(static_cast<SHORT>(form), stringId);
    };
    for (const MediaType& type : kTypes) {
        std::u16string text;
        // A type whose text cannot be loaded is left out rather than listed blank.
        if (loadString(static_cast<WORD>(type.stringId), text) && offered(type.stringId))
            fList.addItem(text, type.stringId);
    }
    SHORT data = GMediaTypeFeature::kFirstExtraType;
    for (const std::string& name : extraTypes(context)) {
        if (offered(data))
            fList.addItem(widenText(name, CP_ACP), data);
        // Counts up even when the type is not offered, so a number stays tied to the position in
        // extraTypes(). The second reported type is kFirstExtraType + 1 whether or not the first
        // is listed.
        ++data;
    }
}

// The paper size matters only when assignments filter the list; otherwise a new paper offers the
// same types.
bool GMediaTypeWrapper::mustRefresh() {
    GUIContext* context = fType->context();
    if (!context)
        return false;
    const GSettingsView view = context->settingsView();
    return view.changed(setting::selectedPageTab) || view.changed(setting::mediaType) ||
           view.changed(setting::otherPagesMediaType) || view.changed(setting::differentFirstPage) ||
           view.changed(setting::reportedMediaNames) || (assignments(context) && view.changed(setting::paperSize));
}

void GMediaTypeWrapper::showValue(int force) {
    if (!force && !mustRefresh())
        return;
    // Must come before selecting, since fill() empties the list.
    fill();
    const std::string name = fType->currentName();
    const SHORT stringId = GMediaTypeFeature::typeStringId(name);
    if (GMediaTypeFeature::isBuiltinType(stringId)) {
        // Built-in types are found by number because their visible text may differ from the stored
        // name. Reported types are listed under their own name and found by text; if that fails,
        // the selection is cleared.
        fList.selectByData(stringId);
    } else if (fList.selectByText(name) < 0) {
        fList.select(-1);
    }
}

void GMediaTypeWrapper::onCommand() {
    std::string text;
    fList.selectedText(text);
    const LPARAM data = fList.selectedData();
    // With nothing selected the data is negative and the settings stay as they are.
    if (data >= 0)
        fType->setType(text, static_cast<SHORT>(data));
}

LRESULT GMediaTypeWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Commands other than a changed selection, such as opening the list, stop here and do not
    // reach the base class.
    if (message == WM_COMMAND && HIWORD(wParam) != CBN_SELCHANGE)
        return 0;
    return GWrapper::handleMessage(message, wParam, lParam);
}

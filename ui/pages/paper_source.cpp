/*
 * Lets the user choose a tray or a media type as paper source for the page tab that is selected.
 * Trays and types share one list and one number space, so the item data goes unchanged from
 * `onCommand` to the model's `setValue`, which tells them apart by range and writes the settings
 * of the current tab. Reading follows the same tab: `showValue` refills the list and selects what
 * `value` answers. The selected tab is therefore state that reading, writing and locking all
 * depend on.
 */
#include "ui/pages/paper_source.h"

#include "framework/device/tray.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "platform/user/control_messages.h"
#include "platform/win32/code_pages.h"
#include "ui/pages/media_type.h"
#include "ui/sheet/installed_trays.h"
#include "ui/sheet/paper_availability.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/timed_modal_dialog.h"
#include "ui/sheet/ui_context.h"
#include "winnt40/display_string_loader.h"

namespace {

// Type items and tray numbers must not overlap, as the range alone decides how a choice is stored.
// The offered types, 11102 to 11112, are a part of the accepted ones, 11101 to 11143.
constexpr SHORT kFirstTypeItem = 11101;
constexpr SHORT kLastTypeItem = 11143;
constexpr SHORT kFirstOfferedType = 11102;
constexpr SHORT kLastOfferedType = 11112;
constexpr SHORT kFirstTray = 1;
constexpr SHORT kLastTray = 47;

enum PaperSourceControl { kPaperSourceList, kPaperSourceLabel };

}  // namespace

GPaperSourceFeature::GPaperSourceFeature(GUIContext* context) : GSettingFeature(context, setting::paperSource) {}

// The tray's own display name comes first; the map from tray id to string resource is consulted
// only when that is empty. Without a match the name stays empty.
std::u16string GPaperSourceFeature::trayName(const GTray& tray) {
    std::u16string name = GDisplayStringLoader(resourceModule()).text(tray.displayName());
    const GResourceMappingList* map = context()->osTrayMap();
    if (const GResourceMapping* mapping = name.empty() && map ? map->findByItemId(tray.trayId()) : nullptr)
        loadString(static_cast<WORD>(mapping->resourceId()), name);
    return name;
}

// Appends without clearing, so callers pass empty vectors. Codes and names grow in step, which
// `fill` relies on when it uses one index for both; without a tray list neither is touched.
void GPaperSourceFeature::trayList(std::vector<SHORT>& codes, std::vector<std::u16string>* names) {
    const std::optional<std::vector<const GTray*>> trays = installedTrays(context());
    if (!trays)
        return;
    for (const GTray* tray : *trays) {
        codes.push_back(tray->trayId());
        if (names)
            names->push_back(trayName(*tray));
    }
}

// Reading can write: on tab 2 with back cover mode 1 the cover's tray is first brought in line
// with the first page's source. With source 3 and cover tray 5, the cover tray becomes 3 and 3 is
// answered.
SHORT GPaperSourceFeature::value() {
    const int tab = read(setting::selectedPageTab, 0);
    if (tab == 1)
        return static_cast<SHORT>(read(setting::otherPagesPaperSource, 0));
    if (tab == 2) {
        const int first = read(setting::paperSource, 0);
        if (read(setting::backCover, 0) == 1 && read(setting::backCoverTray, 0) != first)
            write(setting::backCoverTray, first);
        return static_cast<SHORT>(read(setting::backCoverTray, 0));
    }
    return static_cast<SHORT>(read(setting::paperSource, 0));
}

// Tabs 0 and 1 each follow their own lock. The back cover can be changed only in mode 2 and only
// without form-to-tray assignments.
int GPaperSourceFeature::state() {
    const int tab = read(setting::selectedPageTab, 0);
    if (tab == 0)
        return lockLevel(static_cast<int>(setting::firstSourceLock));
    if (tab == 1)
        return lockLevel(static_cast<int>(setting::otherSourceLock));
    if (tab == 2 && read(setting::backCover, 0) == 2)
        return noFormTrayAssignments(context()) ? kShown : kDisabled;
    return kDisabled;
}

void GPaperSourceFeature::writeType(SHORT stringId, int tab, int different) {
    // The type's internal name, not its label, is what rules and writers
    // know; its code goes with it.
    const std::string name = GMediaTypeFeature::internalTypeName(stringId);
    GSettingsView view = context()->settingsView();
    if (tab == 0) {
        if (view.exists(setting::firstPageSourceChoice))
            write(setting::firstPageSourceChoice, stringId);
        view.setString(setting::mediaType, name);
        // The source holds only the marker for choice by type; which type is meant stands in the
        // media type string, so both have to be written together.
        write(setting::paperSource, kTrayByType);
        if (different == 0) {
            view.setString(setting::otherPagesMediaType, name);
            write(setting::otherPagesPaperSource, kTrayByType);
        }
    } else {
        view.setString(setting::otherPagesMediaType, name);
        write(tab == 1 ? setting::otherPagesPaperSource : setting::backCoverTray, kTrayByType);
    }
    write(setting::mediaTypeCode, GMediaTypeFeature::mediaCode(name));
}

void GPaperSourceFeature::writeTray(SHORT tray, int tab, int different) {
    if (tab == 0) {
        if (context()->settingsView().exists(setting::firstPageSourceChoice))
            write(setting::firstPageSourceChoice, tray);
        write(setting::paperSource, tray);
        // Without a different first page, its tray serves the other pages and the back cover too.
        if (different == 0) {
            write(setting::otherPagesPaperSource, tray);
            write(setting::backCoverTray, tray);
        }
    } else if (tab == 1) {
        write(setting::otherPagesPaperSource, tray);
    } else {
        // Only mode 2 takes the chosen tray. Otherwise `value` supplies it, so in mode 1 with
        // first source 3, choosing 5 still stores 3.
        write(setting::backCoverTray, read(setting::backCover, 0) == 2 ? tray : value());
    }
}

int GPaperSourceFeature::setValue(SHORT source) {
    if (!context())
        return 0;
    const int tab = read(setting::selectedPageTab, 0);
    const int different = read(setting::differentFirstPage, 0);
    // A number in neither range changes no source and is recorded only as the last choice.
    if (source >= kFirstTypeItem && source <= kLastTypeItem)
        writeType(source, tab, different);
    else if (source >= kFirstTray && source <= kLastTray)
        writeTray(source, tab, different);
    write(setting::lastSourceChoice, source);
    return 1;
}

// The selected tab is among these settings because switching it changes what `value` answers even
// when no source was altered.
int GPaperSourceFeature::changed() {
    if (!context())
        return 0;
    const GSettingsView view = context()->settingsView();
    for (const DWORD id : {setting::paperSource, setting::otherPagesPaperSource, setting::selectedPageTab,
                           setting::differentFirstPage, setting::trayModelSourcesCode, setting::backCover,
                           setting::inputAccessory})
        if (view.changed(id))
            return 1;
    return 0;
}

GPaperSourceWrapper::GPaperSourceWrapper(std::unique_ptr<GPaperSourceFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fSource(static_cast<GPaperSourceFeature*>(GWrapper::model())) {}

void GPaperSourceWrapper::initialize() {
    fList.bind(window(), controlId(kPaperSourceList));
}

void GPaperSourceWrapper::fill() {
    fList.clear();
    std::vector<SHORT> codes;
    std::vector<std::u16string> names;
    fSource->trayList(codes, &names);
    // Trays come first; the types follow only when the settings offer them.
    for (size_t i = 0; i < codes.size(); ++i)
        fList.addItem(names[i], codes[i]);
    int offersTypes = 0;
    if (fSource->context())
        fSource->context()->settingsView().getValue(setting::sourceListOffersTypes, &offersTypes);
    if (offersTypes != 1)
        return;
    for (SHORT id = kFirstOfferedType; id <= kLastOfferedType; ++id) {
        std::u16string text;
        // A type whose text cannot be loaded is left out.
        if (loadString(static_cast<WORD>(id), text))
            fList.addItem(text, id);
    }
}

void GPaperSourceWrapper::showValue(int force) {
    if (!force && !fSource->changed())
        return;
    // Filling clears the list, so the selection has to be set again afterwards.
    fill();
    fList.selectByData(fSource->value());
}

void GPaperSourceWrapper::onCommand() {
    const LPARAM data = fList.selectedData();
    // With nothing selected, the source falls back on choice by type.
    fSource->setValue(static_cast<SHORT>(data < 0 ? GPaperSourceFeature::kTrayByType : data));
}

void GPaperSourceWrapper::showState() {
    setState(static_cast<SHORT>(fSource->state()));
}

// Handles the list's selection change alone and answers 0 to everything else, without calling the
// base.
LRESULT GPaperSourceWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND || LOWORD(wParam) != controlId(kPaperSourceList) || HIWORD(wParam) != CBN_SELCHANGE)
        return 0;
    // The choice is stored before the notice opens, so it is already in the settings while the
    // modal dialog runs. The notice appears only for the one notice tray and only while its
    // setting reads 1.
    onCommand();
    GUIContext* context = fSource->context();
    int notice = 0;
    if (context && fList.selectedData() == GPaperSourceFeature::kNoticeTray &&
        context->settingsView().getValue(setting::trayNoticeShown, &notice) && notice == 1) {
        GTimedModalDialog dialog(kNoticeDialog, context, kNoticeSeconds, static_cast<int>(setting::trayNoticeShown), 0, 0);
        dialog.run(window(), 0);
    }
    return 1;
}

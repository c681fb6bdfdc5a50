#include "ui/fontdimm/font_dimm_list_wrapper.h"

#include "fonts/mass_storage_fonts.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "platform/win32/file_search.h"
#include "ui/sheet/resource_module.h"

#include <algorithm>
#include <map>

namespace {

constexpr int kDimmList = 7105;
constexpr int kToggle = 7106;
constexpr int kRemove = 7107;
constexpr int kFontList = 7109;
constexpr int kAdd = 7110;
constexpr UINT kDoubleClick = 2;
constexpr int kListExtent = 300;

constexpr WORD kEnableText = 13100;
constexpr WORD kDisableText = 13101;
constexpr WORD kEnabledEnding = 13102;
constexpr WORD kDisabledEnding = 13103;

std::u16string enabledEnding() {
    return resourceString(kEnabledEnding, u" (Enabled)");
}

std::u16string disabledEnding() {
    return resourceString(kDisabledEnding, u" (Disabled)");
}

/// The font name of a font list entry: its ending cut off.
std::u16string fontName(const std::u16string& entry) {
    for (const std::u16string& ending : {disabledEnding(), enabledEnding()}) {
        if (entry.ends_with(ending))
            return entry.substr(0, entry.size() - ending.size());
    }
    return entry;
}

}  // namespace

GFontDimmListWrapper::GFontDimmListWrapper(std::unique_ptr<GFontDimmListFeature> model, const GControlHelp* table,
                                           GModalDialog* addDialog)
    : GWrapper(std::move(model), table), fDimms(static_cast<GFontDimmListFeature*>(GWrapper::model())),
      fAddDialog(addDialog) {}

void GFontDimmListWrapper::enableItem(int id, bool flag) {
    EnableWindow(GetDlgItem(window(), id), flag ? TRUE : FALSE);
}

void GFontDimmListWrapper::initialize() {
    enableItem(kAdd, fDimms->hasFreeDevice());
    fDimmList.bind(window(), kDimmList);
    fFontList.bind(window(), kFontList);
    fDimmSelection.bind(window(), kDimmList);
    fFontSelection.bind(window(), kFontList);
    enableItem(kRemove, false);
    fillDimms();
    fDimms->commit();
    enableItem(IDOK, fDimmList.count() > 0);
}

LRESULT GFontDimmListWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND)
        return 0;
    const UINT code = HIWORD(wParam);
    const bool selection = code == LBN_SELCHANGE || code == kDoubleClick;
    switch (LOWORD(wParam)) {
    case kDimmList:
        if (selection)
            onDimmSelection();
        return 0;
    case kFontList:
        if (selection)
            onFontSelection();
        return 0;
    case kToggle: toggleFonts(); return 0;
    case kRemove: removeDimms(); return 0;
    case kAdd: addDimm(); return 0;
    case IDOK: fDimms->commit(); return 0;
    case IDCANCEL: fDimms->cancel(); return 0;
    default: return 0;
    }
}

void GFontDimmListWrapper::fillDimms() {
    fDimms->rebuild();
    fDimmList.clear();
    const auto& dimms = fDimms->dimms();
    for (size_t i = 0; i < dimms.size(); ++i)
        fDimmList.addItem(dimms[i]->name(), static_cast<SHORT>(i));
    onDimmSelection();
}

std::vector<GNamedValueList*> GFontDimmListWrapper::selectedDimms() {
    std::vector<GNamedValueList*> selected;
    const auto& dimms = fDimms->dimms();
    fDimmSelection.read();
    for (int i = 0; i < fDimmSelection.count(); ++i) {
        const LPARAM index = fDimmList.itemData(fDimmSelection.index(i));
        if (index >= 0 && static_cast<size_t>(index) < dimms.size())
            selected.push_back(dimms[static_cast<size_t>(index)].get());
    }
    return selected;
}

std::vector<std::u16string> GFontDimmListWrapper::selectedFonts() {
    std::vector<std::u16string> names;
    fFontSelection.read();
    for (int i = 0; i < fFontSelection.count(); ++i) {
        std::u16string entry;
        if (fFontSelection.itemText(fFontSelection.index(i), entry))
            names.push_back(fontName(entry));
    }
    return names;
}

void GFontDimmListWrapper::onDimmSelection() {
    enableItem(kRemove, fDimmList.count() > 0 && !selectedDimms().empty());
    fillFonts();
}

void GFontDimmListWrapper::fillFonts() {
    fFontList.clear();
    for (const GNamedValueList* dimm : selectedDimms()) {
        std::u16string name;
        for (int i = 0; i < dimm->count(); ++i) {
            const int enabled = dimm->itemAt(i, name);
            fFontList.setHorizontalExtent(kListExtent);
            fFontList.addString(name + (enabled ? enabledEnding() : disabledEnding()));
        }
    }
    onFontSelection();
}

void GFontDimmListWrapper::onFontSelection() {
    const std::vector<std::u16string> fonts = selectedFonts();
    if (fonts.empty()) {
        enableItem(kToggle, false);
        return;
    }
    const std::vector<GNamedValueList*> dimms = selectedDimms();
    const auto holder = std::find_if(dimms.rbegin(), dimms.rend(),
                                     [&](const GNamedValueList* dimm) { return dimm->contains(fonts.front()); });
    const bool enabled = holder != dimms.rend() && (*holder)->valueOf(fonts.front()) != 0;
    fEnables = !enabled;
    SetDlgItemTextW(window(), kToggle, resourceString(enabled ? kDisableText : kEnableText,
                                            enabled ? u"Disable Font" : u"Enable Font").c_str());
    enableItem(kToggle, true);
}

void GFontDimmListWrapper::toggleFonts() {
    const std::vector<std::u16string> fonts = selectedFonts();
    const std::vector<GNamedValueList*> dimms = selectedDimms();
    for (auto font = fonts.rbegin(); font != fonts.rend(); ++font) {
        const auto holder = std::find_if(dimms.rbegin(), dimms.rend(),
                                         [&](const GNamedValueList* dimm) { return dimm->contains(*font); });
        if (holder != dimms.rend())
            (*holder)->setValue(*font, fEnables ? 1 : 0);
    }
    fillFonts();
}

void GFontDimmListWrapper::removeDimms() {
    std::vector<size_t> indexes;
    fDimmSelection.read();
    for (int i = 0; i < fDimmSelection.count(); ++i) {
        const LPARAM index = fDimmList.itemData(fDimmSelection.index(i));
        if (index >= 0)
            indexes.push_back(static_cast<size_t>(index));
    }
    std::sort(indexes.rbegin(), indexes.rend());
    for (size_t index : indexes)
        fDimms->removeDimm(index);
    enableItem(kAdd, fDimms->hasFreeDevice());
    enableItem(kRemove, false);
    fillDimms();
}

// The active DIMMs' files are hidden while the user picks files, so that
// the file dialog does not offer them; each gets its own attributes back.
void GFontDimmListWrapper::addDimm() {
    std::map<std::u16string, DWORD> hidden;
    for (const auto& dimm : fDimms->dimms()) {
        const DWORD attributes = GetFileAttributesW(dimm->location().c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            continue;
        hidden.emplace(dimm->location(), attributes);
        SetFileAttributesW(dimm->location().c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
    }
    const INT_PTR end = fAddDialog ? fAddDialog->run(window(), 0) : 0;
    for (const auto& [path, attributes] : hidden)
        SetFileAttributesW(path.c_str(), attributes);
    if (end != IDOK)
        return;
    fillDimms();
    enableItem(IDOK, fDimmList.count() > 0);
    enableItem(kAdd, fDimms->hasFreeDevice());
}

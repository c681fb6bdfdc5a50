/*
 * Binds the Add Font DIMM dialog and its error dialog to the model. browse() asks for font files,
 * hands their names to the model and keeps the directory and a file pattern; install() passes
 * these two on after the typed name and runs the error dialog when something failed. For .fdx and
 * .pcm files picked under the combined filter browse() posts OK itself, so choosing them starts
 * the install. The error dialog fills its three lists from the model it was given.
 */
#include "ui/fontdimm/add_font_dimm_wrapper.h"

#include "fonts/mass_storage_fonts.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/file_dialogs.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "ui/sheet/list_control.h"
#include "ui/sheet/resource_module.h"

#include <vector>

namespace {

constexpr int kName = 7204;
constexpr int kLocation = 7205;
constexpr int kBrowse = 7201;
// The device number is added: device 6 has its name in string 13200, device 9 in 13203.
constexpr WORD kDimmNames = 13194;
constexpr WORD kTitle = 13104;
constexpr size_t kFileRoom = 1024;
constexpr int kNameRoom = 512;
constexpr DWORD kOpenFlags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY;
/// The size of the dialog record as the platform's first version had it.
constexpr DWORD kRecordSize = 76;

struct Filter {
    WORD text;
    const char16_t* fallback;
    const char16_t* pattern;
};

// The order matters: the file dialog reports a filter by its place counted from 1, and browse()
// treats the first as the combined one and takes the patterns of 2 to 4 from here.
constexpr Filter kFilters[] = {
    {13105, u"Font Files (*.pfm; *.pcm; *.fdx)", u"*.pfm;*.pcm;*.fdx"},
    {13106, u"PFM Files (*.pfm)", u"*.pfm"},
    {13109, u"PCM Files (*.pcm)", u"*.pcm"},
    {13107, u"ZQ Font Data Files (*.fdx)", u"*.fdx"},
};

/// The filter pairs, NUL-separated and ended by a second NUL.
std::u16string filterPairs() {
    std::u16string pairs;
    for (const Filter& filter : kFilters) {
        pairs += resourceString(filter.text, filter.fallback) + u'\0';
        pairs += std::u16string(filter.pattern) + u'\0';
    }
    // The second NUL is the one c_str() supplies.
    return pairs;
}

/// The chosen directory and names from the dialog's file buffer.
void chosenFiles(const std::vector<WCHAR>& buffer, WORD nameOffset, std::u16string& directory,
                 std::vector<std::u16string>& names) {
    const std::u16string first(buffer.data());
    // For one file the offset points into the first string: in "C:\fonts\a.pfm" it is 9, giving
    // "C:\fonts" and "a.pfm". For several, the buffer holds the directory, a NUL and then the
    // names, so the offset lies beyond the first string.
    if (nameOffset > 0 && nameOffset <= first.size()) {  // one file: a whole path
        directory = first.substr(0, nameOffset > 0 && first[nameOffset - 1] == u'\\' ? nameOffset - 1 : nameOffset);
        names.push_back(first.substr(nameOffset));
        return;
    }
    directory = first;
    // Each name is followed by a NUL; an empty string ends the list.
    for (size_t at = first.size() + 1; at < buffer.size() && buffer[at]; ) {
        names.emplace_back(buffer.data() + at);
        at += names.back().size() + 1;
    }
}

}  // namespace

GAddFontDimmWrapper::GAddFontDimmWrapper(std::unique_ptr<GAddFontDimmFeature> model, const GControlHelp* table,
                                         std::unique_ptr<GModalDialog> errorDialog)
    : GWrapper(std::move(model), table), fAdd(static_cast<GAddFontDimmFeature*>(GWrapper::model())),
      fErrorDialog(std::move(errorDialog)) {}

void GAddFontDimmWrapper::initialize() {
    const int device = fAdd->device();
    if (device == kNoMassStorageDevice) {
        EnableWindow(GetDlgItem(window(), kName), FALSE);
        EnableWindow(GetDlgItem(window(), IDOK), FALSE);
    } else {
        std::u16string name;
        if (loadString(static_cast<WORD>(kDimmNames + device), name) > 0)
            fAdd->setName(narrowText(name, CP_ACP));
    }
    SetDlgItemTextW(window(), kName, widenText(fAdd->name(), CP_ACP).c_str());
}

LRESULT GAddFontDimmWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND)
        return 0;
    if (LOWORD(wParam) == kBrowse) {
        browse();
        return 1;
    }
    // OK answers 0, as an unhandled message does, though install() has run.
    if (LOWORD(wParam) == IDOK)
        install();
    return 0;
}

void GAddFontDimmWrapper::browse() {
    const std::u16string filters = filterPairs();
    const std::u16string title = resourceString(kTitle, u"Font DIMM Files");
    std::vector<WCHAR> buffer(kFileRoom, 0);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = kRecordSize;
    dialog.hwndOwner = window();
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrInitialDir = fLocation.empty() ? nullptr : fLocation.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = kFilters[0].pattern;
    dialog.Flags = kOpenFlags;
    EnableWindow(window(), FALSE);
    const BOOL chosen = GetOpenFileNameW(&dialog);
    EnableWindow(window(), TRUE);
    // After a cancelled dialog the former choice, location and pattern stay in force.
    if (!chosen || dialog.nFilterIndex < 1 || dialog.nFilterIndex > 4)
        return;
    // chosenFiles() relies on a NUL inside the buffer to end the last string.
    buffer.back() = 0;
    std::u16string directory;
    std::vector<std::u16string> names;
    chosenFiles(buffer, dialog.nFileOffset, directory, names);
    fAdd->choose(names);
    fLocation = directory;
    SetDlgItemTextW(window(), kLocation, fLocation.c_str());
    bool closes = false;
    // Under the combined filter the first name decides for the whole selection: "Disk.PCM" folds
    // to "disk.pcm" and gives "*.pcm". Anything but .fdx and .pcm counts as PFM, and the dialog
    // then waits for the user's OK.
    if (dialog.nFilterIndex > 1) {
        fPattern = kFilters[dialog.nFilterIndex - 1].pattern;
    } else if (!names.empty() && foldCase(names.front()).find(u".fdx") != std::u16string::npos) {
        fPattern = u"*.fdx";
        closes = true;
    } else if (!names.empty() && foldCase(names.front()).find(u".pcm") != std::u16string::npos) {
        fPattern = u"*.pcm";
        closes = true;
    } else {
        fPattern = u"*.pfm";
    }
    EnableWindow(GetDlgItem(window(), IDOK), names.empty() ? FALSE : TRUE);
    // Posted, not called, so that browse() returns first and OK takes the usual message path.
    if (closes)
        PostMessageW(window(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void GAddFontDimmWrapper::install() {
    WCHAR name[kNameRoom + 1] = {};
    GetDlgItemTextW(window(), kName, name, kNameRoom);
    // The name must reach the model before install(), which writes it into an imported DIMM.
    fAdd->setName(narrowText(name, CP_ACP));
    const int added = fAdd->install(fLocation, fPattern);
    // Errors are shown even when some files were added; when nothing was, the dialog runs even
    // with empty lists.
    if ((!added || !fAdd->errors().empty()) && fErrorDialog)
        fErrorDialog->run(window(), 0);
}

GDimmErrorsWrapper::GDimmErrorsWrapper(std::unique_ptr<GFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table) {}

void GDimmErrorsWrapper::initialize() {
    if (!fLists)
        return;
    const GFontImportErrors& errors = fLists->errors();
    // The order must match controlId(0) to controlId(2).
    const std::vector<std::string>* lists[] = {&errors.damaged, &errors.unsupported, &errors.trueType};
    for (int i = 0; i < 3; ++i) {
        GListControl list;
        list.bind(window(), controlId(i));
        list.clear();
        for (const std::string& entry : *lists[i])
            list.addString(widenText(entry, CP_ACP));
        EnableWindow(GetDlgItem(window(), controlId(i)), lists[i]->empty() ? FALSE : TRUE);
    }
}

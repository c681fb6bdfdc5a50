#include "host/property_pictures.h"

#include "host/driver_library.h"
#include "host/script_file.h"
#include "platform/png/png_image.h"
#include "platform/spooler/driver_ui_records.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs.h"
#include "platform/user/painter.h"
#include "platform/user/property_sheet.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <set>
#include <vector>

#include <unistd.h>

namespace {

/// More pages than any sheet of the driver has: the script visits each.
constexpr int kMaxPages = 32;
constexpr int kCaptionChars = 128;

/// The caption as a file name part: letters and digits, the rest '-'.
std::string fileCaption(HWND page) {
    WCHAR caption[kCaptionChars] = {};
    GetWindowTextW(page, caption, kCaptionChars);
    std::string text;
    for (const char c : narrowText(caption, CP_UTF8))
        text += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '-';
    return text.empty() ? "page" : text;
}

}  // namespace

// Outside the unnamed namespace: DialogPictureTarget, which the header
// names, points at one.
struct SheetPictures {
    std::string sheet;
    std::string directory;
    std::ostream& out;
    std::ostream& err;
    std::set<HWND> painted;
    bool failed = false;

    void paint(HWND page) {
        if (!page || !painted.insert(page).second)
            return;
        const std::string path = directory + "/" + sheet + "-" + std::to_string(painted.size()) + "-" +
                                 fileCaption(page) + ".png";
        const auto picture = paintWindow(page);
        if (!picture || !writePng(*picture, path)) {
            err << "host properties: cannot write " << path << "\n";
            failed = true;
            return;
        }
        out << sheet << " page " << painted.size() << ": " << picture->width << " x " << picture->height
            << " pixels, written to " << path << "\n";
    }
};

namespace {

/// Room for the DEVMODE the sheet hands back: its public part and the
/// driver's private part are far smaller.
constexpr size_t kDevmodeRoom = 0x10000;

/// The person's actions of a sheet script, then every page painted, then the
/// script's last word (cancel when it has none, or when a step failed).
SheetScript paintEveryPage(SheetPictures& pictures, const SheetActions& actions) {
    SheetScript script;
    script.steps = actions.steps;
    for (int page = 0; page < kMaxPages; ++page) {
        script.steps.push_back(SheetStep::selectPage(page));
        script.steps.push_back(SheetStep::custom([&pictures](HWND window) { pictures.paint(window); }));
    }
    script.steps.push_back(actions.ok ? SheetStep::okUnlessFaulted() : SheetStep::cancel());
    return script;
}

}  // namespace

struct DialogPictureTarget {
    SheetPictures* pictures = nullptr;
    int written = 0;

    void paint(HWND dialog) {
        if (!pictures)
            return;
        const std::string path =
            pictures->directory + "/" + pictures->sheet + "-dialog-" + std::to_string(++written) + ".png";
        const auto picture = paintWindow(dialog);
        if (!picture || !writePng(*picture, path)) {
            pictures->err << "host properties: cannot write " << path << "\n";
            pictures->failed = true;
            return;
        }
        pictures->out << pictures->sheet << " dialog " << written << ": " << picture->width << " x "
                      << picture->height << " pixels, written to " << path << "\n";
    }
};

namespace {

/// What a script line does to a window (the page or a dialog).
using WindowAction = std::function<void(HWND window)>;

/// Where a line of a sheet script stands: its file and `FILE:LINE`.
struct ScriptLine {
    std::string file;
    std::string where;
};

/// The action with every fault it causes (a control it cannot reach, a
/// message box nobody answered, a dialog left open) named by its line. A
/// fault that names a line already (a dialog block's line, run while the
/// line that opened the dialog acts) keeps it.
WindowAction locatedAt(const ScriptLine& line, WindowAction action) {
    return [line, action = std::move(action)](HWND window) {
        const std::vector<std::string> earlier = takeUiFaults();
        action(window);
        pumpMessages();
        const std::vector<std::string> caused = takeUiFaults();
        for (const std::string& fault : earlier)
            addUiFault(fault);
        for (const std::string& fault : caused)
            addUiFault(fault.starts_with(line.file + ":") ? fault : line.where + ": " + fault);
    };
}

/// Why the person cannot reach a control; empty when nothing stands in the way.
std::string unreachable(HWND item) {
    if (!item)
        return "there is no such control";
    if (!IsWindowVisible(item))
        return "it is hidden";
    if (!IsWindowEnabled(item))
        return "it is disabled";
    return {};
}

/// A step that could not act on its control, and why when that is known.
void controlFault(const char* word, int control, const std::string& why) {
    addUiFault("cannot " + std::string(word) + " control " + std::to_string(control) + (why.empty() ? "" : ": " + why));
}

/// A step that could not act as the person would (no such control, a
/// hidden or disabled one, no such item) is a fault of the script.
void actOn(BOOL acted, const char* word, HWND window, int control) {
    if (!acted)
        controlFault(word, control, unreachable(GetDlgItem(window, control)));
}

/// The item of the list or combo box whose text is `text` is selected, as
/// the person would pick it from a list the page shows.
void chooseItem(HWND window, int control, const std::u16string& text) {
    const HWND item = GetDlgItem(window, control);
    if (!unreachable(item).empty())
        return actOn(FALSE, "choose in", window, control);
    const char16_t* kind = controlClassName(item);
    const bool list = kind && std::u16string_view(kind) == u"ListBox";
    const LRESULT index = SendMessageW(item, list ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(text.c_str()));
    if (index >= 0)
        actOn(selectItem(item, static_cast<int>(index)), "choose in", window, control);
    else
        addUiFault("no item \"" + narrowText(text, CP_UTF8) + "\" to choose in control " + std::to_string(control));
}

/// Whether a button shows a check: a check box or a radio button.
bool isCheckButton(HWND item) {
    if (!controlClassName(item) || std::u16string_view(controlClassName(item)) != u"Button")
        return false;
    switch (static_cast<DWORD>(GetWindowLongPtrW(item, GWL_STYLE)) & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return true;
    default: return false;
    }
}

/// `check` and `uncheck`: the box ends in the state the script names,
/// whatever an earlier run left, clicked as the person would only while it
/// shows another (a three-state box may take two clicks). A radio button
/// can be checked, not cleared.
void setCheck(HWND window, int control, UINT wanted, const char* word) {
    const HWND item = GetDlgItem(window, control);
    if (!unreachable(item).empty())
        return actOn(FALSE, word, window, control);
    if (!isCheckButton(item))
        return controlFault(word, control, "it is not a check box or radio button");
    const auto shown = [item] { return static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)); };
    for (int clicks = 0; clicks < 2 && shown() != wanted; ++clicks)
        clickControl(item);
    if (shown() != wanted)
        controlFault(word, control, "a click does not set it so");
}

/// The person's OK or Cancel in a dialog. A dialog without that button
/// (Custom Paper Size has Close) is a fault of this line; it is closed all
/// the same, so that no later line is blamed for leaving it open.
void closeWithButton(HWND dialog, int button) {
    const HWND item = GetDlgItem(dialog, button);
    const std::string name = button == IDOK ? "OK" : "Cancel";
    if (item && clickControl(item))
        return;
    addUiFault(item ? "cannot click " + name + ": " + unreachable(item) : "the dialog has no " + name + " button");
    if (IsWindow(dialog))
        EndDialog(dialog, button);
}

std::optional<int> answerOf(const std::string& word) {
    if (word == "ok")
        return IDOK;
    if (word == "cancel")
        return IDCANCEL;
    if (word == "yes")
        return IDYES;
    if (word == "no")
        return IDNO;
    return std::nullopt;
}

std::u16string restOf(std::istringstream& words) {
    std::string text;
    std::getline(words >> std::ws, text);
    return widenText(text, CP_UTF8);
}

/// The answer of the next file dialog: `files FILTER DIR NAME...`.
std::optional<WindowAction> filesOf(std::istringstream& words, const ScriptLine& line) {
    OpenFileAnswer files;
    files.origin = line.where;
    std::string directory;
    if (!(words >> files.filterIndex >> directory))
        return std::nullopt;
    std::error_code error;
    files.directory = widenText(std::filesystem::absolute(directory, error).string(), CP_UTF8);
    for (std::string name; words >> name;)
        files.names.push_back(widenText(name, CP_UTF8));
    if (files.names.empty())
        return std::nullopt;
    return [files](HWND) { queueOpenFileAnswer(files); };
}

/// The words every window takes: click, check, uncheck, type, select,
/// choose, leave, answer, files, paint (a dialog's picture).
std::optional<WindowAction> wordAction(const std::string& line, const ScriptLine& at,
                                       const std::shared_ptr<DialogPictureTarget>& target) {
    std::istringstream words(line);
    std::string word;
    int control = 0;
    int index = 0;
    if (!(words >> word))
        return std::nullopt;
    if (word == "answer" && words >> word) {
        const std::optional<int> answer = answerOf(word);
        if (!answer)
            return std::nullopt;
        return [code = *answer, origin = at.where](HWND) { queueMessageBoxAnswer(code, origin); };
    }
    if (word == "files")
        return filesOf(words, at);
    if (word == "paint")
        return [target](HWND window) { target->paint(window); };
    if (!(words >> control))
        return std::nullopt;
    const auto id = control;
    if (word == "click")
        return [id](HWND window) { actOn(clickControl(GetDlgItem(window, id)), "click", window, id); };
    if (word == "check" || word == "uncheck")
        return [id, wanted = word == "check" ? BST_CHECKED : BST_UNCHECKED, word](HWND window) {
            setCheck(window, id, wanted, word.c_str());
        };
    if (word == "type")
        return [id, text = restOf(words)](HWND window) {
            actOn(typeText(GetDlgItem(window, id), text), "type in", window, id);
        };
    if (word == "choose")
        return [id, text = restOf(words)](HWND window) { chooseItem(window, id, text); };
    if (word == "select" && words >> index)
        return [id, index](HWND window) {
            actOn(selectItem(GetDlgItem(window, id), index), "select in", window, id);
        };
    if (word == "leave")
        return [id](HWND window) {
            // The page or dialog hears that the focus left the control.
            const HWND item = GetDlgItem(window, id);
            actOn(item && IsWindowVisible(item), "leave", window, id);
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), EN_KILLFOCUS),
                         reinterpret_cast<LPARAM>(item));
        };
    return std::nullopt;
}

/// The action of a line, whose faults name the line.
std::optional<WindowAction> actionOf(const std::string& line, const ScriptLine& at,
                                     const std::shared_ptr<DialogPictureTarget>& target) {
    std::optional<WindowAction> action = wordAction(line, at, target);
    if (!action)
        return std::nullopt;
    return locatedAt(at, std::move(*action));
}

/// The step of a line; its place (FILE:LINE) names it when it cannot act.
std::optional<SheetStep> stepOf(const std::string& line, const ScriptLine& at,
                                const std::shared_ptr<DialogPictureTarget>& target) {
    std::istringstream words(line);
    std::string word;
    int index = 0;
    if (!(words >> word))
        return std::nullopt;
    // A page the sheet does not have, or one the page shown does not let
    // go to, would leave the later steps acting on the wrong page.
    if (word == "page" && words >> index)
        return SheetStep::selectPage(index).faultingAs(at.where + ": cannot select page " + std::to_string(index));
    if (std::optional<WindowAction> action = actionOf(line, at, target))
        return SheetStep::custom(std::move(*action));
    return std::nullopt;
}

/// The steps of a dialog block, run in the next dialog that opens; the
/// block's first line names it when no dialog does.
SheetStep dialogStep(std::vector<WindowAction> actions, const ScriptLine& block) {
    return SheetStep::custom([actions = std::move(actions), origin = block.where](HWND) {
        queueDialogScript(
            [actions](HWND dialog) {
                for (const WindowAction& action : actions)
                    action(dialog);
            },
            origin);
    });
}

/// A line without its blanks around; empty for a blank line or a comment.
std::string wordsOf(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#')
        return {};
    return line.substr(start, line.find_last_not_of(" \t\r") + 1 - start);
}

/// Writes the DEVMODE the sheet handed back, as many bytes as it says.
bool writeDevmode(const std::vector<BYTE>& buffer, const std::string& path, std::ostream& err) {
    DEVMODEW header{};
    std::memcpy(&header, buffer.data(), sizeof header);
    const size_t size = size_t{header.dmSize} + header.dmDriverExtra;
    std::ofstream file(path, std::ios::binary);
    if (header.dmSize == 0 || size > buffer.size() ||
        !file.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(size))) {
        err << "host properties: cannot write the settings to " << path << "\n";
        return false;
    }
    return true;
}

/// The folder the pictures go to, made when missing. One that cannot be
/// made or written to is said once, not once for every page.
bool pictureFolderReady(const std::string& directory, std::ostream& err) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (!error && !std::filesystem::is_directory(directory, error))
        error = std::make_error_code(std::errc::not_a_directory);
    if (!error && ::access(directory.c_str(), W_OK | X_OK) != 0)
        error = std::error_code(errno, std::generic_category());
    if (!error)
        return true;
    err << "host properties: cannot write pictures to " << directory << ": " << error.message() << "\n";
    return false;
}

/// Removes the pictures an earlier run painted of `sheet` in the folder
/// (`<sheet>-<n>-<caption>.png`, `<sheet>-dialog-<n>.png`): left beside
/// this run's, they would be taken for the sheet as it is now.
void removeEarlierPictures(const std::string& directory, const std::string& sheet) {
    std::error_code error;
    const std::string prefix = sheet + "-";
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".png") && entry.is_regular_file(error))
            std::filesystem::remove(entry.path(), error);
    }
}

/// Shows one sheet through `function` with `header` and paints its pages.
bool showSheet(PFNPROPSHEETUI function, LPARAM header, SheetPictures& pictures, const SheetActions& actions) {
    if (!function) {
        pictures.err << "host properties: the user-interface library has no " << pictures.sheet << " sheet\n";
        return false;
    }
    if (actions.dialogPictures)
        actions.dialogPictures->pictures = &pictures;
    removeEarlierPictures(pictures.directory, pictures.sheet);
    queueSheetScript(paintEveryPage(pictures, actions));
    DWORD result = 0;
    const LONG status = CommonPropertySheetUIW(nullptr, function, header, &result);
    if (actions.dialogPictures)
        actions.dialogPictures->pictures = nullptr;
    // A failed step (a fault of the person's part, or an answer nobody asked
    // for) fails the run: its settings are not what the script meant.
    std::vector<std::string> faults = takeUiFaults();
    for (std::string& unused : takeUnusedAnswers())
        faults.push_back(std::move(unused));
    for (const std::string& fault : faults)
        pictures.err << "host properties: " << fault << "\n";
    if (!faults.empty())
        pictures.failed = true;
    if (status != 0 || pictures.painted.empty()) {
        pictures.err << "host properties: the " << pictures.sheet << " sheet showed no page\n";
        return false;
    }
    return !pictures.failed;
}

}  // namespace

std::optional<SheetActions> readSheetActions(const std::string& path, std::ostream& err) {
    const ScriptFileText read = readScriptFile(path);
    if (!read.text) {
        err << read.error << "\n";
        return std::nullopt;
    }
    std::istringstream file(*read.text);
    SheetActions actions;
    actions.dialogPictures = std::make_shared<DialogPictureTarget>();
    std::optional<std::vector<WindowAction>> dialog;
    ScriptLine block;
    std::string line;
    int number = 1;
    const auto fault = [&](const char* expected) {
        err << path << ":" << number << ": " << expected << "\n";
        return std::nullopt;
    };
    for (; std::getline(file, line); ++number) {
        const std::string words = wordsOf(line);
        if (words.empty())
            continue;
        const ScriptLine at{path, path + ":" + std::to_string(number)};
        if (dialog) {
            // ok and cancel close the dialog with that button; after end the
            // block's own actions must have closed it.
            if (words == "ok" || words == "cancel") {
                const int button = static_cast<int>(words == "ok" ? IDOK : IDCANCEL);
                dialog->push_back(locatedAt(at, [button](HWND window) { closeWithButton(window, button); }));
            }
            if (words == "end" || words == "ok" || words == "cancel") {
                actions.steps.push_back(dialogStep(std::move(*dialog), block));
                dialog.reset();
            } else if (std::optional<WindowAction> action = actionOf(words, at, actions.dialogPictures)) {
                dialog->push_back(std::move(*action));
            } else {
                return fault("click, check, uncheck, type, select, choose, leave, answer, files, paint, then ok, "
                             "cancel or end");
            }
            continue;
        }
        if (actions.ok) {
            // The person's OK closed the sheet: what the script says after it
            // cannot be done, and the settings are not what it meant.
            actions.steps.push_back(SheetStep::custom(
                [fault = at.where + ": nothing can follow ok, which closes the sheet"](HWND) { addUiFault(fault); }));
            break;
        }
        if (words == "ok") {
            actions.ok = true;
            continue;
        }
        if (words == "dialog") {
            dialog.emplace();
            block = at;
            continue;
        }
        const std::optional<SheetStep> step = stepOf(words, at, actions.dialogPictures);
        if (!step)
            return fault("page N, click ID, check ID, uncheck ID, type ID TEXT, select ID INDEX, choose ID TEXT, "
                         "leave ID, answer WORD, dialog or ok");
        actions.steps.push_back(*step);
    }
    if (dialog)
        return fault("a dialog block without ok, cancel or end");
    return actions;
}

int writePropertyPictures(const std::string& printer, const std::string& directory, const std::string& sheet,
                          const SheetActions& actions, std::ostream& out, std::ostream& err) {
    const PrinterHolder handle = openPrinter(printer, "properties", err);
    if (!handle)
        return 1;
    const auto path = configurationLibrary(handle.get(), printer, "properties", err);
    if (!path)
        return 1;
    const LibraryHolder library(loadLibraryFile(*path));
    if (!library) {
        err << "host properties: the user-interface library " << narrowText(*path, CP_UTF8) << " does not load\n";
        return 1;
    }
    if (!pictureFolderReady(directory, err))
        return 1;
    std::error_code error;
    const std::u16string name = widenText(printer, CP_UTF8);
    bool shown = true;
    if (sheet.empty() || sheet == "document") {
        std::vector<BYTE> handedBack(kDevmodeRoom);
        DOCUMENTPROPERTYHEADER header{sizeof(DOCUMENTPROPERTYHEADER), 0, handle.get(), name.c_str(), nullptr,
                                      reinterpret_cast<DEVMODEW*>(handedBack.data()), 0,
                                      actions.ok ? DM_OUT_BUFFER : 0};
        SheetPictures pictures{"document", directory, out, err, {}};
        // Only a run ending in OK leaves settings behind; a cancelled or
        // failed one leaves none, not even an earlier run's, which a later
        // play would otherwise take for this one's.
        std::filesystem::remove(directory + "/devmode.bin", error);
        shown = showSheet(exportOf<PFNPROPSHEETUI>(library.get(), "DrvDocumentPropertySheets"),
                          reinterpret_cast<LPARAM>(&header), pictures, actions) && shown;
        if (shown && actions.ok)
            shown = writeDevmode(handedBack, directory + "/devmode.bin", err);
    }
    if (sheet.empty() || sheet == "device") {
        // As the printers folder does: the printer's own sheet stores what it
        // changes only through a handle that may administer the printer;
        // without one it is shown as read-only.
        PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE opened = nullptr;
        const PrinterHolder admin(OpenPrinterW(name.c_str(), &opened, &administer) ? opened : nullptr);
        DEVICEPROPERTYHEADER header{sizeof(DEVICEPROPERTYHEADER), static_cast<WORD>(admin ? 0 : DPS_NOPERMISSION),
                                    admin ? admin.get() : handle.get(), name.c_str()};
        SheetPictures pictures{"device", directory, out, err, {}};
        shown = showSheet(exportOf<PFNPROPSHEETUI>(library.get(), "DrvDevicePropertySheets"),
                          reinterpret_cast<LPARAM>(&header), pictures,
                          sheet == "device" ? actions : SheetActions{}) && shown;
    }
    return shown ? 0 : 1;
}

#include "host/property_pictures.h"

#include "host/driver_library.h"
#include "platform/png/png_image.h"
#include "platform/spooler/driver_ui_records.h"
#include "platform/user/dialogs.h"
#include "platform/user/painter.h"
#include "platform/user/property_sheet.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <set>
#include <vector>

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

/// Room for the DEVMODE the sheet hands back: its public part and the
/// driver's private part are far smaller.
constexpr size_t kDevmodeRoom = 0x10000;

/// The person's actions of a sheet script, then every page painted, then the
/// script's last word (cancel when it has none).
SheetScript paintEveryPage(SheetPictures& pictures, const SheetActions& actions) {
    SheetScript script;
    script.steps = actions.steps;
    for (int page = 0; page < kMaxPages; ++page) {
        script.steps.push_back(SheetStep::selectPage(page));
        script.steps.push_back(SheetStep::custom([&pictures](HWND window) { pictures.paint(window); }));
    }
    script.steps.push_back(actions.ok ? SheetStep::ok() : SheetStep::cancel());
    return script;
}

std::optional<SheetStep> stepOf(const std::string& line) {
    std::istringstream words(line);
    std::string word;
    int control = 0;
    int index = 0;
    if (!(words >> word))
        return std::nullopt;
    if (word == "page" && words >> index)
        return SheetStep::selectPage(index);
    if (word == "click" && words >> control)
        return SheetStep::click(control);
    if (word == "select" && words >> control >> index)
        return SheetStep::selectItem(control, index);
    if (word == "type" && words >> control) {
        std::string text;
        std::getline(words >> std::ws, text);
        return SheetStep::type(control, widenText(text, CP_UTF8));
    }
    return std::nullopt;
}

/// A step that queues `steps` for the next modal dialog, which they then
/// close with `end` (IDOK or IDCANCEL): the click that opens the dialog
/// comes after it.
SheetStep dialogBlock(std::vector<SheetStep> steps, int end) {
    return SheetStep::custom([steps = std::move(steps), end](HWND) {
        queueDialogScript([steps, end](HWND dialog) {
            for (const SheetStep& step : steps) {
                const HWND control = GetDlgItem(dialog, step.value);
                if (step.kind == SheetStep::Kind::click)
                    clickControl(control);
                else if (step.kind == SheetStep::Kind::selectItem)
                    selectItem(control, step.index);
                else if (step.kind == SheetStep::Kind::type)
                    typeText(control, step.text);
            }
            clickControl(GetDlgItem(dialog, end));
        });
    });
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

/// Shows one sheet through `function` with `header` and paints its pages.
bool showSheet(PFNPROPSHEETUI function, LPARAM header, SheetPictures& pictures, const SheetActions& actions) {
    if (!function) {
        pictures.err << "host properties: the user-interface library has no " << pictures.sheet << " sheet\n";
        return false;
    }
    queueSheetScript(paintEveryPage(pictures, actions));
    DWORD result = 0;
    const LONG status = CommonPropertySheetUIW(nullptr, function, header, &result);
    for (const std::string& fault : takeUiFaults())
        pictures.err << "host properties: " << fault << "\n";
    if (status != 0 || pictures.painted.empty()) {
        pictures.err << "host properties: the " << pictures.sheet << " sheet showed no page\n";
        return false;
    }
    return !pictures.failed;
}

}  // namespace

std::optional<SheetActions> readSheetActions(const std::string& path, std::ostream& err) {
    std::ifstream file(path);
    if (!file) {
        err << "host properties: cannot read " << path << "\n";
        return std::nullopt;
    }
    SheetActions actions;
    std::optional<std::vector<SheetStep>> dialog;  // the steps of a dialog block being read
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const std::string words = line.substr(start, line.find_last_not_of(" \t\r") + 1 - start);
        if (dialog && (words == "ok" || words == "cancel")) {
            const int end = static_cast<int>(words == "ok" ? IDOK : IDCANCEL);
            actions.steps.push_back(dialogBlock(std::move(*dialog), end));
            dialog.reset();
            continue;
        }
        if (words == "ok" && !dialog) {
            actions.ok = true;
            break;
        }
        if (words == "dialog" && !dialog) {
            dialog.emplace();
            continue;
        }
        const std::optional<SheetStep> step = stepOf(words);
        if (!step || (dialog && step->kind == SheetStep::Kind::selectPage)) {
            err << path << ":" << number
                << ": page N, click ID, type ID TEXT, select ID INDEX, dialog (its steps, then ok or cancel) or ok\n";
            return std::nullopt;
        }
        (dialog ? *dialog : actions.steps).push_back(*step);
    }
    if (dialog) {
        err << path << ": a dialog block ends with ok or cancel\n";
        return std::nullopt;
    }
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
    const LibraryHolder library(LoadLibraryW(path->c_str()));
    if (!library) {
        err << "host properties: the user-interface library " << narrowText(*path, CP_UTF8) << " does not load\n";
        return 1;
    }
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    const std::u16string name = widenText(printer, CP_UTF8);
    bool shown = true;
    if (sheet.empty() || sheet == "document") {
        std::vector<BYTE> handedBack(kDevmodeRoom);
        DOCUMENTPROPERTYHEADER header{sizeof(DOCUMENTPROPERTYHEADER), 0, handle.get(), name.c_str(), nullptr,
                                      reinterpret_cast<DEVMODEW*>(handedBack.data()), 0,
                                      actions.ok ? DM_OUT_BUFFER : 0};
        SheetPictures pictures{"document", directory, out, err, {}};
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
                          sheet == "device" ? actions : SheetActions{}) &&
                shown;
    }
    return shown ? 0 : 1;
}

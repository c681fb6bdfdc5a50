#include "host/property_pictures.h"

#include "host/driver_library.h"
#include "platform/png/png_image.h"
#include "platform/spooler/driver_ui_records.h"
#include "platform/user/painter.h"
#include "platform/user/property_sheet.h"
#include "platform/user/ui_automation.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"

#include <filesystem>
#include <ostream>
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

SheetScript paintEveryPage(SheetPictures& pictures) {
    SheetScript script;
    for (int page = 0; page < kMaxPages; ++page) {
        script.steps.push_back(SheetStep::selectPage(page));
        script.steps.push_back(SheetStep::custom([&pictures](HWND window) { pictures.paint(window); }));
    }
    script.steps.push_back(SheetStep::cancel());
    return script;
}

/// Shows one sheet through `function` with `header` and paints its pages.
bool showSheet(PFNPROPSHEETUI function, LPARAM header, SheetPictures& pictures) {
    if (!function) {
        pictures.err << "host properties: the user-interface library has no " << pictures.sheet << " sheet\n";
        return false;
    }
    queueSheetScript(paintEveryPage(pictures));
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

int writePropertyPictures(const std::string& printer, const std::string& directory, const std::string& sheet,
                          std::ostream& out, std::ostream& err) {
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
        DOCUMENTPROPERTYHEADER header{sizeof(DOCUMENTPROPERTYHEADER), 0, handle.get(), name.c_str(), nullptr,
                                      nullptr, 0, 0};
        SheetPictures pictures{"document", directory, out, err, {}};
        shown = showSheet(exportOf<PFNPROPSHEETUI>(library.get(), "DrvDocumentPropertySheets"),
                          reinterpret_cast<LPARAM>(&header), pictures) && shown;
    }
    if (sheet.empty() || sheet == "device") {
        DEVICEPROPERTYHEADER header{sizeof(DEVICEPROPERTYHEADER), 0, handle.get(), name.c_str()};
        SheetPictures pictures{"device", directory, out, err, {}};
        shown = showSheet(exportOf<PFNPROPSHEETUI>(library.get(), "DrvDevicePropertySheets"),
                          reinterpret_cast<LPARAM>(&header), pictures) && shown;
    }
    return shown ? 0 : 1;
}

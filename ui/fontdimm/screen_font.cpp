#include "ui/fontdimm/screen_font.h"

#include "framework/services/os_factory.h"
#include "platform/gdi/dc_text.h"
#include "platform/gdi/device_context.h"
#include "platform/pdfnt32/pdfnt32_calls.h"
#include "platform/user/user_resources.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/module_loader.h"
#include "platform/win32/profile.h"
#include "ui/sheet/message_box.h"
#include "ui/sheet/resource_module.h"

#include <atomic>
#include <cstdio>

namespace {

constexpr WORD kLibraryName = 13110;
constexpr WORD kUpgradeText = 13111;
constexpr WORD kUpgradeCaption = 13112;
constexpr int kFaceRoom = 128;

std::atomic<bool> gUpgradeShown{false};

std::u16string stringOr(WORD id, const char16_t* fallback) {
    std::u16string text;
    return loadString(id, text) > 0 ? text : std::u16string(fallback);
}

void tellUpgradeOnce() {
    if (gUpgradeShown.exchange(true))
        return;
    const std::u16string text = stringOr(
        kUpgradeText, u"This driver could not install a system font. Please upgrade your driver with the latest "
                      u"version, available on the ZQ web site.");
    const std::u16string caption = stringOr(kUpgradeCaption, u"Driver Upgrade Required");
    messageBox(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

/// Calls the library's converter; the wait cursor shows meanwhile.
void callConverter(PFMToFontFunction convert, const std::u16string& pfmPath, std::string& face,
                   std::string& errorText) {
    const HCURSOR before = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_WAIT)));
    char buffer[kFaceRoom] = {};
    DWORD detail = 0;
    const int addPointSize = GetProfileIntA("ZQFonts", "AddPtSizeToName", 1) == 0 ? 0 : 1;
    const std::string path = narrowText(pfmPath, CP_ACP);
    const int answer = convert(path.c_str(), buffer, kFaceRoom, &detail, addPointSize);
    SetCursor(before);
    buffer[kFaceRoom - 1] = '\0';  // the library may fill the whole buffer
    if (answer == 0 && buffer[0]) {
        face = buffer;
        errorText = face;
    } else if (answer != 0) {
        char code[64];
        std::snprintf(code, sizeof code, " ( %d , %lu ) ", answer, static_cast<unsigned long>(detail));
        errorText += code + path;
    }
}

struct FaceSearch {
    std::u16string face;
    bool found = false;
};

int matchFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
    auto* search = reinterpret_cast<FaceSearch*>(data);
    if (search->face != font->lfFaceName)
        return 1;
    search->found = true;
    return 0;
}

}  // namespace

void installScreenFont(const std::u16string& pfmPath, std::string& face, std::string& errorText) {
    GOSFactory* factory = GOSFactory::instance();
    const std::u16string directory = factory ? factory->moduleDirectory() : std::u16string();
    const std::u16string library = directory + u"\\" + stringOr(kLibraryName, u"pdfnt32.DLL");
    const HMODULE module = LoadLibraryW(library.c_str());
    const auto convert = module ? reinterpret_cast<PFMToFontFunction>(GetProcAddress(module, "PFMToFont")) : nullptr;
    if (convert)
        callConverter(convert, pfmPath, face, errorText);
    else
        tellUpgradeOnce();
    if (module)
        FreeLibrary(module);
}

bool isScreenFaceInstalled(const std::string& face) {
    FaceSearch search{widenText(face, CP_ACP)};
    const HDC screen = CreateCompatibleDC(nullptr);
    EnumFontFamiliesW(screen, nullptr, matchFamily, reinterpret_cast<LPARAM>(&search));
    DeleteDC(screen);
    return search.found;
}

void resetScreenFontNotice() {
    gUpgradeShown = false;
}

// The session's default watermarks: four entries in the face and character
// set of the resource module's code page, with the module's texts.

#include "winnt40/ui_session.h"

#include "framework/core/persistent.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/user_resources.h"
#include "platform/win32/resource_modules.h"
#include "platform/win32/version_info.h"
#include "winnt/services/setting_values.h"
#include "winnt40/resource_module.h"

#include <array>
#include <charconv>
#include <vector>

namespace {

constexpr SHORT kDefaultShade = 224;
constexpr SHORT kDefaultSize = 100;
constexpr int kTextChars = 256;

struct Face {
    WORD codePage;
    SHORT characterSet;
    const char* face;  // bytes in that code page
};

// faceFor searches this by code page and takes the first match; the second column is the GDI
// character set that goes with the page, such as 128 for 932.
constexpr Face kFaces[] = {
    {874, 222, "Arial"},
    {932, 128, "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9"},
    {936, 134, "\xCB\xCE\xCC\xE5"},
    {949, 129, "\xB9\xD9\xC5\xC1"},
    {950, 136, "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9"},
    {1200, 0, "Arial"},
    {1252, 0, "Arial"},
    {1250, 238, "Arial"},
    {1251, 204, "Arial"},
    {1253, 161, "Arial"},
    {1254, 162, "Arial"},
    {1255, 177, "Arial"},
    {1256, 178, "Arial"},
    {1257, 186, "Arial"},
    {1361, 130, "Arial"},
};
constexpr Face kOtherFace = {0, 255, "Arial"};

// `kind` is stored as watermarkStyle, where 1 is bold and 2 italic, and `style` is stored as
// watermarkNumber.
struct Entry {
    UINT sizeString;
    UINT textString;
    bool named;
    SHORT kind;  // 388
    SHORT style;  // 1112
};

// The watermark numbers run 0, 1, 3, 2, so an entry must be looked up by its number and not by its
// place in the list.
constexpr Entry kEntries[] = {
    {11077, 11060, false, 0, 0},
    {11078, 11074, true, 1, 1},
    {11079, 11076, true, 1, 3},
    {11080, 11075, true, 1, 2},
};

/// The second word of the module's first translation, 0 when it has none.
WORD codePageOf(const std::u16string& path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0)
        return 0;
    std::vector<BYTE> block(size);
    void* value = nullptr;
    UINT length = 0;
    // The value starts with a language word and a code page word, so fewer than 4 bytes cannot
    // hold a code page.
    if (!GetFileVersionInfoW(path.c_str(), handle, size, block.data()) ||
        !VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length) || length < 4)
        return 0;
    // Points into `block`, so it is read before the block goes. The word is low byte first: E4 04
    // gives 0x04E4, which is 1252.
    const auto* words = static_cast<const BYTE*>(value);
    return static_cast<WORD>(words[2] | (words[3] << 8));
}

// A code page of 0, the failure answer of codePageOf, has no row and so ends at kOtherFace.
const Face& faceFor(WORD codePage) {
    for (const Face& face : kFaces) {
        if (face.codePage == codePage)
            return face;
    }
    return kOtherFace;
}

// A missing string gives empty text; a long one is cut to 255 characters, as LoadStringW keeps
// room for the final 0.
std::string loadText(HMODULE module, UINT id) {
    std::array<WCHAR, kTextChars> text{};
    if (LoadStringW(module, id, text.data(), kTextChars) <= 0)
        return {};
    return toNarrowString(text.data());
}

SHORT loadSize(HMODULE module, UINT id) {
    const std::string text = loadText(module, id);
    SHORT size = kDefaultSize;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    // The whole text has to be a number that fits a SHORT: "120" gives 120, while "120 pt",
    // "40000" and empty text give 100.
    return error == std::errc() && end == text.data() + text.size() ? size : kDefaultSize;
}

void addValue(MPersistent& entry, DWORD id, SHORT value) {
    entry.add(new GValueAttribute(value, id));
}

void addText(MPersistent& entry, DWORD id, const std::string& text) {
    entry.add(new GStringAttribute(RWCString(text), id));
}

}  // namespace

// Fills the list only when it is empty, so watermarks already stored stay as they are. Answers 1
// once the four are added and 0 when nothing was done.
int GUISession::buildDefaultWatermarks() {
    MPersistent* settings = currentDocumentSettings();
    MPersistent* group = settings ? settings->findById(setting::printerOptionsGroup) : nullptr;
    MPersistent* list = group ? group->findById(setting::watermarkList) : nullptr;
    if (!list || !list->asComposite() || list->entries() > 0)
        return 0;
    const GResourceModule resources(*this);
    HMODULE module = resources.get();
    if (!module)
        return 0;
    const std::u16string path = dataFilePath();
    const Face& face = faceFor(codePageOf(path));
    const SHORT shade = settings::valueOr(settings, setting::defaultWatermarkShade, kDefaultShade);
    for (const Entry& kind : kEntries) {
        const std::string text = loadText(module, kind.textString);
        auto* entry = new GAttributeComposite(setting::watermarkRecord);
        addText(*entry, setting::watermarkName, kind.named ? text : std::string());
        addText(*entry, setting::watermarkText, text);
        addText(*entry, setting::watermarkFace, face.face);
        addValue(*entry, setting::watermarkCharSet, face.characterSet);
        addValue(*entry, setting::watermarkStyle, kind.kind);
        addValue(*entry, setting::watermarkSpare389, 0);
        addValue(*entry, setting::watermarkFontSize, loadSize(module, kind.sizeString));
        addValue(*entry, setting::watermarkFontWidth, 0);
        // 1 is the Diagonal row of the watermark adaptors' angle table, so the custom angle of 0
        // that follows is not exported with it.
        addValue(*entry, setting::watermarkAngleMode, 1);
        addValue(*entry, setting::watermarkAngle, 0);
        addValue(*entry, setting::watermarkSpare396, 0);
        addValue(*entry, setting::watermarkSpare397, 0);
        // Shade and all three colour parts get the same number, so the default colour is a grey,
        // 224 in each part unless the settings name another shade.
        addValue(*entry, setting::watermarkShade, shade);
        addValue(*entry, setting::watermarkRed, shade);
        addValue(*entry, setting::watermarkGreen, shade);
        addValue(*entry, setting::watermarkBlue, shade);
        addValue(*entry, setting::watermarkNumber, kind.style);
        list->add(entry);
    }
    return 1;
}

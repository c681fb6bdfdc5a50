// The watermark the session draws itself on an application's pages, when
// the document settings ask for one that the printer does not print.

#include "winnt40/ui_session.h"

#include "framework/core/iterator.h"
#include "framework/core/persistent.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/setting_ids.h"
#include "platform/gdi/dc_text.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/win32/mul_div.h"
#include "winnt/services/setting_values.h"
#include "winnt40/private_record.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr DWORD kPrivateValuesEscape = 0x303EB8ED;
constexpr DWORD kPrivateValuesTag = 0xCFC14712;
// Not the setting's own numbers: prepareWatermark turns a stored 0 into 2 and a stored 1 into 1,
// and mode 0 draws nothing.
constexpr int kEveryPage = 2;
constexpr int kFirstPage = 1;

/// The entry of the watermark list whose name is `name`, byte for byte.
const MPersistent* findWatermark(const MPersistent* settings, const std::string& name) {
    const MPersistent* options = settings ? settings->findById(setting::printerOptionsGroup) : nullptr;
    const MPersistent* list = options ? options->findById(setting::watermarkList) : nullptr;
    if (!list || !list->asComposite())
        return nullptr;
    const auto entries = list->createIterator();
    while (entries->advance()) {
        const MPersistent* entry = entries->current();
        if (settings::text(entry, setting::watermarkName) == name)
            return entry;
    }
    return nullptr;
}

// Brackets the text output: drawWatermark sends forcing 1 before it and 0 after it, with the same
// colour. The answer of ExtEscape is dropped, so a driver that does not know the escape does not
// stop the drawing.
void sendPrivateValues(HDC dc, DWORD forcing, COLORREF colour) {
    const std::array<char, kPrivateRecordSize> record = privateRecord(kPrivateValuesTag, forcing, colour);
    ExtEscape(dc, static_cast<int>(kPrivateValuesEscape), static_cast<int>(record.size()), record.data(), 0, nullptr);
}

/// What the drawing changes on the DC and gives back.
struct KeptTextState {
    int characterExtra;
    int mapMode;
    COLORREF textColour;
    int backgroundMode;
    HGDIOBJ font;
};

}  // namespace

// Starts from mode 0 and sets the real mode only after the entry is loaded, so each early return
// leaves the watermark switched off.
void GUISession::prepareWatermark() {
    fWatermarkMode = 0;
    const MPersistent* settings = currentDocumentSettings();
    const MPersistent* job = settings ? settings->findById(setting::jobSettingsGroup) : nullptr;
    const MPersistent* selected = job ? job->findById(setting::watermarkGroup) : nullptr;
    const std::optional<SHORT> pages = settings::value(selected, setting::watermarkMode);
    int mode = pages == 0 ? kEveryPage : pages == 1 ? kFirstPage : 0;
    // Must be set before loadWatermark, which passes it to watermarkColour.
    fForceGrey = settings::value(job, setting::textAsBlack) == 1;
    // Only a watermark that the printer does not draw, and that has a name.
    const std::string name = settings::text(selected, setting::watermarkSelection).value_or("");
    // An absent draw flag also compares unequal to 0, so the flag has to be stored as 0 for the
    // session to draw.
    if (settings::value(selected, setting::watermarkDrawFlag) != 0 || name.empty())
        mode = 0;
    if (mode == 0)
        return;
    const MPersistent* entry = findWatermark(settings, name);
    if (!entry)
        return;
    loadWatermark(*entry);
    fWatermarkMode = mode;
}

void GUISession::loadWatermark(const MPersistent& entry) {
    if (!fWatermark)
        fWatermark = std::make_unique<GWatermarkDrawing>();
    GWatermarkDrawing& drawing = *fWatermark;
    const auto value = [&](DWORD id) { return settings::valueOr(&entry, id, 0); };
    drawing.font = LOGFONTW{};
    drawing.font.lfCharSet = 1;
    drawing.font.lfOutPrecision = 4;
    drawing.text = settings::text(&entry, setting::watermarkText).value_or("");
    std::u16string face;
    toWideString(settings::text(&entry, setting::watermarkFace).value_or(""), face);
    // At most 31 characters are copied, so the zeroed LOGFONTW keeps a final 0 after the longest
    // name.
    const size_t faceChars = std::min(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.begin(), faceChars, drawing.font.lfFaceName);
    drawing.font.lfCharSet = static_cast<BYTE>(value(setting::watermarkCharSet));
    const SHORT style = value(setting::watermarkStyle);
    // The style is a set of bits: 3 gives weight 700 and italic, 12 gives underline and strikeout.
    drawing.font.lfWeight = (style & 1) ? 700 : 0;
    drawing.font.lfItalic = (style & 2) ? 1 : 0;
    drawing.font.lfUnderline = (style & 4) ? 1 : 0;
    drawing.font.lfStrikeOut = (style & 8) ? 1 : 0;
    drawing.font.lfWidth = value(setting::watermarkFontWidth);
    drawing.size = value(setting::watermarkFontSize);
    drawing.value396 = value(setting::watermarkSpare396);
    drawing.value397 = value(setting::watermarkSpare397);
    drawing.angleMode = value(setting::watermarkAngleMode);
    drawing.customAngle = value(setting::watermarkAngle);
    drawing.colour = watermarkColour(value(setting::watermarkRed), value(setting::watermarkGreen),
                                     value(setting::watermarkBlue), value(setting::watermarkShade), fForceGrey);
}

// Answers 1 when no watermark is due or the DC state cannot be saved, so only drawWatermark can
// report 0.
int GUISession::drawWatermarkIfDue(HDC dc) {
    if (fWatermarkMode != kEveryPage && !(fWatermarkMode == kFirstPage && fPageCounter == 1))
        return 1;
    const int saved = SaveDC(dc);
    if (saved == 0)
        return 1;
    // In the compatible mode the font's escapement and orientation must agree, which drawWatermark
    // sees to. Zero origins and left alignment make its coordinates count from the top left of the
    // printable area.
    SetGraphicsMode(dc, GM_COMPATIBLE);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetTextAlign(dc, TA_LEFT);
    const int answer = drawWatermark(dc);
    RestoreDC(dc, saved);
    return answer;
}

int GUISession::drawWatermark(HDC dc) {
    if (!fWatermark)
        return 0;
    GWatermarkDrawing& drawing = *fWatermark;
    const LONG width = GetDeviceCaps(dc, HORZRES);
    const LONG height = GetDeviceCaps(dc, VERTRES);
    const int angle = watermarkAngle(drawing, width, height);
    // GDI takes tenths of a degree, so 45 degrees becomes 450.
    drawing.font.lfEscapement = drawing.font.lfOrientation = angle * 10;
    // A negative height asks for the character height without internal leading; size 100 at 600
    // dots per inch gives -833.
    drawing.font.lfHeight = -MulDiv(drawing.size, GetDeviceCaps(dc, LOGPIXELSY), 72);

    HFONT font = CreateFontIndirectW(&drawing.font);
    // Each setter returns the value it replaces, and a braced list runs left to right, so this
    // both applies the new state and records the old one in field order.
    const KeptTextState kept{SetTextCharacterExtra(dc, 0), SetMapMode(dc, MM_TEXT),
                             SetTextColor(dc, drawing.colour), SetBkMode(dc, TRANSPARENT), SelectObject(dc, font)};

    std::u16string text;
    toWideString(drawing.text, text);
    SIZE extent{0, 0};
    // Measured with the new font selected; the extent is that of the unrotated text.
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    const double radians = angle * std::numbers::pi / 180.0;
    const double halfWidth = extent.cx / 2.0;
    const double halfHeight = extent.cy / 2.0;
    // Places the text's top left corner so that its middle falls on the page's middle. On 4800 by
    // 6400 with an extent of 2000 by 800, angle 0 gives 1400, 2800 and angle 90 gives 2000, 4200;
    // the signs for y follow MM_TEXT, where y grows downwards.
    drawing.origin.x = static_cast<LONG>(width / 2 - std::cos(radians) * halfWidth - std::sin(radians) * halfHeight);
    drawing.origin.y = static_cast<LONG>(std::sin(radians) * halfWidth - std::cos(radians) * halfHeight + height / 2);

    const int saved = SaveDC(dc);
    // Added after SaveDC, so that the RestoreDC below removes the clip again.
    IntersectClipRect(dc, 0, 0, width, height);
    sendPrivateValues(dc, 1, drawing.colour);
    ExtTextOutW(dc, drawing.origin.x, drawing.origin.y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()),
                nullptr);
    SelectObject(dc, kept.font);
    SetTextColor(dc, kept.textColour);
    SetMapMode(dc, kept.mapMode);
    SetTextCharacterExtra(dc, kept.characterExtra);
    SetBkMode(dc, kept.backgroundMode);
    DeleteObject(font);
    sendPrivateValues(dc, 0, drawing.colour);
    RestoreDC(dc, saved);
    return 1;
}

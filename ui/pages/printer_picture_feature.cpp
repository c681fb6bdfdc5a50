#include "ui/pages/printer_picture_feature.h"

#include "platform/gdi/dc_drawing.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/window_messages.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <string>

namespace {

constexpr DWORD kPictureValue = 213;
constexpr DWORD kFirstTray = 258;
constexpr DWORD kOtherTray = 263;
constexpr DWORD kDifferentFirstPage = 264;
constexpr DWORD kSourcesCode = 274;
constexpr DWORD kEnvelopeFeeder = 275;
constexpr DWORD kInputAccessory = 315;
constexpr DWORD kOutputAccessory = 316;
constexpr DWORD kPaperTab = 0x40000054;
constexpr DWORD kStatePairs[3][2] = {{0x40000061, 0x40000062}, {0x40000063, 0x40000064}, {0x40000065, 0x40000066}};
constexpr DWORD kStateValue4 = 0x40000067;
constexpr DWORD kStateValue5 = 0x40000068;
/// Green, relative to the display's palette.
constexpr COLORREF kHighlightColour = 0x0200FF00;

/// The parts of the picture, tested in this order; none has an area yet.
struct Part {
    SHORT tray;
    RECT area;
};
constexpr Part kParts[] = {{6, {}}, {1, {}}, {3, {}}, {4, {}}, {5, {}}};

}  // namespace

SHORT GPaperHandlingFeature::pictureCode() {
    if (!context())
        return 1;
    const GSettingsView view = context()->settingsView();
    std::string accessory;
    int sources = 0;
    int envelopes = 0;
    view.getString(kInputAccessory, accessory);
    view.getValue(kSourcesCode, &sources);
    view.getValue(kEnvelopeFeeder, &envelopes);
    const bool large = accessory == "XXXX1";
    SHORT code = 1;
    if (large)
        code = sources == 8 ? 12 : 3;
    else if (sources == 8)
        code = 4;
    return static_cast<SHORT>(code + (envelopes == 1 ? 0x10 : 0));
}

SHORT GPaperHandlingFeature::value() {
    int current = 0;
    if (context())
        context()->settingsView().getValue(kPictureValue, &current);
    return static_cast<SHORT>(current);
}

void GPaperHandlingFeature::highlight(const DRAWITEMSTRUCT& item) {
    POINT offset{0, 0};
    partOffset(selectedPart(), offset);
    if (offset.x == 0 && offset.y == 0)
        return;
    POINT at{};
    origin(at);
    const int x = at.x + offset.x;
    const int y = at.y + offset.y;
    const COLORREF part = GetPixel(item.hDC, x, y);
    if (part == CLR_INVALID)
        return;
    const HBRUSH green = CreateSolidBrush(kHighlightColour);
    const HGDIOBJ previous = SelectObject(item.hDC, green);
    ExtFloodFill(item.hDC, x, y, part, FLOODFILLSURFACE);
    if (previous)
        SelectObject(item.hDC, previous);
    DeleteObject(green);
}

SHORT GPaperHandlingFeature::privateItem(DWORD id, SHORT fallback) {
    if (!context())
        return fallback;
    GSettingsView view = context()->privateView();
    int current = 0;
    if (view.getValue(id, &current))
        return static_cast<SHORT>(current);
    view.setValue(id, fallback);
    return fallback;
}

void GPaperHandlingFeature::setPrivateItem(DWORD id, SHORT value) {
    if (context())
        context()->privateView().setValue(id, value);
}

DWORD GPaperHandlingFeature::statePair(int pair) {
    if (pair < 1 || pair > 3)
        return 0;
    const auto& ids = kStatePairs[pair - 1];
    return static_cast<WORD>(privateItem(ids[0], 0)) | (static_cast<DWORD>(static_cast<WORD>(privateItem(ids[1], 0))) << 16);
}

void GPaperHandlingFeature::setStatePair(int pair, DWORD packed) {
    if (pair < 1 || pair > 3)
        return;
    const auto& ids = kStatePairs[pair - 1];
    setPrivateItem(ids[0], static_cast<SHORT>(packed & 0xFFFF));
    setPrivateItem(ids[1], static_cast<SHORT>(packed >> 16));
}

SHORT GPaperHandlingFeature::stateValue4() {
    return privateItem(kStateValue4, 0);
}

SHORT GPaperHandlingFeature::stateValue5() {
    return privateItem(kStateValue5, -1);
}

void GPaperHandlingFeature::setStateValue4(SHORT value) {
    setPrivateItem(kStateValue4, value);
}

void GPaperHandlingFeature::setStateValue5(SHORT value) {
    setPrivateItem(kStateValue5, value);
}

int GPrinterPictureFeature::changed() {
    if (!context())
        return 0;
    const GSettingsView edited = context()->settingsView();
    for (const DWORD id : {kFirstTray, kOtherTray, kSourcesCode, kEnvelopeFeeder, kInputAccessory, kOutputAccessory})
        if (edited.changed(id))
            return 1;
    return context()->privateView().changed(kPaperTab);
}

void GPrinterPictureFeature::partOffset(SHORT, POINT& out) {
    out = {0, 0};
}

SHORT GPrinterPictureFeature::hitTest(LONG x, LONG y) {
    POINT at{};
    origin(at);
    const LONG px = x - at.x;
    const LONG py = y - at.y;
    for (const Part& part : kParts)
        if (px >= part.area.left && px < part.area.right && py >= part.area.top && py < part.area.bottom)
            return part.tray;
    return -1;
}

SHORT GPrinterPictureFeature::selectedPart() {
    int tray = 0;
    if (context())
        context()->settingsView().getValue(privateItem(kPaperTab, 0) ? kOtherTray : kFirstTray, &tray);
    return static_cast<SHORT>(tray);
}

void GPrinterPictureFeature::selectPart(SHORT tray) {
    if (!context())
        return;
    GSettingsView edited = context()->settingsView();
    if (privateItem(kPaperTab, 0)) {
        edited.setValue(kOtherTray, tray);
        return;
    }
    edited.setValue(kFirstTray, tray);
    int different = 0;
    edited.getValue(kDifferentFirstPage, &different);
    if (different == 0)
        edited.setValue(kOtherTray, tray);
}

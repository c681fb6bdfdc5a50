/*
 * Works out which picture the installed accessories call for, which tray the selected tab uses and
 * which part a point hits, and writes a picked tray back. Tray and accessory settings go through
 * the context's settings view, while the tab and the remembered picture state go through its
 * private view. The origin has to be set before hitTest or highlight is called, because both
 * measure from it. Without a context, reads give defaults and writes do nothing.
 */
#include "ui/pages/printer_picture_feature.h"

#include "framework/settings/setting_ids.h"
#include "platform/gdi/dc_drawing.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/window_messages.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <string>

namespace {

// Row pair - 1 serves statePair and setStatePair; the first id of a row holds the low word, the
// second the high word.
constexpr DWORD kStatePairs[3][2] = {{setting::pictureBitmapLow, setting::pictureBitmapHigh},
                                     {setting::pictureReplacedObjectLow, setting::pictureReplacedObjectHigh},
                                     {setting::pictureMemoryDcLow, setting::pictureMemoryDcHigh}};
/// Green, relative to the display's palette.
constexpr COLORREF kHighlightColour = 0x0200FF00;

/// The parts of the picture, tested in this order; none has an area yet.
struct Part {
    SHORT tray;
    // Relative to the picture's origin; the right and bottom edges lie outside.
    RECT area;
};
constexpr Part kParts[] = {{6, {}}, {1, {}}, {3, {}}, {4, {}}, {5, {}}};

}  // namespace

// The accessory alone gives 3, a sources code of 8 alone gives 4, both give 12 and neither gives
// 1. The feeder adds 16, so all three together give 28, and no two combinations share a code.
SHORT GPaperHandlingFeature::pictureCode() {
    if (!context())
        return 1;
    const GSettingsView view = context()->settingsView();
    std::string accessory;
    int sources = 0;
    int envelopes = 0;
    view.getString(setting::inputAccessory, accessory);
    view.getValue(setting::optionalSourcesCode, &sources);
    view.getValue(setting::envelopeFeederInstalled, &envelopes);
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
        context()->settingsView().getValue(setting::accessoryPart, &current);
    return static_cast<SHORT>(current);
}

// Samples the item's DC, so the picture must already have been copied there; the wrapper's draw
// does the copy first.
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
    // GetPixel reports CLR_INVALID for a point outside the clipping region, which leaves no colour
    // to fill.
    if (part == CLR_INVALID)
        return;
    const HBRUSH green = CreateSolidBrush(kHighlightColour);
    const HGDIOBJ previous = SelectObject(item.hDC, green);
    // The fill spreads over connected pixels of the sampled colour, so a part ends where another
    // colour begins.
    ExtFloodFill(item.hDC, x, y, part, FLOODFILLSURFACE);
    // A brush must not be deleted while a DC has it selected, so the old one goes back first.
    if (previous)
        SelectObject(item.hDC, previous);
    DeleteObject(green);
}

// A read can write: the first request for an absent item stores the fallback in the private view.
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
    // The WORD casts stop sign extension: items -1 and 2 pack to 0x0002FFFF, whereas widening -1
    // directly would fill the high half as well.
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
    return privateItem(setting::pictureUserCount, 0);
}

SHORT GPaperHandlingFeature::stateValue5() {
    return privateItem(setting::pictureBuiltCode, -1);
}

void GPaperHandlingFeature::setStateValue4(SHORT value) {
    setPrivateItem(setting::pictureUserCount, value);
}

void GPaperHandlingFeature::setStateValue5(SHORT value) {
    setPrivateItem(setting::pictureBuiltCode, value);
}

int GPrinterPictureFeature::changed() {
    if (!context())
        return 0;
    const GSettingsView edited = context()->settingsView();
    for (const DWORD id : {setting::paperSource, setting::otherPagesPaperSource, setting::optionalSourcesCode,
                           setting::envelopeFeederInstalled, setting::inputAccessory, setting::outputAccessory})
        if (edited.changed(id))
            return 1;
    // The paper tab is a private item, so the private view has to be asked about it.
    return context()->privateView().changed(setting::selectedPageTab);
}

void GPrinterPictureFeature::partOffset(SHORT, POINT& out) {
    out = {0, 0};
}

// With the origin at (5, 5), a part area from (10, 20) to (30, 40) would hold the point (15, 25)
// but not (35, 25). An empty area holds no point.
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

// Tab 0, also the default of an absent item, reads the first-page tray; another tab value reads
// the other-pages tray.
SHORT GPrinterPictureFeature::selectedPart() {
    int tray = 0;
    if (context())
        context()->settingsView().getValue(
            privateItem(setting::selectedPageTab, 0) ? setting::otherPagesPaperSource : setting::paperSource, &tray);
    return static_cast<SHORT>(tray);
}

void GPrinterPictureFeature::selectPart(SHORT tray) {
    if (!context())
        return;
    GSettingsView edited = context()->settingsView();
    if (privateItem(setting::selectedPageTab, 0)) {
        edited.setValue(setting::otherPagesPaperSource, tray);
        return;
    }
    edited.setValue(setting::paperSource, tray);
    // When the first page does not differ, both settings must name the same tray, so picking tray
    // 4 here stores 4 in each.
    int different = 0;
    edited.getValue(setting::differentFirstPage, &different);
    if (different == 0)
        edited.setValue(setting::otherPagesPaperSource, tray);
}

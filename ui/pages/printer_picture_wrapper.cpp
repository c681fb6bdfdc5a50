/*
 * Paints the printer picture from an off-screen bitmap and turns clicks on it into tray choices.
 * showValue notes the tray and the picture code; the next WM_DRAWITEM compares that code with the
 * one in the shared record, rebuilds the bitmap if they differ and copies it to the control.
 * Binders on the same context share the record and count themselves in it, and the last to go
 * releases its handles. initialize has to run before the first paint, since it finds the size and
 * origin and makes the DC.
 */
#include "ui/pages/printer_picture_wrapper.h"

#include "platform/gdi/dc_drawing.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/user/dialogs.h"
#include "platform/user/window_calls.h"
#include "ui/sheet/bitmap_drawing.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/ui_context.h"

namespace {

constexpr WORD kPartCursor = 11270;

/// Where the background of bitmap 2200 lies: around the printer and in
/// the three places inside it where the background shows through.
constexpr POINT kBackgroundPoints[] = {{0, 0}, {56, 138}, {30, 125}, {117, 26}};

HCURSOR arrow() {
    return LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
}

}  // namespace

GPrinterPictureRecord::~GPrinterPictureRecord() {
    release();
}

void GPrinterPictureRecord::release() {
    // The bitmap goes first, while the DC that holds it still exists.
    dropBitmap();
    if (dc)
        DeleteDC(dc);
    dc = nullptr;
    // A later first binder makes a new DC, which holds no picture yet.
    lastCode = -1;
}

void GPrinterPictureRecord::dropBitmap() {
    // A bitmap must be out of the DC before it is deleted, so the replaced object is selected back
    // first.
    if (dc && saved)
        SelectObject(dc, saved);
    if (bitmap)
        DeleteObject(bitmap);
    bitmap = nullptr;
    saved = nullptr;
}

// Expects an empty slot, as after dropBitmap, because it overwrites `bitmap` and `saved`. If there
// is no DC or the selection fails, the picture is deleted here, so the caller never has to free
// it.
void GPrinterPictureRecord::takeBitmap(HBITMAP picture) {
    saved = dc ? SelectObject(dc, picture) : nullptr;
    if (!saved) {
        DeleteObject(picture);
        return;
    }
    bitmap = picture;
}

GPrinterPictureWrapper::GPrinterPictureWrapper(std::unique_ptr<GPrinterPictureFeature> model,
                                               const GControlHelp* table, int selectable)
    : GWrapper(std::move(model), table), fPicture(static_cast<GPrinterPictureFeature*>(GWrapper::model())),
      fRecord(fPicture->context() ? &fPicture->context()->registry().record<GPrinterPictureRecord>() : nullptr),
      fSelectable(selectable) {
    if (fRecord)
        ++fRecord->users;
}

GPrinterPictureWrapper::~GPrinterPictureWrapper() {
    if (fRecord && --fRecord->users == 0)
        fRecord->release();
}

void GPrinterPictureWrapper::initialize() {
    fCursor = LoadCursorW(resourceModule(), MAKEINTRESOURCEW(kPartCursor));
    SetCursor(arrow());
    // Runs before the off-screen DC is made, so the tray and code are known even to a binder that
    // finds the DC already there.
    showValue(1);
    RECT size{};
    bitmapSize(kPictureBitmap, size);
    fWidth = static_cast<SHORT>(size.right);
    fHeight = static_cast<SHORT>(size.bottom);
    centre();
    // Only the first binder finds the record empty; later ones reuse its DC and bitmap.
    if (fRecord && !fRecord->dc && !fRecord->bitmap && !fRecord->saved)
        makeOffScreen();
}

// Only differences of the window rectangle are used, so its screen coordinates do not matter. A
// control 200 wide with a picture 150 wide gives x = 25; a picture wider than the control gives a
// negative x.
void GPrinterPictureWrapper::centre() {
    RECT rect{};
    GetWindowRect(control(), &rect);
    fPicture->setOrigin(static_cast<SHORT>((rect.right - rect.left - fWidth) / 2),
                        static_cast<SHORT>((rect.bottom - rect.top - fHeight) / 2));
}

void GPrinterPictureWrapper::makeOffScreen() {
    const HDC page = GetDC(window());
    fRecord->dc = CreateCompatibleDC(page);
    if (fRecord->dc) {
        // The blank is made compatible with the page's DC, not the new memory DC, which starts
        // with a monochrome bitmap and would give a monochrome one.
        const HBITMAP blank = CreateCompatibleBitmap(page, fWidth, fHeight);
        if (blank)
            fRecord->takeBitmap(blank);
    }
    ReleaseDC(window(), page);
    // pictureCode never gives 0, and the record holds -1 at this point, so the first paint builds
    // the picture.
    fPictureCode = 0;
}

void GPrinterPictureWrapper::update(int force) {
    if (!fPicture->changed() && !force)
        return;
    showValue(force);
    // No erase is asked for, as the paint copies the whole picture again.
    InvalidateRect(control(), nullptr, FALSE);
}

LRESULT GPrinterPictureWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // lParam points to a DRAWITEMSTRUCT only for WM_DRAWITEM, so the message has to be tested
    // before the item is read.
    if (message == WM_DRAWITEM && item && item->CtlID == controlId(0) && (item->itemAction & ODA_DRAWENTIRE)) {
        draw(*item);
        return 0;
    }
    if (!fSelectable)
        return 0;
    if (message == WM_SETCURSOR)
        return setPartCursor();
    if (message != WM_COMMAND || LOWORD(wParam) != controlId(0))
        return 0;
    // A high word of 0 is BN_CLICKED; other notifications only refresh the cursor.
    const LRESULT changed = HIWORD(wParam) == 0 ? click() : 0;
    setPartCursor();
    return changed;
}

void GPrinterPictureWrapper::showValue(int) {
    fSelectedPart = fPicture->selectedPart();
    fPictureCode = fPicture->pictureCode();
}

void GPrinterPictureWrapper::showState() {
    setState(static_cast<SHORT>(fPicture->state()));
}

// The picture is drawn again only for another picture code; a bitmap that
// does not load leaves the code unrecorded, so the next paint tries again.
void GPrinterPictureWrapper::rebuildPicture() {
    fRecord->dropBitmap();
    const HBITMAP picture = LoadBitmapW(resourceModule(), MAKEINTRESOURCEW(kPictureBitmap));
    if (!picture)
        return;
    fRecord->takeBitmap(picture);
    if (!fRecord->bitmap)
        return;
    // Needs the picture selected in the DC. The button face colour is read at build time and stays
    // in the bitmap until the next build.
    floodBackground(fRecord->dc, GetSysColor(COLOR_BTNFACE), kBackgroundPoints);
    fRecord->lastCode = fPictureCode;
}

void GPrinterPictureWrapper::draw(const DRAWITEMSTRUCT& item) {
    if (!fRecord || !fRecord->dc)
        return;
    if (fRecord->lastCode != fPictureCode)
        rebuildPicture();
    if (!fRecord->bitmap)
        return;
    POINT at{};
    fPicture->origin(at);
    BitBlt(item.hDC, at.x, at.y, fWidth, fHeight, fRecord->dc, 0, 0, SRCCOPY);
    // The highlight goes onto the control's DC after the copy, so the shared bitmap stays unmarked
    // for the other binders.
    if (fSelectable && fSelectedPart != kNoPart)
        fPicture->highlight(item);
}

SHORT GPrinterPictureWrapper::partUnderCursor() {
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(control(), &at);
    return fPicture->hitTest(at.x, at.y);
}

// Bit 0 of the access flags blocks picking, here as in click. The arrow is set only if this binder
// showed its own cursor before.
LRESULT GPrinterPictureWrapper::setPartCursor() {
    if (partUnderCursor() != -1 && !(fPicture->accessFlags() & 1)) {
        SetCursor(fCursor);
        fCursorShown = 1;
    } else if (fCursorShown) {
        SetCursor(arrow());
        fCursorShown = 0;
    }
    // A dialog procedure hands back its result through DWL_MSGRESULT; 1 for WM_SETCURSOR stops
    // further processing, which could set another cursor.
    SetWindowLongPtrW(GetParent(control()), DWL_MSGRESULT, 1);
    return 1;
}

LRESULT GPrinterPictureWrapper::click() {
    if (fPicture->accessFlags() & 1)
        return 0;
    const SHORT part = partUnderCursor();
    if (part == -1)
        return 0;
    // The tray is noted here as well as in the settings, so the repaint highlights it without
    // waiting for showValue.
    fSelectedPart = part;
    fPicture->selectPart(part);
    InvalidateRect(control(), nullptr, FALSE);
    return 1;
}

HWND GPrinterPictureWrapper::control() {
    return GetDlgItem(window(), controlId(0));
}

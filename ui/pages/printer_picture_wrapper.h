// The owner-drawn printer picture of the Paper and Configure pages. The
// picture (bitmap 2200 with its background turned into the button face) is
// drawn once into an off-screen bitmap that every picture of the sheet
// shares, and copied to the control on each paint; it is drawn again only
// when the installed accessories give another picture code. On the Paper
// page it may let the user pick a tray by clicking it.
//
// Ownership: the off-screen device context and bitmap belong to the
// sheet's GPrinterPictureRecord, in the context's registry, never to a
// setting: an undo or Cancel cannot lose them. The binder owns its model.
#pragma once

#include "platform/user/user_resources.h"
#include "ui/pages/printer_picture_feature.h"
#include "ui/sheet/sheet_registry.h"
#include "ui/sheet/wrapper.h"

/// The sheet's off-screen picture and how many picture binders use it.
class GPrinterPictureRecord : public GSheetRecord {
public:
    /// Frees what is still held: the context may end before a binder does.
    ~GPrinterPictureRecord() override;

    /// Puts the replaced object back into the DC and deletes the bitmap and
    /// the DC; every handle is null afterwards.
    void release();
    /// Puts the replaced object back and deletes the off-screen bitmap,
    /// keeping the DC.
    void dropBitmap();
    /// Selects `bitmap` (taken over) into the DC as the off-screen bitmap.
    void takeBitmap(HBITMAP bitmap);

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    /// The object the off-screen bitmap replaced in the DC.
    HGDIOBJ saved = nullptr;
    int users = 0;
    /// The picture code the off-screen bitmap was drawn for; -1 for none.
    SHORT lastCode = -1;
};

class GPrinterPictureWrapper : public GWrapper {
public:
    static constexpr WORD kPictureBitmap = 2200;
    static constexpr SHORT kNoPart = 19;

    /// Controls: the picture. `selectable` lets clicks choose a tray.
    GPrinterPictureWrapper(std::unique_ptr<GPrinterPictureFeature> model, const GControlHelp* table, int selectable);
    /// The last binder of the sheet frees the off-screen picture.
    ~GPrinterPictureWrapper() override;

    void initialize() override;
    /// Shows the value and repaints the picture when forced or changed.
    void update(int force) override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int force) override;
    void onCommand() override {}
    void showState() override;

private:
    void centre();
    void makeOffScreen();
    void rebuildPicture();
    void draw(const DRAWITEMSTRUCT& item);
    /// The part under the cursor, in the control's coordinates, or -1.
    SHORT partUnderCursor();
    LRESULT setPartCursor();
    LRESULT click();
    HWND control();

    GPrinterPictureFeature* fPicture;  // owned by the base
    GPrinterPictureRecord* fRecord;    // borrowed: the context's registry owns it
    int fSelectable;
    HCURSOR fCursor = nullptr;
    int fCursorShown = 0;
    SHORT fSelectedPart = kNoPart;
    SHORT fPictureCode = 0;
    SHORT fWidth = 0;
    SHORT fHeight = 0;
};

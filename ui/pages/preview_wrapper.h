// The preview picture in the owner-drawn button 1070 of the tabs and the
// Watermark Details dialog. The values are gathered only when a setting
// the picture shows changed (or an update is forced), and the control is
// then invalidated; the picture is drawn only on WM_DRAWITEM. A click on
// the sheet turns the orientation, a click in the size box switches inches
// and millimetres, while the sheet may change settings.
//
// The binder owns its model and borrows the dialog window; the cursor is
// the resource module's and is never freed.
#pragma once

#include "platform/user/user_resources.h"
#include "ui/pages/preview_feature.h"
#include "ui/pages/preview_layout.h"
#include "ui/sheet/wrapper.h"

#include <memory>

class GPreviewWrapper : public GWrapper {
public:
    /// Controls: the picture.
    GPreviewWrapper(std::unique_ptr<GPreviewFeature> model, const GControlHelp* table);

    void initialize() override;
    void showValue(int force) override;
    void onCommand() override;
    void showState() override;
    /// WM_DRAWITEM draws, WM_SETCURSOR shows the cursor over the sheet and
    /// the size box, BN_CLICKED is the click.
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    /// A staple: dpi x 19 / 25 long, in the corner the orientation gives
    /// (`sheet` in logical units).
    virtual void drawStapleMark(HDC dc, const RECT& sheet);
    /// The accessory's mark: nothing.
    virtual void drawAccessoryMark(HDC dc, const RECT& sheet);
    /// A binder: as the staple, dpi x 40 / 25 long.
    virtual void drawBinderMark(HDC dc, const RECT& sheet);

    const GPreviewValues& values() const { return fValues; }
    /// Where the last drawing put the sheet and the size box (device
    /// units of the control; empty before the first).
    RECT paperRect() const { return fPaperRect; }
    RECT sizeBox() const { return fSizeBox; }

private:
    void draw(const DRAWITEMSTRUCT& item);
    void drawSheet(HDC dc, const GPreviewLayout& layout, const RECT& control);
    void drawMirrored(HDC dc, const GPreviewLayout& layout, const RECT& control);
    void mirrorColumns(HDC dc, const RECT& area);
    void drawMarks(HDC dc, const GPreviewLayout& layout, const RECT& control, bool focused);
    void drawDuplexTicks(HDC dc, const RECT& sheet);
    void drawDuplexBitmap(HDC dc, const RECT& sheet);
    void drawSizeBox(HDC dc, const RECT& sheet, const RECT& control);
    void drawCornerMark(HDC dc, const RECT& sheet, LONG length);
    void click();
    bool mayChange();
    /// The cursor's place in the control's client coordinates.
    POINT cursorInControl();

    GPreviewFeature* fPreview;  // owned by the base
    GPreviewValues fValues;
    bool fGathered = false;
    RECT fPaperRect{0, 0, 0, 0};
    RECT fSizeBox{0, 0, 0, 0};
    HCURSOR fCursor = nullptr;
};

/// The preview binder over {1070, 901} with its own model, for a page or
/// dialog to take over.
GPreviewWrapper* makePreviewWrapper(GUIContext* context);

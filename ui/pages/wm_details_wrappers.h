// The binders of the Watermark Details dialog. Each has its own list
// model; all of them edit the one record the sheet's GWMListState holds,
// so a change in one group shows in the others and in the preview. Nothing
// reaches the list before the record is committed (New, another record
// chosen, or OK on the Effects tab's Edit... button).
#pragma once

#include "platform/gdi/dc_text.h"
#include "ui/pages/preview_feature.h"
#include "ui/pages/wm_list_feature.h"
#include "ui/sheet/combo_control.h"
#include "ui/sheet/list_control.h"
#include "ui/sheet/wrapper.h"

#include <string>

/// Face, shading, style and colour of the record.
class GWMFontWrapper : public GWrapper {
public:
    /// Controls: the face, shading, style and colour combo boxes.
    GWMFontWrapper(std::unique_ptr<GWMListFeature> model, const GControlHelp* table);

    void initialize() override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int force) override;
    void onCommand() override {}
    void showState() override { setState(0); }
    virtual void fillShades();
    virtual void fillColors();
    virtual void fillStyles();

    /// The font enumeration's callback: offers each TrueType family, with
    /// its character set, in the face list of the binder `data` points to.
    static int EnumMethodWrapper(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM data);

private:
    void onSelect(WORD controlId);
    void drawColour(const DRAWITEMSTRUCT& item);
    void showFace();

    GWMListFeature* fList;  // owned by the base
    GComboControl fFace;
    GComboControl fColour;
    GComboControl fShade;
    GComboControl fStyle;
};

/// The list of watermarks, New, Delete and the message text.
class GWMListWrapper : public GWrapper {
public:
    /// Controls: the list box, New, Delete, the message edit.
    GWMListWrapper(std::unique_ptr<GWMListFeature> model, const GControlHelp* table);

    void initialize() override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int force) override;
    void onCommand() override {}
    void showState() override;
    virtual void fillList();

private:
    void onChoose();
    void onNew();
    void onDelete();
    /// Whether the record took the text.
    bool onTextChange();
    std::string typedText();
    void selectCurrentName();
    void selectWholeText();

    GWMListFeature* fList;  // owned by the base
    GListControl fEntries;
};

/// The font size, typed or stepped within the device's size range.
class GWMSizeWrapper : public GWrapper {
public:
    /// Controls: the edit, the up-down.
    GWMSizeWrapper(std::unique_ptr<GWMListFeature> model, const GControlHelp* table);

    void initialize() override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int force) override;
    void onCommand() override {}
    void showState() override { setState(0); }

private:
    void takeTyped();
    void step(int delta);

    GWMListFeature* fList;  // owned by the base
    SHORT fMaximum;
    SHORT fMinimum;
};

/// The message angle: diagonal across the paper, horizontal or typed.
class GWMAngleWrapper : public GWrapper {
public:
    static constexpr SHORT kMaximum = 360;

    /// Controls: Diagonal, Horizontal, Angle, the edit, the up-down.
    GWMAngleWrapper(std::unique_ptr<GWMListFeature> model, const GControlHelp* table);

    void initialize() override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int force) override;
    void onCommand() override;
    void showState() override { setState(0); }
    /// The angle of the paper's diagonal in whole degrees; 0 without a
    /// paper of positive width.
    SHORT diagonalAngle();

private:
    int paperWidth();

    GWMListFeature* fList;  // owned by the base
    /// The paper's size, as the preview sees it.
    GPreviewFeature fPaper;
};

// The manual-duplex instructions (dialog 7400): shown between the two
// passes of a manual-duplex job, with three pictures of how the printed
// stack goes back into the printer. The first picture shows the printer's
// own paper path: straight (setting 905 non-zero) or curved.
#pragma once

#include "ui/sheet/modal_dialog.h"
#include "ui/sheet/wrapper.h"

/// The model of the pictures: whether the paper path is straight.
class GPaperPathFeature : public GFeature {
public:
    explicit GPaperPathFeature(GUIContext* context) : GFeature(context) {}
    /// Setting 905 of the settings being edited; 0 without it.
    int straightPath();
};

/// Draws the three pictures on WM_DRAWITEM; covers them and OK.
class GDuplexPicturesBinder : public GWrapper {
public:
    static constexpr WORD kPathPicture = 2070;
    static constexpr WORD kStackPicture = 2071;
    static constexpr WORD kReinsertPicture = 2072;
    static constexpr WORD kCurvedPathBitmap = 2210;
    static constexpr WORD kStraightPathBitmap = 2211;
    static constexpr WORD kStackBitmap = 2212;
    static constexpr WORD kReinsertBitmap = 2213;

    explicit GDuplexPicturesBinder(GUIContext* context);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int) override {}
    void onCommand() override {}
    void showState() override {}

    /// The bitmap drawn into picture control `controlId`; 0 for another.
    WORD bitmapFor(UINT controlId);

private:
    GPaperPathFeature* fPath;  // owned by the base
};

class GDuplexInstructionsDialog : public GModalDialog {
public:
    static constexpr WORD kDialogId = 7400;
    explicit GDuplexInstructionsDialog(GUIContext* context);
};

/// Shows the instructions when settings 253 and 245 are both set, over the
/// window with the focus (or the first top window); answers 1.
int showDuplexInstructions(GUIContext& context);

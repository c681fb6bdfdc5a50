// The Print Quality Details dialog: the graphics, output and font settings
// a print-quality preset is made of (resolution, Crispel edge smoothing,
// rendering mode, complex graphics, lighter images, scale patterns, text as
// black, TrueType as bitmaps) and a text naming the preset they match. Two
// templates exist: 9000 with the Crispel group, 13000 without it for the
// PCL XL writer.
#pragma once

#include "ui/pages/print_quality.h"
#include "ui/sheet/check_box_wrapper.h"
#include "ui/sheet/combo_control.h"
#include "ui/sheet/feature.h"
#include "ui/sheet/modal_dialog.h"
#include "ui/sheet/wrapper.h"

#include <memory>
#include <vector>

/// The dialog with the Crispel group.
constexpr WORD kQualityDetailsDialog = 9000;
/// The dialog of the PCL XL writer, without it.
constexpr WORD kQualityDetailsXLDialog = 13000;

/// The dialog `dialogId` (9000 or 13000) with its binders; run it with
/// `run(parent, 1)`.
std::unique_ptr<GModalDialog> buildQualityDetailsDialog(GUIContext* context, WORD dialogId);

class GQualityDescriptionWrapper : public GWrapper {
public:
    /// Controls: the "Current Setting" text.
    GQualityDescriptionWrapper(std::unique_ptr<GPrintQualityFeature> model, const GControlHelp* table);

    void showValue(int force) override;
    void onCommand() override {}
    void showState() override;

private:
    GPrintQualityFeature* fQuality;  // owned by the base
};

/// Resolution choices: Quickdot 1200, Finedot 1200, 600 dpi, 300 dpi and,
/// with lighter images, Finedot 1200 at 141, 180 and 212 lines per inch.
class GResolutionFeature : public GFeature {
public:
    /// Notes whether the edited settings have lighter images (910).
    explicit GResolutionFeature(GUIContext* context);

    /// The choice of a resolution, depth and line screen.
    SHORT choiceOf(int dots, int verticalDots, int bits, int lineScreen) const;
    /// The choice the live resolution group (249) holds.
    SHORT choice();
    /// Writes the choice's resolution, depth, line screen and Crispel.
    void setChoice(SHORT choice);
    int changed();
    /// The choices the device's resolution list (206) gives, in its order,
    /// each once.
    std::vector<SHORT> offeredChoices();
    /// The string id of a choice's text; 0 for none.
    static WORD choiceText(SHORT choice);
    bool hasLighterImages() const { return fLighterImages; }

private:
    bool fLighterImages;
};

class GResolutionWrapper : public GWrapper {
public:
    /// Controls: the label and the list.
    GResolutionWrapper(std::unique_ptr<GResolutionFeature> model, const GControlHelp* table);

    void initialize() override;
    /// Only a selection change writes.
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showValue(int force) override;
    void onCommand() override;
    void showState() override;

private:
    GResolutionFeature* fResolution;  // owned by the base
    GComboControl fList;
};

class GLighterImagesFeature : public GSettingFeature {
public:
    explicit GLighterImagesFeature(GUIContext* context);
    /// Disabled while lighter images need a line screen and there is none.
    int state() override;
};

class GLighterImagesWrapper : public GCheckBoxWrapper {
public:
    GLighterImagesWrapper(std::unique_ptr<GLighterImagesFeature> model, const GControlHelp* table);
    void showValue(int force) override;
    /// A disabled box stands for normal images: it writes 22 first.
    void showState() override;

private:
    GLighterImagesFeature* fLighter;  // owned by the base
};

class GTrueTypeAsBitmapFeature : public GSettingFeature {
public:
    explicit GTrueTypeAsBitmapFeature(GUIContext* context);
    int state() override;
};

class GTrueTypeAsBitmapWrapper : public GCheckBoxWrapper {
public:
    GTrueTypeAsBitmapWrapper(std::unique_ptr<GTrueTypeAsBitmapFeature> model, const GControlHelp* table);
};

class GScalePatternsFeature : public GSettingFeature {
public:
    explicit GScalePatternsFeature(GUIContext* context);
};

class GScalePatternsWrapper : public GCheckBoxWrapper {
public:
    GScalePatternsWrapper(std::unique_ptr<GScalePatternsFeature> model, const GControlHelp* table);
};

class GTextAsBlackFeature : public GSettingFeature {
public:
    explicit GTextAsBlackFeature(GUIContext* context);
};

class GTextAsBlackWrapper : public GCheckBoxWrapper {
public:
    GTextAsBlackWrapper(std::unique_ptr<GTextAsBlackFeature> model, const GControlHelp* table);
};

class GCompactelFeature : public GSettingFeature {
public:
    explicit GCompactelFeature(GUIContext* context);
    /// Hidden when the device does not offer Compactel (610 is 0).
    int state() override;
};

class GCompactelWrapper : public GWrapper {
public:
    /// Controls: "Use ZQ Compactel", "Use More Memory", the label.
    GCompactelWrapper(std::unique_ptr<GCompactelFeature> model, const GControlHelp* table);

    void showValue(int force) override;
    void onCommand() override;
    void showState() override;

private:
    GCompactelFeature* fCompactel;  // owned by the base
};

class GRenderingModeFeature : public GSettingFeature {
public:
    explicit GRenderingModeFeature(GUIContext* context);
    /// 1 when the device offers rendering modes (566 is not 0).
    bool offered();
};

class GRenderingModeWrapper : public GWrapper {
public:
    /// Controls: the label, then Automatic, vector, raster, page as raster.
    GRenderingModeWrapper(std::unique_ptr<GRenderingModeFeature> model, const GControlHelp* table);

    void showValue(int force) override;
    void onCommand() override;
    void showState() override;

private:
    GRenderingModeFeature* fMode;  // owned by the base
};

class GCrispelFeature : public GSettingFeature {
public:
    explicit GCrispelFeature(GUIContext* context);
    int state() override;
    /// Also when the resolution changed.
    int changed() override;
    /// Crispel shows on only at level 4 and never at Finedot 1200.
    bool shownOn();

private:
    GResolutionFeature fResolution;
};

class GCrispelWrapper : public GWrapper {
public:
    /// Controls: On, Off.
    GCrispelWrapper(std::unique_ptr<GCrispelFeature> model, const GControlHelp* table);

    void showValue(int force) override;
    void onCommand() override;
    void showState() override;

private:
    GCrispelFeature* fCrispel;  // owned by the base
};

// The model of the preview picture that the tabs and the Watermark Details
// dialog show: it gathers, from the edited settings and the watermark
// list, everything the picture is drawn from, and tells when any of it
// changed. GDuplexBindingFeature shows the duplex binding (253) as it lies
// on the sheet: the stored binding is relative to the paper's long edge,
// the shown one to the sheet as it stands (1 left, 2 top).
//
// The models borrow the context; the preview model owns its four models.
// Sizes are in device dots at the context's square resolution.
#pragma once

#include "ui/pages/booklet.h"
#include "ui/pages/orientation_wrapper.h"
#include "ui/pages/paper_size.h"
#include "ui/pages/wm_list_feature.h"
#include "ui/sheet/feature.h"

#include <memory>
#include <optional>
#include <string>

class GDuplexBindingFeature : public GSettingFeature {
public:
    explicit GDuplexBindingFeature(GUIContext* context);

    /// The lock 0x4000001C.
    int state() override;
    /// 253 or 279 changed.
    int changed() override;
    /// 1 left, 2 top as the sheet stands; any other stored value as it is.
    SHORT value() override;
    /// 0 turns duplex printing and booklet printing off; 1 and 2 store the
    /// binding that shows on that edge.
    int setValue(SHORT binding) override;

private:
    bool portrait();

    GBookletFeature fBooklet;
};

/// A width and a height in dots.
struct GPreviewSize {
    LONG width = 0;
    LONG height = 0;
};

/// The watermark as the picture shows it; `text` empty: none.
struct GPreviewWatermark {
    std::u16string text;
    std::u16string face;
    BYTE charset = 1;
    SHORT size = 0;
    WORD style = 0;
    COLORREF colour = 0;
    /// Degrees counter-clockwise.
    SHORT angle = 0;

    bool operator==(const GPreviewWatermark&) const = default;
};

/// Everything the picture is drawn from.
struct GPreviewValues {
    SHORT pages = 1;
    bool grey = false;
    bool saverix = false;
    bool inverse = false;
    bool mirror = false;
    bool staple = false;
    bool binder = false;
    bool envelope = false;
    SHORT orientation = 0;
    SHORT scale = 100;
    bool borders = false;
    /// 1 left, 2 top, 0 none shown.
    SHORT binding = 0;
    bool firstPageOnly = false;
    SHORT resolution = 0;
    bool fitOn = false;
    bool scaleToFit = false;
    /// 0 off, 1 left binding, 2 right binding.
    SHORT booklet = 0;
    /// The booklet sheet's paper code, 0 when booklet printing is off.
    SHORT bookletSheet = 0;
    SHORT order = 0;
    GPreviewSize paper;
    /// The paper the page is printed on: the target of print on another
    /// size, the booklet sheet, or the paper itself.
    GPreviewSize sheet;
    /// The reference length of the picture's scale (twice Letter's short
    /// side or its long side, whichever is longer).
    LONG reference = 0;
    GPreviewWatermark watermark;
    std::u16string sizeText;
};

class GPreviewFeature : public GFeature {
public:
    explicit GPreviewFeature(GUIContext* context);

    int state() override { return kShown; }
    /// Any of the four models, the watermark list or one of the settings
    /// the picture shows changed, or the watermark shown is no longer the
    /// one last gathered (the record being edited changes unrecorded).
    virtual int changed();
    /// The paper (260) at the orientation (265); Letter's when the device
    /// has no medium for the paper. Nothing when it has neither.
    std::optional<GPreviewSize> paperSize();
    /// Everything the picture shows, read now.
    GPreviewValues gather();

    GDuplexBindingFeature& duplexBinding() { return fBinding; }
    GOrientationFeature& orientation() { return fOrientation; }
    GPaperSizeFeature& paperSizeModel() { return fPaperSize; }
    GWMListFeature& watermarkList() { return fWatermarks; }
    SHORT squareResolution() const { return fResolution; }

private:
    std::optional<GPreviewSize> mediaSize(SHORT code, SHORT orientation);
    GPreviewSize sheetSize(const GPreviewValues& values);
    LONG referenceLength();
    GPreviewWatermark watermark(const GPreviewValues& values);
    /// The record the picture shows: the one being edited, else the
    /// selected one; null for none.
    MPersistent* shownRecord();

    GDuplexBindingFeature fBinding;
    GOrientationFeature fOrientation;
    GPaperSizeFeature fPaperSize;
    GWMListFeature fWatermarks;
    SHORT fResolution;
    /// What the last gathering found.
    GPreviewValues fLast;
};

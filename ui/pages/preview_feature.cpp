#include "ui/pages/preview_feature.h"

#include "framework/device/media.h"
#include "ui/pages/preview_colours.h"
#include "ui/pages/wm_names.h"
#include "ui/sheet/paper_availability.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr DWORD kBinding = 253;
constexpr DWORD kBooklet = 279;
constexpr DWORD kBookletSheet = 280;
constexpr DWORD kPaper = 260;
constexpr DWORD kOrientation = 265;
constexpr DWORD kPages = 266;
constexpr DWORD kBorders = 267;
constexpr DWORD kOrder = 268;
constexpr DWORD kScale = 269;
constexpr DWORD kFitOn = 270;
constexpr DWORD kScaleToFit = 271;
constexpr DWORD kTarget = 272;
constexpr DWORD kStaple = 278;
constexpr DWORD kBinder = 612;
constexpr DWORD kSaverix = 252;
constexpr DWORD kGreyPrinting = 296;
constexpr DWORD kMirror = 575;
constexpr DWORD kInverse = 576;
constexpr DWORD kFirstPageOnly = 382;
constexpr DWORD kDuplexUnit = 308;
constexpr DWORD kManualDuplexAllowed = 245;
constexpr int kBindingLock = 0x4000001C;
constexpr SHORT kLetter = 1;
constexpr WORD kNoneText = 11060;

// The watermark record's items.
constexpr DWORD kText = 385;
constexpr DWORD kFace = 386;
constexpr DWORD kCharset = 387;
constexpr DWORD kStyle = 388;
constexpr DWORD kSize = 390;
constexpr DWORD kAngleMode = 393;
constexpr DWORD kAngle = 394;
constexpr DWORD kRed = 398;
constexpr DWORD kGreen = 399;
constexpr DWORD kBlue = 400;
constexpr DWORD kShade = 403;
constexpr SHORT kDiagonal = 1;
constexpr SHORT kHorizontal = 0;

constexpr DWORD kWatchedIds[] = {382, 266, 268, 296, 252, 278, 612, 269, 279, 280,
                                 267, 270, 272, 249, 323, 324, 575, 248, 576, 271};

bool isPortrait(int orientation) {
    return orientation == 0 || orientation == 180;
}

int recordValue(const GSettingsView& record, DWORD id, int fallback) {
    int value = fallback;
    return record.getValue(id, &value) ? value : fallback;
}

}  // namespace

// ---- the duplex binding ----

GDuplexBindingFeature::GDuplexBindingFeature(GUIContext* context)
    : GSettingFeature(context, kBinding), fBooklet(context) {}

int GDuplexBindingFeature::state() {
    return lockLevel(kBindingLock);
}

int GDuplexBindingFeature::changed() {
    return GSettingFeature::changed() || fBooklet.changed();
}

bool GDuplexBindingFeature::portrait() {
    int orientation = 0;
    if (context())
        context()->settingsView().getValue(kOrientation, &orientation);
    return isPortrait(orientation);
}

SHORT GDuplexBindingFeature::value() {
    const SHORT stored = GSettingFeature::value();
    if (stored == 1)
        return portrait() ? 2 : 1;
    if (stored == 2)
        return portrait() ? 1 : 2;
    return stored;
}

int GDuplexBindingFeature::setValue(SHORT binding) {
    switch (binding) {
    case 0:
        fBooklet.setValue(0);
        return GSettingFeature::setValue(0);
    case 1: return GSettingFeature::setValue(portrait() ? 2 : 1);
    case 2: return GSettingFeature::setValue(portrait() ? 1 : 2);
    default: return 0;
    }
}

// ---- the preview's model ----

GPreviewFeature::GPreviewFeature(GUIContext* context)
    : GFeature(context),
      fBinding(context),
      fOrientation(context),
      fPaperSize(context),
      fWatermarks(context),
      fResolution(context ? context->squareResolution() : 0) {}

int GPreviewFeature::changed() {
    if (fBinding.changed() || fOrientation.changed() || fPaperSize.changed() || fWatermarks.listChanged() ||
        fWatermarks.recordChanged() || (context() && context()->wasChanged(kText)))
        return 1;
    if (std::ranges::any_of(kWatchedIds, [this](DWORD id) { return context() && context()->wasChanged(id); }))
        return 1;
    return watermark(fLast) != fLast.watermark;
}

// A rotated orientation has the sides of its unrotated one, which is all a
// device may list.
std::optional<GPreviewSize> GPreviewFeature::mediaSize(SHORT code, SHORT orientation) {
    if (!context())
        return std::nullopt;
    auto media = context()->deviceView().mediaFor(code, orientation, fResolution);
    if (!media && (orientation == 180 || orientation == 270))
        media = context()->deviceView().mediaFor(code, static_cast<SHORT>(orientation - 180), fResolution);
    if (!media || media->size().x <= 0 || media->size().y <= 0)
        return std::nullopt;
    return GPreviewSize{media->size().x, media->size().y};
}

std::optional<GPreviewSize> GPreviewFeature::paperSize() {
    const auto orientation = static_cast<SHORT>(read(kOrientation, 0));
    if (auto own = mediaSize(static_cast<SHORT>(read(kPaper, kLetter)), orientation))
        return own;
    return mediaSize(kLetter, orientation);
}

// A target or booklet sheet the device has no medium for would leave the
// picture without a sheet: the paper's own size stands in for it.
GPreviewSize GPreviewFeature::sheetSize(const GPreviewValues& values) {
    std::optional<GPreviewSize> sheet;
    if (values.booklet != 0) {
        // Two pages side by side: the booklet sheet lies across the page.
        const SHORT across = isPortrait(values.orientation) ? 90 : 0;
        sheet = mediaSize(values.bookletSheet, across);
    } else if (values.fitOn) {
        sheet = mediaSize(static_cast<SHORT>(read(kTarget, 0)), values.orientation);
    }
    return sheet.value_or(values.paper);
}

LONG GPreviewFeature::referenceLength() {
    const auto letter = mediaSize(kLetter, 0);
    if (!letter)
        return 0;
    const LONG shortSide = std::min(letter->width, letter->height);
    const LONG longSide = std::max(letter->width, letter->height);
    return std::max(2 * shortSide, longSide);
}

GPreviewValues GPreviewFeature::gather() {
    GPreviewValues v;
    v.pages = static_cast<SHORT>(read(kPages, 1));
    const int grey = read(kGreyPrinting, 0);
    v.grey = grey == 1 || grey == 3;
    v.saverix = read(kSaverix, 0) == 1;
    v.inverse = read(kInverse, 0) == 1;
    v.mirror = read(kMirror, 0) == 1;
    v.staple = read(kStaple, 0) == 1;
    v.binder = read(kBinder, 0) == 1;
    v.envelope = isEnvelopePaper(printerPaperOf(static_cast<SHORT>(read(kPaper, kLetter)), context())) != 0;
    v.orientation = static_cast<SHORT>(read(kOrientation, 0));
    v.borders = read(kBorders, 0) == 1;
    const bool duplexOffered = read(kDuplexUnit, 0) != 0 || read(kManualDuplexAllowed, 0) != 0;
    const SHORT binding = fBinding.value();
    v.binding = duplexOffered && (binding == 1 || binding == 2) ? binding : 0;
    v.firstPageOnly = read(kFirstPageOnly, 0) == 1;
    v.resolution = fResolution;
    v.fitOn = read(kFitOn, 0) == 1;
    v.scaleToFit = read(kScaleToFit, 0) == 1;
    v.booklet = static_cast<SHORT>(read(kBooklet, 0));
    v.bookletSheet = v.booklet != 0 ? static_cast<SHORT>(read(kBookletSheet, 0)) : 0;
    v.order = v.booklet != 0 ? (v.booklet == 2 ? 2 : 0) : static_cast<SHORT>(read(kOrder, 0));
    v.paper = paperSize().value_or(GPreviewSize{});
    v.sheet = sheetSize(v);
    v.scale = static_cast<SHORT>(read(kScale, 100));
    if (v.fitOn) {
        v.scale = 100;
        if (v.scaleToFit && v.paper.width > 0 && v.paper.height > 0)
            v.scale = static_cast<SHORT>(std::min(v.sheet.width * 100 / v.paper.width,
                                                  v.sheet.height * 100 / v.paper.height));
    }
    v.reference = referenceLength();
    v.watermark = watermark(v);
    v.sizeText = fPaperSize.sizeText(1);
    fLast = v;
    return v;
}

MPersistent* GPreviewFeature::shownRecord() {
    if (fWatermarks.current() && fWatermarks.editState() != 0)
        return fWatermarks.current();
    const std::string selected = fWatermarks.selectedName();
    if (selected.empty() || selected == wmString(kNoneText))
        return nullptr;
    return fWatermarks.findByName(selected);
}

GPreviewWatermark GPreviewFeature::watermark(const GPreviewValues& values) {
    GPreviewWatermark mark;
    MPersistent* shown = shownRecord();
    if (!shown)
        return mark;
    const GSettingsView record(shown, context(), true);
    record.getString(kText, mark.text);
    record.getString(kFace, mark.face);
    mark.charset = static_cast<BYTE>(recordValue(record, kCharset, 1));
    mark.size = static_cast<SHORT>(recordValue(record, kSize, 0));
    mark.style = wmname::styleName(static_cast<SHORT>(recordValue(record, kStyle, 0)));
    const WORD shade = wmname::shadeName(static_cast<SHORT>(recordValue(record, kShade, 224)));
    const WORD colour = wmname::colourName(static_cast<SHORT>(recordValue(record, kRed, 0)),
                                           static_cast<SHORT>(recordValue(record, kGreen, 0)),
                                           static_cast<SHORT>(recordValue(record, kBlue, 0)));
    mark.colour = previewcolour::watermarkColour(colour, previewcolour::shadeGrey(shade), values.grey);
    const int mode = recordValue(record, kAngleMode, kHorizontal);
    if (mode == kDiagonal && values.paper.width > 0)
        mark.angle = static_cast<SHORT>(std::atan(static_cast<double>(values.paper.height) / values.paper.width) *
                                        180.0 / M_PI);
    else if (mode != kHorizontal)
        mark.angle = static_cast<SHORT>(recordValue(record, kAngle, 0));
    return mark;
}

/*
 * Collects the edited settings, the paper's size and the shown watermark into one set of values
 * for the preview picture, and tells when the picture is out of date. gather() reads in an order
 * that matters, because the sheet, the scale and the watermark are worked out from values filled
 * in before them. It keeps a copy of its result, and changed() holds the shown watermark against
 * that copy. The duplex binding is translated between the stored edge and the edge seen on the
 * sheet.
 */
#include "ui/pages/preview_feature.h"

#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"
#include "ui/pages/preview_colours.h"
#include "ui/pages/wm_names.h"
#include "ui/sheet/paper_availability.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr SHORT kPreviewFeatureLetter = 1;
constexpr WORD kNoneText = 11060;

// The watermark record's angle modes.
constexpr SHORT kDiagonal = 1;
constexpr SHORT kHorizontal = 0;

// changed() asks the context about these besides asking the four models. A setting newly read in
// gather() needs an entry here or a model that reports it, or a change to it may leave the old
// picture standing.
constexpr DWORD kWatchedIds[] = {
    setting::watermarkMode, setting::pagesPerSheet,    setting::nupPageOrder,  setting::colorMode,
    setting::saverix,       setting::staple,           setting::binderChoice,  setting::scalingPercent,
    setting::booklet,       setting::bookletPaperSize, setting::nupBorders,    setting::fitToPaper,
    setting::fitPaperSize,  setting::resolutionGroup,  setting::xResolution,   setting::yResolution,
    setting::mirrorPrint,   setting::outputBin,        setting::negativePrint, setting::scaleToFit};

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
    : GSettingFeature(context, setting::duplex), fBooklet(context) {}

int GDuplexBindingFeature::state() {
    return lockLevel(setting::manualDuplexLock);
}

int GDuplexBindingFeature::changed() {
    return GSettingFeature::changed() || fBooklet.changed();
}

bool GDuplexBindingFeature::portrait() {
    int orientation = 0;
    if (context())
        context()->settingsView().getValue(setting::orientation, &orientation);
    return isPortrait(orientation);
}

// Stored 2 shows as 1 (left) on a portrait sheet and as 2 (top) on a landscape one; stored 1 is
// the other way round. setValue() applies the same swap, which undoes itself, so a binding reads
// back as it was set while the orientation stays.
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
    // Anything but 0, 1 and 2 stores nothing.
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
        fWatermarks.recordChanged() || (context() && context()->wasChanged(setting::watermarkText)))
        return 1;
    if (std::ranges::any_of(kWatchedIds, [this](DWORD id) { return context() && context()->wasChanged(id); }))
        return 1;
    // The last gathering's paper and grey printing go in, so a difference comes from the record or
    // from which record is shown.
    return watermark(fLast) != fLast.watermark;
}

// A rotated orientation has the sides of its unrotated one, which is all a
// device may list.
std::optional<GPreviewSize> GPreviewFeature::mediaSize(SHORT code, SHORT orientation) {
    if (!context())
        return std::nullopt;
    auto media = context()->deviceView().mediaFor(code, orientation, fResolution);
    // 270 falls back to 90, and 180 to 0.
    if (!media && (orientation == 180 || orientation == 270))
        media = context()->deviceView().mediaFor(code, static_cast<SHORT>(orientation - 180), fResolution);
    // A medium without a positive size counts as missing, so callers can divide by the sizes they
    // get.
    if (!media || media->size().x <= 0 || media->size().y <= 0)
        return std::nullopt;
    return GPreviewSize{media->size().x, media->size().y};
}

std::optional<GPreviewSize> GPreviewFeature::paperSize() {
    const auto orientation = static_cast<SHORT>(read(setting::orientation, 0));
    if (auto own = mediaSize(static_cast<SHORT>(read(setting::paperSize, kPreviewFeatureLetter)), orientation))
        return own;
    return mediaSize(kPreviewFeatureLetter, orientation);
}

// A target or booklet sheet the device has no medium for would leave the
// picture without a sheet: the paper's own size stands in for it.
GPreviewSize GPreviewFeature::sheetSize(const GPreviewValues& values) {
    // Needs booklet, bookletSheet, orientation, fitOn and paper already filled in. Booklet
    // printing wins over print on another size when both are set.
    std::optional<GPreviewSize> sheet;
    if (values.booklet != 0) {
        // Two pages side by side: the booklet sheet lies across the page.
        const SHORT across = isPortrait(values.orientation) ? 90 : 0;
        sheet = mediaSize(values.bookletSheet, across);
    } else if (values.fitOn) {
        sheet = mediaSize(static_cast<SHORT>(read(setting::fitPaperSize, 0)), values.orientation);
    }
    return sheet.value_or(values.paper);
}

LONG GPreviewFeature::referenceLength() {
    // A Letter of 2550 by 3300 dots gives the larger of 5100 and 3300. Because this does not
    // depend on the chosen paper, the picture's scale stays steady from paper to paper. With 0,
    // previewLayout() goes by the sheet's own sides.
    const auto letter = mediaSize(kPreviewFeatureLetter, 0);
    if (!letter)
        return 0;
    const LONG shortSide = std::min(letter->width, letter->height);
    const LONG longSide = std::max(letter->width, letter->height);
    return std::max(2 * shortSide, longSide);
}

GPreviewValues GPreviewFeature::gather() {
    GPreviewValues v;
    v.pages = static_cast<SHORT>(read(setting::pagesPerSheet, 1));
    const int grey = read(setting::colorMode, 0);
    v.grey = grey == 1 || grey == 3;
    v.saverix = read(setting::saverix, 0) == 1;
    v.inverse = read(setting::negativePrint, 0) == 1;
    v.mirror = read(setting::mirrorPrint, 0) == 1;
    v.staple = read(setting::staple, 0) == 1;
    v.binder = read(setting::binderChoice, 0) == 1;
    v.envelope = isEnvelopePaper(printerPaperOf(static_cast<SHORT>(read(setting::paperSize, kPreviewFeatureLetter)), context())) != 0;
    v.orientation = static_cast<SHORT>(read(setting::orientation, 0));
    v.borders = read(setting::nupBorders, 0) == 1;
    // Without a duplex unit or manual duplex the binding is 0, whatever is stored.
    const bool duplexOffered = read(setting::duplexUnitInstalled, 0) != 0 || read(setting::manualDuplexAllowed, 0) != 0;
    const SHORT binding = fBinding.value();
    v.binding = duplexOffered && (binding == 1 || binding == 2) ? binding : 0;
    v.firstPageOnly = read(setting::watermarkMode, 0) == 1;
    v.resolution = fResolution;
    v.fitOn = read(setting::fitToPaper, 0) == 1;
    v.scaleToFit = read(setting::scaleToFit, 0) == 1;
    v.booklet = static_cast<SHORT>(read(setting::booklet, 0));
    v.bookletSheet = v.booklet != 0 ? static_cast<SHORT>(read(setting::bookletPaperSize, 0)) : 0;
    // A booklet sets the page order itself: right binding runs from the right (2), otherwise from
    // the left (0), and the stored order is left aside.
    v.order = v.booklet != 0 ? (v.booklet == 2 ? 2 : 0) : static_cast<SHORT>(read(setting::nupPageOrder, 0));
    v.paper = paperSize().value_or(GPreviewSize{});
    v.sheet = sheetSize(v);
    v.scale = static_cast<SHORT>(read(setting::scalingPercent, 100));
    // Print on another size overrides the scaling setting. A 2550 by 3300 page on a 1748 by 2480
    // sheet gives 68 and 75 percent; the smaller keeps the whole page on the sheet.
    if (v.fitOn) {
        v.scale = 100;
        if (v.scaleToFit && v.paper.width > 0 && v.paper.height > 0)
            v.scale = static_cast<SHORT>(std::min(v.sheet.width * 100 / v.paper.width,
                                                  v.sheet.height * 100 / v.paper.height));
    }
    v.reference = referenceLength();
    // Comes after grey and paper, which decide the mark's colour and its diagonal angle.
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
    record.getString(setting::watermarkText, mark.text);
    record.getString(setting::watermarkFace, mark.face);
    mark.charset = static_cast<BYTE>(recordValue(record, setting::watermarkCharSet, 1));
    mark.size = static_cast<SHORT>(recordValue(record, setting::watermarkFontSize, 0));
    mark.style = wmname::styleName(static_cast<SHORT>(recordValue(record, setting::watermarkStyle, 0)));
    // Shade and colour become names first and the colour is rebuilt from those, so the picture
    // shows a named colour rather than the raw stored numbers.
    const WORD shade = wmname::shadeName(static_cast<SHORT>(recordValue(record, setting::watermarkShade, 224)));
    const WORD colour = wmname::colourName(static_cast<SHORT>(recordValue(record, setting::watermarkRed, 0)),
                                           static_cast<SHORT>(recordValue(record, setting::watermarkGreen, 0)),
                                           static_cast<SHORT>(recordValue(record, setting::watermarkBlue, 0)));
    mark.colour = previewcolour::watermarkColour(colour, previewcolour::shadeGrey(shade), values.grey);
    const int mode = recordValue(record, setting::watermarkAngleMode, kHorizontal);
    // The text climbs along the paper's diagonal: 2550 by 3300 gives atan(1.294), cut to 52
    // degrees. Without a paper width this mode takes the stored angle, which avoids dividing by
    // zero.
    if (mode == kDiagonal && values.paper.width > 0)
        mark.angle = static_cast<SHORT>(std::atan(static_cast<double>(values.paper.height) / values.paper.width) *
                                        180.0 / M_PI);
    else if (mode != kHorizontal)
        mark.angle = static_cast<SHORT>(recordValue(record, setting::watermarkAngle, 0));
    return mark;
}

/*
 * Keeps the paper size of the document and ties it to a list and a size text. A choice runs from
 * the list through `onCommand` to the model's `setValue`, which checks the paper against the
 * printer's limits and, when it falls outside, has the layout made plain and turns on
 * fit-to-paper. Display runs the other way: `showValue` refills the list when needed, selects the
 * current size and asks the model for the text. The kept fit-to target and flag live in the model
 * object, so they last only as long as it does.
 */
#include "ui/pages/paper_size.h"

#include "framework/device/media.h"
#include "framework/device/printer_codes.h"
#include "framework/settings/capabilities.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "platform/user/control_messages.h"
#include "platform/user/user_resources.h"
#include "platform/user/window_calls.h"
#include "platform/win32/code_pages.h"
#include "ui/pages/custom_paper_feature.h"
#include "ui/pages/paper_settings.h"
#include "ui/sheet/message_box.h"
#include "ui/sheet/paper_availability.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"
#include "ui/sheet/window_text.h"
#include "winnt40/ui_session.h"

#include <algorithm>
#include <cstdio>

using namespace paperid;

namespace {

constexpr WORD kSizeCursor = 11270;
constexpr WORD kQuestionCaption = 11909;
constexpr WORD kLargePaperQuestion = 11014;
constexpr WORD kByText = 11020;
constexpr WORD kMillimetresText = 11021;
constexpr WORD kInchesText = 11022;

enum PaperSizeControl { kList, kText, kPaperSizeLabel };

/// The horizontal and vertical resolution of the edited settings; 600 for
/// any that is absent or not positive.
std::pair<double, double> resolutionOf(GUIContext* context) {
    GSettingsView view = context->settingsView();
    int x = 0, y = 0;
    if (view.selectComposite(setting::resolutionGroup)) {
        view.getValue(setting::xResolution, &x);
        view.getValue(setting::yResolution, &y);
    }
    return {x > 0 ? x : kDefaultResolution, y > 0 ? y : kDefaultResolution};
}

// Media are looked up by a single resolution, so the smaller one is taken: 600 by 1200 gives 600.
SHORT squareOf(GUIContext* context) {
    const auto [x, y] = resolutionOf(context);
    return static_cast<SHORT>(std::min(x, y));
}

/// The medium's width and height in inches, from its own resolution (600
/// when it has none).
std::pair<double, double> inchesOf(const GMedia& media) {
    // Media may differ in resolution, so sizes are comparable only after this division: 5100 units
    // at 600 give 8.5 inches.
    const double x = media.xResolution() ? media.xResolution() : kDefaultResolution;
    const double y = media.yResolution() ? media.yResolution() : kDefaultResolution;
    return {media.size().x / x, media.size().y / y};
}

/// "%1.2f" without trailing zeros or point, or "%1.0f" of millimetres; the
/// point becomes the profile's separator.
std::string formatLength(double inches, bool inInches) {
    char text[64];
    std::snprintf(text, sizeof text, inInches ? "%1.2f" : "%1.0f", inInches ? inches : inches * 25.4);
    std::string number = text;
    if (inInches) {
        // Two decimals are present here, so the loop stops at the point at the latest: 8.50
        // becomes 8.5, and 10.00 becomes "10." before the next step drops the point. Millimetres
        // must skip this, or 210 would shrink to 21.
        while (number.size() > 1 && number.back() == '0')
            number.pop_back();
        if (number.size() > 1 && number.back() == '.')
            number.pop_back();
    }
    if (const size_t point = number.find('.'); point != std::string::npos)
        number[point] = profileDecimalSeparator();
    return number;
}

}  // namespace

// ---- the model ----

GPaperSizeFeature::GPaperSizeFeature(GUIContext* context) : GSettingFeature(context, setting::paperSize) {}

int GPaperSizeFeature::state() {
    return read(setting::selectedPageTab, 0) != 0 ? kHidden : kShown;
}

// The unit counts as a change because a click on the text alters nothing else; without it
// `showValue` would skip the new text.
int GPaperSizeFeature::changed() {
    GUIContext* owner = context();
    if (!owner)
        return 0;
    const GSettingsView view = owner->settingsView();
    return view.changed(setting::paperSize) || view.changed(setting::orientation) ||
                   view.changed(setting::paperSizeUnit) || view.changed(setting::differentFirstPage)
               ? 1
               : 0;
}

int GPaperSizeFeature::setValue(SHORT code) {
    if (!context())
        return 0;
    // Makes the fit-to target the paper size itself and puts the kept flag back. This path returns
    // before the limit check and leaves booklet printing as it is.
    if (code == 0) {
        fSavedTarget = static_cast<SHORT>(read(setting::fitPaperSize, 0));
        write(setting::fitToPaper, fSavedFlag);
        write(setting::paperSize, fSavedTarget);
        return 1;
    }
    if (code == value())
        return 1;
    // `isOutsideLimits(0)` below asks about the size still in force, so the new code may be
    // written only after these checks.
    const bool outside = isOutsideLimits(code) == 1;
    if (fSavedTarget == 0 && !outside)
        fSavedTarget = code;
    if (outside) {
        // Saved only on the step from a fitting size to an outside one. Between two outside sizes
        // the settings already hold the forced flag 1 and target, and saving those would lose the
        // earlier pair.
        if (isOutsideLimits(0) == 0) {
            fSavedTarget = static_cast<SHORT>(read(setting::fitPaperSize, 0));
            fSavedFlag = static_cast<SHORT>(read(setting::fitToPaper, 0));
        }
        // A cancelled question ends here, before the fit-to settings or the size are written.
        if (!clearLayoutForLargePaper())
            return 0;
        write(setting::fitToPaper, 1);
        write(setting::fitPaperSize, fitToTarget(code));
    } else if (isOutsideLimits(0) == 1) {
        // Coming back from an outside size, the kept pair replaces the forced one.
        write(setting::fitPaperSize, fSavedTarget);
        write(setting::fitToPaper, fSavedFlag);
    }
    write(setting::paperSize, code);
    write(setting::booklet, 0);
    return 1;
}

bool GPaperSizeFeature::clearLayoutForLargePaper() {
    const int pages = read(setting::pagesPerSheet, 1);
    const int scaling = read(setting::scalingPercent, 100);
    const int bitmaps = read(setting::trueTypeAsBitmaps, 0);
    const int booklet = read(setting::booklet, 0);
    // A nonzero bitmap setting may stay when bit 0 of the page scaling capabilities is set. If the
    // printer object, its configuration or the capability is absent, it has to be given up like
    // the others.
    bool bitmapsAccepted = bitmaps == 0;
    if (!bitmapsAccepted && context()->printerUIObject()) {
        const MPersistent* configuration = context()->printerUIObject()->configuration();
        const MPersistent* set = configuration ? configuration->findById(setting::capabilitiesGroup) : nullptr;
        const auto* bits =
            set ? dynamic_cast<const GCapabilities*>(set->findById(setting::pageScalingCapabilities)) : nullptr;
        bitmapsAccepted = bits && bits->isSet(0);
    }
    if (pages == 1 && scaling == 100 && booklet == 0 && bitmapsAccepted)
        return true;
    const std::u16string text = resourceString(kLargePaperQuestion);
    const std::u16string caption = resourceString(kQuestionCaption);
    if (messageBox(context()->activeWindow(), text.c_str(), caption.c_str(), MB_ICONWARNING | MB_OKCANCEL) != IDOK) {
        context()->revertAll();
        return false;
    }
    if (pages != 1)
        write(setting::pagesPerSheet, 1);
    if (scaling != 100)
        write(setting::scalingPercent, 100);
    if (!bitmapsAccepted)
        write(setting::trueTypeAsBitmaps, 0);
    if (booklet != 0)
        write(setting::booklet, 0);
    return true;
}

// Several papers share a target: printer paper 62 leads to form 1, 39 to form 23. Papers without a
// case get the context's platform code.
SHORT GPaperSizeFeature::fitToTarget(SHORT code) {
    using printercode::formId;
    // The targets are chosen by the printer's paper numbers: a form id goes
    // through the one translation, a user-defined size through its name.
    switch (printerPaperOf(code, context())) {
    case 21:
    case 62: return formId(1);
    case 22:
    case 39:
    case 65:
    case 66: return formId(23);
    case 31: return formId(21);
    // The target is itself a user-defined size, looked up from 43; if the lookup leaves `paperId`
    // at 0, the plain form id for 43 is used.
    case 44: {
        GPaperIdRecord custom{43};
        paperIdToCustomId(custom, context());
        return static_cast<SHORT>(custom.paperId != 0 ? custom.paperId : formId(43));
    }
    case 64: return formId(22);
    default: return static_cast<SHORT>(context() ? context()->platformCode() : formId(1));
    }
}

// Paper and limits are looked up in the same orientation, so width is held against width and
// height against height. The comparisons are strict: a paper exactly as wide as the largest still
// fits, while one side out of range is enough to answer 1.
int GPaperSizeFeature::isOutsideLimits(SHORT code) {
    GUIContext* owner = context();
    if (!owner)
        return 0;
    if (code == 0)
        code = value();
    const auto orientation = static_cast<SHORT>(read(setting::orientation, 0));
    const SHORT resolution = squareOf(owner);
    const GSettingsView device = owner->deviceView();
    const auto paper = device.mediaFor(code, orientation, resolution);
    const auto largest = device.mediaFor(kLargestPaper, orientation, resolution);
    const auto smallest = device.mediaFor(kSmallestPaper, orientation, resolution);
    if (!paper || !largest || !smallest)
        return 0;
    const auto [width, height] = inchesOf(*paper);
    const auto [maxWidth, maxHeight] = inchesOf(*largest);
    const auto [minWidth, minHeight] = inchesOf(*smallest);
    return maxWidth < width || maxHeight < height || width < minWidth || height < minHeight ? 1 : 0;
}

// Starts from the unit in effect: a stored 0 under a metric profile counts as 2 and becomes 1.
// From then on the setting holds 1 or 2 and no longer follows the profile.
void GPaperSizeFeature::toggleUnits() {
    write(setting::paperSizeUnit, effectivePaperUnits(read(setting::paperSizeUnit, 0)) == 1 ? 2 : 1);
}

std::u16string GPaperSizeFeature::sizeText(int withTargets) {
    GUIContext* owner = context();
    if (!owner)
        return {};
    const int pages = read(setting::pagesPerSheet, 1);
    const bool rotated = pages == 2 || pages == 6;
    int paper = read(setting::paperSize, 0);
    int orientation = read(setting::orientation, 0);
    // Fit-to-paper takes precedence over the booklet. For a booklet the orientation turns by a
    // quarter as well, so 0 or 180 becomes 90 and anything else becomes 0.
    if (withTargets && read(setting::fitToPaper, 0) == 1) {
        paper = read(setting::fitPaperSize, 0);
    } else if (withTargets && read(setting::booklet, 0) != 0) {
        paper = read(setting::bookletPaperSize, 0);
        orientation = orientation == 0 || orientation == 180 ? 90 : 0;
    }
    const auto media = owner->deviceView().mediaFor(static_cast<SHORT>(paper), static_cast<SHORT>(orientation),
                                                    squareOf(owner));
    if (!media)
        return {};
    const auto [across, down] = inchesOf(*media);
    // Sorting the sides makes the order of the numbers depend on the orientation alone, whichever
    // way round the medium gives its size. At orientation 0, 8.5 by 11 inches puts 8.5 first, or
    // 216 before 279 in millimetres.
    const double longSide = std::max(across, down);
    const double shortSide = std::min(across, down);
    const bool portrait = orientation == 0 || orientation == 180;
    const bool inches = effectivePaperUnits(read(setting::paperSizeUnit, 0)) == 1;
    std::u16string first = widenText(formatLength(portrait ? shortSide : longSide, inches), CP_ACP);
    std::u16string second = widenText(formatLength(portrait ? longSide : shortSide, inches), CP_ACP);
    // With 2 or 6 pages per sheet, 8.5 by 11 therefore reads 11 by 8.5.
    if (withTargets && rotated)
        std::swap(first, second);
    return first + resourceString(kByText) + second + resourceString(inches ? kInchesText : kMillimetresText);
}

// ---- the binder ----

GPaperSizeWrapper::GPaperSizeWrapper(std::unique_ptr<GPaperSizeFeature> model,
                                     std::unique_ptr<GCustomPaperFeature> custom, const GControlHelp* table)
    : GWrapper(std::move(model), table),
      fSize(static_cast<GPaperSizeFeature*>(GWrapper::model())),
      fCustom(std::move(custom)) {
    // The sheet's other pages find user-defined sizes through this model.
    if (fCustom && fSize->context())
        fSize->context()->setCustomPaperModel(fCustom.get());
}

// Withdraws the custom model before it is destroyed, so the context keeps no dangling pointer, but
// only if no other model has been registered since. `fSize` is still valid here because the base,
// its owner, is destroyed later.
GPaperSizeWrapper::~GPaperSizeWrapper() {
    GUIContext* context = fSize->context();
    if (context && context->customPaperModel() == fCustom.get())
        context->setCustomPaperModel(nullptr);
}

// `binder` must be the wrapper that `fillList` passes as `this`; the cast relies on it.
int GPaperSizeWrapper::MediaNameCallback(LONG, SHORT code, const std::u16string& name, void* binder) {
    return static_cast<GPaperSizeWrapper*>(binder)->addSize(code, name);
}

void GPaperSizeWrapper::initialize() {
    fList.bind(window(), controlId(kList));
    fillList();
    fCursor = LoadCursorW(resourceModule(), MAKEINTRESOURCEW(kSizeCursor));
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW)));
}

void GPaperSizeWrapper::fillList() {
    fList.clear();
    GUIContext* owner = fSize->context();
    if (!owner)
        return;
    int allowScaling = 0;
    owner->settingsView().getValue(setting::largePaperAllowed, &allowScaling);
    owner->enumerateForms(MediaNameCallback, this, allowScaling == 1 ? 0 : 1);
}

// A form that cannot be fed is left out of the list but still answers 1.
int GPaperSizeWrapper::addSize(SHORT code, const std::u16string& name) {
    GPaperAvailability availability;
    availability.bind(fSize->context());
    if (availability.isFormAvailable(code))
        fList.addItem(name, static_cast<WORD>(code));
    return 1;
}

// The list is rebuilt only when forced or when the user-defined sizes changed; any other change
// just moves the selection and renews the text.
void GPaperSizeWrapper::showValue(int force) {
    const bool customChanged = fCustom && fCustom->changed();
    if (!force && !fSize->changed() && !customChanged)
        return;
    if (force || customChanged)
        fillList();
    // A size missing from the list is replaced by the fit-to paper. The text is built afterwards,
    // so it already shows the replacement.
    if (fList.selectByData(static_cast<WORD>(fSize->value())) < 0)
        fSize->setValue(0);
    setWindowTextIfChanged(window(), controlId(kText), fSize->sizeText(1));
}

void GPaperSizeWrapper::onCommand() {
    // The item data is the paper code itself; with nothing selected, code 1 is used.
    const LPARAM code = fList.selectedData();
    fSize->setValue(static_cast<SHORT>(code < 0 ? 1 : code));
}

void GPaperSizeWrapper::showState() {
    setState(static_cast<SHORT>(fSize->state()));
}

LRESULT GPaperSizeWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer and the unit switch work only while bit 0 of the access flags is clear and the
    // control is shown.
    const bool mayChange = (fSize->accessFlags() & 1) == 0 && fSize->state() == GFeature::kShown;
    if (message == WM_MOUSEMOVE && mayChange) {
        SetCursor(fCursor);
        return 0;
    }
    if (message == WM_LBUTTONDOWN && mayChange) {
        fSize->toggleUnits();
        SetCursor(fCursor);
        return 1;
    }
    // Other notifications, such as the list opening, stop here and never reach the base handler.
    if (message == WM_COMMAND && HIWORD(wParam) != CBN_SELCHANGE)
        return 0;
    return GWrapper::handleMessage(message, wParam, lParam);
}

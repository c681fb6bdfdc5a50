#include "ui/pages/custom_paper_feature.h"

#include "framework/device/media.h"
#include "framework/device/tray.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/profile.h"
#include "ui/pages/paper_settings.h"
#include "ui/pages/paper_size.h"
#include "ui/sheet/installed_trays.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

using namespace paperid;

namespace {

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::vector<GCustomMediaSize*> sizesOf(const GAttributeComposite* list) {
    std::vector<GCustomMediaSize*> sizes;
    if (!list)
        return sizes;
    const auto entries = list->createIterator();
    while (entries->advance())
        if (auto* size = dynamic_cast<GCustomMediaSize*>(entries->current()))
            sizes.push_back(size);
    return sizes;
}

/// A length in dots as 1/100 inch, rounded; 0 without a resolution.
DWORD hundredths(double dots, double resolution) {
    if (resolution <= 0)
        return 0;
    const double value = std::floor(dots / resolution * 100.0 + 0.5);
    return value <= 0 ? 0 : value >= 4294967295.0 ? 0xFFFFFFFF : static_cast<DWORD>(value);
}

/// Whether an installed input tray of the printer has the code.
bool trayInstalled(GUIContext* context, SHORT trayId) {
    const std::optional<std::vector<const GTray*>> trays = installedTrays(context);
    return trays && std::any_of(trays->begin(), trays->end(),
                                [&](const GTray* tray) { return tray->trayId() == trayId; });
}

}  // namespace

GCustomPaperFeature::GCustomPaperFeature(GUIContext* context)
    : GSettingFeature(context, setting::paperSize),
      fSmallest(kSmallestPaper, RWCString("MinSize"), kUnitHundredthsOfInch, 0, 0, 0),
      fLargest(kLargestPaper, RWCString("MaxSize"), kUnitHundredthsOfInch, 0, 0, 0) {
    if (!context)
        return;
    SHORT base = kLargestPaper;
    int tray = 0;
    if (context->settingsView().getValue(setting::customSizeLimitTray, &tray) &&
        !trayInstalled(context, static_cast<SHORT>(tray)))
        base = kSecondLargestPaper;
    fillFromMedia(fSmallest, static_cast<SHORT>(base + 1));
    fillFromMedia(fLargest, base);
}

int GCustomPaperFeature::state() {
    int tab = 0;
    if (context())
        context()->settingsView().getValue(setting::selectedPageTab, &tab);
    return tab == 1 || tab == 2 ? kHidden : kShown;
}

int GCustomPaperFeature::setValue(SHORT code) {
    GPaperSizeFeature size(context());
    return size.setValue(code);
}

int GCustomPaperFeature::changed() {
    if (!context())
        return 0;
    const GSettingsView view = context()->settingsView();
    return view.changed(setting::paperSize) || view.changed(setting::customPaperSizeList) ||
                   view.changed(setting::differentFirstPage) || view.changed(setting::workingPaperSize)
               ? 1
               : 0;
}

const GCustomMediaSize* GCustomPaperFeature::sizeFor(SHORT paperId) const {
    return findByCode(paperId);
}

const GCustomMediaSize* GCustomPaperFeature::sizeNamed(std::string_view name) const {
    for (GCustomMediaSize* size : sizesOf(list()))
        if (size->name().view() == name)
            return size;
    return nullptr;
}

std::string GCustomPaperFeature::nameFor(SHORT paperId) const {
    const GCustomMediaSize* size = findByCode(paperId);
    return size ? std::string(size->name().view()) : std::string();
}

// ---- units and limits ----

LONG GCustomPaperFeature::unit() {
    int stored = 0;
    if (context())
        context()->settingsView().getValue(setting::paperSizeUnit, &stored);
    LONG chosen = kUnitMicrometres;
    if (stored == 1 || (stored != 2 && GetProfileIntA("intl", "iMeasure", 0) == 1))
        chosen = kUnitHundredthsOfInch;
    setUnit(chosen);
    return chosen;
}

void GCustomPaperFeature::setUnit(LONG newUnit) {
    fSmallest.setUnit(newUnit);
    fLargest.setUnit(newUnit);
    if (!context())
        return;
    if (GCustomMediaSize* size = working(); size && size->unit() != newUnit)
        editWorking([newUnit](GCustomMediaSize& edited) { edited.setUnit(newUnit); });
    for (GCustomMediaSize* size : sizesOf(list()))
        size->setUnit(newUnit);
    context()->settingsView().setValue(setting::paperSizeUnit, newUnit != kUnitHundredthsOfInch ? 2 : 1);
}

GULongPair GCustomPaperFeature::limit(GCustomMediaSize& size) {
    size.setUnit(unit());
    return size.size();
}

void GCustomPaperFeature::fillFromMedia(GCustomMediaSize& size, SHORT code) {
    if (!context())
        return;
    int resolution = 0;
    GSettingsView view = context()->settingsView();
    if (view.selectComposite(setting::resolutionGroup))
        view.getValue(setting::xResolution, &resolution);
    const auto media = context()->deviceView().mediaFor(
        code, 0, static_cast<SHORT>(resolution > 0 ? resolution : static_cast<int>(kDefaultResolution)));
    if (!media)
        return;
    const LONG former = size.unit();
    size.setUnitAndSize(kUnitHundredthsOfInch, hundredths(media->size().x, media->xResolution()),
                        hundredths(media->size().y, media->yResolution()));
    size.setUnit(former);
}

// ---- the working size ----

GCustomMediaSize* GCustomPaperFeature::working() {
    if (!context())
        return nullptr;
    auto* size = dynamic_cast<GCustomMediaSize*>(context()->privateItem(setting::workingPaperSize));
    if (!size && !context()->privateItem(setting::workingPaperSize)) {
        size = new GCustomMediaSize(0, RWCString(""), kUnitHundredthsOfInch, 0, 0, setting::workingPaperSize);
        context()->addPrivateItem(size);
        size = dynamic_cast<GCustomMediaSize*>(context()->privateItem(setting::workingPaperSize));
    }
    return size;
}

template <typename Change>
void GCustomPaperFeature::editWorking(Change change) {
    GCustomMediaSize* size = working();
    if (!size)
        return;
    context()->recordChange(*size, context()->privateView().collection());
    std::unique_ptr<MPersistent> taken = context()->removePrivateItem(setting::workingPaperSize);
    change(*size);
    context()->addPrivateItem(taken.release());
}

DWORD GCustomPaperFeature::width() {
    const LONG current = unit();
    GCustomMediaSize* size = working();
    return size ? size->sizeInUnit(current).width : 0;
}

DWORD GCustomPaperFeature::height() {
    const LONG current = unit();
    GCustomMediaSize* size = working();
    return size ? size->sizeInUnit(current).height : 0;
}

void GCustomPaperFeature::setWidth(DWORD newWidth) {
    const LONG current = unit();
    editWorking([&](GCustomMediaSize& size) {
        size.setUnitAndSize(current, newWidth, size.sizeInUnit(current).height);
    });
}

void GCustomPaperFeature::setHeight(DWORD newHeight) {
    const LONG current = unit();
    editWorking([&](GCustomMediaSize& size) {
        size.setUnitAndSize(current, size.sizeInUnit(current).width, newHeight);
    });
}

std::string GCustomPaperFeature::workingName() {
    GCustomMediaSize* size = working();
    return size ? std::string(size->name().view()) : std::string();
}

void GCustomPaperFeature::setWorkingName(const std::string& name) {
    editWorking([&](GCustomMediaSize& size) { size.setName(RWCString(name)); });
}

SHORT GCustomPaperFeature::workingCode() {
    GCustomMediaSize* size = working();
    return size ? size->code() : 0;
}

void GCustomPaperFeature::setWorkingCode(SHORT code) {
    editWorking([code](GCustomMediaSize& size) { size.setCode(code); });
}

void GCustomPaperFeature::replaceWorking(GCustomMediaSize* size) {
    std::unique_ptr<GCustomMediaSize> fresh(size);
    if (!context())
        return;
    fresh->setObjectId(setting::workingPaperSize);
    if (MPersistent* old = context()->privateItem(setting::workingPaperSize))
        context()->recordChange(*old, context()->privateView().collection());
    context()->removePrivateItem(setting::workingPaperSize);
    context()->addPrivateItem(fresh.release());
}

void GCustomPaperFeature::loadWorking(SHORT code) {
    const LONG current = unit();
    const GCustomMediaSize* saved = isCustomPaperCode(code) ? findByCode(code) : nullptr;
    std::unique_ptr<GCustomMediaSize> size;
    if (saved) {
        size = std::make_unique<GCustomMediaSize>(*saved);
    } else {
        size = std::make_unique<GCustomMediaSize>(0, RWCString(""), kUnitHundredthsOfInch, 0, 0, 0);
        fillFromMedia(*size, isCustomPaperCode(code) ? SHORT{1} : code);
    }
    size->setUnit(current);
    replaceWorking(size.release());
}

int GCustomPaperFeature::saveWorking() {
    GCustomMediaSize* size = working();
    GAttributeComposite* sizes = list();
    if (!size || !sizes)
        return 0;
    if (size->size().height < size->size().width)
        editWorking([](GCustomMediaSize& edited) {
            edited.setSizePair({edited.size().height, edited.size().width});
        });
    context()->recordChange(*sizes, nullptr);
    auto* entry = new GCustomMediaSize(*working());
    entry->setObjectId(0);
    if (!context()->addForm(entry, *sizes))
        return 0;
    // The form database gave the entry its code; the working size follows.
    entry->setObjectId(static_cast<DWORD>(static_cast<WORD>(entry->code())));
    setWorkingCode(entry->code());
    return 1;
}

int GCustomPaperFeature::defaultPaper() {
    int paper = 1;
    if (context() && !context()->defaultsView().getValue(setting::paperSize, &paper))
        paper = 1;
    return paper;
}

void GCustomPaperFeature::deleteWorking() {
    GCustomMediaSize* entry = findByName(workingName());
    GAttributeComposite* sizes = list();
    if (!entry || !sizes)
        return;
    const SHORT code = entry->code();
    const int fallback = defaultPaper();
    if (code == value())
        setValue(static_cast<SHORT>(fallback));
    int target = 0;
    if (context()->settingsView().getValue(setting::fitPaperSize, &target) && target == code)
        context()->settingsView().setValue(setting::fitPaperSize, static_cast<SHORT>(fallback));
    context()->recordChange(*sizes, nullptr);
    const SHORT current = value();
    if (!isCustomPaperCode(current)) {
        context()->deleteForm(entry, *sizes);
        return;
    }
    // Codes follow the forms' positions, which move when one goes.
    const GCustomMediaSize* currentSize = findByCode(current);
    const std::string kept = currentSize ? std::string(currentSize->name().view()) : std::string();
    context()->deleteForm(entry, *sizes);
    if (const GCustomMediaSize* moved = findByName(kept))
        setValue(moved->code());
}

int GCustomPaperFeature::isWorkingSaved() {
    GCustomMediaSize* size = working();
    const GCustomMediaSize* entry = size ? findByName(std::string(size->name().view())) : nullptr;
    return entry && entry->sizeInUnit(kUnitMicrometres) == size->sizeInUnit(kUnitMicrometres) ? 1 : 0;
}

int GCustomPaperFeature::isBuiltinName() {
    return context() && context()->isFormDefined(widenText(workingName(), CP_ACP)) ? 1 : 0;
}

int GCustomPaperFeature::enumerateNames(const GFormNameVisitor& visitor, void* userData) {
    return context() ? context()->forEachFormName(visitor, userData) : 0;
}

// ---- the list ----

GAttributeComposite* GCustomPaperFeature::list() const {
    return context() ? context()->settingsView().paperList() : nullptr;
}

GCustomMediaSize* GCustomPaperFeature::findByName(const std::string& name) const {
    for (GCustomMediaSize* size : sizesOf(list()))
        if (sameNameIgnoringCase(size->name().view(), name))
            return size;
    return nullptr;
}

GCustomMediaSize* GCustomPaperFeature::findByCode(SHORT code) const {
    for (GCustomMediaSize* size : sizesOf(list()))
        if (size->code() == code)
            return size;
    return nullptr;
}

bool GCustomPaperFeature::nextSize(std::string& name, SHORT& code) {
    const std::vector<GCustomMediaSize*> sizes = sizesOf(list());
    if (fNext >= sizes.size())
        return false;
    name = std::string(sizes[fNext]->name().view());
    code = sizes[fNext]->code();
    ++fNext;
    return true;
}

#include "ui/pages/booklet.h"

#include "framework/core/iterator.h"
#include "framework/core/persistent.h"
#include "framework/device/media.h"
#include "framework/device/printer_codes.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "platform/user/control_messages.h"
#include "ui/pages/paper_size.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr WORD kLayoutCountText = 11051;
constexpr SHORT kListEnd = -1;
using printercode::formId;
constexpr SHORT kLetter = formId(1);
constexpr SHORT kLegal = formId(6);
/// 11x17 and A3.
constexpr SHORT kLargeMedia[] = {formId(21), formId(22)};
constexpr SHORT kMediaResolution = 600;

struct BookletChoice {
    WORD text;
    SHORT binding;
    SHORT sheetSize;
};

/// The sheets: Letter, 11x17, A4, A3, Legal, B4 (JIS) and B5 (JIS).
constexpr std::array<BookletChoice, GBookletFeature::kLastChoice + 1> kChoices = {{
    {11032, 0, 0},
    {11033, 1, formId(1)},
    {11034, 1, formId(21)},
    {11035, 1, formId(23)},
    {11036, 1, formId(22)},
    {11037, 2, formId(1)},
    {11038, 2, formId(21)},
    {11039, 2, formId(23)},
    {11040, 2, formId(22)},
    {13524, 1, formId(6)},
    {13525, 2, formId(6)},
    {13625, 1, formId(39)},
    {13626, 2, formId(39)},
    {13623, 1, formId(40)},
    {13624, 2, formId(40)},
}};

bool isChoice(int choice) {
    return choice >= 0 && choice <= GBookletFeature::kLastChoice;
}

/// The 11x17 and A3 choices (2, 4, 6, 8) need large media.
bool needsLargeMedia(SHORT choice) {
    return choice == 2 || choice == 4 || choice == 6 || choice == 8;
}

/// The 16-bit values of an entry's children in order, up to the first
/// child that is none.
std::vector<SHORT> entryValues(const MPersistent& entry) {
    std::vector<SHORT> values;
    auto children = entry.createIterator();
    while (children && children->advance()) {
        const auto* value = dynamic_cast<const GValueAttribute*>(children->current());
        if (!value)
            break;
        values.push_back(value->value());
    }
    return values;
}

}  // namespace

int offeredLayoutCount() {
    std::u16string text;
    if (!loadString(kLayoutCountText, text) || text.empty())
        return 0;
    int count = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9' || count > 1000)
            return 0;
        count = count * 10 + (c - u'0');
    }
    return count;
}

GBookletFeature::GBookletFeature(GUIContext* context) : GSettingFeature(context, setting::booklet) {}

int GBookletFeature::state() {
    return lockLevel(static_cast<int>(setting::bookletLock));
}

int GBookletFeature::changed() {
    GUIContext* owner = context();
    return owner && (owner->wasChanged(setting::booklet) || owner->wasChanged(setting::bookletPaperSize)) ? 1 : 0;
}

int GBookletFeature::isOn() {
    return GSettingFeature::value() != 0 ? 1 : 0;
}

SHORT GBookletFeature::value() {
    const SHORT binding = GSettingFeature::value();
    if (binding == 0 || !context())
        return 0;
    int sheet = 0;
    context()->settingsView().getValue(setting::bookletPaperSize, &sheet);
    for (SHORT choice = 1; choice <= kLastChoice; ++choice) {
        const BookletChoice& entry = kChoices[static_cast<size_t>(choice)];
        if (entry.binding == binding && entry.sheetSize == sheet)
            return choice;
    }
    return 0;
}

int GBookletFeature::setValue(SHORT choice) {
    if (!isChoice(choice) || choice == 0)
        return GSettingFeature::setValue(0);
    const BookletChoice& entry = kChoices[static_cast<size_t>(choice)];
    const int written = GSettingFeature::setValue(entry.binding);
    if (context())
        context()->settingsView().setValue(setting::bookletPaperSize, entry.sheetSize);
    return written;
}

WORD GBookletFeature::choiceText(SHORT choice) {
    return isChoice(choice) ? kChoices[static_cast<size_t>(choice)].text : 0;
}

bool GBookletFeature::hasLargeMedia() {
    GUIContext* owner = context();
    if (!owner)
        return false;
    // A printer that lays documents out on large paper it prints scaled has
    // media of that size too, but no booklet sheet of it.
    GPaperSizeFeature size(owner);
    return std::all_of(std::begin(kLargeMedia), std::end(kLargeMedia), [owner, &size](SHORT code) {
        return owner->deviceView().mediaFor(code, 0, kMediaResolution) != nullptr && !size.isOutsideLimits(code);
    });
}

// An entry of list 909 holds the paper code first, then its choices in
// order up to -1.
bool GBookletFeature::listedChoices(SHORT paperSize, std::vector<SHORT>& out) {
    const MPersistent* list = context() ? context()->deviceView().findComposite(setting::bookletChoiceMap) : nullptr;
    if (!list)
        return false;
    auto entries = list->createIterator();
    while (entries && entries->advance()) {
        const std::vector<SHORT> values = entryValues(*entries->current());
        if (values.empty() || values.front() != paperSize)
            continue;
        const auto end = std::find(values.begin() + 1, values.end(), kListEnd);
        out.assign(values.begin() + 1, end);
        break;
    }
    return true;
}

std::vector<SHORT> GBookletFeature::offeredChoices() {
    std::vector<SHORT> choices{0};
    if (!context())
        return choices;
    int paper = 0;
    context()->settingsView().getValue(setting::paperSize, &paper);
    const bool large = hasLargeMedia();
    std::vector<SHORT> listed;
    if (listedChoices(static_cast<SHORT>(paper), listed)) {
        for (const SHORT choice : listed)
            if (choice != 0 && isChoice(choice) && (large || !needsLargeMedia(choice)))
                choices.push_back(choice);
        return choices;
    }
    const bool four = offeredLayoutCount() > 2;
    auto add = [&choices](std::initializer_list<SHORT> more) { choices.insert(choices.end(), more); };
    if (paper == kLetter) {
        add({1});
        if (four)
            add({5, 9});
        if (four && large)
            add({10});
        if (large)
            add({2, 6});
    } else if (paper == kLegal) {
        add({9});
        if (large)
            add({10});
    } else {
        add({3});
        if (four)
            add({7});
        if (large)
            add({4, 8});
    }
    return choices;
}

GBookletWrapper::GBookletWrapper(std::unique_ptr<GBookletFeature> model, const GControlHelp* table)
    : GWrapper(std::move(model), table), fBooklet(static_cast<GBookletFeature*>(GWrapper::model())) {}

void GBookletWrapper::initialize() {
    fList.bind(window(), controlId(1));
}

void GBookletWrapper::showValue(int force) {
    if (!force && !fBooklet->changed())
        return;
    fList.clear();
    for (const SHORT choice : fBooklet->offeredChoices()) {
        std::u16string text;
        if (loadString(GBookletFeature::choiceText(choice), text))
            fList.addItem(text, choice);
    }
    fList.selectByData(fBooklet->value());
}

LRESULT GBookletWrapper::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) != CBN_SELCHANGE)
        return 0;
    return GWrapper::handleMessage(message, wParam, lParam);
}

void GBookletWrapper::onCommand() {
    const LPARAM choice = fList.selectedData();
    fBooklet->setValue(static_cast<SHORT>(choice < 0 ? 0 : choice));
}

void GBookletWrapper::showState() {
    setState(static_cast<SHORT>(fBooklet->state()));
}

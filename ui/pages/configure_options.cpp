#include "ui/pages/configure_options.h"

#include "framework/settings/setting_ids.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/settings_view.h"
#include "ui/sheet/ui_context.h"

namespace {

constexpr SHORT kAllowed = 3;
constexpr SHORT kNotAllowed = 0;

struct MemorySize {
    SHORT code;
    WORD text;
    SHORT size;
};

constexpr MemorySize kMemorySizes[] = {
    {0, 7068, 560}, {1, 7069, 1120}, {2, 7070, 1680}, {4, 7071, 2800}, {7, 7072, 5040},
};

}  // namespace

GAllowManualDuplexFeature::GAllowManualDuplexFeature(GUIContext* context)
    : GSettingFeature(context, setting::manualDuplexAllowed) {}

int GAllowManualDuplexFeature::setValue(SHORT value) {
    const int written = GSettingFeature::setValue(value);
    if (context())
        context()->reapplyDevice();
    return written;
}

GAllowManualDuplexWrapper::GAllowManualDuplexWrapper(std::unique_ptr<GAllowManualDuplexFeature> model,
                                                     const GControlHelp* table)
    : GCheckBoxWrapper(std::move(model), table, kAllowed, kNotAllowed) {}

void GPrinterMemoryFeature::setCode(SHORT code) {
    SHORT size = kMemorySizes[0].size;
    for (const MemorySize& entry : kMemorySizes)
        if (entry.code == code)
            size = entry.size;
    if (context())
        context()->settingsView().setValue(setting::installedMemory, size);
}

SHORT GPrinterMemoryFeature::code() {
    int size = 0;
    if (context())
        context()->settingsView().getValue(setting::installedMemory, &size);
    for (const MemorySize& entry : kMemorySizes)
        if (entry.size == size)
            return entry.code;
    return 0;
}

int GPrinterMemoryFeature::changed() {
    return context() ? context()->settingsView().changed(setting::installedMemory) : 0;
}

GPrinterMemoryWrapper::GPrinterMemoryWrapper(std::unique_ptr<GPrinterMemoryFeature> model,
                                             const GControlHelp* table)
    : GWrapper(std::move(model), table), fMemory(static_cast<GPrinterMemoryFeature*>(GWrapper::model())) {}

void GPrinterMemoryWrapper::initialize() {
    fList.bind(window(), controlId(0));
    fList.clear();
    for (const MemorySize& entry : kMemorySizes) {
        std::u16string text;
        loadString(entry.text, text);
        fList.addItem(text, entry.code);
    }
}

void GPrinterMemoryWrapper::showValue(int force) {
    if (force || fMemory->changed())
        fList.selectByData(fMemory->code());
}

void GPrinterMemoryWrapper::onCommand() {
    const LPARAM code = fList.selectedData();
    fMemory->setCode(static_cast<SHORT>(code < 0 ? 0 : code));
}

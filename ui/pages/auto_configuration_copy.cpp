#include "ui/pages/auto_configuration_copy.h"

#include "framework/core/iterator.h"
#include "framework/device/accessory_names.h"
#include "framework/device/bin.h"
#include "framework/device/paper_handling_device.h"
#include "framework/settings/configuration.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "pipeline/peripheral.h"
#include "winnt/services/setting_values.h"
#include "winnt40/ui_data.h"

#include <string>

namespace {

constexpr SHORT kConfiguredByPrinter = 2;
constexpr SHORT kFirstListedBin = 4;
constexpr SHORT kLastListedBin = 17;

std::string textOf(const RWCString& text) {
    return std::string(text.data(), text.length());
}

void copyValue(const MPersistent* source, DWORD from, MPersistent* target, DWORD to) {
    if (const std::optional<SHORT> value = settings::value(source, from))
        settings::setValue(target, to, *value);
}

void copyFacts(const MPersistent* source, MPersistent* target) {
    if (const auto* memory = settings::find<GRangeAttribute>(source, setting::downloadMemory))
        settings::setValue(target, setting::installedMemory, memory->maximum());
    copyValue(source, setting::duplexUnitAvailable, target, setting::duplexUnitInstalled);
    copyValue(source, setting::printerCollation, target, setting::collationUnitInstalled);
    // The target keeps a copy of its own.
    if (const MPersistent* mediaTypes = source->findById(setting::reportedMediaNames))
        target->replaceById(setting::reportedMediaNames, mediaTypes);
    if (settings::has(source, setting::hardDiskCount))
        settings::setValue(target, setting::hardDiskInstalled,
                           settings::valueOr(source, setting::hardDiskCount, 0) > 0 ? 1 : 0);
}

/// The accessory bin list holds the names of the output device's bins 4 to 17.
void listOutputBins(const GPaperHandlingDevice& device, MPersistent* target) {
    MPersistent* list = target->findById(setting::accessoryBinList);
    if (!list || !list->asComposite())
        return;
    list->clear();
    const auto bins = device.createIterator();
    while (bins->advance()) {
        const auto* bin = dynamic_cast<const GBin*>(bins->current());
        if (bin && bin->binId() >= kFirstListedBin && bin->binId() <= kLastListedBin)
            list->add(new GStringAttribute(bin->name(), 0));
    }
}

void copyDevice(const GPaperHandlingDevice& device, MPersistent* target) {
    // Only accessories are named: the standard trays are always there.
    const bool selected = device.isOptional() != 0 && device.isActive() != 0 && device.currentPartId() != 0;
    const std::string name = textOf(device.name());
    if (selected && device.deviceType() == GPaperHandlingDevice::kOutputDevice &&
        settings::text(target, setting::outputAccessory).value_or("").empty()) {
        settings::setText(target, setting::outputAccessory, name);
        settings::setValue(target, setting::accessoryPart, static_cast<SHORT>(device.currentPartSize()));
        listOutputBins(device, target);
    } else if (selected && device.deviceType() == GPaperHandlingDevice::kInputDevice) {
        if (name == accessory::kFeederPartNumber)
            settings::setValue(target, setting::envelopeFeederInstalled, 1);
        else if (settings::text(target, setting::inputAccessory).value_or("").empty())
            settings::setText(target, setting::inputAccessory,
                              name == accessory::kTrayPartNumber ? accessory::kTrayListedPartNumber : name);
    } else if (!device.isActive() && device.partCount() > 1) {
        settings::setValue(target, setting::optionalSourcesCode, static_cast<SHORT>(device.currentPartSize()));
    }
}

void copyDevices(const MPersistent* source, MPersistent* target) {
    const MPersistent* pool = source->findById(setting::paperHandlingPool);
    if (!pool)
        return;
    const auto devices = pool->createIterator();
    while (devices->advance())
        if (const auto* device = dynamic_cast<const GPaperHandlingDevice*>(devices->current()))
            copyDevice(*device, target);
}

}  // namespace

WORD copyAutoConfiguration(GUIData& record) {
    auto* stage = dynamic_cast<GPeripheral*>(record.peripheral);
    const MPersistent* configuration = stage ? stage->configuration() : nullptr;
    const MPersistent* source = configuration ? configuration->findById(setting::paperHandlingGroup) : nullptr;
    MPersistent* target =
        record.documentSettings ? record.documentSettings->findById(setting::installableGroup) : nullptr;
    if (!source || !target || !settings::has(source, setting::autoConfigurationStatus))
        return 0;
    const SHORT status = settings::valueOr(source, setting::autoConfigurationStatus, 0);
    settings::setValue(target, setting::autoConfigurationStatus, status);
    if (status != kConfiguredByPrinter)
        return 0;
    copyFacts(source, target);
    settings::setText(target, setting::inputAccessory, "");
    settings::setText(target, setting::outputAccessory, "");
    settings::setValue(target, setting::envelopeFeederInstalled, 0);
    copyDevices(source, target);
    copyValue(source, setting::jobRetentionAvailable, target, setting::jobRetention);
    return 0;
}

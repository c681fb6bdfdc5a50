// The device work of installing and removing extensions: the devices of a
// module's device arrays in the printer's device pool, their trays in the
// platform's and the page-description language's tray maps, their bins in
// the PJL bin map, and all of these kept as the printer's named objects.
#include "framework/device/extension_manager.h"

#include "framework/device/bin.h"
#include "framework/device/extension_lists.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/printer_instance.h"
#include "framework/device/tray.h"
#include "framework/services/os_factory.h"
#include "framework/settings/association.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/peripheral_handlers.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

using namespace extension;

namespace {


// The extension ranges: trays 28 to 47, bins 41 to 70 with PJL keys 30 to
// 59. A code beyond a range would name a tray or bin of the printer itself.
constexpr WORD kFirstTrayId = 28;
constexpr WORD kTrayCodes = 20;
constexpr WORD kFirstBinId = 41;
constexpr WORD kFirstBinKey = 30;
constexpr WORD kBinCodes = 30;

/// What the driver reads of a module's name strings, at most.
constexpr size_t kMaxNameLength = 255;

/// A name a module handed over, read no further than the driver ever reads.
std::optional<RWCString> nameOf(const char* name) {
    if (!name)
        return std::nullopt;
    return RWCString(name, strnlen(name, kMaxNameLength));
}

/// Walks a module's device array: each device record and its part records.
/// The array's length is not known, so the walk believes no more devices,
/// and no more parts per device, than the extension range has ids; a device
/// claiming more ends the walk, as where the next one starts is unknown.
template <class Part, class Visit>
void forEachDevice(const void* devices, WORD count, WORD limit, Visit visit) {
    const auto* cursor = static_cast<const BYTE*>(devices);
    if (!cursor)
        return;
    for (WORD device = 0; device < std::min(count, limit); ++device) {
        ExtensionDeviceRecord record;
        std::memcpy(&record, cursor, sizeof record);
        if (record.partCount > limit)
            return;
        cursor += sizeof record;
        std::vector<Part> parts(record.partCount);
        if (!parts.empty())
            std::memcpy(parts.data(), cursor, parts.size() * sizeof(Part));
        cursor += parts.size() * sizeof(Part);
        visit(record, std::span<const Part>(parts));
    }
}

template <class Part, class Visit>
void forEachPart(const void* devices, WORD count, WORD limit, Visit visit) {
    forEachDevice<Part>(devices, count, limit, [&](const ExtensionDeviceRecord&, std::span<const Part> parts) {
        for (const Part& part : parts) {
            if (part.name)
                visit(part);
        }
    });
}

/// The name of the first device, when it has one.
std::optional<RWCString> firstDeviceName(const void* devices, WORD count) {
    if (!devices || count == 0)
        return std::nullopt;
    ExtensionDeviceRecord record;
    std::memcpy(&record, devices, sizeof record);
    return nameOf(record.name);
}

bool isExtensionTray(WORD code) {
    return code < kTrayCodes;
}

bool isExtensionBin(WORD code) {
    return code < kBinCodes;
}

/// Removes from the pool every optional device of `type` named by a device
/// record of the array.
template <class Part>
void removeDevices(MPersistent& pool, const void* devices, WORD count, WORD limit, LONG type) {
    forEachDevice<Part>(devices, count, limit, [&](const ExtensionDeviceRecord& record, std::span<const Part>) {
        const std::optional<RWCString> name = nameOf(record.name);
        for (MPersistent* child : name ? entriesOf(pool) : std::vector<MPersistent*>()) {
            const auto* device = child->isKindOf(GPaperHandlingDevice::kClassNumber)
                                     ? static_cast<const GPaperHandlingDevice*>(child)
                                     : nullptr;
            if (device && device->isOptional() && device->deviceType() == type && device->name() == *name)
                deleteIfUnheld(pool.remove(child));
        }
    });
}

/// Adds to the pool an optional device of `type` for each named device
/// record of the array, its part holding what `make` builds of each named
/// record whose code is within the extension range.
template <class Part, class Make>
void addDevices(MPersistent& pool, const void* devices, WORD count, WORD limit, LONG type, Make make) {
    forEachDevice<Part>(devices, count, limit, [&](const ExtensionDeviceRecord& record, std::span<const Part> parts) {
        const std::optional<RWCString> name = nameOf(record.name);
        if (!name)
            return;
        auto* device = new GPaperHandlingDevice(*name, type, 1, 1, 0, 0, 0);
        auto* composite = new GAttributeComposite(0);
        for (const Part& part : parts) {
            const std::optional<RWCString> partName = nameOf(part.name);
            if (partName && part.code < limit)
                composite->add(make(part, *partName));
        }
        device->addPart(0, composite);
        pool.add(device);
    });
}

/// Replaces item `id` of the installable options by a string attribute.
void replaceName(MPersistent* group, DWORD id, const RWCString& text) {
    MPersistent* item = itemOf(group, id);
    if (!item)
        return;
    const GStringAttribute replacement(text, id);
    group->replace(item, &replacement);
}

/// Names installable option `id` after the array's first device, when the
/// option has no name yet.
void nameAfterFirstDevice(MPersistent* group, DWORD id, const void* devices, WORD count) {
    const RWCString* current = textOf(itemOf(group, id));
    if (const auto name = firstDeviceName(devices, count); name && current && current->length() == 0)
        replaceName(group, id, *name);
}

/// Clears installable option `id` when it still names the array's first
/// device.
void clearFirstDeviceName(MPersistent* group, DWORD id, const void* devices, WORD count) {
    const auto name = firstDeviceName(devices, count);
    if (name && textEquals(itemOf(group, id), std::string(name->data(), name->length())))
        replaceName(group, id, RWCString());
}

/// The configuration of stage `id` under the printer stage, or null.
GConfiguration* stageConfiguration(const GPrinterInstance& owner, DWORD id) {
    MPersistent* printer = owner.printerPeripheral();
    const auto* stage = dynamic_cast<const GPeripheralHandlers*>(printer ? printer->findById(id) : nullptr);
    return stage ? stage->configuration() : nullptr;
}

std::unique_ptr<MPersistent> restoreNamed(const GPrinterInstance& owner, const char16_t* name) {
    GOSFactory* factory = GOSFactory::instance();
    return factory ? factory->restoreObject(&owner, name, 0) : nullptr;
}

/// The named object `name` when it is of class T, else `fallback`; a
/// restored object is kept in `holder`.
template <class T>
T* namedOr(const GPrinterInstance& owner, const char16_t* name, std::unique_ptr<MPersistent>& holder,
           MPersistent* fallback) {
    holder = restoreNamed(owner, name);
    if (holder && !holder->isKindOf(T::kClassNumber))
        holder.reset();
    MPersistent* object = holder ? holder.get() : fallback;
    return object && object->isKindOf(T::kClassNumber) ? static_cast<T*>(object) : nullptr;
}

void storeNamed(const GPrinterInstance& owner, const char16_t* name, const MPersistent* object) {
    if (GOSFactory* factory = GOSFactory::instance(); factory && object)
        factory->storeObject(&owner, name, object);
}

}  // namespace

/// What device registration and removal work on: the device arrays, the
/// pool and the maps, each restored from the printer's named objects or
/// borrowed from its settings.
struct GExtensionManager::DeviceWork {
    WORD inputStatus = 1;
    WORD outputStatus = 1;
    const void* inputs = nullptr;
    WORD inputCount = 0;
    const void* outputs = nullptr;
    WORD outputCount = 0;
    std::unique_ptr<MPersistent> restoredPool;
    MPersistent* pool = nullptr;
    MPersistent* group365 = nullptr;
    std::unique_ptr<MPersistent> restoredOSTrayMap;
    GResourceMappingList* osTrayMap = nullptr;
    std::unique_ptr<MPersistent> restoredPdlTrayMap;
    MAssociationList* pdlTrayMap = nullptr;
    std::unique_ptr<MPersistent> restoredPjlBinMap;
    MAssociationList* pjlBinMap = nullptr;

    WORD answer(DWORD flags) const {
        const bool input = flags & ExtensionDescription::kInputDevices;
        const bool output = flags & ExtensionDescription::kOutputDevices;
        if (input && output)
            return inputStatus != 0 ? inputStatus : outputStatus;
        return input ? inputStatus : output ? outputStatus : WORD{0};
    }
};


void GExtensionManager::askForDevices(const ExtensionInstallTable& table, DWORD flags, DeviceWork& work) const {
    const DWORD kind = writerKind();
    if ((flags & ExtensionDescription::kInputDevices) && table.inputDevices) {
        work.inputStatus = table.inputDevices(&work.inputs, &work.inputCount, kind);
        if (work.inputStatus != 0)
            work.inputCount = 0;
    }
    if ((flags & ExtensionDescription::kOutputDevices) && table.outputDevices) {
        work.outputStatus = table.outputDevices(&work.outputs, &work.outputCount, kind);
        if (work.outputStatus != 0)
            work.outputCount = 0;
    }
    if ((work.inputStatus != 0 && work.outputStatus != 0) || !fOwner.printerPeripheral())
        return;
    work.restoredPool = restoreNamed(fOwner, u"ZEZBinPool");
    if (work.restoredPool && !work.restoredPool->asComposite())
        work.restoredPool.reset();
    work.pool = work.restoredPool ? work.restoredPool.get()
                                  : itemOf(itemOf(fOwner.configuration(), setting::paperHandlingGroup), setting::paperHandlingPool);
    work.group365 = itemOf(fOwner.documentSettings(), setting::installableGroup);
}

void GExtensionManager::storeDeviceObjects(const DeviceWork& work) const {
    storeNamed(fOwner, u"ZEZBinPool", work.pool);
    if (work.osTrayMap && work.pdlTrayMap) {
        storeNamed(fOwner, u"DEKOSTrayMap", work.osTrayMap);
        storeNamed(fOwner, u"DEKPDLTrayMap", work.pdlTrayMap);
    }
    storeNamed(fOwner, u"DEKPJLBinMap", work.pjlBinMap);
}

bool GExtensionManager::findTrayMaps(DeviceWork& work) const {
    work.osTrayMap = namedOr<GResourceMappingList>(fOwner, u"DEKOSTrayMap", work.restoredOSTrayMap, fOwner.osTrayMap());
    work.pdlTrayMap = namedOr<MAssociationList>(fOwner, u"DEKPDLTrayMap", work.restoredPdlTrayMap,
                                                itemOf(stageConfiguration(fOwner, setting::writerStage), setting::pdlTrayMap));
    if (work.osTrayMap && work.pdlTrayMap)
        return true;
    work.inputStatus = kTrayMapMissing;
    return false;
}

bool GExtensionManager::findBinMap(DeviceWork& work) const {
    work.pjlBinMap = namedOr<MAssociationList>(fOwner, u"DEKPJLBinMap", work.restoredPjlBinMap,
                                               itemOf(stageConfiguration(fOwner, setting::pjlStage), setting::pjlBinMap));
    if (work.pjlBinMap)
        return true;
    work.outputStatus = kBinMapMissing;
    return false;
}

WORD GExtensionManager::registerDevices(const ExtensionInstallTable& table, DWORD flags) {
    DeviceWork work;
    askForDevices(table, flags, work);
    if (work.pool && work.inputCount != 0)
        registerTrays(work);
    if (work.pool && work.outputCount != 0)
        registerBins(work);
    if (work.pool)
        storeDeviceObjects(work);
    return work.answer(flags);
}

void GExtensionManager::registerTrays(DeviceWork& work) {
    addInputDevices(*work.pool, work.inputs, work.inputCount);
    if (!findTrayMaps(work))
        return;
    forEachPart<ExtensionTrayRecord>(work.inputs, work.inputCount, kTrayCodes, [&](const ExtensionTrayRecord& tray) {
        if (!isExtensionTray(tray.code))
            return;
        const auto trayId = static_cast<SHORT>(tray.code + kFirstTrayId);
        auto* mapping = new GResourceMapping(tray.code + 10550u, static_cast<WORD>(tray.code + 284), trayId, 0);
        if (!work.osTrayMap->insert(mapping))
            delete mapping;
        work.pdlTrayMap->insert(new MPersistentAssociation(
            new GValueAttribute(trayId, 0), new GValueAttribute(static_cast<SHORT>(tray.pdlTrayValue), 0), 0));
    });
    nameAfterFirstDevice(work.group365, setting::inputAccessory, work.inputs, work.inputCount);
}

void GExtensionManager::registerBins(DeviceWork& work) {
    addOutputDevices(*work.pool, work.outputs, work.outputCount);
    if (!findBinMap(work))
        return;
    forEachPart<ExtensionBinRecord>(work.outputs, work.outputCount, kBinCodes, [&](const ExtensionBinRecord& bin) {
        const std::optional<RWCString> pjlName = nameOf(bin.pjlBinName);
        if (!isExtensionBin(bin.code) || !pjlName)
            return;
        const auto key = static_cast<SHORT>(bin.code + kFirstBinKey);
        work.pjlBinMap->insert(
            new MPersistentAssociation(new GValueAttribute(key, 0), new GSelectionString(*pjlName, key, 0), 0));
    });
    nameAfterFirstDevice(work.group365, setting::outputAccessory, work.outputs, work.outputCount);
}

WORD GExtensionManager::unregisterDevices(const ExtensionInstallTable& table, DWORD flags) {
    DeviceWork work;
    askForDevices(table, flags, work);
    if (work.pool && work.inputCount != 0)
        unregisterTrays(work);
    if (work.pool && work.outputCount != 0)
        unregisterBins(work);
    if (work.pool && work.group365)
        storeDeviceObjects(work);
    return work.answer(flags);
}

void GExtensionManager::unregisterTrays(DeviceWork& work) {
    removeInputDevices(*work.pool, work.inputs, work.inputCount);
    if (!findTrayMaps(work))
        return;
    forEachPart<ExtensionTrayRecord>(work.inputs, work.inputCount, kTrayCodes, [&](const ExtensionTrayRecord& tray) {
        if (!isExtensionTray(tray.code))
            return;
        const auto trayId = static_cast<SHORT>(tray.code + kFirstTrayId);
        delete work.osTrayMap->removeByItemId(trayId);
        const GValueAttribute key(trayId, 0);
        deleteIfUnheld(work.pdlTrayMap->removeKey(&key));
    });
    clearFirstDeviceName(work.group365, setting::inputAccessory, work.inputs, work.inputCount);
}

void GExtensionManager::unregisterBins(DeviceWork& work) {
    removeOutputDevices(*work.pool, work.outputs, work.outputCount);
    if (!findBinMap(work))
        return;
    forEachPart<ExtensionBinRecord>(work.outputs, work.outputCount, kBinCodes, [&](const ExtensionBinRecord& bin) {
        if (!isExtensionBin(bin.code))
            return;
        const GValueAttribute key(static_cast<SHORT>(bin.code + kFirstBinKey), 0);
        deleteIfUnheld(work.pjlBinMap->removeKey(&key));
    });
    clearFirstDeviceName(work.group365, setting::outputAccessory, work.outputs, work.outputCount);
}

WORD GExtensionManager::addInputDevices(MPersistent& pool, const void* devices, WORD count) {
    addDevices<ExtensionTrayRecord>(pool, devices, count, kTrayCodes, GPaperHandlingDevice::kInputDevice,
                                    [](const ExtensionTrayRecord& tray, const RWCString& name) {
                                        return new GTray(0, name, static_cast<SHORT>(tray.code + kFirstTrayId), 0, 0,
                                                         -1, -1, nullptr, name, RWCString(), setting::extensionTray);
                                    });
    return 0;
}

WORD GExtensionManager::addOutputDevices(MPersistent& pool, const void* devices, WORD count) {
    addDevices<ExtensionBinRecord>(pool, devices, count, kBinCodes, GPaperHandlingDevice::kOutputDevice,
                                   [](const ExtensionBinRecord& bin, const RWCString& name) {
                                       return new GBin(0, name, static_cast<SHORT>(bin.code + kFirstBinId), 0, 0, -1,
                                                       -1, 0, 0, name, RWCString(), setting::extensionBin);
                                   });
    return 0;
}

WORD GExtensionManager::removeInputDevices(MPersistent& pool, const void* devices, WORD count) {
    removeDevices<ExtensionTrayRecord>(pool, devices, count, kTrayCodes, GPaperHandlingDevice::kInputDevice);
    return 0;
}

WORD GExtensionManager::removeOutputDevices(MPersistent& pool, const void* devices, WORD count) {
    removeDevices<ExtensionBinRecord>(pool, devices, count, kBinCodes, GPaperHandlingDevice::kOutputDevice);
    return 0;
}


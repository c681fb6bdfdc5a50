#include "framework/device/extension_manager.h"

#include "framework/device/bin.h"
#include "framework/device/extension_commands.h"
#include "framework/device/extension_interface.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/printer_instance.h"
#include "framework/device/tray.h"
#include "framework/services/dynamic_library.h"
#include "framework/services/os_factory.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/association.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/peripheral_handlers.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/win32/module_loader.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace {

constexpr const char* kEntryPoint = "ZQExt_QueryInterface";
constexpr DWORD kInstallVersion = 0;
constexpr DWORD kJobVersion = 2;

constexpr DWORD kExtensionSectionId = 368;
constexpr DWORD kExtensionListId = 987;
constexpr DWORD kDataSectionId = 367;
constexpr DWORD kDataListId = 997;
constexpr DWORD kIndexId = 995;
constexpr DWORD kFlagsId = 996;
constexpr DWORD kDataId = 998;
constexpr DWORD kString1Id = 988;
constexpr DWORD kKeyId = 989;
constexpr DWORD kJobLinesId = 985;
constexpr DWORD kWriterBytesId = 986;
constexpr SHORT kPlaceholderIndex = 100;

constexpr DWORD kInstallableGroupId = 365;
constexpr DWORD kInputNameId = 315;
constexpr DWORD kOutputNameId = 316;
constexpr DWORD kPaperHandlingId = 228;
constexpr DWORD kWriterStageId = 101;
constexpr DWORD kPjlStageId = 106;
constexpr DWORD kPdlTrayMapId = 85;
constexpr DWORD kPjlBinMapId = 93;
constexpr RWClassID kLynxel = 767;
constexpr RWClassID kPcl5e = 788;

// The extension ranges: trays 28 to 47, bins 41 to 70 with PJL keys 30 to
// 59. A code beyond a range would name a tray or bin of the printer itself.
constexpr WORD kFirstTrayId = 28;
constexpr WORD kTrayCodes = 20;
constexpr WORD kFirstBinId = 41;
constexpr WORD kFirstBinKey = 30;
constexpr WORD kBinCodes = 30;
constexpr DWORD kTrayObjectId = 82;
constexpr DWORD kBinObjectId = 91;

/// What the driver reads of a module's name strings, at most.
constexpr size_t kMaxNameLength = 255;

std::mutex gManagersLock;
std::set<const GExtensionManager*> gManagers;

// ---- the description and its fields ----

template <size_t N>
std::string fieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

struct DescriptionField {
    DWORD id;
    char* (*field)(ExtensionDescription&);
    size_t size;
};

#define PD_FIELD(id, name) \
    DescriptionField { id, [](ExtensionDescription& d) { return d.name; }, sizeof ExtensionDescription::name }
const DescriptionField kStringFields[] = {
    PD_FIELD(988, string1), PD_FIELD(989, key),       PD_FIELD(990, string3), PD_FIELD(991, string4),
    PD_FIELD(992, jobModule), PD_FIELD(993, string6), PD_FIELD(994, string7),
};
#undef PD_FIELD

std::string fieldText(ExtensionDescription& description, const DescriptionField& field) {
    const char* text = field.field(description);
    return std::string(text, strnlen(text, field.size));
}

// ---- settings ----

std::optional<SHORT> valueOf(const MPersistent* item) {
    if (item && item->isKindOf(GValueAttribute::kClassNumber))
        return static_cast<const GValueAttribute*>(item)->value();
    return std::nullopt;
}

const RWCString* textOf(const MPersistent* item) {
    return item && item->isKindOf(GStringAttribute::kClassNumber) ? &static_cast<const GStringAttribute*>(item)->value()
                                                                   : nullptr;
}

bool textEquals(const MPersistent* item, const std::string& text) {
    const RWCString* value = textOf(item);
    return value && std::string_view(value->data(), value->length()) == text;
}

MPersistent* itemOf(const MPersistent* group, DWORD id) {
    return group ? group->findById(id) : nullptr;
}

/// The index an entry of list 987 or 997 belongs to, or null.
std::optional<SHORT> indexOf(const MPersistent* entry) {
    return valueOf(itemOf(entry, kIndexId));
}

std::vector<MPersistent*> entriesOf(const MPersistent& list) {
    std::vector<MPersistent*> entries;
    const auto children = list.createIterator();
    while (children->advance())
        entries.push_back(children->current());
    return entries;
}

/// Whether the list counts as empty although it holds the placeholder.
bool holdsOnlyPlaceholder(const MPersistent& list) {
    const std::vector<MPersistent*> entries = entriesOf(list);
    return entries.size() == 1 && indexOf(entries.front()) == kPlaceholderIndex;
}

/// Adds `entry` to list `listId` of `section` and stores the list in the
/// section again. A list that holds only the placeholder, or none, starts
/// anew.
void addToList(MPersistent& section, DWORD listId, MPersistent* entry) {
    MPersistent* list = section.findById(listId);
    if (list && list->asComposite() && !holdsOnlyPlaceholder(*list)) {
        std::unique_ptr<MPersistent> copy(list->deepCopy());
        copy->add(entry);
        section.replaceById(listId, copy.get());
        return;
    }
    auto* fresh = new GAttributeComposite(listId);
    fresh->add(entry);
    if (list) {
        section.replaceById(listId, fresh);
        delete fresh;
    } else {
        section.add(fresh);
    }
}

/// The number of entries a list counts, the placeholder counting none.
DWORD countedEntries(const MPersistent* list) {
    if (!list || !list->asComposite() || holdsOnlyPlaceholder(*list))
        return 0;
    return list->entries();
}

/// Removes the entries of `index` from `list` and moves each later one down.
void removeIndex(MPersistent& list, SHORT index) {
    for (MPersistent* entry : entriesOf(list)) {
        const std::optional<SHORT> entryIndex = indexOf(entry);
        if (entryIndex == index) {
            deleteIfUnheld(list.remove(entry));
        } else if (entryIndex && *entryIndex > index && *entryIndex < static_cast<SHORT>(ExtensionContext::kSlots)) {
            const GValueAttribute lowered(static_cast<SHORT>(*entryIndex - 1), kIndexId);
            entry->replaceById(kIndexId, &lowered);
        }
    }
}

GAttributeComposite* newListEntry(const ExtensionDescription& description, SHORT index) {
    auto* entry = new GAttributeComposite(0);
    ExtensionDescription copy = description;
    for (const DescriptionField& field : kStringFields)
        entry->add(new GStringAttribute(RWCString(fieldText(copy, field)), field.id));
    entry->add(new GValueAttribute(static_cast<SHORT>(description.flags), kFlagsId));
    entry->add(new GValueAttribute(index, kIndexId));
    return entry;
}

std::unique_ptr<ExtensionDescription> descriptionOf(const MPersistent& entry) {
    auto description = std::make_unique<ExtensionDescription>();
    for (const DescriptionField& field : kStringFields) {
        // A stored string longer than its field is cut to fit, terminated.
        const RWCString* text = textOf(entry.findById(field.id));
        const size_t length = text ? std::min(text->length(), field.size - 1) : 0;
        if (length > 0)
            std::memcpy(field.field(*description), text->data(), length);
    }
    description->flags = static_cast<WORD>(valueOf(entry.findById(kFlagsId)).value_or(0));
    return description;
}

// ---- device arrays ----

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

void removeDevices(MPersistent& pool, const void* devices, WORD count, WORD limit, LONG type) {
    const auto matches = [&](const RWCString& name) {
        return [&name, type](const MPersistent* child) {
            const auto* device = child && child->isKindOf(GPaperHandlingDevice::kClassNumber)
                                     ? static_cast<const GPaperHandlingDevice*>(child)
                                     : nullptr;
            return device && device->isOptional() && device->deviceType() == type && device->name() == name;
        };
    };
    const auto removeNamed = [&](const ExtensionDeviceRecord& record) {
        const std::optional<RWCString> name = nameOf(record.name);
        if (!name)
            return;
        for (MPersistent* device : entriesOf(pool)) {
            if (matches(*name)(device))
                deleteIfUnheld(pool.remove(device));
        }
    };
    if (type == GPaperHandlingDevice::kInputDevice)
        forEachDevice<ExtensionTrayRecord>(devices, count, limit,
                                           [&](const ExtensionDeviceRecord& r, auto) { removeNamed(r); });
    else
        forEachDevice<ExtensionBinRecord>(devices, count, limit,
                                          [&](const ExtensionDeviceRecord& r, auto) { removeNamed(r); });
}

/// Replaces item `id` of the installable options by a string attribute.
void replaceName(MPersistent* group, DWORD id, const RWCString& text) {
    MPersistent* item = itemOf(group, id);
    if (!item)
        return;
    const GStringAttribute replacement(text, id);
    group->replace(item, &replacement);
}

/// The two lists as they were, to be put back when an installation fails.
class ListSnapshot {
public:
    explicit ListSnapshot(MPersistent* settings) : fSettings(settings) {
        for (size_t i = 0; i < 2; ++i) {
            MPersistent* list = itemOf(itemOf(settings, kSections[i]), kLists[i]);
            fLists[i].reset(list ? list->deepCopy() : nullptr);
        }
    }
    void restore() const {
        for (size_t i = 0; i < 2; ++i) {
            MPersistent* section = itemOf(fSettings, kSections[i]);
            if (section && fLists[i])
                section->replaceById(kLists[i], fLists[i].get());
            else if (section)
                deleteIfUnheld(section->removeById(kLists[i]));
        }
    }

private:
    static constexpr DWORD kSections[2] = {kExtensionSectionId, kDataSectionId};
    static constexpr DWORD kLists[2] = {kExtensionListId, kDataListId};

    MPersistent* fSettings;  // borrowed: the owner's document settings
    std::unique_ptr<MPersistent> fLists[2];
};

/// What loading a module for installation or removal holds: the module
/// (freed when the operation ends, whatever its outcome) and its table.
class InstallModule {
public:
    InstallModule(const std::u16string& path) {
        fModule = LoadLibraryW(path.c_str());
        const auto entry = reinterpret_cast<ZQExtQueryInterfaceFunction>(GetProcAddress(fModule, kEntryPoint));
        if (!entry)
            return;
        fStatus = entry(kInstallVersion, &fTable);
        if (fStatus != 0)
            fTable = {};
    }
    ~InstallModule() {
        if (fModule)
            FreeLibrary(fModule);
    }
    InstallModule(const InstallModule&) = delete;
    InstallModule& operator=(const InstallModule&) = delete;

    WORD status() const { return fStatus; }
    const ExtensionInstallTable& table() const { return fTable; }

private:
    HMODULE fModule = nullptr;
    ExtensionInstallTable fTable{};
    WORD fStatus = GExtensionManager::kNotFound;
};

/// A module file in the driver's directory.
std::u16string modulePath(const std::string& file) {
    GOSFactory* factory = GOSFactory::instance();
    std::u16string name;
    toWideString(file, name);
    if (!factory)
        return name;
    return factory->moduleDirectory() + factory->pathSeparator() + name;
}

}  // namespace

// ---- what an installation holds ----

struct GExtensionManager::Installation {
    explicit Installation(const std::string& file) : module(modulePath(file)) {}

    InstallModule module;
    ExtensionDescription description{};
};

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

// ---- construction ----

GExtensionManager::GExtensionManager(GPrinterInstance& owner)
    : fOwner(owner), fContext(std::make_unique<ExtensionContext>()) {
    fContext->owner = &owner;
    const std::lock_guard<std::mutex> hold(gManagersLock);
    gManagers.insert(this);
}

GExtensionManager::~GExtensionManager() {
    const std::lock_guard<std::mutex> hold(gManagersLock);
    gManagers.erase(this);
}

GExtensionManager* GExtensionManager::fromContext(void* context) {
    const std::lock_guard<std::mutex> hold(gManagersLock);
    const auto found = gManagers.find(static_cast<const GExtensionManager*>(context));
    return found != gManagers.end() ? const_cast<GExtensionManager*>(*found) : nullptr;
}

DWORD GExtensionManager::writerKind() const {
    const MPersistent* writer = fOwner.pdlWriter();
    if (writer && writer->isKindOf(kLynxel))
        return 12;
    return writer && writer->isKindOf(kPcl5e) ? 11 : 0;
}

int GExtensionManager::openExtensionSection() {
    fExtensionSection = itemOf(fOwner.documentSettings(), kExtensionSectionId);
    return fExtensionSection ? 1 : 0;
}

// ---- installation ----

WORD GExtensionManager::describe(Installation& installation) {
    const WORD status = installation.module.status();
    const ExtensionInstallTable& table = installation.module.table();
    return status == 0 && table.describe ? table.describe(&installation.description, writerKind()) : status;
}

WORD GExtensionManager::addExtension(const std::string& file) {
    Installation installation(file);
    WORD status = describe(installation);
    const ExtensionInstallTable& table = installation.module.table();
    ExtensionDescription& description = installation.description;
    if (status == 0) {
        for (const DescriptionField& field : kStringFields) {
            const bool required = field.id != 992 || (description.flags & ExtensionDescription::kJobModule);
            if (required && fieldText(description, field).empty())
                status = kEmptyString;
        }
    }
    // A failed installation leaves the lists as they were: an entry left
    // behind would meet a retry with its own key, and its index would be
    // given to the next extension as well.
    const ListSnapshot snapshot(fOwner.documentSettings());
    std::optional<DWORD> listed;
    if (status == 0 && openExtensionSection() == 1) {
        DWORD index = 0;
        status = listExtension(description, index);
        if (status == 0)
            listed = index;
    }
    if (status == 0 && table.privateData && listed)
        status = storePrivateData(table, *listed);
    if (status == 0) {
        status = registerDevices(table, description.flags);
        if (status != 0)
            unregisterDevices(table, description.flags);
    }
    if (status == 0 && table.installed)
        table.installed();
    if (status != 0)
        snapshot.restore();
    return status;
}

WORD GExtensionManager::listExtension(const ExtensionDescription& description, DWORD& index) {
    MPersistent* list = fExtensionSection->findById(kExtensionListId);
    fCount = static_cast<WORD>(countedEntries(list));
    if (fCount >= kSlots)
        return kTooMany;
    const std::string key = fieldText(description.key);
    if (list && fCount > 0) {
        for (MPersistent* entry : entriesOf(*list)) {
            if (textEquals(entry->findById(kKeyId), key))
                return kKeyListed;
        }
    }
    index = fCount;
    addToList(*fExtensionSection, kExtensionListId, newListEntry(description, static_cast<SHORT>(index)));
    return 0;
}

WORD GExtensionManager::storePrivateData(const ExtensionInstallTable& table, DWORD index) {
    const BYTE* data = nullptr;
    WORD length = 0;
    const WORD status = table.privateData(&data, &length);
    MPersistent* settings = fOwner.documentSettings();
    if (status != 0 || !settings)
        return status;
    if (length > kMaxPrivateData)
        return kDataTooLong;
    MPersistent* section = settings->findById(kDataSectionId);
    if (!section || countedEntries(section->findById(kDataListId)) >= kSlots)
        return 0;
    auto* entry = new GAttributeComposite(0);
    const auto* bytes = reinterpret_cast<const char*>(data);
    entry->add(new GStringAttribute(RWCString(bytes ? std::string(bytes, length) : std::string()), kDataId));
    entry->add(new GValueAttribute(static_cast<SHORT>(index), kIndexId));
    addToList(*section, kDataListId, entry);
    return 0;
}

// ---- removal ----

WORD GExtensionManager::removeExtension(const std::string& file) {
    Installation installation(file);
    WORD status = describe(installation);
    const ExtensionInstallTable& table = installation.module.table();
    const ExtensionDescription& description = installation.description;
    if (status == 0 && openExtensionSection() == 1) {
        DWORD removed = kPlaceholderIndex;
        status = removeFromLists(description, removed);
    }
    if (status == 0)
        status = unregisterDevices(table, description.flags);
    if (status == 0 && table.removed)
        table.removed();
    return status;
}

// The private data goes by index whether or not the module still offers
// any: left behind, it would become the data of the extension that takes
// the index next.
WORD GExtensionManager::removeFromLists(const ExtensionDescription& description, DWORD& removedIndex) {
    MPersistent* list = fExtensionSection->findById(kExtensionListId);
    const std::string string1 = fieldText(description.string1);
    const std::string key = fieldText(description.key);
    MPersistent* match = nullptr;
    for (MPersistent* entry : list ? entriesOf(*list) : std::vector<MPersistent*>()) {
        if (textEquals(entry->findById(kString1Id), string1) && textEquals(entry->findById(kKeyId), key)) {
            match = entry;
            break;
        }
    }
    const std::optional<SHORT> index = indexOf(match);
    if (!match || !index)
        return kNotListed;
    removedIndex = static_cast<DWORD>(*index);
    removeIndex(*list, *index);
    if (MPersistent* data = itemOf(itemOf(fOwner.documentSettings(), kDataSectionId), kDataListId))
        removeIndex(*data, *index);
    return 0;
}

// ---- devices ----

namespace {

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
                                  : itemOf(itemOf(fOwner.configuration(), kPaperHandlingId), GPaperHandlingDevice::kPoolId);
    work.group365 = itemOf(fOwner.documentSettings(), kInstallableGroupId);
}

void GExtensionManager::storeDeviceObjects(const DeviceWork& work) const {
    storeNamed(fOwner, u"ZEZBinPool", work.pool);
    if (work.osTrayMap && work.pdlTrayMap) {
        storeNamed(fOwner, u"DEKOSTrayMap", work.osTrayMap);
        storeNamed(fOwner, u"DEKPDLTrayMap", work.pdlTrayMap);
    }
    storeNamed(fOwner, u"DEKPJLBinMap", work.pjlBinMap);
}

void GExtensionManager::findTrayMaps(DeviceWork& work) const {
    work.osTrayMap = namedOr<GResourceMappingList>(fOwner, u"DEKOSTrayMap", work.restoredOSTrayMap, fOwner.osTrayMap());
    work.pdlTrayMap = namedOr<MAssociationList>(fOwner, u"DEKPDLTrayMap", work.restoredPdlTrayMap,
                                                itemOf(stageConfiguration(fOwner, kWriterStageId), kPdlTrayMapId));
}

void GExtensionManager::findBinMap(DeviceWork& work) const {
    work.pjlBinMap = namedOr<MAssociationList>(fOwner, u"DEKPJLBinMap", work.restoredPjlBinMap,
                                               itemOf(stageConfiguration(fOwner, kPjlStageId), kPjlBinMapId));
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
    findTrayMaps(work);
    if (!work.osTrayMap || !work.pdlTrayMap) {
        work.inputStatus = kTrayMapMissing;
        return;
    }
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
    const RWCString* current = textOf(itemOf(work.group365, kInputNameId));
    if (const auto name = firstDeviceName(work.inputs, work.inputCount); name && current && current->length() == 0)
        replaceName(work.group365, kInputNameId, *name);
}

void GExtensionManager::registerBins(DeviceWork& work) {
    addOutputDevices(*work.pool, work.outputs, work.outputCount);
    findBinMap(work);
    if (!work.pjlBinMap) {
        work.outputStatus = kBinMapMissing;
        return;
    }
    forEachPart<ExtensionBinRecord>(work.outputs, work.outputCount, kBinCodes, [&](const ExtensionBinRecord& bin) {
        const std::optional<RWCString> pjlName = nameOf(bin.pjlBinName);
        if (!isExtensionBin(bin.code) || !pjlName)
            return;
        const auto key = static_cast<SHORT>(bin.code + kFirstBinKey);
        work.pjlBinMap->insert(
            new MPersistentAssociation(new GValueAttribute(key, 0), new GSelectionString(*pjlName, key, 0), 0));
    });
    const RWCString* current = textOf(itemOf(work.group365, kOutputNameId));
    if (const auto name = firstDeviceName(work.outputs, work.outputCount); name && current && current->length() == 0)
        replaceName(work.group365, kOutputNameId, *name);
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
    findTrayMaps(work);
    if (!work.osTrayMap || !work.pdlTrayMap) {
        work.inputStatus = kTrayMapMissing;
        return;
    }
    forEachPart<ExtensionTrayRecord>(work.inputs, work.inputCount, kTrayCodes, [&](const ExtensionTrayRecord& tray) {
        if (!isExtensionTray(tray.code))
            return;
        const auto trayId = static_cast<SHORT>(tray.code + kFirstTrayId);
        delete work.osTrayMap->removeByItemId(trayId);
        const GValueAttribute key(trayId, 0);
        deleteIfUnheld(work.pdlTrayMap->removeKey(&key));
    });
    const auto name = firstDeviceName(work.inputs, work.inputCount);
    if (name && textEquals(itemOf(work.group365, kInputNameId), std::string(name->data(), name->length())))
        replaceName(work.group365, kInputNameId, RWCString());
}

void GExtensionManager::unregisterBins(DeviceWork& work) {
    removeOutputDevices(*work.pool, work.outputs, work.outputCount);
    findBinMap(work);
    if (!work.pjlBinMap) {
        work.outputStatus = kBinMapMissing;
        return;
    }
    forEachPart<ExtensionBinRecord>(work.outputs, work.outputCount, kBinCodes, [&](const ExtensionBinRecord& bin) {
        if (!isExtensionBin(bin.code))
            return;
        const GValueAttribute key(static_cast<SHORT>(bin.code + kFirstBinKey), 0);
        deleteIfUnheld(work.pjlBinMap->removeKey(&key));
    });
    const auto name = firstDeviceName(work.outputs, work.outputCount);
    if (name && textEquals(itemOf(work.group365, kOutputNameId), std::string(name->data(), name->length())))
        replaceName(work.group365, kOutputNameId, RWCString());
}

WORD GExtensionManager::addInputDevices(MPersistent& pool, const void* devices, WORD count) {
    forEachDevice<ExtensionTrayRecord>(devices, count, kTrayCodes, [&](const ExtensionDeviceRecord& record,
                                                                        std::span<const ExtensionTrayRecord> trays) {
        const std::optional<RWCString> name = nameOf(record.name);
        if (!name)
            return;
        auto* device = new GPaperHandlingDevice(*name, GPaperHandlingDevice::kInputDevice, 1, 1, 0, 0, 0);
        auto* part = new GAttributeComposite(0);
        for (const ExtensionTrayRecord& tray : trays) {
            const std::optional<RWCString> trayName = nameOf(tray.name);
            if (trayName && isExtensionTray(tray.code))
                part->add(new GTray(0, *trayName, static_cast<SHORT>(tray.code + kFirstTrayId), 0, 0, -1, -1, nullptr,
                                    *trayName, RWCString(), kTrayObjectId));
        }
        device->addPart(0, part);
        pool.add(device);
    });
    return 0;
}

WORD GExtensionManager::addOutputDevices(MPersistent& pool, const void* devices, WORD count) {
    forEachDevice<ExtensionBinRecord>(devices, count, kBinCodes, [&](const ExtensionDeviceRecord& record,
                                                                      std::span<const ExtensionBinRecord> bins) {
        const std::optional<RWCString> name = nameOf(record.name);
        if (!name)
            return;
        auto* device = new GPaperHandlingDevice(*name, GPaperHandlingDevice::kOutputDevice, 1, 1, 0, 0, 0);
        auto* part = new GAttributeComposite(0);
        for (const ExtensionBinRecord& bin : bins) {
            const std::optional<RWCString> binName = nameOf(bin.name);
            if (binName && isExtensionBin(bin.code))
                part->add(new GBin(0, *binName, static_cast<SHORT>(bin.code + kFirstBinId), 0, 0, -1, -1, 0, 0,
                                   *binName, RWCString(), kBinObjectId));
        }
        device->addPart(0, part);
        pool.add(device);
    });
    return 0;
}

WORD GExtensionManager::removeInputDevices(MPersistent& pool, const void* devices, WORD count) {
    removeDevices(pool, devices, count, kTrayCodes, GPaperHandlingDevice::kInputDevice);
    return 0;
}

WORD GExtensionManager::removeOutputDevices(MPersistent& pool, const void* devices, WORD count) {
    removeDevices(pool, devices, count, kBinCodes, GPaperHandlingDevice::kOutputDevice);
    return 0;
}

// ---- jobs ----

void GExtensionManager::documentStart(MPersistent* command) {
    for (size_t slot = 0; slot < kSlots; ++slot) {
        fJobTables[slot] = std::make_unique<ExtensionJobTable>();
        fJobModules[slot].reset();
        fDescriptions[slot].reset();
        fRequestFlags[slot] = ExtensionRequest::kNone;
    }
    ExtensionContext& context = *fContext;
    context.owner = &fOwner;
    context.writerStage = fOwner.pdlWriter();
    context.currentCommand = command;
    context.documentSettings.reset(fOwner.documentSettings());
    context.descriptions = {};
    context.dataBlocks = {};
    context.count = 0;
    fCount = 0;
    if (openExtensionSection() == 1)
        readExtensions();
    loadJobModules();
    startJobModules();
    if (command) {
        collectStrings(*command, ExtensionRequest::kDocumentStartLines, kJobLinesId);
        collectStrings(*command, ExtensionRequest::kDocumentStartBytes, kWriterBytesId);
    }
}

void GExtensionManager::readExtensions() {
    ExtensionContext& context = *fContext;
    if (MPersistent* list = fExtensionSection->findById(kExtensionListId)) {
        for (MPersistent* entry : entriesOf(*list)) {
            const std::optional<SHORT> index = indexOf(entry);
            if (!index || *index < 0 || *index >= static_cast<SHORT>(kSlots))
                continue;
            fDescriptions[*index] = descriptionOf(*entry);
            context.descriptions[*index] = fDescriptions[*index].get();
            ++fCount;
        }
    }
    context.count = fCount;
    MPersistent* data = itemOf(itemOf(fOwner.documentSettings(), kDataSectionId), kDataListId);
    for (MPersistent* entry : data ? entriesOf(*data) : std::vector<MPersistent*>()) {
        const std::optional<SHORT> index = indexOf(entry);
        const RWCString* bytes = textOf(entry->findById(kDataId));
        if (index && *index >= 0 && *index < static_cast<SHORT>(kSlots) && bytes)
            context.dataBlocks[*index] = std::string(bytes->data(), bytes->length());
    }
}

// A job module is looked for in the driver's directory, never along the
// library search path, where another file of the same name could stand in.
void GExtensionManager::loadJobModules() {
    for (size_t slot = 0; slot < kSlots; ++slot) {
        const ExtensionDescription* description = fDescriptions[slot].get();
        if (!description || !(description->flags & ExtensionDescription::kJobModule))
            continue;
        const std::string file = fieldText(description->jobModule);
        if (file.empty())
            continue;
        fJobModules[slot] = std::make_unique<GDynamicLibrary>(modulePath(file));
        if (fJobModules[slot]->load() &&
            fJobModules[slot]->callWithTwoArguments(kEntryPoint, kJobVersion, fJobTables[slot].get()) != 0)
            *fJobTables[slot] = {};
    }
}

void GExtensionManager::startJobModules() {
    for (size_t slot = 0; slot < kSlots; ++slot) {
        const ExtensionJobTable& table = *fJobTables[slot];
        fRequestFlags[slot] = ExtensionRequest::kNone;
        if (table.start && table.start(ZQDrv_QueryInterface, &fRequestFlags[slot], this) != 0)
            fRequestFlags[slot] = ExtensionRequest::kNone;
    }
}

template <class Take>
void GExtensionManager::askModules(DWORD request, Take take) {
    for (size_t slot = 0; slot < kSlots; ++slot) {
        const ExtensionJobTable* table = fJobTables[slot].get();
        if (!table || !table->request || !(fRequestFlags[slot] & request))
            continue;
        const BYTE* data = nullptr;
        WORD length = 0;
        if (table->request(request, &data, &length, this) != 0)
            continue;
        // A module that answers a length without bytes gave nothing.
        take(data ? data : nullptr, data ? length : WORD{0});
        if (table->release)
            table->release(data, this);
    }
}

void GExtensionManager::collectStrings(MPersistent& command, DWORD request, DWORD compositeId) {
    auto composite = std::make_unique<GAttributeComposite>(compositeId);
    askModules(request, [&](const BYTE* data, WORD length) {
        const auto* bytes = reinterpret_cast<const char*>(data);
        composite->add(new GStringAttribute(RWCString(bytes ? std::string(bytes, length) : std::string()), 0));
    });
    const GExtensionCommands* commands = GExtensionCommands::installed();
    if (composite->entries() > 0 && commands)
        commands->addToBundle(command, composite.release());
}

void GExtensionManager::documentEnd(MPersistent* command) {
    fContext->currentCommand = command;
    if (command) {
        collectStrings(*command, ExtensionRequest::kDocumentEndLines, kJobLinesId);
        collectStrings(*command, ExtensionRequest::kDocumentEndBytes, kWriterBytesId);
    }
    for (size_t slot = 0; slot < kSlots; ++slot) {
        if (fJobTables[slot] && fJobTables[slot]->finish)
            fJobTables[slot]->finish(this);
    }
    for (size_t slot = 0; slot < kSlots; ++slot) {
        fJobTables[slot].reset();
        fDescriptions[slot].reset();
        fContext->descriptions[slot] = nullptr;
        fJobModules[slot].reset();
    }
    // The command lives no longer than the operation that handed it over.
    fContext->currentCommand = nullptr;
}

MPersistent* GExtensionManager::pageStart(MPersistent* command, int second) {
    return wrapPageCommand(command, second ? ExtensionRequest::kPageStartSecond : ExtensionRequest::kPageStartFirst,
                           true);
}

MPersistent* GExtensionManager::pageEnd(MPersistent* command, int second) {
    return wrapPageCommand(command, second ? ExtensionRequest::kPageEndSecond : ExtensionRequest::kPageEndFirst,
                           false);
}

MPersistent* GExtensionManager::wrapPageCommand(MPersistent* command, DWORD mask, bool commandFirst) {
    fContext->currentCommand = command;
    const GExtensionCommands* commands = GExtensionCommands::installed();
    if (!command || !commands)
        return command;
    if (commandFirst)
        commands->makeSelfContained(*command);
    const MPersistent* writer = fContext->writerStage;
    const RWClassID target = writer && writer->isKindOf(kLynxel) ? kLynxel
                             : writer && writer->isKindOf(kPcl5e) ? kPcl5e
                                                                   : 0;
    std::vector<MPersistent*> passThrough;
    askModules(mask, [&](const BYTE* data, WORD length) {
        if (MPersistent* bytes = commands->newPassThrough(data, length, target))
            passThrough.push_back(bytes);
    });
    if (passThrough.empty())
        return command;
    MPersistent* composite = commands->newCommandComposite();
    if (commandFirst)
        composite->add(command);
    for (MPersistent* bytes : passThrough)
        composite->add(bytes);
    if (!commandFirst) {
        commands->makeSelfContained(*command);
        composite->add(command);
    }
    return composite;
}

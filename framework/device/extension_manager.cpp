#include "framework/device/extension_manager.h"

#include "framework/device/extension_lists.h"
#include "framework/device/printer_instance.h"
#include "framework/services/dynamic_library.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/win32/module_loader.h"

#include <mutex>
#include <new>
#include <optional>
#include <set>

using namespace extension;

namespace {

constexpr DWORD kInstallVersion = 0;

/// The live managers, for the services that are handed a manager back.
/// Never destroyed: a manager may end in another object's exit-time
/// destructor (the driver server's), in an order no file controls. It lives
/// in static storage, so a library unloaded with no manager left leaves
/// nothing behind.
struct LiveManagers {
    std::mutex lock;
    std::set<const GExtensionManager*> managers;
};

LiveManagers& liveManagers() {
    alignas(LiveManagers) static unsigned char storage[sizeof(LiveManagers)];
    static LiveManagers* live = new (storage) LiveManagers;
    return *live;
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
    static constexpr DWORD kSections[2] = {setting::extensionSectionGroup, setting::extensionDataGroup};
    static constexpr DWORD kLists[2] = {setting::extensionList, setting::extensionDataList};

    MPersistent* fSettings;  // borrowed: the owner's document settings
    std::unique_ptr<MPersistent> fLists[2];
};

}  // namespace

// Outside the file's unnamed namespace: an installation, a member of the
// manager, holds one.
#ifndef PD_KERNEL
/// What loading a module for installation or removal holds: the module
/// (freed when the operation ends, whatever its outcome) and its table.
class InstallModule {
public:
    explicit InstallModule(const std::u16string& path) {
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
#endif

#ifndef PD_KERNEL
struct GExtensionManager::Installation {
    explicit Installation(const std::string& file) : module(modulePath(file)) {}

    InstallModule module;
    ExtensionDescription description{};
};
#endif

// ---- construction ----

GExtensionManager::GExtensionManager(GPrinterInstance& owner)
    : fOwner(owner), fContext(std::make_unique<ExtensionContext>()) {
    fContext->owner = &owner;
    LiveManagers& live = liveManagers();
    const std::lock_guard<std::mutex> hold(live.lock);
    live.managers.insert(this);
}

GExtensionManager::~GExtensionManager() {
    LiveManagers& live = liveManagers();
    const std::lock_guard<std::mutex> hold(live.lock);
    live.managers.erase(this);
}

GExtensionManager* GExtensionManager::fromContext(void* context) {
    LiveManagers& live = liveManagers();
    const std::lock_guard<std::mutex> hold(live.lock);
    const auto found = live.managers.find(static_cast<const GExtensionManager*>(context));
    return found != live.managers.end() ? const_cast<GExtensionManager*>(*found) : nullptr;
}

DWORD GExtensionManager::writerKind() const {
    return static_cast<DWORD>(writerKindOf(fOwner.pdlWriter()).value_or(0));
}

int GExtensionManager::openExtensionSection() {
    fExtensionSection = itemOf(fOwner.documentSettings(), setting::extensionSectionGroup);
    return fExtensionSection ? 1 : 0;
}

// ---- installation ----

#ifdef PD_KERNEL
// The kernel-mode module takes part in jobs only: installing and removing
// belong to the user-interface library, so both change nothing here.
WORD GExtensionManager::addExtension(const std::string&) {
    return 1;
}
#else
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
    if (status == 0 && !hasRequiredStrings(description))
        status = kEmptyString;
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
#endif

WORD GExtensionManager::listExtension(const ExtensionDescription& description, DWORD& index) {
    MPersistent* list = fExtensionSection->findById(setting::extensionList);
    fCount = static_cast<WORD>(countedEntries(list));
    if (fCount >= kSlots)
        return kTooMany;
    const std::string key = fieldText(description.key);
    if (list && fCount > 0) {
        for (MPersistent* entry : entriesOf(*list)) {
            if (textEquals(entry->findById(setting::extensionKey), key))
                return kKeyListed;
        }
    }
    index = fCount;
    addToList(*fExtensionSection, setting::extensionList, newListEntry(description, static_cast<SHORT>(index)));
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
    MPersistent* section = settings->findById(setting::extensionDataGroup);
    if (!section || countedEntries(section->findById(setting::extensionDataList)) >= kSlots)
        return 0;
    auto* entry = new GAttributeComposite(0);
    const auto* bytes = reinterpret_cast<const char*>(data);
    entry->add(new GStringAttribute(RWCString(bytes ? std::string(bytes, length) : std::string()), setting::extensionData));
    entry->add(new GValueAttribute(static_cast<SHORT>(index), setting::extensionIndex));
    addToList(*section, setting::extensionDataList, entry);
    return 0;
}

// ---- removal ----

#ifdef PD_KERNEL
WORD GExtensionManager::removeExtension(const std::string&) {
    return 1;
}
#else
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
#endif

// The private data goes by index whether or not the module still offers
// any: left behind, it would become the data of the extension that takes
// the index next.
WORD GExtensionManager::removeFromLists(const ExtensionDescription& description, DWORD& removedIndex) {
    MPersistent* list = fExtensionSection->findById(setting::extensionList);
    const std::string string1 = fieldText(description.string1);
    const std::string key = fieldText(description.key);
    MPersistent* match = nullptr;
    for (MPersistent* entry : list ? entriesOf(*list) : std::vector<MPersistent*>()) {
        if (textEquals(entry->findById(setting::extensionName), string1) && textEquals(entry->findById(setting::extensionKey), key)) {
            match = entry;
            break;
        }
    }
    const std::optional<SHORT> index = indexOf(match);
    if (!match || !index)
        return kNotListed;
    removedIndex = static_cast<DWORD>(*index);
    removeIndex(*list, *index);
    if (MPersistent* data = itemOf(itemOf(fOwner.documentSettings(), setting::extensionDataGroup), setting::extensionDataList))
        removeIndex(*data, *index);
    return 0;
}


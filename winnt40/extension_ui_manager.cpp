/*
 * Adds the property pages of add-on libraries to a printer's document sheet and answers the calls
 * those add-ons make back. A first initialize, without page entries, reads up to four slots from
 * the document settings, loads their modules and counts their pages; a second, with entries, has
 * the loaded add-ons describe the pages and copies them into the record. destroy notifies the
 * add-ons, then unloads them. Add-ons identify a manager by its address, which the exported
 * functions look up in a locked, process-wide set before using it.
 */
#include "winnt40/extension_ui_manager.h"

#include "framework/core/persistent.h"
#include "framework/device/extension_context.h"
#include "framework/device/extension_lists.h"
#include "framework/device/extension_values.h"
#include "framework/device/printer_instance.h"
#include "framework/settings/setting_ids.h"
#include "platform/win32/code_pages.h"
#include "winnt/services/setting_values.h"
#include "winnt40/ui_data.h"
#include "winnt40/ui_extension_module.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace {

constexpr WORD kQueryVersion = 50;
constexpr WORD kUnavailable = 1;
constexpr WORD kLonger = 2;
constexpr WORD kRefused = 5;
constexpr WORD kNoData = 10;
constexpr WORD kShorter = 11;
constexpr WORD kTooLong = 15;
constexpr WORD kMaxSettingsBytes = 50;
constexpr DWORD kAddOnInterfaceVersion = 1;

/// The live managers, for the add-ons' calls that hand a manager back.
/// Never destroyed: the library's detach deletes the cached sessions, and
/// with them their managers, on the watchdog's thread, which may still be
/// unloading the library while exit runs the destructors of what was made
/// after the watchdog started. It lives in static storage, so a library
/// unloaded with no manager left leaves nothing behind.
struct LiveManagers {
    std::mutex lock;
    std::set<const GExtensionUIManager*> managers;
};

LiveManagers& liveManagers() {
    // A raw byte array has no destructor, so exit has nothing to run for it. The static pointer
    // makes the object on first use, and the language lets only one thread do so.
    alignas(LiveManagers) static unsigned char storage[sizeof(LiveManagers)];
    static LiveManagers* live = new (storage) LiveManagers;
    return *live;
}

/// No exception leaves towards an add-on: it answers `failure`.
template <class Body>
WORD answerOrFail(WORD failure, Body body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

/// The entries of list `listId` in group `groupId` of the settings with a
/// slot below 4, and their slots.
std::vector<std::pair<int, MPersistent*>> slotEntries(const MPersistent* settings, DWORD groupId, DWORD listId) {
    std::vector<std::pair<int, MPersistent*>> entries;
    const MPersistent* list = extension::itemOf(extension::itemOf(settings, groupId), listId);
    if (!list)
        return entries;
    for (MPersistent* entry : extension::entriesOf(*list)) {
        // Entries without an index or with a slot out of range are dropped. Two entries for one
        // slot both come back, in list order.
        const std::optional<SHORT> slot = extension::indexOf(entry);
        if (slot && *slot >= 0 && *slot < static_cast<SHORT>(GExtensionUIManager::kSlots))
            entries.emplace_back(*slot, entry);
    }
    return entries;
}

/// A name handed in by an add-on, read no further than a key can reach.
std::string_view boundedName(const char* name) {
    // Reading one character past the key's size lets an overlong name stay longer than the field,
    // so it cannot match a key by its beginning alone.
    return name ? std::string_view(name, strnlen(name, sizeof ExtensionDescription::key + 1)) : std::string_view();
}

}  // namespace

GExtensionUIManager::GExtensionUIManager() {
    LiveManagers& live = liveManagers();
    const std::lock_guard<std::mutex> hold(live.lock);
    live.managers.insert(this);
}

GExtensionUIManager::~GExtensionUIManager() {
    {
        // The manager leaves the set before its slots go, so no lookup finds it half torn down.
        // The inner block frees the lock before modules unload: a module calling back while it
        // unloads would otherwise wait on a mutex its own thread holds.
        LiveManagers& live = liveManagers();
        const std::lock_guard<std::mutex> hold(live.lock);
        live.managers.erase(this);
    }
    releaseSlots();
}

GExtensionUIManager* GExtensionUIManager::fromHandle(const void* handle) {
    LiveManagers& live = liveManagers();
    const std::lock_guard<std::mutex> hold(live.lock);
    // The handle is only compared, not followed, so an address that is no live manager gives null.
    const auto found = live.managers.find(static_cast<const GExtensionUIManager*>(handle));
    return found != live.managers.end() ? const_cast<GExtensionUIManager*>(*found) : nullptr;
}

void GExtensionUIManager::releaseSlots() {
    for (Slot& slot : fSlots) {
        if (slot.module)
            FreeLibrary(slot.module);
        // The table's function pointers lead into the module just freed, so both must go together.
        slot = Slot{};
    }
    fCount = 0;
}

WORD GExtensionUIManager::initialize(GUIData* record, WORD start) {
    fRecord = record;
    if (!record || isDeviceSheet(record->sheetKind) || !isDocumentSheet(record->sheetKind))
        return 0;
    // Filling uses the slots and modules the counting call left behind, so the count must come
    // first on the same manager. `start` is the first free entry and matters only when filling.
    return record->pages ? fillPages(start) : countPages();
}

void GExtensionUIManager::readDescriptions(const MPersistent* settings) {
    for (const auto& [slot, entry] : slotEntries(settings, setting::extensionSectionGroup, setting::extensionList)) {
        fSlots[static_cast<size_t>(slot)].description = extension::descriptionOf(*entry);
        ++fCount;
    }
}

void GExtensionUIManager::readSettingsStrings(const MPersistent* settings) {
    for (const auto& [slot, entry] : slotEntries(settings, setting::extensionDataGroup, setting::extensionDataList))
        if (const RWCString* text = extension::textOf(entry->findById(setting::extensionData)))
            fSlots[static_cast<size_t>(slot)].settings.assign(text->data(), text->length());
}

void GExtensionUIManager::loadAddOn(Slot& slot) {
    // The table starts out empty, which askCount reads as no pages; an add-on without kHasPages
    // stays that way.
    slot.table = std::make_unique<AddOnCallbackTable>();
    if (!(slot.description->flags & kHasPages))
        return;
    const std::u16string path =
        driverModulePath(widenText(extension::fieldText(slot.description->string4), CP_ACP));
    slot.module = path.empty() ? nullptr : LoadLibraryW(path.c_str());
    const auto query = reinterpret_cast<AddOnQueryFunction>(GetProcAddress(slot.module, extension::kEntryPoint));
    // A refusing add-on may have written part of the table already, so it is emptied again.
    if (query && query(slot.table.get(), kAddOnInterfaceVersion, slot.table.get()) != 0)
        *slot.table = {};
}

bool GExtensionUIManager::askCount(const Slot& slot, WORD& count) {
    if (!slot.table || !slot.table->pages)
        return false;
    WORD answered = 0;
    // Null descriptors mark the counting call; fillPages uses the same entry with real ones. An
    // answer above kMaxAddOnPages is refused whole rather than cut down, and `count` keeps the
    // caller's value.
    if (slot.table->pages(&answered, &answered, nullptr, nullptr, this) != 0 || answered > kMaxAddOnPages)
        return false;
    count = answered;
    return true;
}

WORD GExtensionUIManager::countPages() {
    // Starting from empty slots keeps a repeated count from loading modules twice or mixing in old
    // settings.
    releaseSlots();
    const MPersistent* settings = fRecord->documentSettings;
    readDescriptions(settings);
    readSettingsStrings(settings);
    WORD total = 0;
    for (Slot& slot : fSlots) {
        if (!slot.description)
            continue;
        loadAddOn(slot);
        WORD count = 0;
        if (askCount(slot, count))
            total = static_cast<WORD>(total + count);
    }
    return total;
}

WORD GExtensionUIManager::fillPages(WORD start) {
    WORD answer = 0;
    for (Slot& slot : fSlots) {
        WORD count = 0;
        if (!slot.description || !(slot.description->flags & kHasPages) || !askCount(slot, count) || count == 0)
            continue;
        answer = static_cast<WORD>(answer + count);
        std::vector<AddOnPageDescriptor> descriptors(count);
        WORD filled = count;
        const auto query = reinterpret_cast<void*>(&uiQueryInterface);
        if (slot.table->pages(query, &filled, descriptors.data(), query, this) != 0)
            continue;
        // The add-on may change `filled`, so it is capped at the number of descriptors there is
        // memory for.
        const WORD described = std::min(filled, count);
        // With pageCount 5, start 3 and three descriptors, the first is skipped (3 + 3 > 5), the
        // second goes to entry 3 and the third to entry 4. `start` moves only on a write, so the
        // entries of all slots stay contiguous.
        for (WORD j = 0; j < described; ++j) {
            // The last descriptors are the ones kept when the entries run
            // short.
            if (start + (described - j) > fRecord->pageCount)
                continue;
            PROPSHEETPAGEW& entry = fRecord->pages[start++];
            // Only these four fields are written; others, such as dwSize, stay as the caller set
            // them. The template and dialog procedure belong to the add-on, so its module must
            // stay loaded while the sheet uses them.
            entry.dwFlags = descriptors[j].flags;
            entry.hInstance = slot.module;
            entry.pszTemplate = descriptors[j].dialogTemplate;
            entry.pfnDlgProc = descriptors[j].dialogProc;
        }
    }
    return answer;
}

WORD GExtensionUIManager::destroy(GUIData*) {
    WORD answer = 1;
    // The add-ons are told while their code is still loaded. The last one with a release entry
    // decides the answer, which is 1 if there is none.
    for (const Slot& slot : fSlots)
        if (slot.table && slot.table->release)
            answer = slot.table->release(this);
    releaseSlots();
    return answer;
}

int GExtensionUIManager::slotOf(std::string_view name) const {
    int found = -1;
    // The scan does not stop at a match: with the same key in slots 1 and 3, the answer is 3.
    for (size_t slot = 0; slot < kSlots; ++slot)
        if (fSlots[slot].description && extension::fieldText(fSlots[slot].description->key) == name)
            found = static_cast<int>(slot);
    return found;
}

const std::string& GExtensionUIManager::settingsString(int slot) const {
    // The result is a reference, so the empty answer needs an object that outlives the call. The
    // -1 of slotOf ends up here.
    static const std::string kNone;
    return slot >= 0 && slot < static_cast<int>(kSlots) ? fSlots[static_cast<size_t>(slot)].settings : kNone;
}

void GExtensionUIManager::setSettingsString(int slot, std::string text) {
    if (slot >= 0 && slot < static_cast<int>(kSlots))
        fSlots[static_cast<size_t>(slot)].settings = std::move(text);
}

extern "C" WORD uiQueryInterface(DWORD version, UIQueryTable* table) {
    // Only the low word counts, so 0x00010032 passes as 50. The version is judged before the table
    // pointer.
    if (static_cast<WORD>(version) != kQueryVersion)
        return kRefused;
    if (!table)
        return kUnavailable;
    *table = {ZQDrv_UIGetValue, ZQDrv_UIGetExtSettings, ZQDrv_UISetExtSettings};
    return 0;
}

extern "C" WORD ZQDrv_UIGetValue(DWORD valueType, SHORT* out, GExtensionUIManager* handle) {
    return answerOrFail(kUnavailable, [&]() -> WORD {
        GExtensionUIManager* manager = GExtensionUIManager::fromHandle(handle);
        GUIData* record = manager ? manager->record() : nullptr;
        if (!out || !record || !record->documentSettings)
            return kUnavailable;
        ExtensionContext context;
        context.owner = record->instance;
        context.writerStage = record->instance ? record->instance->pdlWriter() : nullptr;
        // The query holds the settings by count; the extra hold keeps its
        // release from freeing what the sheet still edits.
        MPersistent* settings = record->documentSettings;
        settings->take();
        context.documentSettings.reset(settings);
        const WORD answer = queryValue(valueType, out, &context);
        // The context must let go of the settings while the extra hold still stands.
        context.documentSettings.reset();
        settings->release();
        return answer;
    });
}

extern "C" WORD ZQDrv_UIGetExtSettings(char* buffer, DWORD length, const char* name, GExtensionUIManager* handle) {
    return answerOrFail(kUnavailable, [&]() -> WORD {
        GExtensionUIManager* manager = GExtensionUIManager::fromHandle(handle);
        if (!manager)
            return kUnavailable;
        const std::string& text = manager->settingsString(manager->slotOf(boundedName(name)));
        if (text.empty())
            return kNoData;
        // A null buffer counts as no room, so any stored text then answers kLonger. With 12 stored
        // bytes, a length of 8 copies 8 and answers kLonger, 20 copies 12 and answers kShorter,
        // and 12 answers 0. No final 0 is added.
        const size_t room = buffer ? static_cast<WORD>(length) : 0;
        if (room > 0)
            std::memcpy(buffer, text.data(), std::min(room, text.size()));
        return text.size() > room ? kLonger : text.size() < room ? kShorter : WORD{0};
    });
}

extern "C" WORD ZQDrv_UISetExtSettings(const void* bytes, DWORD length, const char* name, GExtensionUIManager* handle) {
    return answerOrFail(kUnavailable, [&]() -> WORD {
        GExtensionUIManager* manager = GExtensionUIManager::fromHandle(handle);
        if (!manager)
            return kUnavailable;
        const WORD size = static_cast<WORD>(length);
        if (size > kMaxSettingsBytes)
            return kTooLong;
        // An unknown name changes nothing: no slot's entry is a stranger's.
        const int slot = manager->slotOf(boundedName(name));
        GUIData* record = manager->record();
        // Null bytes are accepted only with size 0, which empties the stored text.
        if (slot < 0 || !record || (!bytes && size > 0))
            return kUnavailable;
        const std::string text = size ? std::string(static_cast<const char*>(bytes), size) : std::string();
        bool found = false;
        for (const auto& [entrySlot, entry] :
             slotEntries(record->documentSettings, setting::extensionDataGroup, setting::extensionDataList)) {
            // The manager's copy changes only after the settings entry took the text, so
            // ZQDrv_UIGetExtSettings does not report a string the document settings refused.
            if (entrySlot == slot && settings::setText(entry, setting::extensionData, text)) {
                manager->setSettingsString(slot, text);
                found = true;
            }
        }
        return found ? WORD{0} : kUnavailable;
    });
}

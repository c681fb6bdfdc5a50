/*
 * Answers queries about one printer from its settings tree: which media, trays and forms it
 * offers, how system codes map to its own ids, and what its configuration holds. Lookups go from
 * the settings root to the printer stage and on to that stage's configuration, while separately
 * held document settings decide which media pool a job uses. synchronizeSettings works the other
 * way, writing the installable options into the configuration and its paper-handling devices, so
 * later enumerations reflect them. The enumerations hand each item to a visitor, and several
 * yes/no queries are built on them. Values derived from the settings are cached, so replacing the
 * root or calling invalidate must drop them.
 */
#include "framework/device/printer_instance.h"

#include "framework/core/persistent.h"
#include "framework/core/writer_classes.h"
#include "framework/device/custom_media_size.h"
#include "framework/device/extension_lists.h"
#include "framework/device/extension_manager.h"
#include "framework/device/installed_trays.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/printer_codes.h"
#include "framework/device/printer_record.h"
#include "framework/device/tray.h"
#include "framework/settings/association.h"
#include "framework/settings/configuration.h"
#include "framework/settings/paper_ids.h"
#include "framework/settings/peripheral_handlers.h"
#include "framework/settings/persistable_long.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "framework/services/os_factory.h"
#include "framework/services/provider_registry.h"
#include "framework/services/provider_request.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Result of changeExtension when the printer's configuration does not permit extensions.
constexpr WORD kExtensionsRefused = 5;
// User sizes are numbered by position from these two starts, counting up together: the first gets
// code 16690 and item id 50, the second 16691 and 51.
constexpr WORD kFirstUserFormCode = 16690;
constexpr SHORT kFirstUserFormItem = 50;
// applyInputAccessory recognises the envelope feeder by this id on the device's first tray, not by
// the device's name.
constexpr SHORT kEnvelopeTrayId = printercode::trayId(5);
// Both ends are usable, so a list of custom sizes can hold 999 different codes.
constexpr SHORT kFirstFormCode = 16385;
constexpr SHORT kLastFormCode = 17383;
/// The locale's default paper: Letter in the Americas, else A4.
constexpr WORD kAmericas = printercode::formId(1);
constexpr WORD kElsewhere = printercode::formId(23);

/// A value copy of `synchronizeSettings`: from an item of the source group
/// to an item of the paper-handling group (G), the configuration (K) or the
/// writer's configuration (E).
enum class Target { G, K, E };
struct ValueCopy {
    DWORD from;
    Target target;
    DWORD to;
};
// A row takes effect only if the source group holds a value or range setting under the first id;
// otherwise the target keeps what it has.
constexpr ValueCopy kValueCopies[] = {
    {setting::printerMemory, Target::G, setting::printerMemorySize},
    {setting::outputDeviceInstalled, Target::G, setting::outputDeviceReported},
    {setting::duplexUnitInstalled, Target::G, setting::duplexUnitAvailable},
    {setting::manualDuplexAllowed, Target::K, setting::manualDuplexAllowed},
    {setting::collationUnitInstalled, Target::G, setting::printerCollation},
    {setting::staplerInstalled, Target::K, setting::staplerInstalled},
    {setting::fontDimmsInstalled, Target::E, setting::fontDimmsInstalled},
};

/// The 16-bit value of a value or range setting.
bool shortValueOf(const MPersistent* item, SHORT& value) {
    // On failure the output stays untouched, which shortValueOr relies on to keep its fallback.
    if (item && item->isKindOf(GValueAttribute::kClassNumber)) {
        value = static_cast<const GValueAttribute*>(item)->value();
        return true;
    }
    if (item && item->isKindOf(GRangeAttribute::kClassNumber)) {
        value = static_cast<const GRangeAttribute*>(item)->value();
        return true;
    }
    return false;
}

/// Sets a value setting, or a range setting clamped into its range.
void setShortValue(MPersistent* item, SHORT value) {
    // Null and items of another kind are ignored, so callers can pass a lookup result without
    // testing it first.
    if (item && item->isKindOf(GValueAttribute::kClassNumber))
        static_cast<GValueAttribute*>(item)->setValue(value);
    else if (item && item->isKindOf(GRangeAttribute::kClassNumber))
        static_cast<GRangeAttribute*>(item)->setValue(value);
}

// Null, or an item that is neither a value nor a range setting, gives the fallback.
SHORT shortValueOr(const MPersistent* item, SHORT fallback) {
    SHORT value = fallback;
    shortValueOf(item, value);
    return value;
}

/// A setting of the source group that is still to be applied.
GAttribute* pendingItem(const MPersistent& source, DWORD id) {
    // The modified mark means "not applied yet"; applyInputAccessory clears it once the setting
    // has taken effect, so a later pass no longer finds it here.
    GAttribute* item = asAttribute(source.findById(id));
    return item && item->modified() ? item : nullptr;
}

/// The number a key of an association list stands for.
bool keyValueOf(const MPersistent* key, LONG& value) {
    if (key && key->isKindOf(GPersistableLong::kClassNumber)) {
        value = static_cast<const GPersistableLong*>(key)->value();
        return true;
    }
    if (key && key->isKindOf(GPersistableULong::kClassNumber)) {
        value = static_cast<LONG>(static_cast<const GPersistableULong*>(key)->value());
        return true;
    }
    // A key may also be a value or range setting instead of a plain number, so those are tried
    // last.
    SHORT shortValue = 0;
    if (shortValueOf(key, shortValue)) {
        value = shortValue;
        return true;
    }
    return false;
}

// Works on its own copy of the text. The lambda takes unsigned char because toupper is undefined
// for negative values other than EOF, which a plain char above 127 could produce.
std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

/// The first direct child of `composite` for which `match` holds, or null.
template <class Match>
MPersistent* printerInstanceFirstChild(const MPersistent& composite, Match match) {
    // The walk is over by the time the caller gets the child, so the caller may remove it from the
    // composite.
    const auto children = composite.createIterator();
    while (children->advance()) {
        if (match(children->current()))
            return children->current();
    }
    return nullptr;
}

template <class T>
T* kindOf(MPersistent* object) {
    // The class number is tested before the cast, so null or an object of another class gives null
    // rather than a wrongly typed pointer.
    return object && object->isKindOf(T::kClassNumber) ? static_cast<T*>(object) : nullptr;
}

/// `pool`'s medium with the printable area centred: each pair of opposite
/// margins becomes the larger of the two, and the printable size what is
/// left between them, never below 0.
GMedia* printerInstanceCentred(const GMedia& media) {
    const GShortPair size = media.size();
    const GShortPair origin = media.printableOrigin();
    const GShortPair printable = media.printableSize();
    // With a length of 100, a near margin of 4 and a printable extent of 90, the far margin is 6,
    // so both margins become 6 and the printable extent shrinks to 88.
    auto margin = [](SHORT length, SHORT near, SHORT extent) {
        return static_cast<SHORT>(std::max<LONG>(near, LONG{length} - near - extent));
    };
    const SHORT left = margin(size.x, origin.x, printable.x);
    const SHORT top = margin(size.y, origin.y, printable.y);
    auto rest = [](SHORT length, SHORT each) { return static_cast<SHORT>(std::max<LONG>(0, LONG{length} - 2 * LONG{each})); };
    return new GMedia(media.name(), size, {rest(size.x, left), rest(size.y, top)}, {left, top}, media.orientation(),
                      media.mediaId(), media.xResolution(), media.yResolution(), media.objectId(), media.auxValue(),
                      media.auxName(), media.mediaType());
}

}  // namespace

GPrinterInstance::GPrinterInstance() : fExtensionHost(std::make_unique<GExtensionManager>(*this)) {}

// Defined where GExtensionManager is a complete type, which destroying the owned host requires.
GPrinterInstance::~GPrinterInstance() = default;

// ---- accessors ----

void GPrinterInstance::setSettingsRoot(MPersistent* root) {
    // The symmetric pool and the cached value were both derived from the old root, so they are
    // dropped together with it.
    fSettingsRoot.reset(root);
    fSymmetricPool.reset();
    fStale = 1;
}

// The holder has a more general type; the downcast rests on setFormIndexMap accepting nothing but
// a GResourceMappingList. The two accessors below follow the same rule.
GResourceMappingList* GPrinterInstance::formIndexMap() const {
    return static_cast<GResourceMappingList*>(fFormIndexMap.get());
}

GResourceMappingList* GPrinterInstance::osTrayMap() const {
    return static_cast<GResourceMappingList*>(fOSTrayMap.get());
}

GResourceMappingList* GPrinterInstance::formList() const {
    return static_cast<GResourceMappingList*>(fFormList.get());
}

void GPrinterInstance::setFormIndexMap(GResourceMappingList* map) {
    fFormIndexMap.reset(map);
}

void GPrinterInstance::setOSTrayMap(GResourceMappingList* map) {
    fOSTrayMap.reset(map);
}

void GPrinterInstance::setFormList(GResourceMappingList* list) {
    fFormList.reset(list);
}

void GPrinterInstance::setDocumentSettings(MPersistent* settings) {
    // The next job that asks for symmetric margins builds its pool anew.
    fDocumentSettings.reset(settings);
    fSymmetricPool.reset();
}

MPersistent* GPrinterInstance::printerPeripheral() const {
    MPersistent* root = settingsRoot();
    return root ? root->findById(setting::printerStage) : nullptr;
}

GConfiguration* GPrinterInstance::configuration() const {
    // dynamic_cast gives null both for a missing stage and for one of another class, so callers
    // need only one test for "no configuration".
    const auto* stage = dynamic_cast<const GPeripheralHandlers*>(printerPeripheral());
    return stage ? stage->configuration() : nullptr;
}

// The stage is looked up below the printer stage, so without a printer stage no other stage is
// found either.
GConfiguration* GPrinterInstance::stageConfiguration(DWORD id) const {
    MPersistent* printer = printerPeripheral();
    const auto* stage = dynamic_cast<const GPeripheralHandlers*>(printer ? printer->findById(id) : nullptr);
    return stage ? stage->configuration() : nullptr;
}

MPersistent* GPrinterInstance::pdlWriter() const {
    MPersistent* printer = printerPeripheral();
    return printer ? printer->findByKind(writerclass::kPdl) : nullptr;
}

// Common route for reading the printer's configuration; null means either that there is no
// configuration or that it lacks the item.
MPersistent* GPrinterInstance::configurationItem(DWORD id) const {
    const GConfiguration* configuration = this->configuration();
    return configuration ? configuration->findById(id) : nullptr;
}

GMediaPool* GPrinterInstance::defaultMediaPool() const {
    return kindOf<GMediaPool>(configurationItem(setting::mediaPool));
}

GMediaPool* GPrinterInstance::secondMediaPool() const {
    return kindOf<GMediaPool>(configurationItem(setting::secondMediaPool));
}

MPersistent* GPrinterInstance::paperHandlingPool() const {
    return configurationItem(setting::paperHandlingPool);
}

SHORT GPrinterInstance::attribute958() const {
    return shortValueOr(configurationItem(setting::doubleByteCodePage), 0);
}

// Read from this printer's own settings on every call: printers of one
// process may differ, and the root may be replaced.
SHORT GPrinterInstance::compactStoreFlag() const {
    // The path runs from the root through the default settings and the printer options to the
    // flag. Only a value setting of exactly 1 counts as on; a missing step or a setting of another
    // kind gives 0.
    MPersistent* group = extension::itemOf(settingsRoot(), setting::defaultSettingsSourceGroup);
    MPersistent* setting = extension::itemOf(extension::itemOf(group, setting::printerOptionsGroup), setting::compactSettingsStore);
    if (!setting || !setting->isKindOf(GValueAttribute::kClassNumber))
        return 0;
    return static_cast<GValueAttribute*>(setting)->value() == 1 ? 1 : 0;
}

// ---- device extensions ----

WORD GPrinterInstance::changeExtension(const std::string& library, int remove) {
    const auto allowed = static_cast<WORD>(shortValueOr(configurationItem(setting::extensionsInstallable), 0));
    // An empty library name turns the call into a query: the permission value itself is returned
    // and nothing is changed.
    if (library.empty())
        return allowed;
    // Tested before the extension host is involved, so a refused call leaves the installed
    // extensions as they were, for removal as well as for adding.
    if (allowed == 0)
        return kExtensionsRefused;
    return remove ? fExtensionHost->removeExtension(library) : fExtensionHost->addExtension(library);
}

// ---- automatic configuration ----

WORD GPrinterInstance::loadSettingsObject(int) {
    constexpr DWORD kAutoConfigurationMask = 0x10000;
    // Returned when the registry creates no request for this printer; otherwise the result is the
    // request's own.
    constexpr WORD kNoRequest = 603;
    std::unique_ptr<GProviderRequest> request(
        GProviderRegistry::instance().createStream(this, fPrinterName, kAutoConfigurationMask));
    if (!request)
        return kNoRequest;
    return request->run(configuration(), 1);
}

// ---- simple queries ----

void GPrinterInstance::invalidate(const GPrinterRecord*) {
    fStale = 1;
    fSymmetricPool.reset();
}

SHORT GPrinterInstance::cachedSetting() {
    // The configuration is read once and then answered from the cache. An edit made to the
    // configuration in place shows up only after invalidate or a new settings root.
    if (fStale) {
        fCachedSetting = shortValueOr(configurationItem(setting::deviceColorKind), 0);
        fStale = 0;
    }
    return fCachedSetting;
}

// Both numbers must match within one entry: a list with 600 by 600 and 1200 by 1200 does not
// contain 600 by 1200. Entries lacking either number are passed over.
int GPrinterInstance::hasEntryPair(SHORT first, SHORT second) {
    MPersistent* list = configurationItem(setting::resolutionList);
    MPersistent* composite = list ? list->asComposite() : nullptr;
    if (!composite)
        return 0;
    const auto entries = composite->createIterator();
    while (entries->advance()) {
        SHORT x = 0;
        SHORT y = 0;
        const MPersistent* entry = entries->current();
        if (shortValueOf(entry->findById(setting::xResolution), x) && shortValueOf(entry->findById(setting::yResolution), y) &&
            x == first && y == second)
            return 1;
    }
    return 0;
}

// Only the index decides the answer; the form id found on the way is dropped.
int GPrinterInstance::formByIndex(LONG, WORD, WORD, int, WORD index) {
    SHORT formId = 0;
    return formIdForIndex(index, formId);
}

int GPrinterInstance::hasListedId(WORD code) {
    return osTrayMap() && osTrayMap()->findByCode(code) ? 1 : 0;
}

// The caller's formId is written only when the result is 1.
int GPrinterInstance::formIdForIndex(WORD index, SHORT& formId) {
    const GResourceMapping* mapping = formIndexMap() ? formIndexMap()->findByCode(index) : nullptr;
    if (!mapping)
        return 0;
    formId = mapping->itemId();
    return 1;
}

// Inverse of formIdForIndex over the same map; index is likewise left alone when the form has no
// mapping.
int GPrinterInstance::indexForFormId(SHORT formId, WORD& index) {
    const GResourceMapping* mapping = formIndexMap() ? formIndexMap()->findByItemId(formId) : nullptr;
    if (!mapping)
        return 0;
    index = mapping->code();
    return 1;
}

WORD GPrinterInstance::platformCode() {
    // 0 stands for "not determined yet", so the country is asked for once per instance and the
    // answer kept.
    if (fCountryClass == 0) {
        LONG country = 0;
        GOSFactory* factory = GOSFactory::instance();
        const bool known = factory && factory->userCountry(country);
        // An unknown country counts as the Americas. Otherwise the ranges include both ends: 1, 52
        // and 501 select Letter, while 49 and 600 select A4.
        const bool americas = !known || (country >= 0 && country <= 2) || (country >= 50 && country <= 59) ||
                              (country >= 500 && country <= 599);
        fCountryClass = americas ? kAmericas : kElsewhere;
    }
    return fCountryClass;
}

int GPrinterInstance::formKind(SHORT formId, WORD, WORD, LONG) {
    // Ids from firstCustom up, and negative ones, are never looked for in the printer's own size
    // map; they get 2 at once.
    if (formId >= paperid::firstCustom || formId < 0)
        return 2;
    const auto* offered = kindOf<MAssociationList>(configurationItem(setting::mediaSizeMap));
    // Without a size map there is nothing to rule the form out, so it counts as offered.
    if (!offered)
        return 1;
    const MPersistent* listed = printerInstanceFirstChild(*offered, [formId](const MPersistent* child) {
        // The const_cast only satisfies kindOf's parameter type; the association is read, not
        // changed.
        const auto* association = kindOf<MPersistentAssociation>(const_cast<MPersistent*>(child));
        LONG key = 0;
        return association && keyValueOf(association->key(), key) && key == formId;
    });
    return listed ? 1 : 2;
}

int GPrinterInstance::checkFormForMedia(const MPersistent* settings, SHORT formId) {
    // Resolution and orientation are gathered from the given settings, with 0 for whatever is
    // missing, and handed to formKind, whose answer depends on the form id alone.
    const MPersistent* resolution = extension::itemOf(settings, setting::resolutionGroup);
    const SHORT x = shortValueOr(extension::itemOf(resolution, setting::xResolution), 0);
    const SHORT y = shortValueOr(extension::itemOf(resolution, setting::yResolution), 0);
    const SHORT orientation = shortValueOr(extension::itemOf(settings, setting::orientation), 0);
    return formKind(formId, static_cast<WORD>(x), static_cast<WORD>(y), orientation);
}

std::u16string GPrinterInstance::dataFilePath() {
    const RWCString* name = extension::textOf(configurationItem(setting::uiResourceFile));
    // Widens the name character by character, so ASCII text comes through unchanged; no name gives
    // an empty string.
    return name ? std::u16string(name->data(), name->data() + name->length()) : std::u16string();
}

int GPrinterInstance::hasNamedEntry(const std::string& name, const std::function<void(MPersistent*)>& visitor) {
    MPersistent* group = configurationItem(setting::defaultSettingsGroup);
    MPersistent* composite = group ? group->asComposite() : nullptr;
    if (!composite)
        return 0;
    // Names compare without regard to case. The search ends at the first match, so the visitor
    // runs at most once.
    const std::string wanted = upperCase(name);
    const auto entries = composite->createIterator();
    while (entries->advance()) {
        MPersistent* entry = entries->current();
        const RWCString* text = extension::textOf(entry->findById(setting::bundleList));
        if (text && upperCase(std::string(text->data(), text->length())) == wanted) {
            visitor(entry->findById(setting::bundleName));
            return 1;
        }
    }
    return 0;
}

namespace {

// Each value or text setting of `source` replaces the value of the setting
// of the same id and kind in `target`; groups are followed into the target's
// group of that id, so the tree gains no second copy of any setting.
void mergeSettings(MPersistent* target, const MPersistent* source) {
    const auto children = source->createIterator();
    while (children->advance()) {
        MPersistent* child = children->current();
        // Settings the target does not know are skipped, so the merge changes values but never the
        // target's structure.
        MPersistent* match = target->findById(child->objectId());
        if (!match)
            continue;
        // Groups are tried first because they carry no value of their own; the recursion then
        // applies the same rules one level down.
        if (child->asComposite() && match->asComposite())
            mergeSettings(match, child);
        else if (auto* value = dynamic_cast<GValueAttribute*>(match))
            value->setValue(shortValueOr(child, value->value()));
        else if (auto* text = dynamic_cast<GStringAttribute*>(match); text && extension::textOf(child))
            text->setValue(*extension::textOf(child));
    }
}

}  // namespace

int GPrinterInstance::hasNamedEntry(const std::u16string& name, MPersistent* settings) {
    MPersistent* list = configurationItem(setting::bundleList);
    if (!settings || !list || !list->asComposite())
        return 0;
    std::string narrow;
    // Bundle names are stored as narrow text, so the wanted name is narrowed before comparing;
    // each character outside ASCII becomes a question mark.
    for (const char16_t character : name)
        narrow += character < 0x80 ? static_cast<char>(character) : '?';
    const std::string wanted = upperCase(narrow);
    const auto entries = list->createIterator();
    while (entries->advance()) {
        MPersistent* entry = entries->current();
        const RWCString* text = extension::textOf(entry->findById(setting::bundleName));
        if (!text || upperCase(std::string(text->data(), text->length())) != wanted)
            continue;
        // A matching entry without a settings group still counts as found and leaves the caller's
        // settings as they are.
        if (const MPersistent* group = entry->findById(setting::defaultSettingsGroup))
            mergeSettings(settings, group);
        return 1;
    }
    return 0;
}

MPersistent* GPrinterInstance::copyMappedSettingValues(const MPersistent* from, MPersistent* to) {
    // The three values sit under different groups on the two sides: the document settings group in
    // the source, the page layout group in the target.
    const MPersistent* source = extension::itemOf(from, setting::documentSettingsGroup);
    MPersistent* target = extension::itemOf(to, setting::pageLayoutGroup);
    for (const DWORD id : {setting::pagesPerSheet, setting::nupBorders, setting::nupPageOrder}) {
        SHORT value = 0;
        MPersistent* item = extension::itemOf(target, id);
        // Copied only when both sides have the item, so a missing source value does not reset the
        // target. The target object itself is returned for the caller's convenience.
        if (item && shortValueOf(extension::itemOf(source, id), value))
            setShortValue(item, value);
    }
    return to;
}

// ---- forms ----

// A size already in the list under the new one's name is replaced, unless
// it is the new size itself, which keeps its place and code.
int GPrinterInstance::addForm(GCustomMediaSize* size, MPersistent& list) {
    if (!size || !list.asComposite())
        return 0;
    // Compared by address, not by name: an edited size that is already in the list must not be
    // given a second code or be added again.
    const bool present = printerInstanceFirstChild(list, [size](const MPersistent* child) { return child == size; }) != nullptr;
    if (!present) {
        // Picks the lowest free code: with 16385 and 16387 taken, the new size gets 16386. A size
        // about to be replaced by name still occupies its code at this point.
        SHORT code = kFirstFormCode;
        while (code <= kLastFormCode && printerInstanceFirstChild(list, [code](const MPersistent* child) {
                                            const auto* other = dynamic_cast<const GCustomMediaSize*>(child);
                                            return other && other->code() == code;
                                        }))
            ++code;
        // The loop runs one past the last code when all are taken. Nothing has been removed or
        // changed yet, so a refusal leaves both the list and the size as they were, and the size
        // stays with the caller.
        if (code > kLastFormCode)
            return 0;
        size->setCode(code);
        size->setModified(1);
    }
    // Each round searches from the start again, because removing a child while an iterator stands
    // on it would be unsound. Excluding the size itself keeps an edited entry from deleting
    // itself.
    while (MPersistent* sameName = printerInstanceFirstChild(list, [size](const MPersistent* child) {
               const auto* other = dynamic_cast<const GCustomMediaSize*>(child);
               return other && other != size && other->name() == size->name();
           }))
        deleteIfUnheld(list.remove(sameName));
    // Added only after the old entries of that name are gone, so the name stays unique in the
    // list.
    if (!present)
        list.add(size);
    return 1;
}

int GPrinterInstance::deleteForm(GCustomMediaSize* size, MPersistent& list) {
    // remove gives back the detached entry, or null if the size was not in the list. After a
    // result of 1 the caller should not use the pointer any more, as the entry may have been
    // deleted.
    MPersistent* removed = size ? list.remove(size) : nullptr;
    if (!removed)
        return 0;
    deleteIfUnheld(removed);
    return 1;
}

// ---- media and trays ----

GMediaPool* GPrinterInstance::mediaPoolForJob() {
    const MPersistent* document = documentSettings();
    // A printer without another media set prints the job on its own media,
    // as the margins filter leaves the pages where they are.
    GMediaPool* second = secondMediaPool();
    // Margin emulation wins over symmetric margins when both are set, but only if the printer has
    // a second pool to print from.
    if (second && shortValueOr(extension::itemOf(document, setting::emulateMargins), 0) != 0)
        return second;
    GMediaPool* pool = defaultMediaPool();
    if (pool && shortValueOr(extension::itemOf(document, setting::symmetricMargins), 0) != 0)
        return symmetricMarginPool(*pool);
    return pool;
}

GMediaPool* GPrinterInstance::symmetricMarginPool(GMediaPool& pool) {
    // Built on first use and kept until the settings change. The cache does not record which pool
    // it came from, which holds because mediaPoolForJob passes nothing but the default pool.
    if (!fSymmetricPool) {
        // The twin holds new, centred media, so the printer's own pool keeps its real margins for
        // jobs that do not ask for symmetry.
        auto* twin = new GMediaPool(pool.objectId());
        fSymmetricPool.reset(twin);
        const auto media = pool.createIterator();
        while (media->advance()) {
            if (const GMedia* medium = asMedia(media->current()))
                twin->add(printerInstanceCentred(*medium));
        }
    }
    return static_cast<GMediaPool*>(fSymmetricPool.get());
}

int GPrinterInstance::enumerationResult(int found, void* userData, LONG offered) const {
    // User data marks a search, which succeeds only if the visitor set found. Without it, offering
    // at least one item is success enough. So three items offered and none found gives 1 without
    // user data and -1 with it.
    return found || (!userData && offered > 0) ? 1 : -1;
}

int GPrinterInstance::forEachMedia(const GItemVisitor& visitor, void* userData, int requireMapping,
                                   WORD xResolution, WORD yResolution, LONG orientation, int useCustomBounds,
                                   LONG& counter) {
    GMediaPool* pool = mediaPoolForJob();
    if (!pool)
        return -1;
    // These bounds admit every size a non-negative SHORT can express; they are narrowed only when
    // custom bounds are wanted and the pool has the matching entry.
    GShortPair minimum(0, 0);
    GShortPair maximum(32767, 32767);
    // The pool describes its limits through two special media, smallest and largest, looked up for
    // the same orientation and resolution as the walk. Either may be absent, and its bound then
    // stays open.
    if (useCustomBounds) {
        if (const GMedia* smallest = pool->findMedia(paperid::smallest, orientation, xResolution, yResolution))
            minimum = smallest->size();
        if (const GMedia* largest = pool->findMedia(paperid::largest, orientation, xResolution, yResolution))
            maximum = largest->size();
    }
    int found = 0;
    LONG offered = 0;
    const auto media = pool->mediaIterator(orientation, xResolution, yResolution, minimum, maximum);
    while (media->advance()) {
        GMedia* medium = media->currentMedia();
        GResourceMapping* mapping = formIndexMap() ? formIndexMap()->findByItemId(medium->mediaId()) : nullptr;
        // Skipped media are not counted, so the numbers the visitor sees have no gaps.
        if (requireMapping && !mapping)
            continue;
        ++offered;
        // A visitor returns 1 to go on and anything else to stop. The counter belongs to the
        // caller and is not reset here, so numbering can continue from an earlier enumeration. The
        // mapping is passed only when it was required.
        if (visitor(medium, requireMapping ? mapping : nullptr, counter++, userData, found) != 1)
            break;
    }
    return enumerationResult(found, userData, offered);
}

// Only input devices that are fitted offer their trays: an accessory the
// printer lacks has no paper to take. The walk is the Paper page's, so
// applications are offered the trays the sheet shows.
int GPrinterInstance::forEachTray(const GItemVisitor& visitor, void* userData, int requireMapping,
                                  LONG& counter) {
    MPersistent* pool = paperHandlingPool();
    if (!pool || !pool->asComposite())
        return -1;
    int found = 0;
    LONG offered = 0;
    for (GTray* tray : installedTraysInOrder(*pool, configurationItem(setting::trayOrderList))) {
        // Unlike forEachMedia, the mapping goes to the visitor even when it is not required, so it
        // may be null in that case.
        GResourceMapping* mapping = osTrayMap() ? osTrayMap()->findByItemId(tray->trayId()) : nullptr;
        if (requireMapping && !mapping)
            continue;
        ++offered;
        if (visitor(tray, mapping, counter++, userData, found) != 1)
            break;
    }
    return enumerationResult(found, userData, offered);
}

int GPrinterInstance::hasTrayForSourceCode(WORD code) {
    LONG counter = 0;
    // Only the address matters: non-null user data makes forEachTray report success for a match
    // alone, not merely for having offered trays.
    int wanted = 1;
    return forEachTray(
               [code](MPersistent*, GResourceMapping* mapping, LONG, void*, int& found) {
                   if (mapping && mapping->code() == code) {
                       found = 1;
                       return 0;
                   }
                   return 1;
               },
               &wanted, 1, counter) == 1
               ? 1
               : 0;
}

// ---- synchronizeSettings ----

int GPrinterInstance::synchronizeSettings(MPersistent* settings) {
    MPersistent* given = settings ? settings : documentSettings();
    // The caller may pass the installable group itself or settings that contain it; null means the
    // document settings.
    MPersistent* source = given && given->objectId() == setting::installableGroup
                              ? given
                              : extension::itemOf(given, setting::installableGroup);
    GConfiguration* configuration = this->configuration();
    if (!source || !configuration)
        return 0;
    // The order matters: the stored pool must be in place before the accessories are applied,
    // since they switch devices of whichever pool is current. Done the other way round, the
    // replacement would discard those switches.
    copySettingValues(*source);
    const bool storedPool = replaceFromNamedObjects();
    applyAccessories(*source, storedPool);
    MPersistent* paperHandling = configuration->findById(setting::paperHandlingGroup);
    SHORT value = 0;
    if (shortValueOf(source->findById(setting::jobRetentionAvailable), value))
        setShortValue(extension::itemOf(paperHandling, setting::jobRetentionAvailable), value);
    if (shortValueOf(source->findById(setting::largePaperAllowed), value))
        setShortValue(configuration->findById(setting::largePaperAllowed), value);
    return 1;
}

void GPrinterInstance::copySettingValues(MPersistent& source) {
    // Not tested for null: synchronizeSettings has already made sure that a configuration exists.
    GConfiguration* configuration = this->configuration();
    MPersistent* paperHandling = configuration->findById(setting::paperHandlingGroup);
    GConfiguration* writer = stageConfiguration(setting::writerStage);
    SHORT value = 0;
    if (writer && shortValueOf(source.findById(setting::installedMemory), value)) {
        // The writer may lack this setting, so a copy of the paper-handling group's one is added
        // first to have something to set.
        if (!writer->findById(setting::downloadMemory))
            addToStageConfiguration(setting::writerStage, extension::itemOf(paperHandling, setting::downloadMemory));
        // Fetched again, since the stage's configuration is a rebuilt view and the earlier pointer
        // may not show the item just added.
        writer = stageConfiguration(setting::writerStage);
        setShortValue(kindOf<GRangeAttribute>(writer->findById(setting::downloadMemory)), value);
    }
    for (const ValueCopy& copy : kValueCopies) {
        MPersistent* group = copy.target == Target::G ? paperHandling
                             : copy.target == Target::K ? configuration
                                                         : writer;
        if (shortValueOf(source.findById(copy.from), value))
            setShortValue(extension::itemOf(group, copy.to), value);
    }
    // The installed flag is turned into a count: 1 gives one disk, any other value gives none.
    if (shortValueOf(source.findById(setting::hardDiskInstalled), value))
        setShortValue(extension::itemOf(paperHandling, setting::hardDiskCount), value == 1 ? 1 : 0);
}

// A composite stage's configuration is a view rebuilt from its own settings
// (its first child) and its children's; what is added must go into its own
// settings to outlive the next rebuild.
void GPrinterInstance::addToStageConfiguration(DWORD stageId, const MPersistent* item) {
    GConfiguration* configuration = stageConfiguration(stageId);
    if (!configuration || !item)
        return;
    MPersistent* target = configuration;
    // isA compares the exact class, so the first child is used only if it is a plain
    // GConfiguration; otherwise the item goes into the stage's configuration directly.
    if (MPersistent* own = printerInstanceFirstChild(*configuration, [](const MPersistent*) { return true; });
        own && own->isA() == GConfiguration::kClassNumber)
        target = own;
    // A deep copy is added, so the original stays in its own group and the two can take different
    // values afterwards.
    target->add(item->deepCopy());
}

bool GPrinterInstance::replaceFromNamedObjects() {
    GOSFactory* factory = GOSFactory::instance();
    if (!factory)
        return false;
    MPersistent* paperHandling = configurationItem(setting::paperHandlingGroup);
    auto pool = factory->restoreObject(this, u"ZEZBinPool", 0);
    // True only if a pool was restored and there is a group to put it in. applyInputAccessory uses
    // this to decide whether settings applied earlier count again.
    const bool storedPool = pool && paperHandling;
    if (storedPool)
        paperHandling->replaceById(setting::paperHandlingPool, pool.get());
    // The stored object's class is checked before the downcast, and the present tray map is kept
    // when nothing suitable is restored. Ownership passes to setOSTrayMap through release.
    if (auto map = factory->restoreObject(this, u"DEKOSTrayMap", 0); map && map->isKindOf(GResourceMappingList::kClassNumber))
        setOSTrayMap(static_cast<GResourceMappingList*>(map.release()));
    replaceInStage(setting::writerStage, setting::pdlTrayMap, factory->restoreObject(this, u"DEKPDLTrayMap", 0));
    replaceInStage(setting::pjlStage, setting::pjlBinMap, factory->restoreObject(this, u"DEKPJLBinMap", 0));
    return storedPool;
}

void GPrinterInstance::replaceInStage(DWORD stageId, DWORD itemId, std::unique_ptr<MPersistent> replacement) {
    GConfiguration* configuration = stageConfiguration(stageId);
    MPersistent* own = configuration ? configuration->findById(setting::stageConfiguration) : nullptr;
    // Without a stored replacement the item from the device description stays in force. The change
    // goes into the stage's own settings, not the rebuilt view.
    if (replacement && own)
        own->replaceById(itemId, replacement.get());
}

void GPrinterInstance::applyAccessories(MPersistent& source, bool storedPool) {
    MPersistent* pool = paperHandlingPool();
    if (!pool || !pool->asComposite())
        return;
    // Read once before the walk, since the same name is compared with each optional output device.
    GAttribute* outputName = asAttribute(source.findById(setting::outputAccessory));
    const auto devices = pool->createIterator();
    while (devices->advance()) {
        auto* device = kindOf<GPaperHandlingDevice>(devices->current());
        if (!device)
            continue;
        // Optional devices are switched on or off to match the options. Standard devices stay as
        // they are and at most change their selected part.
        if (device->isOptional() && device->deviceType() == GPaperHandlingDevice::kOutputDevice)
            applyOutputAccessory(*device, outputName, source);
        else if (device->isOptional() && device->deviceType() == GPaperHandlingDevice::kInputDevice)
            applyInputAccessory(*device, source, storedPool);
        else if (!device->isOptional())
            selectPart(*device, asAttribute(source.findById(setting::optionalSourcesCode)));
    }
}

void GPrinterInstance::applyOutputAccessory(GPaperHandlingDevice& device, const GAttribute* name,
                                            MPersistent& source) {
    const RWCString* text = extension::textOf(name);
    // Without an output accessory name no device matches, so this also switches off a device that
    // was active before.
    const bool fitted = text && *text == device.name();
    device.setActive(fitted ? 1 : 0);
    SHORT part = 0;
    if (fitted && shortValueOf(source.findById(setting::accessoryPart), part))
        device.setCurrentPart(part);
}

// Once the printer's device pool is stored with it (the printer reported
// its options, or an extension installed devices), the settings stored
// beside it record the input accessory and the envelope feeder that are
// fitted, applied or not: every process reads the device description afresh
// and would otherwise drop them, as would a second pass over the same
// settings.
void GPrinterInstance::applyInputAccessory(GPaperHandlingDevice& device, MPersistent& source, bool storedPool) {
    // Switched off first, so the device ends up active only if one of the two tests below turns it
    // on.
    device.setActive(0);
    const auto installed = [&](DWORD id) {
        // With a stored pool every recorded setting counts, applied or not; without one, only
        // those still marked as modified do.
        return storedPool ? asAttribute(source.findById(id)) : pendingItem(source, id);
    };
    GAttribute* name = installed(setting::inputAccessory);
    const RWCString* text = extension::textOf(name);
    if (text && *text == device.name()) {
        device.setActive(1);
        // The part is taken only while pending, even with a stored pool, so a repeated pass leaves
        // the selected part alone. A null part makes selectPart do nothing.
        GAttribute* part = pendingItem(source, setting::trayModelSourcesCode);
        selectPart(device, part);
        // Clearing the marks records that the options have taken effect, so pendingItem will not
        // return them again.
        name->setModified(0);
        if (part)
            part->setModified(0);
    }
    GAttribute* envelopeFeeder = installed(setting::envelopeFeederInstalled);
    // A missing feeder setting reads as 0, so past this test the pointer is not null.
    if (shortValueOr(envelopeFeeder, 0) == 1 && firstTrayId(device) == kEnvelopeTrayId) {
        device.setActive(1);
        envelopeFeeder->setModified(0);
    }
}

void GPrinterInstance::selectPart(GPaperHandlingDevice& device, const GAttribute* choice) {
    SHORT key = 0;
    // Needs a real choice: the device must have several parts and know this key. Otherwise its
    // current part stays selected.
    if (shortValueOf(choice, key) && device.partCount() > 1 && device.hasPart(key))
        device.setCurrentPart(key);
}

SHORT GPrinterInstance::firstTrayId(const GPaperHandlingDevice& device) {
    const auto trays = device.createIterator();
    while (trays->advance()) {
        // Children that are not trays are passed over, and a device without trays gives 0.
        if (const auto* tray = kindOf<GTray>(trays->current()))
            return tray->trayId();
    }
    return 0;
}

// ---- forms ----

MPersistent* GPrinterInstance::buildCustomFormMappings(GResourceMappingList& list) {
    // Asking for the user's forms may therefore create the document settings as a side effect,
    // which are then held by this instance.
    if (!documentSettings())
        setDocumentSettings(createDocumentSettings().release());
    MPersistent* sizes = extension::itemOf(documentSettings(), setting::reportedMediaNames);
    // The list stays empty here; callers have to test the returned object themselves before
    // walking it.
    if (!sizes || !sizes->asComposite())
        return sizes;
    WORD code = kFirstUserFormCode;
    SHORT itemId = kFirstUserFormItem;
    // Codes follow the position in the list: the third size gets code 16692 and item id 52.
    // Removing or inserting a size therefore shifts the codes of those after it.
    const auto children = sizes->createIterator();
    while (children->advance()) {
        if (!dynamic_cast<GCustomMediaSize*>(children->current()))
            continue;
        auto* mapping = new GResourceMapping(0, code++, itemId++, 0);
        // A refused mapping is not held by the list and must be deleted here; its numbers are used
        // up all the same.
        if (!list.insertUniqueItem(mapping))
            delete mapping;
    }
    return sizes;
}

int GPrinterInstance::forEachForm(const GItemVisitor& visitor, void* userData, int withItems, LONG& counter) {
    int found = 0;
    LONG offered = 0;
    // Shared by both passes, so the printer's forms and the user's sizes are numbered in one
    // sequence. A result of false means the visitor wants to stop.
    auto offer = [&](GResourceMapping* mapping, MPersistent* item) {
        ++offered;
        return visitor(withItems ? item : nullptr, mapping, counter++, userData, found) == 1;
    };
    if (GResourceMappingList* forms = formList()) {
        const auto mappings = forms->createIterator();
        while (mappings->advance()) {
            // The printer's own forms have no settings item to pass. A stop here must leave the
            // method, or the user's sizes would still be offered.
            if (!offer(static_cast<GResourceMapping*>(mappings->current()), nullptr))
                return enumerationResult(found, userData, offered);
        }
    }
    // A local list: a visitor should not keep a mapping from the second pass after the call
    // returns.
    GResourceMappingList custom;
    MPersistent* sizes = buildCustomFormMappings(custom);
    // Collected in the same order and by the same class test as in buildCustomFormMappings, so
    // position i pairs each mapping with its size.
    std::vector<MPersistent*> userSizes;
    if (sizes && sizes->asComposite()) {
        const auto children = sizes->createIterator();
        while (children->advance()) {
            if (dynamic_cast<GCustomMediaSize*>(children->current()))
                userSizes.push_back(children->current());
        }
    }
    const auto mappings = custom.createIterator();
    for (size_t i = 0; mappings->advance(); ++i) {
        // The bound check passes null instead of reading past the end should the two sequences
        // differ in length.
        if (!offer(static_cast<GResourceMapping*>(mappings->current()), i < userSizes.size() ? userSizes[i] : nullptr))
            break;
    }
    return enumerationResult(found, userData, offered);
}

int GPrinterInstance::isKnownFormCode(WORD code) {
    // The printer's own list is tried first, which avoids building the temporary mappings for a
    // form it already knows.
    if (formList() && formList()->findByCode(code))
        return 1;
    GResourceMappingList custom;
    // Rebuilt on each call, so the answer follows the present sizes: 16691 is known only while at
    // least two of them are listed.
    buildCustomFormMappings(custom);
    return custom.findByCode(code) ? 1 : 0;
}

int GPrinterInstance::isFormAvailable(WORD xResolution, WORD yResolution, int useBounds, WORD formCode) {
    LONG counter = 0;
    int wanted = 1;
    const GItemVisitor sameCode = [formCode](MPersistent*, GResourceMapping* mapping, LONG, void*, int& found) {
        // Returning 0 on a match ends the walk at once, which also keeps a later medium from
        // overwriting found.
        found = mapping && mapping->code() == formCode;
        return found ? 0 : 1;
    };
    // The user data makes only a match count as success. Orientation 0 and no custom bounds are
    // passed, so useBounds affects just the custom sizes checked further down.
    if (forEachMedia(sameCode, &wanted, 1, xResolution, yResolution, 0, 0, counter) == 1)
        return 1;
    // With no document settings there are no custom sizes to test, and the form is reported as
    // available.
    const MPersistent* document = documentSettings();
    if (!document)
        return 1;
    GShortPair minimum(0, 0);
    GShortPair maximum(32767, 32767);
    GMediaPool* pool = mediaPoolForJob();
    if (useBounds && pool) {
        if (const GMedia* smallest = pool->findMedia(paperid::smallest, 0, xResolution, yResolution))
            minimum = smallest->size();
        if (const GMedia* largest = pool->findMedia(paperid::largest, 0, xResolution, yResolution))
            maximum = largest->size();
    }
    const MPersistent* sizes = extension::itemOf(document, setting::customPaperSizeList);
    if (!sizes || !sizes->asComposite())
        return 0;
    const auto children = sizes->createIterator();
    while (children->advance()) {
        const auto* size = dynamic_cast<const GCustomMediaSize*>(children->current());
        WORD index = 0;
        // The size's code serves as a form id in the index map; the form matches if the index
        // found there is the requested code. Sizes without a mapping are passed over.
        if (!size || !indexForFormId(size->code(), index) || index != formCode)
            continue;
        const GULongPair dots = size->sizeInDots(xResolution, yResolution);
        const auto within = [](DWORD length, SHORT low, SHORT high) {
            // Negative bounds are raised to 0 first, because -1 cast to DWORD would become
            // 4294967295. Both ends are included, so a size exactly at a limit fits.
            return length >= static_cast<DWORD>(std::max<SHORT>(low, 0)) && length <= static_cast<DWORD>(std::max<SHORT>(high, 0));
        };
        // Width and height must both fit as given; the size is not tried turned by a quarter.
        if (within(dots.width, minimum.x, maximum.x) && within(dots.height, minimum.y, maximum.y))
            return 1;
    }
    return 0;
}

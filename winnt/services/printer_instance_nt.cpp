/*
 * Keeps a printer's settings in step between the DEVMODE, the groups stored in printer data and
 * the settings tree a sheet works on. Building the document settings joins a copy of the DEVMODE's
 * configuration with the three stored groups; applying a tree splits it again, the groups going to
 * printer data and the rest to the DEVMODE. fGroupsAsRead links the two: it remembers the groups
 * as they were read, so that storing can merge with what another sheet wrote since. The last part
 * answers questions about the platform, with simpler answers in kernel mode.
 */
#include "winnt/services/printer_instance_nt.h"

#include "framework/core/iterator.h"
#include "framework/core/persistent.h"
#include "framework/services/os_factory.h"
#include "framework/settings/association.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/child_changes.h"
#include "framework/settings/configuration.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/image_name.h"
#include "platform/win32/registry.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/devmode/dev_mode_nt.h"
#include "winnt/services/setting_values.h"
#include "winnt/services/spooler_calls.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Passed as fallbacks to tell a missing value from a stored one, so printer data that really holds
// this number or the text below counts as missing.
constexpr DWORD kUnknownNumber = 0xFFFFFFFF;
constexpr const char16_t* kNoText = u"<none>";
constexpr const char16_t* kUserDevmodesKey = u"Printers\\DevModes2";
constexpr const char16_t* kDriverKey = u"SOFTWARE\\Morvane-Tellick\\ZQ Orin Drivers";
constexpr const char16_t* kAppFlagValue = u"EnableDevmodeAppflag";
constexpr UINT kDoubleByteCodePages[] = {932, 936, 949, 950, 1361};

std::u16string printerInstanceNTDecimal(DWORD id) {
    const std::string text = std::to_string(id);
    return {text.begin(), text.end()};
}

#ifndef PD_KERNEL
/// The direct children of a composite, or none.
std::vector<MPersistent*> printerInstanceNTChildrenOf(const MPersistent* list) {
    // The pointers are borrowed from the composite and hold just as long as its children stay in
    // place.
    std::vector<MPersistent*> children;
    const MPersistent* composite = list ? list->asComposite() : nullptr;
    if (!composite)
        return children;
    const auto iterator = composite->createIterator();
    while (iterator->advance())
        children.push_back(iterator->current());
    return children;
}
#endif

/// A setting taken out of `tree`, or an empty group of that id.
std::unique_ptr<MPersistent> takeGroup(MPersistent& tree, DWORD id, bool makeMissing) {
    // The group leaves the tree and belongs to the caller. With `makeMissing` false, a missing
    // group gives null instead of an empty one.
    std::unique_ptr<MPersistent> group(tree.removeById(id));
    if (!group && makeMissing)
        group = std::make_unique<GAttributeComposite>(id);
    return group;
}

#ifndef PD_KERNEL
/// A registry DWORD, or nothing when missing or of another type.
std::optional<DWORD> printerInstanceNTRegistryNumber(HKEY root, const char16_t* key, const char16_t* name) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG status = RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(opened);
    // Four bytes of another type would be read without an error, so the type and the size are
    // checked as well as the status.
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    return value;
}
#endif

}  // namespace

GPrinterInstanceNT::GPrinterInstanceNT() = default;

GPrinterInstanceNT::~GPrinterInstanceNT() = default;

// ---- the DEVMODE and the stored groups ----

std::span<const char16_t* const> GPrinterInstanceNT::emfDatatypes() const {
    return kEmfDatatypes;
}

// Rebuilds the DEVMODE from the printer's own state and then merges the caller's over it. Null
// asks for the defaults.
int GPrinterInstanceNT::applyDevmode(const DEVMODEW* devmode) {
    // Nothing to do when the same DEVMODE is applied again, or when defaults are asked for and
    // already in place.
    if (fDevmode && ((devmode && fDevmode->equals(devmode)) || (!devmode && fDefaulted)))
        return 1;
    fDefaulted = devmode ? 0 : 1;
    // Sets every refresh bit; buildDocumentSettings clears the lowest one.
    fRefresh = -1;
    fDevmode.reset();
    fDevmode = std::make_unique<GDevModeNT>(this, printerHandle());
    fDevmode->attach(this);
    // An accepted printer DEVMODE already carries the settings, so just the stored installable
    // group is worked in. Otherwise the model's defaults fill the new DEVMODE and, with `persist`
    // set, are written to printer data too.
    if (fDevmode->printerDevmodeAccepted()) {
        if (const std::unique_ptr<MPersistent> group = loadStoredGroup(setting::installableGroup)) {
            synchronizeSettings(group.get());
            fDevmode->normalizeCollate();
        }
    } else if (const std::unique_ptr<MPersistent> defaults = buildSettingsGroup360()) {
        applySettingsTree(defaults.get(), 1);
    }
    // A DEVMODE that merges badly still leaves usable settings.
    if (devmode)
        fDevmode->mergeFrom(devmode);
    // Read after the merge, so that the flags and the time offset come from the finished DEVMODE
    // rather than the printer's.
    setFlags(fDevmode->appFlags());
    if (GOSFactory* factory = GOSFactory::instance())
        factory->setTimeOffset(fDevmode->timeOffset());
    // Without a caller's DEVMODE, or when the printer's was not accepted, the earlier EMF choice
    // stays.
    if (devmode && fDevmode->printerDevmodeAccepted())
        fEmfDatatype = fDevmode->emfSpooling() == 1 ? 1 : 0;
    return 1;
}

// Answers 1 when every part succeeded. A failing part does not stop the others, so a 0 may still
// leave some groups stored or the DEVMODE updated.
int GPrinterInstanceNT::applySettingsTree(MPersistent* tree, int persist) {
    if (!tree)
        return 0;
    if (MPersistent* sizes = tree->findById(setting::customPaperSizeList); sizes && sizes->asComposite())
        sizes->clear();
    synchronizeSettings(tree);
    // Taken out so that it reaches neither printer data nor the DEVMODE; it goes back into the
    // tree below.
    std::unique_ptr<MPersistent> interfaceGroup = takeGroup(*tree, setting::uiPrivateGroup, false);
    // Missing groups are made empty here, so the pointers can be used without a test and the tree
    // holds all three groups afterwards.
    std::unique_ptr<MPersistent> stored[] = {takeGroup(*tree, setting::extensionSectionGroup, true),
                                             takeGroup(*tree, setting::printerOptionsGroup, true),
                                             takeGroup(*tree, setting::installableGroup, true)};
    int result = 1;
    if (persist) {
        // Storing may swap `group` for the merged result, so the tree gets back what is now in
        // printer data, including another sheet's changes.
        for (auto& group : stored)
            result &= storeGroupChanges(group) ? 1 : 0;
    }
    // The groups are still out of the tree here, which keeps them out of the DEVMODE.
    result &= fDevmode && fDevmode->update(tree) ? 1 : 0;
    if (interfaceGroup)
        tree->add(interfaceGroup.release());
    for (auto& group : stored)
        tree->add(group.release());
    return result;
}

// The group is stored under its id in decimal. Null stands for no factory, nothing stored, or a
// stored object that is no composite; callers treat these alike and fall back to defaults or do
// without.
std::unique_ptr<MPersistent> GPrinterInstanceNT::loadStoredGroup(DWORD id) {
    GOSFactory* factory = GOSFactory::instance();
    std::unique_ptr<MPersistent> group = factory ? factory->restoreObject(this, printerInstanceNTDecimal(id), 0) : nullptr;
    if (group && !group->isKindOf(GAttributeComposite::kClassNumber))
        return nullptr;
    return group;
}

int GPrinterInstanceNT::storeGroup(const MPersistent& group) {
    GOSFactory* factory = GOSFactory::instance();
    return factory ? factory->storeObject(this, printerInstanceNTDecimal(group.objectId()), &group) : 0;
}

namespace {

std::optional<std::string> settingIdOf(const MPersistent& setting) {
    return std::to_string(setting.objectId());
}

// A watermark without a name setting has no key.
std::optional<std::string> watermarkNameOf(const MPersistent& watermark) {
    const auto* name = dynamic_cast<const GStringAttribute*>(watermark.findById(setting::watermarkName));
    return name ? std::optional<std::string>(name->value().str()) : std::nullopt;
}

/// The settings that are lists of entries two sheets may each add to: a
/// watermark is known by its name.
ChildKey entryKeysOf(const MPersistent& setting) {
    return setting.objectId() == setting::watermarkList ? ChildKey(watermarkNameOf) : ChildKey();
}

}  // namespace

// Another sheet of the printer may have stored the group since this tree
// read it; it keeps what that sheet changed, down to the entries of a list
// both changed.
int GPrinterInstanceNT::storeGroupChanges(std::unique_ptr<MPersistent>& group) {
    GOSFactory* factory = GOSFactory::instance();
    const auto read = fGroupsAsRead.find(group->objectId());
    // With no copy from the time of reading there is nothing to compare with, so the group is
    // stored whole. This is the case for groups filled from defaults.
    if (!factory || read == fGroupsAsRead.end())
        return storeGroup(*group);
    std::unique_ptr<MPersistent> stored;
    // Merging inside the factory's update starts from the group as stored now. Say X and Y were
    // both read as 1, another sheet stored Y as 5 and this tree has X as 2: the result has X 2 and
    // Y 5.
    const int result = factory->updateObject(this, printerInstanceNTDecimal(group->objectId()),
                                             [&](std::unique_ptr<MPersistent> now) {
                                                 if (now && now->isKindOf(GAttributeComposite::kClassNumber))
                                                     applyChildChanges(*now, *read->second, *group, settingIdOf,
                                                                       entryKeysOf);
                                                 else
                                                     now.reset(group->deepCopy());
                                                 // `now` is handed back to the factory, so a copy is
                                                 // kept for the tree and for the next comparison.
                                                 stored.reset(now->deepCopy());
                                                 return now;
                                             });
    if (result && stored) {
        // The merged group becomes the new base, so a second store from this tree counts just the
        // changes made after this one. On failure the base and the tree's group stay as they were.
        read->second.reset(stored->deepCopy());
        group = std::move(stored);
    }
    return result;
}

#ifdef PD_KERNEL
// The kernel-mode module leaves the settings as the DEVMODE and the stored
// tree give them.
void GPrinterInstanceNT::refreshFromPrinterData(MPersistent*) {}
#else
// Overlays a tree with values from printer data. The configuration's map pairs a setting id with
// the name of a printer-data value; pairs whose setting is not in the tree are skipped, and a
// missing value leaves the setting alone.
void GPrinterInstanceNT::refreshFromPrinterData(MPersistent* tree) {
    GOSFactory* factory = GOSFactory::instance();
    const MPersistent* list = configuration() ? configuration()->findById(setting::printerDataSettingsMap) : nullptr;
    for (const MPersistent* child : factory && tree ? printerInstanceNTChildrenOf(list) : std::vector<MPersistent*>()) {
        const auto* pair = dynamic_cast<const MPersistentAssociation*>(child);
        const auto id = pair ? settings::valueOfItem(pair->key()) : std::nullopt;
        const auto* name = pair ? dynamic_cast<const GStringAttribute*>(pair->value()) : nullptr;
        MPersistent* setting = id ? tree->findById(static_cast<DWORD>(*id)) : nullptr;
        if (!setting || !name)
            continue;
        // The map keeps value names in the ANSI code page, while printer data is addressed by wide
        // names.
        const std::u16string valueName = widenText(std::string(name->value().data(), name->value().length()), CP_ACP);
        if (auto* text = dynamic_cast<GStringAttribute*>(setting)) {
            // An empty stored text still counts as a value and replaces the setting's text.
            const std::u16string read = factory->printerDataString(this, valueName, kNoText);
            if (read != kNoText)
                text->setValue(RWCString(narrowText(read, CP_ACP)));
            continue;
        }
        const DWORD number = factory->printerDataNumber(this, valueName, kUnknownNumber);
        if (number == kUnknownNumber)
            continue;
        const auto value = static_cast<SHORT>(number);
        if (auto* range = dynamic_cast<GRangeAttribute*>(setting)) {
            // The first test refuses numbers that do not fit a SHORT: 70000 would be cut to 4464,
            // which might lie in the range by chance.
            if (LONG(number) == value && range->contains(value))
                range->setValue(value);
        } else if (auto* plain = dynamic_cast<GValueAttribute*>(setting)) {
            plain->setValue(value);
        }
    }
    updateCodePageFlag();
}

// Records in the configuration, not in the tree being refreshed, whether the system's OEM code
// page is one of the listed ones: 932 gives 1, 437 gives 0.
void GPrinterInstanceNT::updateCodePageFlag() {
    const UINT codePage = GetOEMCP();
    bool doubleByte = false;
    for (const UINT page : kDoubleByteCodePages)
        doubleByte = doubleByte || codePage == page;
    settings::setValue(configuration(), setting::doubleByteCodePage, doubleByte ? 1 : 0);
}
#endif

// ---- the default and the document settings ----

std::unique_ptr<MPersistent> GPrinterInstanceNT::buildSettingsGroup360() const {
    // Works on a deep copy, so the model's defaults stay untouched. The copy gets the ids of live
    // settings, then the printer's values. Null when the configuration has no defaults.
    const MPersistent* defaults =
        configuration() ? configuration()->findById(setting::defaultSettingsSourceGroup) : nullptr;
    if (!defaults)
        return nullptr;
    // The platform code, the refresh and the custom sizes go through non-const methods, though
    // this method is const.
    auto* self = const_cast<GPrinterInstanceNT*>(this);
    std::unique_ptr<MPersistent> group(defaults->deepCopy());
    group->setObjectId(setting::defaultSettingsGroup);
    if (MPersistent* document = group->findById(setting::documentState)) {
        document->setObjectId(setting::documentSettingsGroup);
        // The model's media entry gives way to a paper size holding this printer's platform code.
        deleteIfUnheld(document->removeById(setting::media));
        document->add(new GValueAttribute(static_cast<SHORT>(self->platformCode()), setting::paperSize));
    }
    if (MPersistent* page = group->findById(setting::pageState))
        page->setObjectId(setting::pageSettingsGroup);
    // Runs after the renumbering, because the refresh finds settings by id and should see the
    // final ids.
    self->refreshFromPrinterData(group.get());
    self->syncCustomSizes(*group);
    return group;
}

// A stored group that is missing (a printer given a DEVMODE before its first
// set-up) is taken from the model's defaults, as a fresh printer stores them,
// and the application's other settings stay as they are: an empty group
// would leave nothing for the set-up to fill and would then be stored over
// what the printer reported.
std::unique_ptr<MPersistent> GPrinterInstanceNT::buildDocumentSettings() {
    // The order matters: index 0 must stay the installable group, which is synchronized below by
    // its position.
    const DWORD ids[] = {setting::installableGroup, setting::printerOptionsGroup, setting::extensionSectionGroup};
    std::unique_ptr<MPersistent> groups[] = {loadStoredGroup(ids[0]), loadStoredGroup(ids[1]),
                                             loadStoredGroup(ids[2])};
    // The copies are taken before defaults fill the gaps and before synchronizing, so they show
    // exactly what printer data held. A group that was not stored gets no copy.
    fGroupsAsRead.clear();
    for (size_t i = 0; i < std::size(ids); ++i) {
        if (groups[i])
            fGroupsAsRead[ids[i]].reset(groups[i]->deepCopy());
    }
    const MPersistent* settings = devmodeConfiguration();
    if (settings)
        fillMissingGroups(groups, ids);
    if (groups[0])
        synchronizeSettings(groups[0].get());
    // Clears the lowest refresh bit and keeps the others: -1 becomes -2.
    fRefresh &= ~1;
    // Without a DEVMODE configuration there is nothing to join the groups to, so the loaded ones
    // are dropped and the defaults are returned.
    if (!settings)
        return buildSettingsGroup360();
    std::unique_ptr<MPersistent> document(settings->deepCopy());
    for (size_t i = 0; i < std::size(ids); ++i) {
        // The copy's own group goes first, so that the stored one does not end up beside a second
        // group of the same id.
        deleteIfUnheld(document->removeById(ids[i]));
        document->add(groups[i].release());
    }
    syncCustomSizes(*document);
    return document;
}

void GPrinterInstanceNT::fillMissingGroups(std::span<std::unique_ptr<MPersistent>> groups,
                                           std::span<const DWORD> ids) {
    std::unique_ptr<MPersistent> defaults;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i])
            continue;
        // Built at the first gap and shared by the later ones, since building copies the defaults
        // and reads printer data. When all groups are present it is not built.
        if (!defaults)
            defaults = buildSettingsGroup360();
        groups[i] = defaults ? takeGroup(*defaults, ids[i], true) : std::make_unique<GAttributeComposite>(ids[i]);
    }
}

void GPrinterInstanceNT::exchangeDevmode(GPrinterInstanceNT& other) {
    std::swap(fDevmode, other.fDevmode);
    // After the swap each DEVMODE is still attached to its former owner, so both are attached
    // again.
    if (fDevmode)
        fDevmode->attach(this);
    if (other.fDevmode)
        other.fDevmode->attach(&other);
}

void GPrinterInstanceNT::replaceDevmode(HANDLE printer) {
    fDevmode = std::make_unique<GDevModeNT>(this, printer);
    fDevmode->attach(this);
    // Clearing this makes a later applyDevmode(nullptr) rebuild the defaults instead of taking its
    // early return.
    fDefaulted = 0;
    fRefresh = -1;
}

// With no DEVMODE, the next applyDevmode builds one whatever it is given, and document settings
// come from the defaults until then.
void GPrinterInstanceNT::discardDevmode() {
    fDevmode.reset();
}

std::unique_ptr<MPersistent> GPrinterInstanceNT::createDocumentSettings() {
    return buildDocumentSettings();
}

// Borrowed from the DEVMODE: the pointer must not be kept across a call that replaces or discards
// it.
MPersistent* GPrinterInstanceNT::devmodeConfiguration() const {
    return fDevmode ? fDevmode->configuration() : nullptr;
}

// ---- the platform ----

int GPrinterInstanceNT::isRemotePrinter() {
    DWORD needed = 0;
    // Called without a buffer just to learn the size. A size below the fixed structure means that
    // the call failed for another reason, and the printer then counts as local.
    spoolerGetPrinter(printerHandle(), 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W))
        return 0;
    std::vector<BYTE> buffer(needed);
    if (!spoolerGetPrinter(printerHandle(), 2, buffer.data(), needed, &needed))
        return 0;
    // The spooler gives a server name for a remote printer and null for a local one.
    return reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pServerName ? 1 : 0;
}

#ifdef PD_KERNEL
// The kernel-mode module knows no module file name of its own; the engine
// finds the file by its name.
std::u16string GPrinterInstanceNT::dataFilePath() {
    return GPrinterInstance::dataFilePath();
}

WORD GPrinterInstanceNT::devmodeSize(int) {
    return devmode::kTotalSize;
}

int GPrinterInstanceNT::isDevmodeAppFlagEnabled() {
    return 0;
}
#else
std::u16string GPrinterInstanceNT::dataFilePath() {
    GOSFactory* factory = GOSFactory::instance();
    std::u16string directory;
    if (factory && factory->moduleHandle()) {
        WCHAR name[260] = {};
        const DWORD length = GetModuleFileNameW(factory->moduleHandle(), name, 260);
        directory.assign(name, std::min<DWORD>(length, 260));
        const size_t slash = directory.find_last_of(u'\\');
        // Keeps the last backslash, so the file name can be appended directly: "C:\drv\a.dll"
        // leaves "C:\drv\". With no backslash, the plain file name is used.
        directory.resize(slash == std::u16string::npos ? 0 : slash + 1);
    }
    return directory + GPrinterInstance::dataFilePath();
}

// Answers the full size unless a public-only flag is set. In that case `trimUserEntry` also cuts
// the user's stored DEVMODE for this printer down to its public part.
WORD GPrinterInstanceNT::devmodeSize(int trimUserEntry) {
    if (!(flags() & devmode::kPublicOnlyFlags))
        return devmode::kTotalSize;
    HKEY key = nullptr;
    if (trimUserEntry &&
        RegOpenKeyExW(HKEY_CURRENT_USER, kUserDevmodesKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        std::vector<BYTE> entry(devmode::kTotalSize);
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(entry.size());
        const std::u16string& name = printerName();
        // An entry already at the public size or below is not written again. One larger than the
        // buffer makes the query fail and stays as it is.
        if (RegQueryValueExW(key, name.c_str(), nullptr, &type, entry.data(), &size) == ERROR_SUCCESS &&
            type == REG_BINARY && size > devmode::kPublicSize) {
            // The header must agree with the shortened entry: both size fields are set before the
            // write, or a reader would look for driver data beyond its end.
            devmode::putWord(entry.data(), devmode::kSize, devmode::kPublicSize);
            devmode::putWord(entry.data(), devmode::kDriverExtraAt, 0);
            RegSetValueExW(key, name.c_str(), 0, REG_BINARY, entry.data(), devmode::kPublicSize);
        }
        RegCloseKey(key);
    }
    return devmode::kPublicSize;
}

// The user's value wins over the machine's, so 0 for the user turns the flag off even when the
// machine has 1. A value of another type counts as missing, and with neither present the flag is
// on.
int GPrinterInstanceNT::isDevmodeAppFlagEnabled() {
    std::optional<DWORD> value = printerInstanceNTRegistryNumber(HKEY_CURRENT_USER, kDriverKey, kAppFlagValue);
    if (!value)
        value = printerInstanceNTRegistryNumber(HKEY_LOCAL_MACHINE, kDriverKey, kAppFlagValue);
    return !value || *value != 0 ? 1 : 0;
}
#endif

/*
 * Carries the finishing settings and the installed accessories between the option texts of the
 * bridge and the settings tree under `root`. An import reads the text at its key, turns it into a
 * setting's value and answers 1 when it took one, else 0; the exports written here go the other
 * way and use the same 1 and 0. The table-driven keys leave the plain mapping to GUniformAdaptor
 * and add only what a table cannot say. Imports depend on one another through the tree: an
 * accessory that staples sets the installed-stapler flag, which the stapler choice tests before it
 * reads anything, and the stapler choice then runs the stapling import itself.
 */
#include "winnt40/finishing_adaptors.h"

#include "framework/device/accessory_names.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/printer_instance.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "winnt40/dmc_bridge.h"
#include "winnt40/dmc_buffer.h"
#include "winnt40/match_option_name.h"

namespace {

using Kind = GUniformKey::Kind;
using Quickset = GUniformKey::Quickset;
using Export = GUniformKey::Export;

constexpr SHORT kLongEdge = 2;
constexpr SHORT kStackerBin = 13;
constexpr SHORT kOtherStackerBin = 15;
constexpr size_t kOptionRoom = 254;
constexpr size_t kNarrowRoom = 127;
constexpr const WCHAR* kDuplexKey = u"printing/Duplex";
constexpr const WCHAR* kDuplexEdgeKey = u"printing/Duplex/DuplexEdge";
constexpr const WCHAR* kBundlesKey = u"physical/Bundles";

// One table serves two keys: "FALSE" is an option of the duplex key, the two edges are options of
// the edge key. "TRUE" has no row, because alone it does not say which edge.
constexpr GOptionRow kDuplexOptions[] = {{0, u"FALSE"}, {1, u"ShortEdge"}, {2, u"LongEdge"}};
// 13 and 15 share the name "Stacker", so the name alone cannot tell them apart on import;
// GOutputBinAdaptor::importValue settles it by the installed accessory.
constexpr GOptionRow kOutputBinOptions[] = {{0, u"Auto"},    {1, u"Top"},     {2, u"Left"},
                                            {14, u"Stacker-Stapled"}, {13, u"Stacker"}, {15, u"Stacker"}};
constexpr GOptionRow kStaplerOptions[] = {{0, u"FALSE"}, {1, u"TRUE"}};
constexpr GOptionRow kStaplingOptions[] = {{0, u"Default"},   {1, u"1parallel"}, {2, u"1diagonal"}, {3, u"2parallel"},
                                           {4, u"3parallel"}, {5, u"Stitching"}, {7, u"None"}};
// Each value has two names, so "Disable" and "FALSE" both stand for 0, "Enable" and "TRUE" both
// for 1.
constexpr GOptionRow kColorAsGrayOptions[] = {{0, u"Disable"}, {1, u"Enable"}, {0, u"FALSE"}, {1, u"TRUE"}};

// The maker's model variants that share this configuration; the option is
// the model's own name.
constexpr const char* kBundleModels[] = {
    "ZQ Laser 4000",   "ZQ Laser 4000n",  "ZQ Laser 4000t",  "ZQ Laser 4000tn", "ZQ Laser 4000dtn",
    "ZQ Laser 4050",   "ZQ Laser 4050n",  "ZQ Laser 4050t",  "ZQ Laser 4050tn", "ZQ Laser 4050dtn",
    "ZQ Laser 4100",   "ZQ Laser 4100n",  "ZQ Laser 4100tn", "ZQ Laser 4100dtn", "ZQ Laser 4100mfp",
    "ZQ Laser 4200",   "ZQ Laser 4200n",  "ZQ Laser 4200tn", "ZQ Laser 4200dtn", "ZQ Laser 4200dtns"};

std::string finishingAdaptorsTextOf(const GStringAttribute& setting) {
    return std::string(setting.value().data(), setting.value().length());
}

// Every output accessory that staples brings the stapler with it: the
// stacker, the mailbox with stapler and the booklet maker.
bool hasStapler(const std::string& accessory) {
    return accessory == accessory::kStackerPartNumber || accessory == accessory::kMailboxWithStapler ||
           accessory == accessory::kBookletMaker;
}

// False for a null root, a missing group, a missing item or an item of another kind. The kind test
// has to come before the cast, since findById answers with the general type.
bool holdsNonZero(MPersistent* root, DWORD group, DWORD id) {
    MPersistent* found = root ? root->findById(group) : nullptr;
    MPersistent* item = found ? found->findById(id) : nullptr;
    return item && item->isKindOf(GValueAttribute::kClassNumber) && static_cast<GValueAttribute*>(item)->value() != 0;
}

}  // namespace

// Duplex is read only with a duplex unit installed; "TRUE" with an edge the
// library does not name stands for the long edge.
int GDuplexAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    // Nothing is read or written unless the unit is installed, a bridge is there and the key can
    // be selected. The order matters: the bridge is tested before it is used.
    if (!holdsNonZero(root, setting::installableGroup, setting::duplexUnitInstalled) || !fBridge ||
        !fBridge->setContext(kDuplexKey))
        return 0;
    GDMCBuffer option(kOptionRoom);
    fBridge->get(nullptr, option.data());
    // "TRUE" only says that duplex is on, so the edge is read from its own key into the same
    // buffer, replacing "TRUE". When the edge key cannot be selected, the buffer keeps "TRUE" and
    // the fallback below applies.
    if (matchOptionName(option.text().c_str(), u"TRUE") && fBridge->setContext(kDuplexEdgeKey)) {
        option.prepare();
        fBridge->get(nullptr, option.data());
    }
    GValueAttribute* duplex = findValue(root, setting::documentSettingsGroup, setting::duplex);
    if (!duplex)
        return 0;
    // "TRUE" followed by "ShortEdge" finds the row of value 1; "FALSE" finds 0. A "TRUE" that was
    // not replaced by an edge has no row and becomes 2, the long edge. Other text leaves the
    // setting as it was.
    const GOptionRow* row = rowNamed(option.text(), kDuplexOptions);
    if (row)
        duplex->setValue(row->value);
    else if (option.text() == u"TRUE")
        duplex->setValue(kLongEdge);
    addCopy(imported, duplex);
    recordLock(root, kDuplexKey, kOptionRoom, setting::duplex, false);
    return row ? 1 : 0;
}

// One setting becomes up to two options: 2 exports "TRUE" at the duplex key and "LongEdge" at the
// edge key, while 0 exports "FALSE" alone, as there is no edge to name. A value without a row,
// such as 3, exports nothing and answers 0.
int GDuplexAdaptor::exportValue(MPersistent* root) {
    const GValueAttribute* duplex = findValue(root, setting::documentSettingsGroup, setting::duplex);
    const GOptionRow* row = duplex ? rowValued(duplex->value(), kDuplexOptions) : nullptr;
    if (!row || !fBridge)
        return 0;
    if (row->value == 0) {
        fBridge->setExport(kDuplexKey, u"FALSE");
        return 1;
    }
    fBridge->setExport(kDuplexKey, u"TRUE");
    fBridge->setExport(kDuplexEdgeKey, row->name);
    return 1;
}

const GUniformKey GOutputBinAdaptor::kKey = {
    u"printing/OutputBin", setting::documentSettingsGroup, setting::outputBin, kOutputBinOptions, kOptionRoom,
    Kind::kTable, Quickset::kNone, Export::kFirstRow, u"printing/OutputBin"};

// "Stacker" names two bins: the stacker accessory's own, and that of any
// other accessory.
int GOutputBinAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    // Fetched before the base import and read again after it: the correction below relies on the
    // base class writing its result into this same setting.
    GValueAttribute* bin = findValue(root, setting::documentSettingsGroup, kKey.setting);
    if (!bin)
        return 0;
    const int answer = GUniformAdaptor::importValue(root, imported);
    // With another accessory installed, "Stacker" read as 13 is changed to 15. With the stacker
    // itself, or when no accessory setting is found, 13 stands. The test needs a successful
    // answer, so that a 13 already in the tree is not changed by an import that took nothing.
    if (answer && bin->value() == kStackerBin) {
        MPersistent* options = root->findById(setting::installableGroup);
        const GStringAttribute* accessory = options ? stringOf(options->findById(setting::outputAccessory)) : nullptr;
        if (accessory && finishingAdaptorsTextOf(*accessory) != accessory::kStackerPartNumber)
            bin->setValue(kOtherStackerBin);
    }
    // Done after the correction, so that `imported` receives the final bin, 15 rather than 13.
    // Both calls run whatever the answer was.
    addCopy(imported, bin);
    recordLock(root, kKey.key, kOptionRoom, kKey.setting, true);
    return answer;
}

const GUniformKey GStaplerChoiceAdaptor::kKey = {
    u"printing/StaplerChoice", setting::documentSettingsGroup, setting::staple, kStaplerOptions, kOptionRoom,
    Kind::kTable, Quickset::kNewValue, Export::kFirstRow, u"printing/StaplerChoice"};

// Without an installed stapler neither the choice nor the staple position is imported.
int GStaplerChoiceAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    if (!holdsNonZero(root, setting::installableGroup, setting::staplerInstalled) ||
        !findValue(root, setting::documentSettingsGroup, setting::staple))
        return 0;
    const int answer = GUniformAdaptor::importValue(root, imported);
    // Must follow the import of the choice, because the position's fallback looks at the staple
    // setting just written. The answer reports the choice alone, not the position.
    GStaplingAdaptor(fBridge).importValue(root, imported);
    return answer;
}

const GUniformKey GStaplingAdaptor::kKey = {
    u"printing/StaplerChoice/Stapling", setting::documentSettingsGroup, setting::stapleOption, kStaplingOptions,
    kOptionRoom, Kind::kTable, Quickset::kNewValue, Export::kFirstRow, u"printing/StaplerChoice/Stapling"};

// A library that does not know the staple position while stapling is on
// staples at the first position.
int GStaplingAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    GValueAttribute* position = findValue(root, setting::documentSettingsGroup, kKey.setting);
    if (!position)
        return 0;
    // The position's own key decides whenever it can be selected; the fallback below is only for a
    // bridge that is missing or does not have the key.
    if (fBridge && fBridge->setContext(kKey.key))
        return GUniformAdaptor::importValue(root, imported);
    const GValueAttribute* stapling = findValue(root, setting::documentSettingsGroup, setting::staple);
    if (!stapling || stapling->value() != 1)
        return 0;
    // 1 is the "1parallel" row of kStaplingOptions. This is reached only with the staple setting
    // at 1; with 0 the position stays untouched.
    position->setValue(1);
    if (imported)
        imported->add(new GValueAttribute(1, kKey.setting));
    return 1;
}

const GUniformKey GPrintColorAsGrayAdaptor::kKey = {
    u"printing/PrintColorAsGray", setting::jobSettingsGroup, setting::colorMode, kColorAsGrayOptions, kOptionRoom,
    Kind::kTable, Quickset::kNewValue, Export::kNextRowOnRefusal, u"printing/PrintColorAsGray"};

int GPrintColorAsGrayAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    const int answer = GUniformAdaptor::importValue(root, imported);
    recordLock(root, kKey.key, kOptionRoom, kKey.setting, false);
    return answer;
}

// Stores the accessory's name, then brings what depends on it into line: the stapler flag and the
// device in the pool. Nothing is recorded in the second argument, unlike in the table-driven
// imports.
int GAccessoryAdaptor::importValue(MPersistent* root, GAttributeComposite*) {
    MPersistent* options = root ? root->findById(setting::installableGroup) : nullptr;
    GStringAttribute* setting = options ? stringOf(options->findById(fSetting)) : nullptr;
    if (!setting)
        return 0;
    const std::optional<std::u16string> option = readOption(fKey, kNarrowRoom);
    if (!option)
        return 0;
    const std::string name = narrowOption(*option, kNarrowRoom);
    if (*option == fNoneOption)
        return 0;
    setting->setValue(name.c_str());
    // Sets the flag that GStaplerChoiceAdaptor::importValue tests, so the accessory has to be
    // imported before the stapler choice for this to count. Only the output accessory is looked
    // at; a paper source brings no stapler.
    if (fSetting == setting::outputAccessory && hasStapler(name)) {
        if (GValueAttribute* stapler = valueOf(options->findById(setting::staplerInstalled)))
            stapler->setValue(1);
    }
    activateDevice(name);
    return 1;
}

// Activates the first paper-handling device whose name equals `name` exactly and leaves the others
// as they are. Without an instance, a pool or a match it does nothing, and the import still
// answers 1.
void GAccessoryAdaptor::activateDevice(const std::string& name) {
    MPersistent* pool = fInstance ? fInstance->paperHandlingPool() : nullptr;
    if (!pool)
        return;
    const auto devices = pool->createIterator();
    while (devices->advance()) {
        MPersistent* item = devices->current();
        // Items of another kind are passed over, since the cast below is valid only for this one.
        if (!item->isKindOf(GPaperHandlingDevice::kClassNumber))
            continue;
        auto* device = static_cast<GPaperHandlingDevice*>(item);
        if (std::string(device->name().data(), device->name().length()) == name) {
            device->setActive(1);
            return;
        }
    }
}

int GAccessoryAdaptor::exportValue(MPersistent* root) {
    MPersistent* options = root ? root->findById(setting::installableGroup) : nullptr;
    const GStringAttribute* setting = options ? stringOf(options->findById(fSetting)) : nullptr;
    if (!setting || !fBridge)
        return 0;
    const std::string name = finishingAdaptorsTextOf(*setting);
    // An empty setting means that nothing is installed, which is exported as the key's own word
    // for it, "NotInstalled" or "None" for the two derived adaptors.
    if (name.empty()) {
        fBridge->setExport(fKey, fNoneOption);
        return 1;
    }
    GDMCBuffer wide(kNarrowRoom);
    // The name is cut to 127 characters, the figure the buffer was made with, so a longer name
    // cannot make the conversion run further than that.
    fBridge->charToWide(wide.data(), name.substr(0, kNarrowRoom).c_str());
    fBridge->setExport(fKey, wide.text().c_str());
    return 1;
}

std::span<const char* const> bundleModels() {
    return kBundleModels;
}

// The match alone decides the answer: the first model that the option names gives 1, with or
// without an instance, and an option that names none gives 0. The instance is given the table's
// spelling, not the option's.
int GBundlesAdaptor::importValue(MPersistent* root, GAttributeComposite*) {
    const std::optional<std::u16string> option = readOption(kBundlesKey, kNarrowRoom);
    if (!option)
        return 0;
    for (const char* model : kBundleModels) {
        std::u16string name;
        toWideString(model, name);
        if (!matchOptionName(option->c_str(), name.c_str()))
            continue;
        if (fInstance)
            fInstance->hasNamedEntry(name, root);
        return 1;
    }
    return 0;
}

// Goes from number to name: the bundle number in the tree selects an entry of the configuration's
// bundle list, and that entry's name is exported if it is one of kBundleModels.
int GBundlesAdaptor::exportValue(MPersistent* root) {
    const GValueAttribute* number = findValue(root, setting::installableGroup, setting::bundleNumber);
    GConfiguration* configuration = fInstance ? fInstance->configuration() : nullptr;
    MPersistent* list = configuration ? configuration->findById(setting::bundleList) : nullptr;
    // The list must be a composite before its entries are iterated.
    if (!number || !list || !list->asComposite() || !fBridge)
        return 0;
    const auto entries = list->createIterator();
    while (entries->advance()) {
        MPersistent* entry = entries->current();
        const GValueAttribute* entryNumber = valueOf(entry->findById(setting::bundleNumber));
        if (!entryNumber || entryNumber->value() != number->value())
            continue;
        const GStringAttribute* nameItem = stringOf(entry->findById(setting::bundleName));
        const std::string name = nameItem ? finishingAdaptorsTextOf(*nameItem) : std::string();
        for (const char* model : kBundleModels) {
            if (name != model)
                continue;
            std::u16string option;
            toWideString(model, option);
            fBridge->setExport(kBundlesKey, option.c_str());
            return 1;
        }
        // The first entry with the right number settles the matter; a missing or unlisted name
        // ends the search with 0 instead of trying later entries.
        return 0;
    }
    return 0;
}

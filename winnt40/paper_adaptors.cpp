/*
 * Translates paper size, tray and media type between the names of the configuration bridge and the
 * values in the settings tree. An import reads an option, finds its row, stores the matching form
 * id, tray code or media name in the tree and copies it to the `imported` list; an export goes the
 * other way. A variant number chooses which setting and key an adaptor serves, such as the first
 * page, the remaining pages or the back cover. Trays are looked up in the printer's own device
 * pool, while papers and media come from the fixed tables here.
 */
#include "winnt40/paper_adaptors.h"

#include "framework/device/paper_handling_device.h"
#include "framework/device/printer_codes.h"
#include "framework/device/printer_instance.h"
#include "framework/device/tray.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "winnt40/dmc_bridge.h"
#include "winnt40/match_option_name.h"

namespace {

// Form ids above this are not known to the fixed paper table and are mapped through the printer
// instance before an export; 4000 itself is not.
constexpr SHORT kLargestDeviceForm = 4000;
// The tray code stored for "PrinterSelect". It is also the fallback when an option leads to no
// tray.
constexpr SHORT kPrinterSelect = 19;
constexpr const WCHAR* kPrinterSelectOption = u"PrinterSelect";
constexpr size_t kPaperAdaptorsOptionRoom = 254;

// The first column is the printer's paper number, not a position and not a form id: 69 follows 63.
// Rows must be found by value or by name, never by index.
constexpr GOptionRow kPaperSizeOptions[] = {
    {0, u"UNDEFINED"}, {1, u"LETTER"}, {2, u"LETTER_EXTRA"}, {3, u"LETTER_EXTRA_TRANSVERSE"},
    {4, u"LETTER_TRANSVERSE"}, {5, u"LETTER_SMALL"}, {6, u"LEGAL"}, {7, u"LEGAL_EXTRA"}, {8, u"ENV_10"},
    {9, u"ENV_11"}, {10, u"ENV_12"}, {11, u"ENV_14"}, {12, u"ENV_9"}, {13, u"ENV_C5"}, {14, u"ENV_B5"},
    {15, u"ENV_DL"}, {16, u"ENV_MONARCH"}, {17, u"EXECUTIVE"}, {18, u"FOLIO"}, {19, u"LEDGER"}, {20, u"10X14"},
    {21, u"11X17"}, {22, u"A3"}, {23, u"A4"}, {24, u"A4_EXTRA"}, {25, u"A4_TRANSVERSE"}, {26, u"A4_SMALL"},
    {27, u"A5"}, {28, u"B4"}, {56, u"B5"}, {30, u"BSHEET"}, {31, u"CSHEET"}, {32, u"DSHEET"}, {33, u"ESHEET"},
    {34, u"NOTE"}, {35, u"QUARTO"}, {36, u"STATEMENT"}, {37, u"TABLOID"}, {38, u"TABLOID_EXTRA"}, {39, u"B4_JIS"},
    {40, u"B5_JIS"}, {71, u"DBL_JAPANESE_POSTCARD"}, {42, u"EXECUTIVE_JIS"}, {43, u"16K"}, {44, u"8K"},
    {45, u"11X17_MAX"}, {46, u"A3_OVERSIZE"}, {47, u"INDEX_CARD_3X5"}, {48, u"INDEX_CARD_4X6"},
    {49, u"INDEX_CARD_5X8"}, {50, u"ENV_A2"}, {51, u"A6_CARD"}, {52, u"ENV_C6"}, {53, u"JISB6"},
    {54, u"JIS_POSTCARD"}, {55, u"POSTCARD"}, {56, u"B5ISO"}, {57, u"A6"}, {58, u"85x13"}, {59, u"ENV_JAPAN_3"},
    {60, u"ENV_JAPAN_4"}, {61, u"HAGAKICARD"}, {62, u"SUPERB"}, {63, u"425_X_6"}, {69, u"JAPANESE_POSTCARD"},
    {70, u"DBL_JAPANESE_POSTCARD_ROTATED"}};

// Left is the tray name used by the driver, right the bridge's option. Import looks for the left
// text anywhere in a tray's name, export wants it to be the whole name.
constexpr GNamedOptionRow kTrayOptions[] = {
    {"AutoSelect", u"PrinterSelect"}, {"Envelope Feeder", u"EnvFeed"}, {"Manual Feed", u"ManualFeed"},
    {"Tray 1", u"Tray1"},             {"Tray 2", u"Tray2"},            {"Tray 3", u"Tray3"},
    {"Tray3_500", u"Tray3_500"},      {"Tray3_1500", u"Tray3_1500"},   {"Tray 4", u"Tray4"},
    {"Tray4_500", u"Tray4_500"},      {"Tray4_1500", u"Tray4_1500"},   {"Tray 5", u"Tray5"},
    {"Tray 6", u"Tray6"},             {"Tray 7", u"Tray7"},            {"Tray 8", u"Tray8"},
    {"Tray 9", u"Tray9"},             {"Tray 10", u"Tray10"},          {"Tray 11", u"Tray11"},
    {"Tray 12", u"Tray12"}};

// Rows 2 to 10 and 30 to 38 are the maker's own papers, named with its
// prefix; 30, 31, 32, 35 and 36 are its photo papers.
constexpr GNamedOptionRow kMediaOptions[] = {
    {"", u"AUTO"},
    {"Plain", u"PLAIN"},
    {"ZQ Premium Photo", u"ZQ_PREMIUM_PHOTO"},
    {"ZQ Glossy Photo", u"ZQ_GLOSSY_PHOTO"},
    {"ZQ Matte Photo", u"ZQ_MATTE_PHOTO"},
    {"ZQ Premium Transparency", u"ZQ_PREMIUM_TRANSPARENCY"},
    {"ZQ Color Transparency", u"ZQ_COLOR_TRANSPARENCY"},
    {"ZQ Glossy Brochure", u"ZQ_GLOSSY_BROCHURE"},
    {"ZQ Matte Brochure", u"ZQ_MATTE_BROCHURE"},
    {"ZQ Tri-fold Brochure", u"ZQ_TRIFOLD_BROCHURE"},
    {"ZQ Heavy Brochure", u"ZQ_HEAVY_BROCHURE"},
    {"Preprinted", u"PREPRINTED"},
    {"Letterhead", u"LETTERHEAD"},
    {"Transparency", u"TRANSPARENCY"},
    {"Prepunched", u"PREPUNCHED"},
    {"Labels", u"LABELS"},
    {"Bond", u"BOND"},
    {"Recycled", u"RECYCLED"},
    {"Color", u"COLOR"},
    {"Card Stock", u"CARDSTOCK_GP"},
    {"Card Stock", u"CARDSTOCK"},
    {"Rough", u"ROUGH"},
    {"Heavy", u"HEAVY_GP"},
    {"Light", u"LIGHT_GP"},
    {"Glossy", u"GLOSS"},
    {"Heavy Glossy", u"HEAVY_GLOSSY_GP"},
    {"Glossy Film", u"GLOSSY_FILM"},
    {"Type28lb1", u"28_LB_TYPE1"},
    {"Type28lb2", u"28_LB_TYPE2"},
    {"Envelope", u"ENVELOPE"},
    {"ZQ Soft Gloss Photo", u"ZQ_SOFT_GLOSS_PHOTO"},
    {"ZQ High Gloss Photo", u"ZQ_HIGH_GLOSS_PHOTO"},
    {"ZQ Satin Photo", u"ZQ_SATIN_PHOTO"},
    {"ZQ Tough Paper", u"ZQ_TOUGH_PAPER"},
    {"ZQ Presentation Paper", u"ZQ_PRESENTATION_PAPER"},
    {"ZQ Everyday Photo", u"ZQ_EVERYDAY_PHOTO"},
    {"ZQ Photo Card", u"ZQ_PHOTO_CARD"},
    {"ZQ Laser Transparency", u"ZQ_LASER_TRANSPARENCY"},
    {"ZQ Cover Brochure", u"ZQ_COVER_BROCHURE"}};

constexpr GOptionRow kFitOptions[] = {{0, u"PrintActualSize"}, {1, u"FitToOtherSize"}};

// Each setting table runs parallel to its key table, and one variant indexes both. A row added to
// or moved in one must be matched in the other, or a key would be written to the wrong setting.
constexpr DWORD kPaperSettings[] = {setting::paperSize, setting::fitPaperSize};
constexpr const WCHAR* kPaperKeys[] = {u"printing/PaperSize", u"printing/FitToOtherSizeChoice/TargetSizeChoice"};
// Rows 1 and 2 are also read directly by the tray import, which copies the main tray to the
// remaining pages and the cover. The media table below is used in the same way.
constexpr DWORD kTraySettings[] = {setting::paperSource, setting::otherPagesPaperSource, setting::backCoverTray};
constexpr const WCHAR* kTrayKeys[] = {u"printing/InputBin", u"printing/UseDiffFirstPageChoice/InputBinRest",
                                      u"printing/UseDiffFirstPageChoice/BackCoverChoice/BackCoverTrayChoice"};
constexpr DWORD kMediaSettings[] = {setting::mediaType, setting::otherPagesMediaType, setting::backCoverMediaType};
constexpr const WCHAR* kMediaKeys[] = {
    u"printing/MediaType", u"printing/UseDiffFirstPageChoice/MediaTypeRest",
    u"printing/UseDiffFirstPageChoice/BackCoverChoice/BackCoverMediaTypeSetting"};

// Variants beyond the table fall back to the first.
int variantOf(int variant, size_t count) {
    // The sign is tested before the cast, as -1 would otherwise turn into a huge index. With the
    // two paper rows, 1 stays 1, while 2 and -1 give 0.
    return variant >= 0 && static_cast<size_t>(variant) < count ? variant : 0;
}

bool isInputDevice(const MPersistent* item) {
    // The class is checked before the cast. Only an active device whose type is 0 has its trays
    // searched.
    if (!item || !item->isKindOf(GPaperHandlingDevice::kClassNumber))
        return false;
    const auto* device = static_cast<const GPaperHandlingDevice*>(item);
    return device->isActive() != 0 && device->deviceType() == 0;
}

}  // namespace

// The spans view constant tables that last as long as the module, so callers may keep them.
std::span<const GOptionRow> paperSizeOptions() {
    return kPaperSizeOptions;
}

std::span<const GNamedOptionRow> trayOptions() {
    return kTrayOptions;
}

std::span<const GNamedOptionRow> mediaOptions() {
    return kMediaOptions;
}

GPaperSizeAdaptor::GPaperSizeAdaptor(GDMCBridge* bridge, GPrinterInstance* instance, int variant)
    : GSettingsKeyAdaptor(bridge),
      fInstance(instance),
      fSetting(kPaperSettings[variantOf(variant, std::size(kPaperSettings))]),
      fKey(kPaperKeys[variantOf(variant, std::size(kPaperKeys))]) {}

int GPaperSizeAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    // Without the setting the option is not even read, and nothing in the tree or in `imported`
    // changes.
    GValueAttribute* setting = findValue(root, setting::documentSettingsGroup, fSetting);
    if (!setting)
        return 0;
    const std::optional<std::u16string> option = readOption(fKey, kPaperAdaptorsOptionRoom);
    const GOptionRow* row = option ? rowNamed(*option, kPaperSizeOptions) : nullptr;
    // The options name the printer's paper numbers; a paper this printer has
    // no form for is not imported rather than stored under another form's id.
    SHORT formId = row ? printercode::paperForm(row->value) : 0;
    if (formId == 0)
        return 0;
    // Turns the form id into the printer's index and back, so that the id stored is the one this
    // printer lists at that index. If the way back fails, or there is no instance, the id from the
    // table is kept.
    WORD index = 0;
    if (fInstance) {
        fInstance->indexForFormId(formId, index);
        SHORT found = 0;
        if (fInstance->formIdForIndex(index, found))
            formId = found;
    }
    setting->setValue(formId);
    addCopy(imported, setting);
    // Goes only into `imported`, beside the copy of the paper, and only when a paper was really
    // stored: the early returns above leave it out.
    if (imported)
        imported->add(new GValueAttribute(0, setting::paperChanged));
    return 1;
}

int GPaperSizeAdaptor::exportValue(MPersistent* root) {
    const GValueAttribute* setting = findValue(root, setting::documentSettingsGroup, fSetting);
    if (!setting)
        return 0;
    SHORT formId = setting->value();
    if (formId > kLargestDeviceForm && fInstance)
        formId = fInstance->mapFormId(root, formId);
    const SHORT paper = printercode::printerPaper(formId);
    // The row is checked before exporting, so a paper the bridge has no name for answers 0 and
    // leaves the key untouched.
    if (paper == 0 || !rowValued(paper, kPaperSizeOptions))
        return 0;
    exportFirstRow(fKey, paper, kPaperSizeOptions);
    return 1;
}

const GUniformKey GFitToOtherSizeChoiceAdaptor::kKey = {
    u"printing/FitToOtherSizeChoice", setting::documentSettingsGroup, setting::fitToPaper, kFitOptions, kPaperAdaptorsOptionRoom,
    GUniformKey::Kind::kTable, GUniformKey::Quickset::kCopy, GUniformKey::Export::kFirstRow,
    u"printing/FitToOtherSizeChoice"};

int GFitToOtherSizeChoiceAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    const int answer = GUniformAdaptor::importValue(root, imported);
    // Read after the import, so the choice rests on what the tree now holds. Only FitToOtherSize
    // (1) has a target size.
    const GValueAttribute* setting = findValue(root, setting::documentSettingsGroup, kKey.setting);
    if (answer && setting && setting->value() == 1)
        GPaperSizeAdaptor(fBridge, fInstance, 1).importValue(root, imported);
    return answer;
}

int GFitToOtherSizeChoiceAdaptor::exportValue(MPersistent* root) {
    const int answer = GUniformAdaptor::exportValue(root);
    const GValueAttribute* setting = findValue(root, setting::documentSettingsGroup, kKey.setting);
    if (answer && setting && setting->value() == 1)
        GPaperSizeAdaptor(fBridge, fInstance, 1).exportValue(root);
    return answer;
}

// Members are initialised in the order the class declares them, not in the order written here.
// `fVariant` must stay declared before `fSetting` and `fKey`, which index with it.
GInputBinAdaptor::GInputBinAdaptor(GDMCBridge* bridge, GPrinterInstance* instance, int variant)
    : GSettingsKeyAdaptor(bridge),
      fInstance(instance),
      fVariant(variantOf(variant, std::size(kTraySettings))),
      fSetting(kTraySettings[fVariant]),
      fKey(kTrayKeys[fVariant]) {}

// Walks the pool's devices, then the trays of each input device, and gives the first tray that
// `accept` takes. Null means no instance, no pool or no match. The tray belongs to the pool and is
// only borrowed. Both callers pass a lambda, one testing the name and one the id.
template <typename Accept>
const GTray* GInputBinAdaptor::findTray(Accept accept) const {
    const MPersistent* pool = fInstance ? fInstance->paperHandlingPool() : nullptr;
    if (!pool)
        return nullptr;
    const auto devices = pool->createIterator();
    // An iterator stands before its first item, so `advance` has to come before `current`.
    while (devices->advance()) {
        if (!isInputDevice(devices->current()))
            continue;
        const auto trays = devices->current()->createIterator();
        while (trays->advance()) {
            const MPersistent* item = trays->current();
            if (item->isKindOf(GTray::kClassNumber) && accept(*static_cast<const GTray*>(item)))
                return static_cast<const GTray*>(item);
        }
    }
    return nullptr;
}

// A tray named by the option's row, or by the empty name when no row
// matches (every tray name contains it): the first tray whose name holds it.
SHORT GInputBinAdaptor::trayCodeFor(const std::u16string& option) const {
    // The comparison answers the number of equal characters, so any non-zero answer is a match:
    // "PrinterSelect" gives 13. It is settled here, before the pool is searched.
    if (matchOptionName(option.c_str(), kPrinterSelectOption))
        return kPrinterSelect;
    std::string name;
    for (const GNamedOptionRow& row : kTrayOptions) {
        if (matchOptionName(option.c_str(), row.option)) {
            name = row.name;
            break;
        }
    }
    // For "Tray2" the row gives "Tray 2", and a tray called "Tray 2 Lower" would match. When
    // several names hold the text, the pool's order decides.
    const GTray* tray = findTray([&](const GTray& candidate) {
        const RWCString& trayName = candidate.name();
        return std::string(trayName.data(), trayName.length()).find(name) != std::string::npos;
    });
    return tray ? tray->trayId() : kPrinterSelect;
}

int GInputBinAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    GValueAttribute* setting = root ? valueOf(root->findById(fSetting)) : nullptr;
    if (!setting)
        return 0;
    const std::optional<std::u16string> option = readOption(fKey, kPaperAdaptorsOptionRoom);
    if (!option)
        return 0;
    // Unlike an unknown paper, an unknown tray option does not stop the import: some code is
    // stored in any case, kPrinterSelect if no tray is found.
    const SHORT code = trayCodeFor(*option);
    setting->setValue(code);
    addCopy(imported, setting);
    // The flag is read as the tree holds it at this moment, so a first-page choice imported later
    // is not seen here.
    const GValueAttribute* different = valueOf(root->findById(setting::differentFirstPage));
    // With the same first page the main tray serves the whole document: a tray with id 5 sets all
    // three settings to 5. The remaining pages and the cover adaptors never spread their value, as
    // their variant is not 0. The cover is reached only when the setting for the remaining pages
    // exists.
    if (fVariant == 0 && different && different->value() == 0) {
        if (GValueAttribute* rest = valueOf(root->findById(kTraySettings[1]))) {
            rest->setValue(code);
            addCopy(imported, rest);
            if (GValueAttribute* cover = valueOf(root->findById(kTraySettings[2]))) {
                cover->setValue(code);
                addCopy(imported, cover);
            }
        }
    }
    recordLock(root, fKey, kPaperAdaptorsOptionRoom, setting::paperSource, true);
    return 1;
}

int GInputBinAdaptor::exportValue(MPersistent* root) {
    const GValueAttribute* setting = root ? valueOf(root->findById(fSetting)) : nullptr;
    if (!setting || !fBridge)
        return 0;
    // Stays in force when the code is kPrinterSelect, when the printer has no tray with the stored
    // id, or when the tray's name has no row. An export therefore sends some option whenever the
    // setting and the bridge exist.
    const WCHAR* option = kPrinterSelectOption;
    const GTray* tray = setting->value() == kPrinterSelect ? nullptr : findTray([&](const GTray& candidate) {
        return candidate.trayId() == setting->value();
    });
    if (tray) {
        const std::string name(tray->name().data(), tray->name().length());
        for (const GNamedOptionRow& row : kTrayOptions) {
            // The whole name must match. A tray called "Tray 2 Lower" can be chosen by importing
            // "Tray2", yet is exported as "PrinterSelect".
            if (name == row.name) {
                option = row.option;
                break;
            }
        }
    }
    fBridge->setExport(fKey, option);
    return 1;
}

GMediaTypeAdaptor::GMediaTypeAdaptor(GDMCBridge* bridge, int variant)
    : GSettingsKeyAdaptor(bridge),
      fVariant(variantOf(variant, std::size(kMediaSettings))),
      fSetting(kMediaSettings[fVariant]),
      fKey(kMediaKeys[fVariant]) {}

int GMediaTypeAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    GStringAttribute* setting = root ? stringOf(root->findById(fSetting)) : nullptr;
    if (!setting)
        return 0;
    const std::optional<std::u16string> option = readOption(fKey, kPaperAdaptorsOptionRoom);
    if (!option)
        return 0;
    // A null `found` marks an option outside the table. The old media then stays, but the method
    // still goes on to the lock below.
    const GNamedOptionRow* found = nullptr;
    for (const GNamedOptionRow& row : kMediaOptions) {
        if (matchOptionName(option->c_str(), row.option)) {
            found = &row;
            break;
        }
    }
    if (found) {
        setting->setValue(found->name);
        // An entry already recorded for this setting is updated in place, so `imported` does not
        // get a second one with another value. Otherwise the setting just changed is copied in.
        if (GStringAttribute* entry = imported ? stringOf(imported->findById(fSetting)) : nullptr)
            entry->setValue(found->name);
        else
            addCopy(imported, setting);
        const GValueAttribute* different = valueOf(root->findById(setting::differentFirstPage));
        // The same spreading as for trays. Importing "PLAIN" while the first page does not differ
        // stores "Plain" for the first page, the remaining pages and the cover. With a different
        // first page each part keeps its own media and is imported through its own key.
        if (fVariant == 0 && different && different->value() == 0) {
            if (GStringAttribute* rest = stringOf(root->findById(kMediaSettings[1]))) {
                rest->setValue(found->name);
                addCopy(imported, rest);
                if (GStringAttribute* cover = stringOf(root->findById(kMediaSettings[2]))) {
                    cover->setValue(found->name);
                    addCopy(imported, cover);
                }
            }
        }
    }
    // Also reached for an unknown option, so the lock is recorded even though the answer is 0.
    // Only a missing setting or a missing option skips it.
    recordLock(root, fKey, kPaperAdaptorsOptionRoom, setting::mediaType, true);
    return found ? 1 : 0;
}

int GMediaTypeAdaptor::exportValue(MPersistent* root) {
    const GStringAttribute* setting = root ? stringOf(root->findById(fSetting)) : nullptr;
    if (!setting || !fBridge)
        return 0;
    const std::string name(setting->value().data(), setting->value().length());
    for (const GNamedOptionRow& row : kMediaOptions) {
        // A refused option does not end the search. For "Card Stock" the bridge is offered
        // CARDSTOCK_GP and, if it answers 0, then CARDSTOCK, so the order of the rows is the order
        // of preference. The answer is 0 when no row has the name or each offer was refused.
        if (name == row.name && fBridge->setExport(fKey, row.option))
            return 1;
    }
    return 0;
}

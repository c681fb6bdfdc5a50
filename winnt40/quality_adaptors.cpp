/*
 * Carries print quality, resolution and manual colour control between the settings tree under a
 * root and the option names the bridge holds. Quality uses the document's own setting when there
 * is one; otherwise the Best and Normal presets of the device configuration stand in, copied row
 * by row into the tree on import and compared with it on export. The resolution and colour
 * adaptors check that the attributes they need are present before they write to them. The tables
 * at the top serve both directions, so a changed row alters import and export together.
 */
#include "winnt40/quality_adaptors.h"

#include "framework/device/printer_instance.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "graphics/huewise_attribute.h"
#include "winnt40/dmc_bridge.h"
#include "winnt40/dmc_buffer.h"
#include "winnt40/match_option_name.h"

#include <array>
#include <utility>

namespace {

// The order matters: resolutionSettings returns its pointers in this order, and the resolution
// code reads and writes them as index 0, 1 and 2.
constexpr DWORD kResolutionIds[] = {setting::xResolution, setting::yResolution, setting::bitsPerPixel};
constexpr SHORT kManualColor = 6;
constexpr size_t kQualityRoom = 254;
constexpr size_t kQualityAdaptorsOptionRoom = 127;
constexpr const WCHAR* kQualityKey = u"printing/PrintQuality";
constexpr const WCHAR* kResolutionKey = u"printing/Resolution";
constexpr const WCHAR* kColorKey = u"printing/ZQHuewise";

// These values count only when the document holds a print quality setting. The preset path works
// with the names alone: it imports Best and Normal and exports Best, Normal or Custom.
constexpr GOptionRow kQualityOptions[] = {{-1, u"Fast"}, {0, u"Normal"}, {1, u"Best"}, {99, u"Custom"}};
constexpr GOptionRow kResolutionOptions[] = {{2, u"600dpi"},          {3, u"300dpi"},           {0, u"QUICKDOT_1200"},
                                             {1, u"FINEDOT_1200"},    {4, u"FINEDOT_1200_141"}, {5, u"FINEDOT_1200_180"},
                                             {6, u"FINEDOT_1200_212"}};
// Dots per inch and the code of the option naming them.
constexpr std::pair<SHORT, SHORT> kDotsCodes[] = {{600, 2}, {300, 3}};

// A preset's setting (inside `child` when not 0) and where it is copied to
// (inside `subgroup` of `group` when not 0).
struct PresetRow {
    DWORD preset;
    DWORD child;
    DWORD group;
    DWORD subgroup;
    DWORD setting;
    bool switched;  // only when the device gives the screen settings to the presets
};

// A row with a child reaches one level deeper on the preset side, and one with a subgroup does so
// on the target side. The x resolution, for example, is read from presetXResolution inside
// presetResolutionGroup and goes to xResolution inside the document's resolutionGroup.
constexpr PresetRow kPresetRows[] = {
    {setting::presetCrispel, 0, setting::documentSettingsGroup, 0, setting::crispel, false},
    {setting::presetManualDuplexAllowed, 0, setting::installableGroup, 0, setting::manualDuplexAllowed, false},
    {setting::presetScalePatterns, 0, setting::documentSettingsGroup, 0, setting::scalePatterns, false},
    {setting::presetImageMode, 0, setting::documentSettingsGroup, 0, setting::imageMode, false},
    {setting::presetEdgeToEdge, 0, setting::installableGroup, 0, setting::edgeToEdge, false},
    {setting::presetPrinterCleaning, 0, setting::documentSettingsGroup, 0, setting::printerCleaning, false},
    {setting::presetCompactel, 0, setting::documentSettingsGroup, 0, setting::compactel, false},
    {setting::presetVendorSetting, 0, setting::jobSettingsGroup, 0, setting::deviceRenderingStyle, false},
    {setting::presetRenderingMode, 0, setting::jobSettingsGroup, 0, setting::renderingMode, false},
    {setting::presetResolutionGroup, setting::presetXResolution, setting::documentSettingsGroup,
     setting::resolutionGroup, setting::xResolution, false},
    {setting::presetTrueTypeAsBitmaps, 0, setting::jobSettingsGroup, 0, setting::trueTypeAsBitmaps, false},
    {setting::presetResolutionGroup, setting::presetYResolution, setting::documentSettingsGroup,
     setting::resolutionGroup, setting::yResolution, false},
    {setting::presetTextAsBlack, 0, setting::jobSettingsGroup, 0, setting::textAsBlack, false},
    {setting::presetResolutionGroup, setting::presetBitsPerPixel, setting::documentSettingsGroup,
     setting::resolutionGroup, setting::bitsPerPixel, false},
    {setting::presetRenderingSetupOff, 0, setting::jobSettingsGroup, 0, setting::renderingSetupOff, true},
    {setting::presetScreenFrequency, 0, setting::jobSettingsGroup, 0, setting::screenFrequency, true},
    {setting::presetScreenAngle, 0, setting::jobSettingsGroup, 0, setting::screenAngle, true},
    {setting::presetImageLightness, 0, setting::jobSettingsGroup, 0, setting::imageLightness, false},
    {setting::presetLineScreen, 0, setting::documentSettingsGroup, 0, setting::lineScreen, false}};

// One byte of the colour-control details: where it sits, the option that
// gives the first value, and the value any other option gives.
struct DetailRow {
    const WCHAR* key;
    int kind;
    int setting;
    const WCHAR* option;
    BYTE value;
    BYTE otherValue;
    const WCHAR* otherOption;  // what the export writes for any other value
};

// The photo grays row is turned round: an option that is not its first stores 91, 4-Color, while
// the same case in the text and graphics rows stores 70 or 80, BlackOnly. The import also treats
// the first row apart from the rest by its index.
constexpr DetailRow kDetailRows[] = {
    {u"printing/ZQHuewise/ZQHuewise_Text_Halftone", 0, 1, u"Smooth", 42, 41, u"Detail"},
    {u"printing/ZQHuewise/ZQHuewise_Text_NeutralGrays", 0, 0, u"4-Color", 71, 70, u"BlackOnly"},
    {u"printing/ZQHuewise/ZQHuewise_Graphics_Halftone", 1, 1, u"Smooth", 52, 51, u"Detail"},
    {u"printing/ZQHuewise/ZQHuewise_Graphics_NeutralGrays", 1, 0, u"4-Color", 81, 80, u"BlackOnly"},
    {u"printing/ZQHuewise/ZQHuewise_Photo_Halftone", 2, 1, u"Smooth", 62, 61, u"Detail"},
    {u"printing/ZQHuewise/ZQHuewise_Photo_NeutralGrays", 2, 0, u"BlackOnly", 90, 91, u"4-Color"},
    {u"printing/ZQHuewise/ZQHuewise_ColorOptions_RGBColor", 3, 3, u"Device", 99, 98, u"Default-sRGB"}};
constexpr const WCHAR* kEdgeKey = u"printing/ZQHuewise/ZQHuewise_ColorOptions_EdgeControl";
// Normal has no row. On import a name missing here stores kEdgeOther, 95, and on export a byte
// missing here is written as Normal, so 95 and Normal still map to one another.
constexpr GOptionRow kEdgeOptions[] = {{96, u"Maximum"}, {93, u"Off"}, {94, u"Light"}};
constexpr BYTE kEdgeOther = 95;
constexpr int kEdgeKind = 3;
constexpr int kEdgeSetting = 2;

MPersistent* presetSetting(MPersistent* preset, const PresetRow& row) {
    MPersistent* found = preset->findById(row.preset);
    return found && row.child ? found->findById(row.child) : found;
}

MPersistent* presetTarget(MPersistent* root, const PresetRow& row) {
    MPersistent* group = root->findById(row.group);
    if (group && row.subgroup)
        group = group->findById(row.subgroup);
    return group ? group->findById(row.setting) : nullptr;
}

// Calls `each` (preset value, target value) for every row whose preset
// setting and target are both values; the screen rows only when the device
// says the presets hold them (`screens`).
template <typename Each>
bool forEachPresetRow(MPersistent* root, MPersistent* preset, bool screens, Each each) {
    for (const PresetRow& row : kPresetRows) {
        if (row.switched && !screens)
            continue;
        MPersistent* from = presetSetting(preset, row);
        MPersistent* to = presetTarget(root, row);
        // A row that lacks either side is passed over, not failed. A preset without some setting
        // therefore leaves the target alone on import and can still match on export.
        if (!from || !to || !from->isKindOf(GValueAttribute::kClassNumber) || !to->isKindOf(GValueAttribute::kClassNumber))
            continue;
        // The comparison in matchesPreset stops here at the first difference; the copying in
        // importPreset returns true throughout, so it visits the whole table.
        if (!each(*static_cast<GValueAttribute*>(from), *static_cast<GValueAttribute*>(to)))
            return false;
    }
    return true;
}

}  // namespace

const GUniformKey GPrintQualityAdaptor::kKey = {
    kQualityKey, setting::documentSettingsGroup, setting::printQuality, kQualityOptions, kQualityRoom,
    GUniformKey::Kind::kTable, GUniformKey::Quickset::kNewValue, GUniformKey::Export::kFirstRow, kQualityKey};

int GPrintQualityAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    if (!root || !root->findById(setting::documentSettingsGroup))
        return 0;
    // A document with its own quality setting is handled by the option table alone, and the
    // presets are not consulted.
    if (findValue(root, setting::documentSettingsGroup, setting::printQuality))
        return GUniformAdaptor(fBridge, kKey).importValue(root, imported);
    if (!importPreset(root, imported))
        return 0;
    // The preset rows also write textAsBlack and trueTypeAsBitmaps, so these two adaptors run
    // afterwards; run earlier, whatever they stored there would be overwritten by the preset. The
    // result reports these two imports, not the preset copy.
    const int textAsBlack = GTextAsBlackAdaptor(fBridge).importValue(root, imported);
    const int bitmaps = GTTAsBitmapSettingAdaptor(fBridge).importValue(root, imported);
    return textAsBlack || bitmaps ? 1 : 0;
}

// Returns 1 once the option names a preset, even when nothing can be copied, and 0 when the option
// can't be read or names neither preset. The caller goes on to the text adaptors only after a 1.
int GPrintQualityAdaptor::importPreset(MPersistent* root, GAttributeComposite* imported) {
    GDMCBuffer option(kQualityRoom);
    if (!fBridge || fBridge->get(kQualityKey, option.data()) != 1)
        return 0;
    const std::u16string text = option.text();
    // Best is tried before Normal. Other names, Fast and Custom among them, give 0 and leave the
    // settings as they are.
    const DWORD presetId = matchOptionName(text.c_str(), u"Best")     ? setting::bestQualityPresetGroup
                           : matchOptionName(text.c_str(), u"Normal") ? setting::middleQualityPresetGroup
                                                                      : 0;
    if (!presetId)
        return 0;
    MPersistent* chosen = preset(presetId);
    if (!chosen || !root->findById(setting::jobSettingsGroup) || !imported)
        return 1;
    forEachPresetRow(root, chosen, presetsHoldScreens(), [&](GValueAttribute& from, GValueAttribute& to) {
        // The value is set before the target is handed to addCopy, so what goes into the imported
        // composite is the new value and not the one it replaced.
        to.setValue(from.value());
        addCopy(imported, &to);
        return true;
    });
    return 1;
}

MPersistent* GPrintQualityAdaptor::preset(DWORD id) const {
    // Without an instance or a configuration this gives null, which importPreset takes as nothing
    // to copy and matchesPreset as a match.
    GConfiguration* configuration = fInstance ? fInstance->configuration() : nullptr;
    return configuration ? configuration->findById(id) : nullptr;
}

// The switch belongs to the device description, beside the presets: no
// preset holds it.
bool GPrintQualityAdaptor::presetsHoldScreens() const {
    GConfiguration* configuration = fInstance ? fInstance->configuration() : nullptr;
    MPersistent* item = configuration ? configuration->findById(setting::presetsHoldScreen) : nullptr;
    return item && item->isKindOf(GValueAttribute::kClassNumber) && static_cast<GValueAttribute*>(item)->value() != 0;
}

// Compares the preset with the tree over the same rows the import copies, so a freshly copied
// preset matches until one of those settings changes. A missing preset or settings group counts as
// a match.
int GPrintQualityAdaptor::matchesPreset(MPersistent* root, MPersistent* preset) const {
    if (!preset || !root->findById(setting::jobSettingsGroup) || !root->findById(setting::documentSettingsGroup))
        return 1;
    return forEachPresetRow(root, preset, presetsHoldScreens(),
                            [](GValueAttribute& from, GValueAttribute& to) { return from.value() == to.value(); });
}

int GPrintQualityAdaptor::exportValue(MPersistent* root) {
    if (!root || !root->findById(setting::documentSettingsGroup) || !fBridge)
        return 0;
    if (findValue(root, setting::documentSettingsGroup, setting::printQuality))
        return GUniformAdaptor(fBridge, kKey).exportValue(root);
    // Best is tested first, so settings that agree with both presets export as Best. Custom is
    // left for settings that differ from both in at least one compared row.
    const WCHAR* option = matchesPreset(root, preset(setting::bestQualityPresetGroup))     ? u"Best"
                          : matchesPreset(root, preset(setting::middleQualityPresetGroup)) ? u"Normal"
                                                                                           : u"Custom";
    fBridge->setExport(kQualityKey, option);
    return 1;
}

namespace {

// The three settings of the resolution group, or none when one is missing.
std::optional<std::array<GValueAttribute*, 3>> resolutionSettings(MPersistent* root) {
    MPersistent* document = root ? root->findById(setting::documentSettingsGroup) : nullptr;
    MPersistent* group = document ? document->findById(setting::resolutionGroup) : nullptr;
    // All three settings or none: callers index the array without checking for null, so a missing
    // or differently typed setting has to end the search here.
    if (!group)
        return std::nullopt;
    std::array<GValueAttribute*, 3> settings{};
    for (size_t i = 0; i < settings.size(); ++i) {
        MPersistent* item = group->findById(kResolutionIds[i]);
        if (!item || !item->isKindOf(GValueAttribute::kClassNumber))
            return std::nullopt;
        settings[i] = static_cast<GValueAttribute*>(item);
    }
    return settings;
}

}  // namespace

namespace {

// The largest resolution code; settings above it hold dots per inch.
constexpr SHORT kLargestCode = 6;
constexpr SHORT kQuickDotCode = 0;
constexpr SHORT kFineDotCode = 1;
constexpr SHORT kQuickDotKind = 2;

// Only 600dpi and 300dpi have their own dots; the quick-dot code and the four fine-dot codes share
// 1200, so the way back needs the third setting as well.
SHORT dotsForCode(SHORT code) {
    for (const auto& [dots, dotsCode] : kDotsCodes) {
        if (code == dotsCode)
            return dots;
    }
    return 1200;
}

// The code of the option naming the resolution the settings hold.
SHORT codeOf(const std::array<GValueAttribute*, 3>& settings) {
    // Values 0 to 6 are already codes and are returned unchanged, which works because the dots per
    // inch stored here, 300, 600 and 1200, lie far above that range.
    const SHORT held = settings[0]->value();
    if (held >= 0 && held <= kLargestCode)
        return held;
    for (const auto& [dots, dotsCode] : kDotsCodes) {
        if (held == dots)
            return dotsCode;
    }
    // Dots other than 600 and 300 are told apart by the third setting alone. An import of
    // FINEDOT_1200_180, code 5, over settings that hold 600 stores 1200, 1200 and 1, which comes
    // back here as code 1, FINEDOT_1200.
    return settings[2]->value() == kQuickDotKind ? kQuickDotCode : kFineDotCode;
}

}  // namespace

// The library names resolutions by code, and 325 tells the quick-dot code
// from the others. Settings that hold a code take the code; the printer's
// own settings hold dots per inch, which the writers send, so there the
// code's dots per inch are stored: a code in their place would print at 2
// dots per inch.
int GResolutionAdaptor::importValue(MPersistent* root, GAttributeComposite*) {
    const auto settings = resolutionSettings(root);
    if (!settings)
        return 0;
    const std::optional<std::u16string> option = readOption(kResolutionKey, kQualityAdaptorsOptionRoom);
    const GOptionRow* row = option ? rowNamed(*option, kResolutionOptions) : nullptr;
    if (!row)
        return 0;
    // The old first value decides the form, so it is read before the writes below. With 600 held,
    // 300dpi stores 300, 300 and 1; with code 2 held, it stores 3, 3 and 1.
    const bool holdsDots = (*settings)[0]->value() > kLargestCode;
    const SHORT stored = holdsDots ? dotsForCode(row->value) : row->value;
    (*settings)[0]->setValue(stored);
    (*settings)[1]->setValue(stored);
    (*settings)[2]->setValue(row->value == kQuickDotCode ? kQuickDotKind : 1);
    return 1;
}

int GResolutionAdaptor::exportValue(MPersistent* root) {
    const auto settings = resolutionSettings(root);
    if (!settings)
        return 0;
    const SHORT code = codeOf(*settings);
    // codeOf yields 0 to 6 and the table has a row for each, so this refuses only if a row is
    // taken out.
    if (!rowValued(code, kResolutionOptions))
        return 0;
    exportFirstRow(kResolutionKey, code, kResolutionOptions);
    return 1;
}

int GZQHuewiseAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    GValueAttribute* mode = findValue(root, setting::jobSettingsGroup, setting::colorControlMode);
    if (!mode)
        return 0;
    const std::optional<std::u16string> option = readOption(kColorKey, kQualityAdaptorsOptionRoom);
    // Only Manual is acted on. Another option, or none, returns 0 before the mode is touched.
    if (!option || !matchOptionName(option->c_str(), u"Manual"))
        return 0;
    mode->setValue(kManualColor);
    addCopy(imported, mode);
    // The details are optional: the mode stays manual and the import still returns 1 when
    // importDetails finds nothing it can write.
    importDetails(root, imported);
    return 1;
}

void GZQHuewiseAdaptor::importDetails(MPersistent* root, GAttributeComposite* imported) {
    MPersistent* item = findSetting(root, setting::jobSettingsGroup, setting::colorControl);
    if (!item || !item->isKindOf(GHuewiseEnhancedAttribute::kClassNumber))
        return;
    auto* details = static_cast<GHuewiseEnhancedAttribute*>(item);
    // One byte for each detail row, with the edge control in the extra last place. Reading the
    // present values first also proves that the attribute answers for every kind and setting
    // before one is changed.
    std::array<BYTE, std::size(kDetailRows) + 1> bytes{};
    for (size_t i = 0; i < std::size(kDetailRows); ++i) {
        if (!details->value(kDetailRows[i].kind, kDetailRows[i].setting, bytes[i]))
            return;
    }
    BYTE& edge = bytes.back();
    if (!details->value(kEdgeKind, kEdgeSetting, edge))
        return;
    bool refused = false;
    bool firstAccepted = false;
    for (size_t i = 0; i < std::size(kDetailRows); ++i) {
        const std::optional<std::u16string> option = readOption(kDetailRows[i].key, kQualityAdaptorsOptionRoom);
        // A missing first option shows up as firstAccepted staying false, a missing later one as
        // refused. Either way the function returns before the writes, so all eight options, edge
        // control included, must be readable.
        if (!option) {
            refused = refused || i > 0;
            continue;
        }
        firstAccepted = firstAccepted || i == 0;
        bytes[i] = matchOptionName(option->c_str(), kDetailRows[i].option) ? kDetailRows[i].value
                                                                            : kDetailRows[i].otherValue;
    }
    if (const std::optional<std::u16string> option = readOption(kEdgeKey, kQualityAdaptorsOptionRoom)) {
        const GOptionRow* row = rowNamed(*option, kEdgeOptions);
        edge = row ? static_cast<BYTE>(row->value) : kEdgeOther;
    } else {
        refused = true;
    }
    if (!firstAccepted || refused)
        return;
    // Each setValue stands to the left of the && so that it runs even after an earlier one failed.
    // The copy is recorded only when every byte was taken.
    bool written = true;
    for (size_t i = 0; i < std::size(kDetailRows); ++i)
        written = details->setValue(kDetailRows[i].kind, kDetailRows[i].setting, bytes[i]) && written;
    written = details->setValue(kEdgeKind, kEdgeSetting, edge) && written;
    if (written)
        addCopy(imported, details);
}

int GZQHuewiseAdaptor::exportValue(MPersistent* root) {
    const GValueAttribute* mode = findValue(root, setting::jobSettingsGroup, setting::colorControlMode);
    if (!mode || !fBridge)
        return 0;
    // A mode other than 6 is exported as Automatic, and the detail keys are then not written.
    if (mode->value() != kManualColor) {
        fBridge->setExport(kColorKey, u"Automatic");
        return 1;
    }
    fBridge->setExport(kColorKey, u"Manual");
    exportDetails(root);
    return 1;
}

void GZQHuewiseAdaptor::exportDetails(MPersistent* root) {
    MPersistent* item = findSetting(root, setting::jobSettingsGroup, setting::colorControl);
    if (!item || !item->isKindOf(GHuewiseEnhancedAttribute::kClassNumber))
        return;
    const auto* details = static_cast<GHuewiseEnhancedAttribute*>(item);
    std::array<BYTE, std::size(kDetailRows) + 1> bytes{};
    for (size_t i = 0; i < std::size(kDetailRows); ++i) {
        if (!details->value(kDetailRows[i].kind, kDetailRows[i].setting, bytes[i]))
            return;
    }
    // All the bytes are read before the first export, so an attribute that lacks one leaves no
    // partial set of detail keys.
    if (!details->value(kEdgeKind, kEdgeSetting, bytes.back()))
        return;
    for (size_t i = 0; i < std::size(kDetailRows); ++i) {
        const DetailRow& row = kDetailRows[i];
        // Only the row's otherValue selects otherOption. For the text halftone, 41 exports Detail,
        // while 42 and a byte that is not in the row both export Smooth.
        fBridge->setExport(row.key, bytes[i] == row.otherValue ? row.otherOption : row.option);
    }
    const GOptionRow* edge = rowValued(bytes.back(), kEdgeOptions);
    fBridge->setExport(kEdgeKey, edge ? edge->name : u"Normal");
}

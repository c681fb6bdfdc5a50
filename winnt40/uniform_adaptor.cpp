/*
 * Translates single settings between the settings tree and the option texts of the bridge, with
 * the differences between keys held in rows of data. An import finds the setting in the tree,
 * reads the option text and then goes by the key's kind: a named row, a number, or a TRUE or FALSE
 * flag. An export uses the same row the other way, from the stored value to a text for the bridge.
 * The adaptor keeps only a reference to its row, so the row must outlive it. Both directions
 * answer 1 for done and 0 otherwise.
 */
#include "winnt40/uniform_adaptor.h"

#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "winnt40/dmc_bridge.h"
#include "winnt40/match_option_name.h"

#include <array>

namespace {

using Kind = GUniformKey::Kind;
using Quickset = GUniformKey::Quickset;
using Export = GUniformKey::Export;

// The scale the library may set, in per cent.
constexpr SHORT kSmallestScale = 25;
// Both limits are allowed: 25 and 400 pass, 24 and 401 are refused.
constexpr SHORT kLargestScale = 400;

// In these tables an import goes by name and an export by value, each from the top, so where a
// value stands twice the upper row decides the exported name.
constexpr GOptionRow kPageOrderOptions[] = {{0, u"BackToFront"}, {1, u"FrontToBack"}};
constexpr GOptionRow kIgnoreCollationChoiceOptions[] = {{0, u"OFF"}, {1, u"ON"}};
constexpr GOptionRow kBinderChoiceOptions[] = {{0, u"DontBindThisJob"}, {1, u"BindThisJob"}, {3, u"BindStacker"}};
constexpr GOptionRow kPatternScalingChoiceOptions[] = {{0, u"NeverScalePatterns"}, {1, u"AlwaysScalePatterns"}};
// -1 and 4 each stand twice. An import of MinValue or MaxValue stores -1 or 4, but the export
// writes those back as NotSupported and ON.
constexpr GOptionRow kCrispelChoiceOptions[] = {{-1, u"NotSupported"}, {0, u"OFF"}, {1, u"Light"}, {2, u"Medium"}, {3, u"Dark"}, {4, u"ON"}, {-1, u"MinValue"}, {4, u"MaxValue"}};
constexpr GOptionRow kCompactelChoiceOptions[] = {{-1, u"NotSupported"}, {1, u"ON"}, {0, u"OFF"}, {2, u"PageProtOff"}, {3, u"PageProtLetter"}, {4, u"PageProtLegal"}, {5, u"PageProtA4"}, {-1, u"MinValue"}, {5, u"MaxValue"}};
constexpr GOptionRow kRasterizationChoiceOptions[] = {{0, u"RasterizationAuto"}, {1, u"RasterizationVector"}, {2, u"RasterizationGRaster"}, {3, u"RasterizationRaster"}};
constexpr GOptionRow kJobRetentionModeChoiceOptions[] = {{-1, u"NotSupported"}, {0, u"OFF"}, {1, u"QuickCopy"}, {2, u"ProofNHold"}, {3, u"StoreJob"}, {4, u"PrivatePrint"}};
constexpr GOptionRow kEdgeToEdgeOptions[] = {{-1, u"NotSupported"}, {2, u"Supported"}, {0, u"OFF"}, {1, u"ON"}};
// These numbers are not the Windows DMPAPER codes, in which LEGAL is 5 and A4 is 9, so they cannot
// be exchanged with a DEVMODE paper size.
constexpr GOptionRow kBookletTargetSizeOptions[] = {{1, u"LETTER"}, {21, u"TABLOID"}, {6, u"LEGAL"}, {23, u"A4"}, {22, u"A3"}, {39, u"B4_JIS"}, {40, u"B5_JIS"}};
constexpr GOptionRow kTTAsBitmapSettingOptions[] = {{0, u"TTModeOutline"}, {1, u"TTModeBitmap"}};
constexpr GOptionRow kScalePageChoiceOptions[] = {{0, u"FitWithoutScaling"}, {1, u"ScaleToFit"}};
constexpr GOptionRow kTextAsBlackOptions[] = {{0, u"FALSE"}, {1, u"TRUE"}};
// The values are 0, 90, 180 and 270, not the Windows orientation codes 1 and 2.
constexpr GOptionRow kOrientationOptions[] = {{0, u"Portrait"}, {90, u"Landscape"}, {270, u"RotatedLandscape"}, {180, u"RotatedPortrait"}};
constexpr GOptionRow kSaverixOptions[] = {{0, u"FALSE"}, {1, u"TRUE"}};
constexpr GOptionRow kMonoChromeChoiceOptions[] = {{0, u"OFF"}, {1, u"ON"}};
constexpr GOptionRow kCollationUnitOptions[] = {{0, u"FALSE"}, {1, u"TRUE"}};
constexpr GOptionRow kScannerChoiceOptions[] = {{0, u"NotInstalled"}, {1, u"Installed"}};
constexpr GOptionRow kBinderUnitOptions[] = {{0, u"NotInstalled"}, {1, u"Installed"}};
constexpr GOptionRow kEnvFeederOptions[] = {{0, u"NotInstalled"}, {1, u"Installed"}};
constexpr GOptionRow kJobRetentionOptions[] = {{0, u"Disabled"}, {1, u"Enabled"}};
constexpr GOptionRow kJobRetentionAvailableOptions[] = {{0, u"FALSE"}, {1, u"TRUE"}};
constexpr GOptionRow kDeviceIsReplicerOptions[] = {{1, u"Installed"}, {0, u"NotInstalled"}};
constexpr GOptionRow kPrinterHardDiskOptions[] = {{0, u"NotInstalled"}, {1, u"Installed"}};
constexpr GOptionRow kDuplexUnitOptions[] = {{0, u"NotInstalled"}, {1, u"Installed"}};

}  // namespace

// The one row here that looks at the bridge's answer on export. Each page order has a single name,
// so a refusal finds no further row and the export answers 0. The import adds a fresh attribute to
// the imported values instead of using addCopy.
const GUniformKey GPageOrderAdaptor::kKey = {u"printing/PageOrder", setting::documentSettingsGroup, setting::pageOrder, kPageOrderOptions, 254, Kind::kTable, Quickset::kNewValue, Export::kNextRowOnRefusal, u"printing/PageOrder"};
// Quickset::kNone means that an import changes the setting in the tree but adds nothing to the
// imported values.
const GUniformKey GIgnoreCollationChoiceAdaptor::kKey = {u"printing/IgnoreCollationChoice", setting::installableGroup, setting::ignoreCollation, kIgnoreCollationChoiceOptions, 63, Kind::kTable, Quickset::kNone, Export::kFirstRow, u"printing/IgnoreCollationChoice"};
// The name read and the name written differ: BinderChoice comes in, BindChoice goes out.
const GUniformKey GBinderChoiceAdaptor::kKey = {u"printing/BinderChoice", setting::documentSettingsGroup, setting::binderChoice, kBinderChoiceOptions, 254, Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"printing/BindChoice"};
const GUniformKey GPatternScalingChoiceAdaptor::kKey = {u"printing/PatternScalingChoice", setting::documentSettingsGroup, setting::scalePatterns, kPatternScalingChoiceOptions, 127, Kind::kTable, Quickset::kNone, Export::kFirstRow, u"printing/PatternScalingChoice"};
const GUniformKey GCrispelChoiceAdaptor::kKey = {u"printing/CrispelChoice", setting::documentSettingsGroup, setting::crispel, kCrispelChoiceOptions, 127, Kind::kTable, Quickset::kNone, Export::kFirstRow, u"printing/CrispelChoice"};
const GUniformKey GCompactelChoiceAdaptor::kKey = {u"printing/CompactelChoice", setting::documentSettingsGroup, setting::compactel, kCompactelChoiceOptions, 127, Kind::kTable, Quickset::kNone, Export::kFirstRow, u"printing/CompactelChoice"};
const GUniformKey GRasterizationChoiceAdaptor::kKey = {u"printing/RasterizationChoice", setting::jobSettingsGroup, setting::renderingMode, kRasterizationChoiceOptions, 127, Kind::kTable, Quickset::kNone, Export::kFirstRow, u"printing/RasterizationChoice"};
const GUniformKey GJobRetentionModeChoiceAdaptor::kKey = {u"printing/JobRetentionModeChoice", setting::documentSettingsGroup, setting::jobRetentionMode, kJobRetentionModeChoiceOptions, 254, Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"printing/JobRetentionModeChoice"};
const GUniformKey GEdgeToEdgeAdaptor::kKey = {u"printing/EdgeToEdge", setting::installableGroup, setting::edgeToEdge, kEdgeToEdgeOptions, 254, Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"printing/EdgeToEdge"};
const GUniformKey GBookletTargetSizeAdaptor::kKey = {u"printing/BookletTargetSize", setting::documentSettingsGroup, setting::bookletPaperSize, kBookletTargetSizeOptions, 254, Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"printing/BookletTargetSize"};
const GUniformKey GTTAsBitmapSettingAdaptor::kKey = {u"printing/TTAsBitmapSetting", setting::jobSettingsGroup, setting::trueTypeAsBitmaps, kTTAsBitmapSettingOptions, 254, Kind::kTable, Quickset::kNewValue, Export::kFirstRow, u"printing/TTAsBitmapSetting"};
const GUniformKey GScalePageChoiceAdaptor::kKey = {u"printing/ScalePageChoice", setting::documentSettingsGroup, setting::scaleToFit, kScalePageChoiceOptions, 127, Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"printing/ScalePageChoice"};
const GUniformKey GTextAsBlackAdaptor::kKey = {u"printing/TextAsBlack", setting::jobSettingsGroup, setting::textAsBlack, kTextAsBlackOptions, 254, Kind::kTable, Quickset::kNewValue, Export::kFirstRow, u"printing/TextAsBlack"};
const GUniformKey GOrientationAdaptor::kKey = {u"printing/Orientation", setting::documentSettingsGroup, setting::orientation, kOrientationOptions, 254, Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"printing/Orientation"};
const GUniformKey GSaverixAdaptor::kKey = {u"printing/Saverix", setting::documentSettingsGroup, setting::saverix, kSaverixOptions, 254, Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"printing/Saverix"};
const GUniformKey GMonoChromeChoiceAdaptor::kKey = {u"physical/MonoChromeChoice", setting::installableGroup, setting::monochromeOnly, kMonoChromeChoiceOptions, 31, Kind::kTable, Quickset::kNone, Export::kFirstRow, u"physical/MonoChromeChoice"};
// Read as CollationUnit but written as CollationUnitSetting. It shares its setting with
// GDeviceIsReplicerAdaptor, so after an import of both the later one decides the value.
const GUniformKey GCollationUnitAdaptor::kKey = {u"physical/CollationUnit", setting::installableGroup, setting::collationUnitInstalled, kCollationUnitOptions, 127, Kind::kTable, Quickset::kNone, Export::kFirstRow, u"physical/CollationUnitSetting"};
const GUniformKey GScannerChoiceAdaptor::kKey = {u"physical/ScannerChoice", setting::installableGroup, setting::outputDeviceInstalled, kScannerChoiceOptions, 127, Kind::kTable, Quickset::kNone, Export::kFirstRow, u"physical/ScannerChoice"};
// The export writes this key in lower case, unlike the import; the same holds for the duplex unit
// and for the last part of the memory key.
const GUniformKey GBinderUnitAdaptor::kKey = {u"physical/BinderUnit", setting::installableGroup, setting::binderInstalled, kBinderUnitOptions, 254, Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"physical/binderunit"};
const GUniformKey GEnvFeederAdaptor::kKey = {u"physical/EnvFeeder", setting::installableGroup, setting::envelopeFeederInstalled, kEnvFeederOptions, 127, Kind::kTable, Quickset::kNone, Export::kFirstRow, u"physical/EnvFeeder"};
const GUniformKey GJobRetentionAdaptor::kKey = {u"physical/JobRetention", setting::installableGroup, setting::jobRetention, kJobRetentionOptions, 31, Kind::kTable, Quickset::kNone, Export::kFirstRow, u"physical/JobRetention"};
const GUniformKey GJobRetentionAvailableAdaptor::kKey = {u"physical/JobRetentionAvailable", setting::installableGroup, setting::jobRetentionAvailable, kJobRetentionAvailableOptions, 31, Kind::kTable, Quickset::kNone, Export::kFirstRow, u"physical/JobRetentionAvailable"};
// Uses the same setting as GCollationUnitAdaptor with other names: a stored 1 is exported here as
// Installed and there as TRUE.
const GUniformKey GDeviceIsReplicerAdaptor::kKey = {u"physical/DeviceIsReplicer", setting::installableGroup, setting::collationUnitInstalled, kDeviceIsReplicerOptions, 31, Kind::kTable, Quickset::kNone, Export::kFirstRow, u"physical/DeviceIsReplicer"};
const GUniformKey GPrinterHardDiskAdaptor::kKey = {u"physical/PrinterHardDisk", setting::installableGroup, setting::hardDiskInstalled, kPrinterHardDiskOptions, 254, Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"physical/PrinterHardDisk"};
const GUniformKey GDuplexUnitAdaptor::kKey = {u"physical/DuplexUnit", setting::installableGroup, setting::duplexUnitInstalled, kDuplexUnitOptions, 254, Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"physical/duplexunit"};
// Number keys have no option table, so optionCount gives 0 for them. 0 copies is refused on
// import, and importNumber checks no upper limit.
const GUniformKey GCopiesAdaptor::kKey = {u"printing/Copies", setting::jobSettingsGroup, setting::copiesAsked, {}, 254, Kind::kNumber, Quickset::kCopy, Export::kFirstRow, u"printing/Copies"};
const GUniformKey GDriverWorkSpaceSettingAdaptor::kKey = {u"physical/DriverWorkSpaceSetting", setting::installableGroup, setting::downloadMemory, {}, 254, Kind::kNumber, Quickset::kCopy, Export::kFirstRow, u"physical/DriverWorkSpaceSetting"};
const GUniformKey GMemoryAdaptor::kKey = {u"physical/Memory", setting::installableGroup, setting::printerMemory, {}, 63, Kind::kNumber, Quickset::kCopy, Export::kFirstRow, u"physical/memory"};
// Kind::kScale differs from Kind::kNumber on import only, where the value must lie from 25 to 400;
// the export is the same.
const GUniformKey GScaleChoiceAdaptor::kKey = {u"printing/ScaleChoice", setting::documentSettingsGroup, setting::scalingPercent, {}, 127, Kind::kScale, Quickset::kCopy, Export::kFirstRow, u"printing/ScaleChoice"};
// A flag's import never calls record, so another Quickset value here would have no effect.
const GUniformKey GScaleFromLargePaperAdaptor::kKey = {u"physical/ScaleFromLargePaper", setting::installableGroup, setting::largePaperAllowed, {}, 127, Kind::kFlag, Quickset::kNone, Export::kFirstRow, u"physical/ScaleFromLargePaper"};

// Hands out copies of the rows, built at the first call and kept to the end of the program, so the
// span stays valid. The size is fixed by hand: one row too many does not compile, but one too few
// leaves a last row with null names.
std::span<const GUniformKey> uniformKeys() {
    static const std::array<const GUniformKey, 30> kKeys = {
        GPageOrderAdaptor::kKey,
        GIgnoreCollationChoiceAdaptor::kKey,
        GBinderChoiceAdaptor::kKey,
        GPatternScalingChoiceAdaptor::kKey,
        GCrispelChoiceAdaptor::kKey,
        GCompactelChoiceAdaptor::kKey,
        GRasterizationChoiceAdaptor::kKey,
        GJobRetentionModeChoiceAdaptor::kKey,
        GEdgeToEdgeAdaptor::kKey,
        GBookletTargetSizeAdaptor::kKey,
        GTTAsBitmapSettingAdaptor::kKey,
        GScalePageChoiceAdaptor::kKey,
        GTextAsBlackAdaptor::kKey,
        GOrientationAdaptor::kKey,
        GSaverixAdaptor::kKey,
        GMonoChromeChoiceAdaptor::kKey,
        GCollationUnitAdaptor::kKey,
        GScannerChoiceAdaptor::kKey,
        GBinderUnitAdaptor::kKey,
        GEnvFeederAdaptor::kKey,
        GJobRetentionAdaptor::kKey,
        GJobRetentionAvailableAdaptor::kKey,
        GDeviceIsReplicerAdaptor::kKey,
        GPrinterHardDiskAdaptor::kKey,
        GDuplexUnitAdaptor::kKey,
        GCopiesAdaptor::kKey,
        GDriverWorkSpaceSettingAdaptor::kKey,
        GMemoryAdaptor::kKey,
        GScaleChoiceAdaptor::kKey,
        GScaleFromLargePaperAdaptor::kKey};
    return kKeys;
}
// `key` is kept by reference, so a temporary row would leave fKey dangling; each named class
// passes its static kKey.
GUniformAdaptor::GUniformAdaptor(GDMCBridge* bridge, const GUniformKey& key)
    : GSettingsKeyAdaptor(bridge), fKey(key), fOptionCount(static_cast<WORD>(key.options.size())) {}

// The setting must already be in the tree, as nothing is created here. A missing setting or an
// unread option gives 0 before anything is changed.
int GUniformAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    GValueAttribute* setting = findValue(root, fKey.group, fKey.setting);
    if (!setting)
        return 0;
    const std::optional<std::u16string> option = readOption(fKey.key, fKey.room);
    if (!option)
        return 0;
    switch (fKey.kind) {
        case Kind::kTable:
            return importOption(*setting, *option, imported);
        case Kind::kNumber:
        case Kind::kScale:
            return importNumber(*setting, *option, imported);
        case Kind::kFlag:
            // Everything but TRUE counts as off and still answers 1, so an unknown word switches
            // the setting off instead of being refused.
            setting->setValue(matchOptionName(option->c_str(), u"TRUE") ? 1 : 0);
            return 1;
    }
    return 0;
}

// Takes the first row whose name matches: ScaleToFit stores 1 in scaleToFit. A name without a row
// leaves the setting alone.
int GUniformAdaptor::importOption(GValueAttribute& setting, const std::u16string& option,
                                  GAttributeComposite* imported) {
    for (const GOptionRow& row : fKey.options) {
        if (matchOptionName(option.c_str(), row.name)) {
            setting.setValue(row.value);
            record(setting, imported);
            return 1;
        }
    }
    return 0;
}

int GUniformAdaptor::importNumber(GValueAttribute& setting, const std::u16string& option,
                                  GAttributeComposite* imported) {
    // Keeps the low 16 bits as a signed number: 40000 becomes -25536 and 65536 becomes 0. The
    // export turns -25536 back into 40000 through WORD.
    const auto value = static_cast<SHORT>(static_cast<WORD>(readNumber(option)));
    // A plain number is refused only when it is 0, so 40000 passes; as a scale its -25536 falls
    // below 25 and is refused.
    const bool accepted = fKey.kind == Kind::kScale ? value >= kSmallestScale && value <= kLargestScale : value != 0;
    if (!accepted)
        return 0;
    setting.setValue(value);
    record(setting, imported);
    return 1;
}

// Has to run after setValue, because the new attribute takes the value the setting holds now. With
// a null `imported` only the tree is changed.
void GUniformAdaptor::record(const GValueAttribute& setting, GAttributeComposite* imported) const {
    if (!imported)
        return;
    if (fKey.quickset == Quickset::kCopy)
        addCopy(imported, &setting);
    if (fKey.quickset == Quickset::kNewValue)
        imported->add(new GValueAttribute(setting.value(), setting.objectId()));
}

int GUniformAdaptor::exportValue(MPersistent* root) {
    const GValueAttribute* setting = findValue(root, fKey.group, fKey.setting);
    // The bridge is checked here for all kinds, as exportRow and the flag case use it without a
    // check of their own.
    if (!setting || !fBridge)
        return 0;
    switch (fKey.kind) {
        case Kind::kTable:
            return exportRow(setting->value());
        case Kind::kNumber:
        case Kind::kScale:
            return exportNumber(fKey.exportKey, static_cast<WORD>(setting->value())) ? 1 : 0;
        case Kind::kFlag:
            // Only a stored 1 counts as set; any other number goes out as FALSE.
            fBridge->setExport(fKey.exportKey, setting->value() == 1 ? u"TRUE" : u"FALSE");
            return 1;
    }
    return 0;
}

int GUniformAdaptor::exportRow(SHORT value) {
    for (const GOptionRow& row : fKey.options) {
        if (row.value != value)
            continue;
        const int32_t accepted = fBridge->setExport(fKey.exportKey, row.name);
        // With kFirstRow the first name is final even if the bridge refuses it. With
        // kNextRowOnRefusal a refusal moves on to the next row that has the same value.
        if (fKey.exportKind == Export::kFirstRow || accepted)
            return 1;
    }
    // Reached by a value that has no row, such as 2 for the binder, or when each fitting name was
    // refused.
    return 0;
}

/*
 * Carries the watermark's settings between the tree and the printing/Watermarks options of the
 * bridge. The imports change the current watermark in the job settings, and the appearance imports
 * first add a property that is missing. GWatermarksAdaptor leads the rest: it finds the stored
 * watermark by number, takes its name, runs the appearance imports and then writes the result back
 * to the stored one. On export it finds the stored watermark by name and passes that entry as the
 * root, so the appearance exports read straight from it; the page choice alone is read from the
 * current watermark below the full settings.
 */
#include "winnt40/watermark_adaptors.h"

#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "winnt40/dmc_bridge.h"
#include "winnt40/match_option_name.h"

#include <array>
#include <string>

namespace {

using Kind = GUniformKey::Kind;
using Quickset = GUniformKey::Quickset;
using Export = GUniformKey::Export;

constexpr DWORD kColorIds[] = {setting::watermarkRed, setting::watermarkGreen, setting::watermarkBlue};
constexpr SHORT kDefaultColor = 224;
// Has to stay equal to the Custom row of kAngleOptions, since the angle in degrees is handled only
// for this value.
constexpr SHORT kCustomAngle = 4;
constexpr size_t kWatermarkAdaptorsOptionRoom = 127;
constexpr const WCHAR* kWatermarksKey = u"printing/Watermarks";
constexpr const WCHAR* kFontKey = u"printing/Watermarks/WMFont";
constexpr const WCHAR* kWatermarkAdaptorsColorKey = u"printing/Watermarks/WMColor";
constexpr const WCHAR* kCustomAngleKey = u"printing/Watermarks/WMFontEscapement/WMCustomAngle";
constexpr const char* kDefaultFont = "Arial";
// The properties a stored watermark takes over from the current one.
constexpr DWORD kCarriedIds[] = {setting::watermarkFontSize, setting::watermarkNumber, setting::watermarkShade,
                                 setting::watermarkStyle,    setting::watermarkMode,   setting::watermarkAngleMode,
                                 setting::watermarkAngle,    setting::watermarkRed,    setting::watermarkGreen,
                                 setting::watermarkBlue,     setting::watermarkCharSet};

constexpr GOptionRow kWatermarkOptions[] = {{0, u"None"}, {1, u"Confidential"}, {2, u"Draft"}, {3, u"Sample"}};
// An export needs an exact value: 224 goes out as VeryLight, while 225 has no row and is not
// written.
constexpr GOptionRow kShadeOptions[] = {{232, u"Lightest Color"}, {255, u"Lightest"}, {224, u"VeryLight"},
                                        {192, u"Light"},          {160, u"MediumLight"}, {128, u"Medium"},
                                        {96, u"MediumDark"},      {64, u"Dark"},     {32, u"VeryDark"},
                                        {0, u"Darkest"}};
// The values are bits, 1 for bold and 2 for italic, but only the sums listed have a name: bold
// with underline, 5, is not exported.
constexpr GOptionRow kFontStyleOptions[] = {{0, u"Regular"},   {1, u"Bold"},      {2, u"Italic"},
                                            {3, u"BoldItalic"}, {4, u"Underline"}, {8, u"Strikeout"}};
constexpr GOptionRow kPagesOptions[] = {{2, u"NoPages"}, {0, u"AllPages"}, {1, u"FirstPageOnly"}};
constexpr GOptionRow kAngleOptions[] = {{0, u"Horizontal"}, {1, u"Diagonal"}, {2, u"Vertical"}, {3, u"TopDiagonal"},
                                        {4, u"Custom"}};
constexpr const char* kFonts[] = {"Times New Roman", "Courier New", "Helvetica", "Arial"};

struct ColorRow {
    const WCHAR* name;
    std::array<BYTE, 3> rgb;
};
// Gray is the full 255, 255, 255. Colours are compared exactly, so a grey of 224 in each part, the
// value given to missing parts, matches no row and is not exported.
constexpr ColorRow kColors[] = {{u"Gray", {255, 255, 255}}, {u"Red", {255, 0, 0}},   {u"Yellow", {255, 255, 0}},
                                {u"Blue", {0, 0, 255}},     {u"Green", {0, 255, 0}}, {u"Cyan", {0, 255, 255}},
                                {u"Magenta", {255, 0, 255}}};

// Widens byte by byte, which suits ASCII names like those in kFonts but not text in a code page.
std::u16string wideOf(const char* text) {
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

std::string watermarkAdaptorsTextOf(const GStringAttribute& setting) {
    return std::string(setting.value().data(), setting.value().length());
}

// The current watermark's group, or null.
MPersistent* currentWatermark(MPersistent* root) {
    MPersistent* job = root ? root->findById(setting::jobSettingsGroup) : nullptr;
    MPersistent* watermark = job ? job->findById(setting::watermarkGroup) : nullptr;
    // A group that is not a composite counts as missing, because callers add properties to it.
    return watermark && watermark->asComposite() ? watermark : nullptr;
}

// Finds the face or adds Arial when there is none, with character set 0 if that is missing too. An
// item of another class under the same id is left in place and gives null.
GStringAttribute* fontOf(MPersistent* watermark) {
    MPersistent* item = watermark->findById(setting::watermarkFace);
    if (item && item->isKindOf(GStringAttribute::kClassNumber))
        return static_cast<GStringAttribute*>(item);
    if (item)
        return nullptr;
    auto* font = new GStringAttribute(kDefaultFont, setting::watermarkFace);
    watermark->add(font);
    if (!watermark->findById(setting::watermarkCharSet))
        watermark->add(new GValueAttribute(0, setting::watermarkCharSet));
    return font;
}

}  // namespace

// GWatermarkValueAdaptor uses the names, setting, options and room of such a row; its import and
// export do not look at the group, kind or Quickset, so changing those has no effect there.
const GUniformKey GWMShadeLevelAdaptor::kKey = {
    u"printing/Watermarks/WMShadeLevel", setting::watermarkGroup, setting::watermarkShade, kShadeOptions, 254,
    Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"printing/Watermarks/WMShadeLevel"};
const GUniformKey GWMFontStyleAdaptor::kKey = {
    u"printing/Watermarks/WMFontStyle", setting::watermarkGroup, setting::watermarkStyle, kFontStyleOptions, 254,
    Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"printing/Watermarks/WMFontStyle"};
const GUniformKey GWMFirstPageOnlyAdaptor::kKey = {
    u"printing/Watermarks/WMFirstPageOnly", setting::watermarkGroup, setting::watermarkMode, kPagesOptions, 254,
    Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"printing/Watermarks/WMFirstPageOnly"};
const GUniformKey GWMFontEscapementAdaptor::kKey = {
    u"printing/Watermarks/WMFontEscapement", setting::watermarkGroup, setting::watermarkAngleMode, kAngleOptions, 254,
    Kind::kTable, Quickset::kCopy, Export::kFirstRow, u"printing/Watermarks/WMFontEscapement"};

// The last argument is the value for a property the current watermark lacks: 224 is VeryLight, and
// in the lines below 0 is Regular, 2 NoPages and 1 Diagonal.
GWMShadeLevelAdaptor::GWMShadeLevelAdaptor(GDMCBridge* bridge) : GWatermarkValueAdaptor(bridge, kKey, 224) {}
GWMFontStyleAdaptor::GWMFontStyleAdaptor(GDMCBridge* bridge) : GWatermarkValueAdaptor(bridge, kKey, 0) {}
GWMFirstPageOnlyAdaptor::GWMFirstPageOnlyAdaptor(GDMCBridge* bridge) : GWatermarkValueAdaptor(bridge, kKey, 2) {}
GWMFontEscapementAdaptor::GWMFontEscapementAdaptor(GDMCBridge* bridge) : GWatermarkValueAdaptor(bridge, kKey, 1) {}

// Adds the property with its fallback only when nothing has that id; an item already there is
// never replaced. An added property stays in the watermark even if the import then fails.
GValueAttribute* GWatermarkValueAdaptor::propertyOf(MPersistent* watermark, DWORD id, SHORT fallback) {
    MPersistent* item = watermark->findById(id);
    if (item)
        return valueOf(item);
    auto* property = new GValueAttribute(fallback, id);
    watermark->add(property);
    return property;
}

int GWatermarkValueAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    MPersistent* watermark = currentWatermark(root);
    GValueAttribute* property = watermark ? propertyOf(watermark, fKey.setting, fFallback) : nullptr;
    if (!property)
        return 0;
    const std::optional<std::u16string> option = readOption(fKey.key, fKey.room);
    const GOptionRow* row = option ? rowNamed(*option, fKey.options) : nullptr;
    if (!row)
        return 0;
    property->setValue(row->value);
    addCopy(imported, property);
    return 1;
}

// `root` is the watermark itself here, not the whole settings, so the property is looked up
// directly in it. A value without a row gives 0 and nothing is written.
int GWatermarkValueAdaptor::exportValue(MPersistent* root) {
    const GValueAttribute* property = root ? valueOf(root->findById(fKey.setting)) : nullptr;
    if (!property || !rowValued(property->value(), fKey.options))
        return 0;
    exportFirstRow(fKey.exportKey, property->value(), fKey.options);
    return 1;
}

// Needs the full settings, unlike the other appearance exports. The page choice is read from the
// current watermark; the session's default list entries are built without a watermarkMode.
int GWMFirstPageOnlyAdaptor::exportValue(MPersistent* root) {
    MPersistent* watermark = currentWatermark(root);
    const GValueAttribute* pages = watermark ? valueOf(watermark->findById(kKey.setting)) : nullptr;
    if (!pages || !rowValued(pages->value(), kKey.options))
        return 0;
    exportFirstRow(kKey.exportKey, pages->value(), kKey.options);
    return 1;
}

// The base import stores the row first. For Custom the degrees must follow, and without them the
// answer is 0 although the angle mode is by then 4.
int GWMFontEscapementAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    if (!GWatermarkValueAdaptor::importValue(root, imported))
        return 0;
    MPersistent* watermark = currentWatermark(root);
    // The base import has just succeeded, so the watermark and the property are both there.
    if (valueOf(watermark->findById(kKey.setting))->value() != kCustomAngle)
        return 1;
    GValueAttribute* angle = propertyOf(watermark, setting::watermarkAngle, 0);
    const std::optional<std::u16string> option = angle ? readOption(kCustomAngleKey, fKey.room) : std::nullopt;
    if (!option)
        return 0;
    const auto degrees = static_cast<SHORT>(static_cast<WORD>(readNumber(*option)));
    if (degrees == 0)
        return 0;
    angle->setValue(degrees);
    addCopy(imported, angle);
    return 1;
}

int GWMFontEscapementAdaptor::exportValue(MPersistent* root) {
    if (!GWatermarkValueAdaptor::exportValue(root))
        return 0;
    if (valueOf(root->findById(kKey.setting))->value() != kCustomAngle)
        return 1;
    const GValueAttribute* angle = valueOf(root->findById(setting::watermarkAngle));
    // For a custom angle the export counts as done only when the degrees went out as well.
    return angle && exportNumber(kCustomAngleKey, static_cast<WORD>(angle->value())) ? 1 : 0;
}

int GWMFontAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    MPersistent* watermark = currentWatermark(root);
    GStringAttribute* font = watermark ? fontOf(watermark) : nullptr;
    if (!font)
        return 0;
    const std::optional<std::u16string> option = readOption(kFontKey, 254);
    if (!option)
        return 0;
    for (const char* face : kFonts) {
        if (matchOptionName(option->c_str(), wideOf(face).c_str())) {
            // The table's spelling is stored, not the option's, so the exact comparison in
            // exportValue finds it again.
            font->setValue(face);
            addCopy(imported, font);
            return 1;
        }
    }
    return 0;
}

int GWMFontAdaptor::exportValue(MPersistent* root) {
    const GStringAttribute* font = root ? stringOf(root->findById(setting::watermarkFace)) : nullptr;
    if (!font || !fBridge)
        return 0;
    for (const char* face : kFonts) {
        if (watermarkAdaptorsTextOf(*font) == face) {
            fBridge->setExport(kFontKey, wideOf(face).c_str());
            return 1;
        }
    }
    return 0;
}

int GWMColorAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    MPersistent* watermark = currentWatermark(root);
    if (!watermark)
        return 0;
    std::array<GValueAttribute*, 3> components{};
    for (size_t i = 0; i < components.size(); ++i) {
        // All three parts are found or added before the option is read, so a part that cannot be
        // had ends the import before any colour is set.
        components[i] = GWatermarkValueAdaptor::propertyOf(watermark, kColorIds[i], kDefaultColor);
        if (!components[i])
            return 0;
    }
    const std::optional<std::u16string> option = readOption(kWatermarkAdaptorsColorKey, 254);
    if (!option)
        return 0;
    for (const ColorRow& row : kColors) {
        if (!matchOptionName(option->c_str(), row.name))
            continue;
        // kColorIds and the row hold red, green and blue in the same order: Yellow stores 255, 255
        // and 0.
        for (size_t i = 0; i < components.size(); ++i) {
            components[i]->setValue(row.rgb[i]);
            addCopy(imported, components[i]);
        }
        return 1;
    }
    return 0;
}

int GWMColorAdaptor::exportValue(MPersistent* root) {
    if (!root || !fBridge)
        return 0;
    std::array<BYTE, 3> rgb{};
    for (size_t i = 0; i < rgb.size(); ++i) {
        const GValueAttribute* component = valueOf(root->findById(kColorIds[i]));
        // Only the low byte counts, and a missing part is 0, so red 255 with no green or blue is
        // exported as Red.
        rgb[i] = component ? static_cast<BYTE>(component->value() & 0xFF) : 0;
    }
    for (const ColorRow& row : kColors) {
        if (row.rgb == rgb) {
            fBridge->setExport(kWatermarkAdaptorsColorKey, row.name);
            return 1;
        }
    }
    return 0;
}

// `match` is given the property with this id, not the entry. Entries without the property are
// passed over, and the first match wins when two agree.
MPersistent* GWatermarksAdaptor::storedWatermark(MPersistent* root, DWORD id,
                                                 const std::function<bool(MPersistent*)>& match) {
    MPersistent* options = root ? root->findById(setting::printerOptionsGroup) : nullptr;
    MPersistent* list = options ? options->findById(setting::watermarkList) : nullptr;
    if (!list || !list->asComposite())
        return nullptr;
    const auto entries = list->createIterator();
    while (entries->advance()) {
        MPersistent* entry = entries->current();
        if (entry->findById(id) && match(entry->findById(id)))
            return entry;
    }
    return nullptr;
}

int GWatermarksAdaptor::importValue(MPersistent* root, GAttributeComposite* imported) {
    MPersistent* watermark = currentWatermark(root);
    GStringAttribute* name = watermark ? stringOf(watermark->findById(setting::watermarkSelection)) : nullptr;
    GValueAttribute* number = watermark ? valueOf(watermark->findById(setting::watermarkNumber)) : nullptr;
    if (!name || !number)
        return 0;
    const std::optional<std::u16string> option = readOption(kWatermarksKey, kWatermarkAdaptorsOptionRoom);
    const GOptionRow* row = option ? rowNamed(*option, kWatermarkOptions) : nullptr;
    if (!row)
        return 0;
    // Found by number, so the place in the list does not matter: Draft is 2, the last of the
    // session's default entries.
    MPersistent* entry = storedWatermark(root, setting::watermarkNumber, [&](MPersistent* item) {
        return valueOf(item) && valueOf(item)->value() == row->value;
    });
    // Name and number change together, and only when a stored watermark with a name was found; the
    // appearance is imported in either case.
    if (const GStringAttribute* storedName = entry ? stringOf(entry->findById(setting::watermarkName)) : nullptr) {
        name->setValue(storedName->value());
        number->setValue(row->value);
        addCopy(imported, name);
        addCopy(imported, number);
    }
    importAppearance(root, imported);
    // Must follow importAppearance, because it copies what the current watermark holds now into
    // the stored one.
    if (entry)
        bringUpToDate(entry, watermark);
    return 1;
}

// The answers are dropped so that one option that is missing or unknown does not keep the others
// from being imported.
void GWatermarksAdaptor::importAppearance(MPersistent* root, GAttributeComposite* imported) {
    GWMShadeLevelAdaptor(fBridge).importValue(root, imported);
    GWMFontStyleAdaptor(fBridge).importValue(root, imported);
    GWMFirstPageOnlyAdaptor(fBridge).importValue(root, imported);
    GWMFontEscapementAdaptor(fBridge).importValue(root, imported);
    GWMFontAdaptor(fBridge).importValue(root, imported);
    GWMColorAdaptor(fBridge).importValue(root, imported);
}

// Copies only what both sides have and adds nothing. The face is text, not a number, so it needs
// its own step after the loop.
void GWatermarksAdaptor::bringUpToDate(MPersistent* entry, MPersistent* watermark) {
    for (const DWORD id : kCarriedIds) {
        GValueAttribute* stored = valueOf(entry->findById(id));
        const GValueAttribute* current = valueOf(watermark->findById(id));
        if (stored && current)
            stored->setValue(current->value());
    }
    GStringAttribute* storedFont = stringOf(entry->findById(setting::watermarkFace));
    const GStringAttribute* currentFont = stringOf(watermark->findById(setting::watermarkFace));
    if (storedFont && currentFont)
        storedFont->setValue(currentFont->value());
}

int GWatermarksAdaptor::exportValue(MPersistent* root) {
    MPersistent* watermark = currentWatermark(root);
    const GValueAttribute* number = watermark ? valueOf(watermark->findById(setting::watermarkNumber)) : nullptr;
    if (!number || !exportUntilAccepted(kWatermarksKey, number->value(), kWatermarkOptions))
        return 0;
    if (number->value() == 0)
        return 1;
    const GStringAttribute* name = stringOf(watermark->findById(setting::watermarkSelection));
    if (!name)
        return 0;
    // Looked up by name, unlike the import. If no stored watermark has it, the choice alone is
    // exported and the answer is still 1.
    MPersistent* entry = storedWatermark(root, setting::watermarkName, [&](MPersistent* item) {
        return stringOf(item) && watermarkAdaptorsTextOf(*stringOf(item)) == watermarkAdaptorsTextOf(*name);
    });
    if (entry)
        exportAppearance(root, entry);
    return 1;
}

// The page choice gets `root` and the rest get the stored entry; swapped, they would look for
// their properties in the wrong place.
void GWatermarksAdaptor::exportAppearance(MPersistent* root, MPersistent* entry) {
    GWMFontAdaptor(fBridge).exportValue(entry);
    GWMShadeLevelAdaptor(fBridge).exportValue(entry);
    GWMColorAdaptor(fBridge).exportValue(entry);
    GWMFirstPageOnlyAdaptor(fBridge).exportValue(root);
    GWMFontStyleAdaptor(fBridge).exportValue(entry);
    GWMFontEscapementAdaptor(fBridge).exportValue(entry);
}

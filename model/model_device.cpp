// The device description: papers, trays, bins and resident fonts, and the
// maps between the platform's codes and the device's items.
#include "model/printer_model.h"

#include "framework/device/accessory_names.h"
#include "framework/device/bin.h"
#include "framework/device/device_font_description.h"
#include "framework/device/device_font_list.h"
#include "framework/device/device_font_list_composite.h"
#include "framework/device/margin_pool.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/device/opt_media_composite.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/settings/association.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/persistable_long.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr WORD kResolution = 600;
// A sixth of an inch on every side, as the printer's engine leaves; the
// PCL 5e printer's page runs across between the edges of its logical page.
constexpr SHORT kMargin = 100;
constexpr SHORT kFirstPart = 1;

/// Where the PCL 5e printer's logical page lies across a paper in one
/// orientation, in dots at 300 dpi: its left edge `offset` in from the
/// page's left edge, and its `width`.
struct LogicalPage {
    SHORT offset;
    SHORT width;
};

/// The dots the logical pages are given in.
constexpr WORD kLogicalPageResolution = 300;

/// A paper: its media id (the platform's paper code for it), its size in
/// dots at 600 dpi, portrait, and the name the printer's job language gives
/// it.
struct Paper {
    const char* name;
    SHORT mediaId;
    SHORT width;
    SHORT height;
    /// Offered to the platform as a form; the two limits are not.
    bool offered;
    const char* pjlName;
    /// The PCL 5e printer's logical page, portrait and landscape, as the
    /// PCL 5 reference's table gives it; a limit has none of its own.
    LogicalPage portrait = {};
    LogicalPage landscape = {};
    /// A duplex unit turns it; envelopes and the limits it does not.
    bool turns = false;
    /// A paper larger than the printer takes, which a document may still be
    /// laid out on: the media id of the paper it is printed on, scaled (the
    /// trays that feed that paper list it); 0 for a paper the printer takes.
    SHORT printedOn = 0;
};

constexpr Paper kPapers[] = {
    {"Letter", 1, 5100, 6600, true, "LETTER", {75, 2400}, {60, 3180}, true},
    {"Legal", 5, 5100, 8400, true, "LEGAL", {75, 2400}, {60, 4080}, true},
    {"Executive", 7, 4350, 6300, true, "EXECUTIVE", {75, 2025}, {60, 3030}, true},
    {"A4", 9, 4961, 7016, true, "A4", {71, 2338}, {59, 3389}, true},
    {"A5", 11, 3496, 4961, true, "A5", {71, 1606}, {59, 2362}, true},
    {"B5 (JIS)", 13, 4299, 6071, true, "JISB5", {71, 2008}, {59, 2917}, true},
    {"Envelope #10", 20, 2475, 5700, true, "COM10", {75, 1087}, {60, 2730}},
    {"Envelope DL", 27, 2598, 5197, true, "DL", {71, 1157}, {59, 2480}},
    {"Envelope C5", 28, 3827, 5409, true, "C5", {71, 1771}, {59, 2586}},
    {"Envelope Monarch", 37, 2325, 4500, true, "MONARCH", {75, 1012}, {60, 2130}},
    // Large papers, printed scaled on Letter or A4.
    {"11x17", 17, 6600, 10200, true, nullptr, {75, 3150}, {60, 4980}, false, 1},
    {"A3", 8, 7016, 9921, true, nullptr, {71, 3365}, {59, 4842}, false, 9},
    {"B4 (JIS)", 12, 6071, 8598, true, nullptr, {71, 2893}, {59, 4181}, false, 9},
    // The largest and the smallest paper the device takes.
    {"Largest", 0x43E8, 5100, 8400, false, nullptr},
    {"Smallest", 0x43E9, 1800, 3000, false, nullptr},
    // The pair that holds while the tray taking the longest paper is
    // missing.
    {"Largest in the standard trays", 0x43EA, 5100, 6600, false, nullptr},
    {"Smallest in the standard trays", 0x43EB, 2325, 4500, false, nullptr},
};

/// The output accessory's bins as a device extension numbers them, with
/// their job-language names.
constexpr std::pair<SHORT, const char*> kAccessoryBins[] = {{30, "OPTIONALOUTBIN1"}, {31, "OPTIONALOUTBIN2"}};

void addText(MAssociationList& map, SHORT key, const char* text) {
    map.insert(new MPersistentAssociation(new GValueAttribute(key, 0), new GStringAttribute(text, 0), 0));
}

/// The string resources naming papers and trays start here.
constexpr DWORD kPaperNameResource = 10000;
constexpr DWORD kTrayNameResource = 10100;

struct Tray {
    const char* name;
    SHORT trayId;
    LONG capacity;
    /// The platform's paper-source code.
    WORD sourceCode;
};

constexpr Tray kStandardTrays[] = {{"Tray 1", 1, 100, 1}, {"Tray 2", 2, 250, 2}};
constexpr Tray kOptionalTray = {"Tray 3", 3, 500, 3};

/// The PCL 5e printer's standard left and right margin of a paper without
/// a logical page of its own (a custom size's too), in inches: a quarter
/// upright, a fifth turned.
constexpr LONG kStandardMarginDivisor = 4;
constexpr LONG kTurnedMarginDivisor = 5;

/// The paper's sizes are in dots at 600 dpi; other resolutions scale them.
/// The PCL 5e printer's printable area runs across its logical page, from
/// whose left edge it places every mark; the others' lies a sixth of an
/// inch in.
GMedia* mediaFor(const Paper& paper, LONG orientation, WORD resolution, ModelLanguage language) {
    const bool landscape = orientation == 90;
    const auto scaled = [resolution](LONG dots, WORD from) { return static_cast<SHORT>(dots * resolution / from); };
    const SHORT width = scaled(landscape ? paper.height : paper.width, kResolution);
    const SHORT height = scaled(landscape ? paper.width : paper.height, kResolution);
    const SHORT margin = scaled(kMargin, kResolution);
    GShortPair origin{margin, margin};
    GShortPair printable{static_cast<SHORT>(width - 2 * margin), static_cast<SHORT>(height - 2 * margin)};
    if (language == ModelLanguage::kPcl5e) {
        const LogicalPage logical = landscape ? paper.landscape : paper.portrait;
        if (logical.width > 0) {
            origin.x = scaled(logical.offset, kLogicalPageResolution);
            printable.x = scaled(logical.width, kLogicalPageResolution);
        } else {
            origin.x = static_cast<SHORT>(resolution / (landscape ? kTurnedMarginDivisor : kStandardMarginDivisor));
            printable.x = static_cast<SHORT>(width - 2 * origin.x);
        }
    }
    return new GMedia(paper.name, {width, height}, printable, origin, orientation, paper.mediaId, resolution,
                      resolution, setting::mediaPoolEntry, 0, "", "");
}

// The user sees a tray by its own name (a display text without resource).
GTray* trayFor(const Tray& tray) {
    return new GTray(0, tray.name, tray.trayId, 0, 0, tray.capacity, -1, nullptr, tray.name, "", 0);
}

GPaperHandlingDevice* standardInput() {
    auto* device = new GPaperHandlingDevice("Standard Input", GPaperHandlingDevice::kInputDevice, 0, 1, 0, 0, 0);
    auto* part = new GAttributeComposite(0);
    for (const Tray& tray : kStandardTrays)
        part->add(trayFor(tray));
    device->addPart(kFirstPart, part);
    return device;
}

GPaperHandlingDevice* optionalTray() {
    // Found by the printer-registry agent through the capacity it reports.
    auto* device = new GPaperHandlingDevice(kOptionalTray.name, GPaperHandlingDevice::kInputDevice, 1, 0, 3, 0, 0);
    auto* part = new GAttributeComposite(0);
    part->add(trayFor(kOptionalTray));
    device->addPart(kFirstPart, part);
    return device;
}

GPaperHandlingDevice* outputAccessory() {
    // Found by the printer-registry agent when a device model it reports
    // contains the name.
    auto* device = new GPaperHandlingDevice("Output Accessory", GPaperHandlingDevice::kOutputDevice, 1, 0, 1, 0, 0);
    auto* part = new GAttributeComposite(0);
    part->add(new GBin("Upper Bin", 1, 0, 0, 250, -1, 1, 0, 0));
    part->add(new GBin("Lower Bin", 2, 0, 0, 250, -1, 0, 0, 0));
    device->addPart(kFirstPart, part);
    return device;
}

/// An optional output accessory the rules know by its name, not installed:
/// the configuration exchange or the printer-registry agent installs it.
/// Its bins follow the two standard ones; the stapler's is 3, the booklet
/// maker's 4.
/// A mailbox keeps the mode it runs in (its part) in the device memory it
/// reports; the others have no part to choose.
GPaperHandlingDevice* finishingAccessory(const char* name, std::initializer_list<std::pair<SHORT, const char*>> bins,
                                         LONG partFromMemory = 0) {
    auto* device = new GPaperHandlingDevice(name, GPaperHandlingDevice::kOutputDevice, 1, 0, 1, partFromMemory, 0);
    auto* part = new GAttributeComposite(0);
    for (const auto& [binId, binName] : bins)
        part->add(new GBin(binName, binId, 0, 0, 250, -1, 0, 0, 0));
    device->addPart(kFirstPart, part);
    return device;
}

/// A scalable printer font of `mappingKey` in the Windows Latin set and
/// `sets`; `location` 2 is the printer disk, where a font goes by name.
GDeviceFontDescription residentFont(const char* family, const char* selection, LONG pitchFamily, LONG fixedPitch,
                                    std::vector<LONG> sets, WORD mappingKey, LONG location = 0) {
    constexpr WORD kNormalWeight = 400;
    constexpr LONG kScalable = 1;
    return GDeviceFontDescription(family, selection, sets.front(), sets, kNormalWeight, 0, pitchFamily, fixedPitch,
                                  kScalable, 0, mappingKey, location);
}

/// A font list's map from keys to texts.
MAssociationList* keyMap(std::initializer_list<std::pair<DWORD, std::string>> texts) {
    auto* map = new MAssociationList(0);
    for (const auto& [key, text] : texts)
        map->insert(
            new MPersistentAssociation(new GPersistableULong(key), new GStringAttribute(RWCString(text), 0), 0));
    return map;
}

/// First and last Unicode value of a run of codes a printer font prints.
struct CodeRange {
    WORD first;
    WORD last;
};

/// The code table of a character set as a font list hands it to text
/// output: the ranges laid out as a format-4 character map without its
/// format and language words (length in words, twice the segment count,
/// search range, entry selector, range shift, end codes, a pad word, start
/// codes), each word little-endian. A last segment ends at 0xFFFF, as in a
/// character map.
std::string codeTable(std::initializer_list<CodeRange> ranges) {
    std::vector<CodeRange> segments(ranges);
    segments.push_back({0xFFFF, 0xFFFF});
    const size_t count = segments.size();
    size_t power = 1;
    WORD selector = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    std::vector<WORD> words{0, static_cast<WORD>(2 * count), static_cast<WORD>(2 * power), selector,
                            static_cast<WORD>(2 * (count - power))};
    for (const CodeRange& segment : segments)
        words.push_back(segment.last);
    words.push_back(0);
    for (const CodeRange& segment : segments)
        words.push_back(segment.first);
    words[0] = static_cast<WORD>(words.size());
    std::string text;
    for (const WORD word : words) {
        text.push_back(static_cast<char>(word & 0xFF));
        text.push_back(static_cast<char>(word >> 8));
    }
    return text;
}

GResourceMappingList* paperMap(DWORD id) {
    auto* map = new GResourceMappingList(id);
    for (const Paper& paper : kPapers) {
        if (paper.offered)
            map->insert(new GResourceMapping(kPaperNameResource + static_cast<DWORD>(paper.mediaId),
                                             static_cast<WORD>(paper.mediaId), paper.mediaId, 0));
    }
    return map;
}

bool takesPaper(const GOptMediaComposite& list, SHORT mediaId) {
    for (DWORD i = 0; i < list.count(); ++i)
        if (list.entryAt(static_cast<LONG>(i)) == mediaId)
            return true;
    return false;
}

}  // namespace

GMediaPool* buildMediaPool(ModelLanguage language) {
    auto* pool = new GMediaPool(setting::mediaPool);
    // 180 degrees lets the sheet offer portrait pages printed head first.
    // The printer's own resolution comes first; the others follow for the
    // resolutions of list 206.
    for (const WORD resolution : {kResolution, WORD{1200}, WORD{300}}) {
        for (const LONG orientation : {0, 90, 180}) {
            for (const Paper& paper : kPapers)
                pool->add(mediaFor(paper, orientation, resolution, language));
        }
    }
    return pool;
}

GMarginPool* buildMarginPool() {
    constexpr LONG kMicrometresPerInch = 25400;
    constexpr LONG upright = kMicrometresPerInch / kStandardMarginDivisor;
    constexpr LONG turned = kMicrometresPerInch / kTurnedMarginDivisor;
    auto* pool = new GMarginPool(setting::marginPool);
    pool->addRecord({upright, 0, upright, 0, turned, 0, turned, 0, upright, 0, upright, 0, turned, 0, turned, 0});
    return pool;
}

MPersistent* buildTrayOrder() {
    auto* order = new GAttributeComposite(setting::trayOrderList);
    for (const Tray& tray : {kStandardTrays[0], kStandardTrays[1], kOptionalTray})
        order->add(new GValueAttribute(tray.trayId, 0));
    return order;
}

MPersistent* buildTrayPapers() {
    auto* lists = new GAttributeComposite(setting::trayPaperList);
    for (const Tray& tray : {kStandardTrays[0], kStandardTrays[1], kOptionalTray}) {
        auto* list = new GOptMediaComposite(tray.trayId, 0);
        for (const Paper& paper : kPapers) {
            if (paper.offered && paper.printedOn == 0)
                list->addEntry(paper.mediaId);
        }
        for (const Paper& paper : kPapers) {
            if (paper.printedOn != 0 && takesPaper(*list, paper.printedOn))
                list->addEntry(paper.mediaId);
        }
        lists->add(list);
    }
    return lists;
}

MPersistent* buildPaperHandlingPool() {
    auto* pool = new GAttributeComposite(setting::paperHandlingPool);
    pool->add(standardInput());
    pool->add(optionalTray());
    pool->add(outputAccessory());
    pool->add(finishingAccessory(accessory::kMailboxWithStapler,
                                 {{3, "Stapler Bin"}, {5, "Mailbox 2"}, {6, "Mailbox 3"}, {7, "Mailbox 4"}}, 1));
    pool->add(finishingAccessory(accessory::kBookletMaker, {{3, "Stacker Bin"}, {4, "Booklet Bin"}}));
    pool->add(finishingAccessory(accessory::kStacker, {{3, "Stacker"}}));
    return pool;
}

MPersistent* buildDuplexPapers() {
    auto* list = new GAttributeComposite(setting::duplexPaperList);
    for (const Paper& paper : kPapers) {
        if (paper.turns)
            list->add(new GValueAttribute(paper.mediaId, 0));
    }
    return list;
}

MPersistent* buildOfferedForms() {
    auto* list = new MAssociationList(setting::mediaSizeMap);
    for (const Paper& paper : kPapers) {
        if (paper.offered)
            addText(*list, paper.mediaId, paper.name);
    }
    return list;
}

MPersistent* buildPjlPaperNames() {
    auto* map = new MAssociationList(setting::mediaSizeMap);
    for (const Paper& paper : kPapers) {
        if (paper.pjlName)
            addText(*map, paper.mediaId, paper.pjlName);
    }
    return map;
}

MPersistent* buildPjlBinNames() {
    auto* map = new MAssociationList(setting::pjlBinMap);
    for (const auto& [bin, name] : kAccessoryBins)
        addText(*map, bin, name);
    return map;
}

namespace {

constexpr LONG kModern = 0x30;
constexpr LONG kRoman = 0x10;
constexpr LONG kSwiss = 0x20;
constexpr LONG kSymbolSet = 3;
constexpr LONG kAnsi = 4;

/// The standard PostScript fonts, each standing in for the faces its
/// family list names; the writer re-encodes them for Windows Latin text.
GDeviceFontList* postScriptFonts() {
    auto* fonts = new GDeviceFontList(setting::postScriptFontList);
    fonts->addFont(residentFont("Courier,Courier New,", "Courier", kModern, 1, {kAnsi}, 1));
    fonts->addFont(residentFont("Times,Times New Roman,Times-Roman,", "Times-Roman", kRoman, 0, {kAnsi}, 2));
    fonts->addFont(residentFont("Helvetica,Arial,", "Helvetica", kSwiss, 0, {kAnsi}, 3));
    fonts->addFont(residentFont("Symbol,", "Symbol", kRoman, 0, {kSymbolSet}, 4));
    fonts->setShortKeyMap(keyMap({{1, "Courier"}, {2, "Times-Roman"}, {3, "Helvetica"}, {4, "Symbol"}}));
    fonts->setLongKeyMap(keyMap({{kAnsi, codeTable({{0x20, 0x7E}, {0xA0, 0xFF}})}}));
    return fonts;
}

}  // namespace

MPersistent* buildResidentFonts(ModelLanguage language) {
    if (language == ModelLanguage::kPostScript) {
        auto* lists = new GDeviceFontListComposite;
        lists->add(postScriptFonts());
        return lists;
    }
    constexpr LONG kRoman = 0x10;
    constexpr LONG kSwiss = 0x20;
    constexpr LONG kSymbolSet = 3;
    constexpr LONG kAnsi = 4;
    // PCL 5e selects a font with escapes; PCL XL by the name the printer
    // lists it under (16 bytes, padded with blanks), which SetFont sends.
    const bool xl = language == ModelLanguage::kPclxl;
    const char* courier = xl ? "Courier         " : "\x1B(s0p#PITCHh0s0b4099T";
    const char* times = xl ? "CG Times        " : "\x1B(s1p#HEIGHTv0s0b4101T";
    const char* univers = xl ? "Univers         " : "\x1B(s1p#HEIGHTv0s0b4148T";
    auto* fonts = new GDeviceFontList(setting::residentFontList);
    fonts->addFont(residentFont("Courier", courier, kModern, 1, {kAnsi, kSymbolSet}, 1));
    fonts->addFont(residentFont("CG Times", times, kRoman, 0, {kAnsi}, 2));
    fonts->addFont(residentFont("Univers", univers, kSwiss, 0, {kAnsi}, 3));
    fonts->addFont(residentFont("Garamond", "Garamond Antiqua", kRoman, 0, {kAnsi}, 4,
                                GDeviceFontDescription::kPrinterDisk));
    // The names the writers give a font by its mapping key, and the code
    // table of the fonts' own character set, which tells text output the
    // characters a printer font can take over from an engine font. The
    // fonts print Windows Latin text as Latin-1 only: the set's other
    // characters (0x80 to 0x9F of code page 1252) go as the engine font's
    // own outlines rather than trust every printer's symbol set with them.
    fonts->setShortKeyMap(keyMap({{1, "Courier"}, {2, "CG Times"}, {3, "Univers"}, {4, "Garamond Antiqua"}}));
    fonts->setLongKeyMap(keyMap({{kAnsi, codeTable({{0x20, 0x7E}, {0xA0, 0xFF}})}}));
    auto* lists = new GDeviceFontListComposite;
    lists->add(fonts);
    return lists;
}

GResourceMappingList* buildFormIndexMap() {
    return paperMap(setting::formIndexMap);
}

GResourceMappingList* buildFormList() {
    return paperMap(setting::formList);
}

GResourceMappingList* buildTrayMap() {
    auto* map = new GResourceMappingList(setting::windowsTrayMap);
    for (const Tray& tray : {kStandardTrays[0], kStandardTrays[1], kOptionalTray})
        map->insert(new GResourceMapping(kTrayNameResource + static_cast<DWORD>(tray.trayId), tray.sourceCode,
                                         tray.trayId, 0));
    return map;
}

/*
 * Turns a document's settings into the PJL lines that open its job, plus the extension lines that
 * the footer shares. Each item reads its setting from the document state, or from the stage's or
 * the printer's configuration, picks a keyword and appends through line(), which drops what
 * isPjlLine rejects. The two public halves both start fText afresh and move it out, and the caller
 * joins them. The clock is read once, in the constructor, so the accounting stamp and the date
 * settings agree. A few items also write back to the settings they read.
 */
#include "pjl/pjl_header.h"

#include "framework/device/media.h"
#include "framework/device/paper_handling_device.h"
#include "framework/services/os_factory.h"
#include "framework/settings/association.h"
#include "framework/settings/configuration.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "pipeline/document_commands.h"
#include "pipeline/peripheral.h"
#include "pipeline/printer.h"
#include "pipeline/render_device.h"
#include "pjl/pjl.h"
#include "pjl/pjl_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// Media ids from 16384 to 17383, both included, are custom: paper() swaps such an id for the
// device's platform code before it looks up the name.
constexpr SHORT kFirstCustomMedia = 16384;
constexpr SHORT kLastCustomMedia = 17383;

// A number may be stored as a value or as a range attribute. Null and other types give nothing,
// which callers can tell from a stored 0.
std::optional<LONG> numberOf(const MPersistent* found) {
    if (!found)
        return std::nullopt;
    if (found->isKindOf(GValueAttribute::kClassNumber))
        return static_cast<const GValueAttribute*>(found)->value();
    if (found->isKindOf(GRangeAttribute::kClassNumber))
        return static_cast<const GRangeAttribute*>(found)->value();
    return std::nullopt;
}

std::optional<LONG> numberIn(const MPersistent* set, DWORD id) {
    return set ? numberOf(set->findById(id)) : std::nullopt;
}

// Narrower than numberOf, since callers change the attribute through the returned pointer.
GValueAttribute* pjlHeaderValueIn(const MPersistent* set, DWORD id) {
    MPersistent* found = set ? set->findById(id) : nullptr;
    return found && found->isKindOf(GValueAttribute::kClassNumber) ? static_cast<GValueAttribute*>(found) : nullptr;
}

std::optional<std::string> pjlHeaderTextOf(const MPersistent* found) {
    if (!found || !found->isKindOf(GStringAttribute::kClassNumber))
        return std::nullopt;
    // Built from pointer and length, so a zero byte inside the value does not cut the text short.
    const RWCString& value = static_cast<const GStringAttribute*>(found)->value();
    return std::string(value.data(), value.length());
}

// Nothing inside is escaped, which is why stored text goes through safeText or isPjlText before it
// gets here.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

GOSVersion currentOsVersion() {
    GOSFactory* services = GOSFactory::instance();
    return services ? services->osVersion() : GOSVersion{};
}

std::string_view platformName(const GOSVersion& version) {
    switch (version.platformCode) {
    case 0: return " (n/a);";
    case 1: return "DOS;";
    case 2:
    case 4: return "Win3x;";
    case 3: return "WFW;";
    // The high word of the build decides: 0x7FFFF is the largest build with a high word of 7, so
    // 0x80000 is the first to give WinMe.
    case 5: return version.build > 0x7FFFF ? "WinMe;" : "Win9x;";
    case 9: return "WinNT;";
    case 10: return "WinNTAS;";
    case 11: return "WinNT Kernel;";
    case 12: return "OS2;";
    case 13: return "Win2k;";
    default: return "(n/a);";
    }
}

std::string pjlHeaderDecimal(LONG value) {
    return std::to_string(value);
}

// At least two lower-case digits: 4 gives "04", 11 gives "0b" and 32 gives "20".
std::string pjlHeaderHex(unsigned value) {
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%02x", value);
    return buffer.data();
}

// Pads to two digits, so 7 becomes "07"; a longer number is not cut.
std::string twoDigits(int value) {
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%2.2d", value);
    return buffer.data();
}

/// The value names of a setting indexed from `first`; nothing outside.
template <size_t N>
std::optional<std::string_view> named(LONG value, LONG first, const std::array<std::string_view, N>& names) {
    // With `first` -1 and three names, -1 picks index 0 and 1 picks index 2, while 2 is outside
    // and gives nothing.
    if (value < first || value - first >= static_cast<LONG>(N))
        return std::nullopt;
    return names[static_cast<size_t>(value - first)];
}

void pjlHeaderReplaceFirst(std::string& text, std::string_view placeholder, const std::string& value) {
    if (const size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string pjlExtensionLines(const MPersistent* document) {
    std::string lines;
    MPersistent* list = document ? document->findById(setting::extensionJobLines) : nullptr;
    if (!list)
        return lines;
    auto items = list->createIterator();
    while (items->advance()) {
        const auto extension = pjlHeaderTextOf(items->current());
        // An item that is no string or no sound PJL line is skipped by itself, and the others
        // still go out; rawLines, in contrast, gives up its whole block.
        if (extension && isPjlLine(*extension)) {
            lines += *extension;
            lines += kLineEnd;
        }
    }
    return lines;
}

GPjlHeader::GPjlHeader(GPJL& stage, GDocumentStart& start)
    : fStage(stage), fStart(start), fDocument(stage.attributesFor(setting::documentState)) {
    // Without a working clock fClock stays empty, and both the JobAcct4 stamp and the date
    // settings are left out.
    Clock clock;
    GDateTime adjusted;
    GOSFactory* services = GOSFactory::instance();
    if (services && services->currentTime(clock.local, adjusted, clock.offsetMinutes))
        fClock = clock;
}

// ---- lines ----

void GPjlHeader::line(std::string_view text) {
    // A rejected line is dropped silently, so one bad value costs its own line and not the header.
    if (!isPjlLine(text))
        return;
    fText += text;
    fText += kLineEnd;
}

void GPjlHeader::setting(std::string_view text) {
    line("@PJL SET " + std::string(text));
}

void GPjlHeader::quotedSetting(std::string_view key, std::string_view value) {
    setting(std::string(key) + quoted(value));
}

void GPjlHeader::comment(std::string_view text) {
    line("@PJL COMMENT " + quoted(text));
}

void GPjlHeader::jobAttribute(std::string_view text) {
    line("@PJL SET JOBATTR=" + quoted(text));
}

// ---- reading the settings ----

std::optional<LONG> GPjlHeader::number(DWORD id) const {
    return numberIn(fDocument, id);
}

std::optional<std::string> GPjlHeader::text(DWORD id) const {
    return pjlHeaderTextOf(fDocument->findById(id));
}

std::string GPjlHeader::safeText(DWORD id) const {
    // Rejected text turns into an empty value. Callers that test text() for presence therefore
    // still send their line, with nothing in the value.
    std::string value = text(id).value_or("");
    return isPjlText(value) ? value : std::string();
}

void GPjlHeader::clearValue(DWORD id) {
    // Writes into the document state itself, so later readers see the 0 too. A missing setting is
    // not created.
    if (GValueAttribute* value = pjlHeaderValueIn(fDocument, id))
        value->setValue(0);
}

std::optional<std::string> GPjlHeader::mapText(DWORD mapId, LONG key) const {
    MPersistent* found = fStage.configurationObject(mapId);
    if (!found || !found->isKindOf(MAssociationList::kClassNumber))
        return std::nullopt;
    // The map is searched with a temporary attribute that holds the key; the key is narrowed to
    // SHORT, so it has to lie in that range.
    const GValueAttribute probe(static_cast<SHORT>(key), 0);
    return pjlHeaderTextOf(static_cast<MAssociationList*>(found)->findValue(&probe));
}

// ---- the header ----

std::string GPjlHeader::openingLines() {
    // Goes in without a line end, because PJL expects the first @PJL directly behind the exit.
    fText = std::string(kUniversalExit);
    line("@PJL JOB NAME=" + quoted(fStage.jobName()));
    identification();
    accounting();
    panelMessage();
    copiesAndRawLines();
    duplex();
    // A document that carries the manual-duplex setting asks the printer to print on the back side.
    if (fDocument->findById(setting::manualDuplexAllowed))
        setting(number(setting::manualDuplexAllowed).value_or(0) != 0 ? "PRINTONBACKSIDE=ON" : "PRINTONBACKSIDE=OFF");
    if (fDocument->findById(setting::usageLine))
        usage();
    printQuality();
    // dateAndTime dereferences this text unchecked, so the test has to stay in front of the call.
    if (text(setting::pjlDateTime))
        dateAndTime();
    machineSettings();
    // A true answer means that outputBin has written the processing lines for the bin itself;
    // finishing would add a second, differently worded set.
    if (!outputBin())
        finishing();
    pageProtection();
    paper();
    mediaType();
    trayTemperature();
    jobRetention();
    resolution();
    edgeToEdge();
    // fText is a member, so a plain return would copy it. The moved-from string is assigned anew
    // before its next use.
    return std::move(fText);
}

std::string GPjlHeader::closingLines() {
    fText = pjlExtensionLines(fDocument);
    const std::string language =
        pjlHeaderTextOf(fStage.workingAttributes()->findById(setting::stageName)).value_or("");
    // Has to be the last line of the header: what follows it on the channel is read as data in
    // that language.
    line("@PJL ENTER LANGUAGE=" + language);
    return std::move(fText);
}

// ---- the items ----

void GPjlHeader::identification() {
    if (text(setting::headerModelName))
        comment(safeText(setting::headerModelName));
    // The document's own text replaces the generated one even when it fails the check; the comment
    // is then empty.
    comment(text(setting::accountingOsInfo) ? safeText(setting::accountingOsInfo) : osInformation());
    if (text(setting::accountingApplicationInfo))
        comment(safeText(setting::accountingApplicationInfo));
    if (text(setting::accountingUserName))
        comment("Username: " + safeText(setting::accountingUserName));
}

void GPjlHeader::accounting() {
    if (text(setting::accountingUserName))
        jobAttribute("JobAcct1=" + safeText(setting::accountingUserName));
    if (text(setting::accountingComputerName))
        jobAttribute("JobAcct2=" + safeText(setting::accountingComputerName));
    if (text(setting::accountingDomainName))
        jobAttribute("JobAcct3=" + safeText(setting::accountingDomainName));
    if (!fClock)
        return;
    const GDateTime& t = fClock->local;
    std::array<char, 48> stamp{};
    // Fourteen digits for a four-digit year: the year, then month, day, hour, minute and second
    // with two each, so hour 7 is sent as 07.
    std::snprintf(stamp.data(), stamp.size(), "%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    jobAttribute(std::string("JobAcct4=") + stamp.data());
}

void GPjlHeader::panelMessage() {
    if (!text(setting::panelMessage))
        return;
    // A missing kind counts as 0 and gives the ready message.
    const bool operatorMessage = number(setting::panelMessageKind).value_or(0) != 0;
    line(std::string(operatorMessage ? "@PJL OPMSG DISPLAY = " : "@PJL RDYMSG DISPLAY = ") +
         quoted(safeText(setting::panelMessage)));
}

void GPjlHeader::copiesAndRawLines() {
    // Sent from two copies upwards; 1, 0 and negative counts give no line.
    if (const auto copies = number(setting::printerCopies); copies && *copies > 1)
        setting("QTY=" + pjlHeaderDecimal(*copies));
    if (const auto raw = text(setting::extraPjlText); raw && !raw->empty())
        rawLines(*raw);
    // The position is the setting's value: 0 is OFF, 4 is ON, and 5 or a negative value sends
    // nothing.
    static constexpr std::array<std::string_view, 5> kCrispel = {"OFF", "LIGHT", "MEDIUM", "DARK", "ON"};
    if (const auto crispel = number(setting::crispel)) {
        if (const auto name = named(*crispel, 0, kCrispel))
            setting("CRISPEL=" + std::string(*name));
    }
}

// The settings may hold PJL lines of their own, ended or not; they go out
// only when every one of them is a sound PJL line, since a broken one would
// swallow the lines after it.
void GPjlHeader::rawLines(std::string_view raw) {
    // Collected apart from fText, so that the early return below leaves no half of the block
    // behind. "A\r\nB" becomes two lines, each with the standard line end; a final '\n' adds no
    // empty line, since start then equals the size.
    std::string block;
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\n', start);
        if (end == std::string_view::npos)
            end = raw.size();
        std::string_view one = raw.substr(start, end - start);
        if (one.ends_with('\r'))
            one.remove_suffix(1);
        if (!isPjlLine(one))
            return;
        block += one;
        block += kLineEnd;
        start = end + 1;
    }
    fText += block;
}

void GPjlHeader::duplex() {
    const auto sides = number(setting::duplex);
    // Stays 0 without a render device or without the entry, and then a document that has a duplex
    // setting gets DUPLEX=OFF.
    LONG unit = 0;
    if (GRenderDevice* device = fStart.renderDevice()) {
        const GConfiguration* printer = device->configuration();
        unit = numberIn(printer, setting::duplexUnitAvailable).value_or(0);
        // The flag lives in the printer's configuration and outlasts this header. It is tested
        // before it is set: a flag of 0 sends no line this time, but lets the next header for the
        // same printer send one, as long as nothing resets it.
        if (GValueAttribute* manual = pjlHeaderValueIn(printer, setting::manualDuplexHeaderFlag)) {
            if (manual->value() == 1 && numberIn(printer, setting::manualDuplexAllowed).value_or(0) != 0 &&
                sides.value_or(0) != 0)
                setting("MANUALDUPLEX=ON");
            manual->setValue(1);
        }
    }
    if (!sides)
        return;
    // Sides 2 with a unit gives DUPLEX=ON and LONGEDGE, and without a unit DUPLEX=OFF alone. With
    // a unit, values other than 0, 1 and 2 send neither line.
    if (unit == 0 || *sides == 0) {
        setting("DUPLEX=OFF");
    } else if (*sides == 1) {
        setting("DUPLEX=ON");
        setting("BINDING=SHORTEDGE");
    } else if (*sides == 2) {
        setting("DUPLEX=ON");
        setting("BINDING=LONGEDGE");
    }
}

// No model of ours carries a usage code, so the first field is always "="
// alone.
void GPjlHeader::usage() {
    // A missing text gives an empty field, so the commas of the usage line keep their places.
    const auto checksum = [this](DWORD id) {
        const auto value = text(id);
        return value ? pjlHeaderHex(pjlChecksum(*value)) : std::string();
    };
    // The flags add up: a scaled job with two pages per sheet, printed on both sides, has 1 + 2 +
    // 8 = 11 and sends "0b".
    unsigned flags = 0;
    if (number(setting::scalingPercent).value_or(0) != 0 || number(setting::fitToPaper).value_or(0) != 0)
        flags |= 1;
    if (const auto pages = number(setting::pagesPerSheet); pages && *pages != 1)
        flags |= 2;
    if (number(setting::duplex).value_or(0) != 0)
        flags |= 8;
    std::string port;
    if (const GRenderDevice* device = fStart.renderDevice()) {
        const std::u16string name = device->portName();
        // FILE is tested before LPT1, and a name with neither counts as 2: "LPT1:" gives 01 and
        // "LPT2:" gives 02. Without a device the field stays empty.
        port = name.find(u"FILE") != std::u16string::npos   ? pjlHeaderHex(4)
               : name.find(u"LPT1") != std::u16string::npos ? pjlHeaderHex(1)
                                                            : pjlHeaderHex(2);
    }
    line("@PJL USAGE=," + checksum(setting::accountingComputerName) + "," +
         checksum(setting::accountingProgramFile) + "," + pjlHeaderHex(flags) + "," + usagePlatform() + "," + port);
}

std::string GPjlHeader::usagePlatform() const {
    // The platform code is turned into a single-bit number and sent in hex: code 8 gives 16, sent
    // as "10". Codes without a case, such as 10 and 12, send "(n/a)".
    switch (currentOsVersion().platformCode) {
    case 5:
    case 7: return pjlHeaderHex(2);
    case 6: return pjlHeaderHex(1);
    case 8: return pjlHeaderHex(16);
    case 9:
    case 11: return pjlHeaderHex(4);
    case 13: return pjlHeaderHex(8);
    case 14: return pjlHeaderHex(32);
    default: return "(n/a)";
    }
}

void GPjlHeader::printQuality() {
    static constexpr std::array<std::string_view, 3> kQuality = {"DRAFT", "NORMAL", "BEST"};
    if (const auto quality = number(setting::printQuality)) {
        // The names start at -1, so 0 is NORMAL and 1 is BEST.
        if (const auto name = named(*quality, -1, kQuality))
            setting("PRINTQUALITY=" + std::string(*name));
    }
}

// The assignments go out from the last one backwards. Without a clock
// there is nothing to fill the placeholders with, so none goes out.
void GPjlHeader::dateAndTime() {
    if (!fClock)
        return;
    const GDateTime& t = fClock->local;
    // The sign is written apart, so hours and minutes are taken from the absolute value: -330
    // gives 5 and 30, and thus "-05:30".
    const int offset = std::abs(static_cast<int>(fClock->offsetMinutes));
    const std::string zone = (fClock->offsetMinutes > 0 ? "+" : "-") + twoDigits(offset / 60) + ":" +
                             twoDigits(offset % 60);
    std::array<char, 16> year{};
    std::snprintf(year.data(), year.size(), "%4.4d", t.year);
    std::string assignments = *text(setting::pjlDateTime);
    // Each pass cuts off the part behind the last '@'. At 07:05, "@A=#H@B=#MN" sends B=05 first,
    // is shortened to "@A=#H" and then sends A=07. Text in front of the first '@' is not sent, and
    // each placeholder is filled once per assignment.
    for (size_t at = assignments.rfind('@'); at != std::string::npos; at = assignments.rfind('@')) {
        std::string assignment = assignments.substr(at + 1);
        assignments.resize(at);
        pjlHeaderReplaceFirst(assignment, "#D", twoDigits(t.day));
        pjlHeaderReplaceFirst(assignment, "#MO", twoDigits(t.month));
        pjlHeaderReplaceFirst(assignment, "#Y", year.data());
        pjlHeaderReplaceFirst(assignment, "#H", twoDigits(t.hour));
        pjlHeaderReplaceFirst(assignment, "#MN", twoDigits(t.minute));
        pjlHeaderReplaceFirst(assignment, "#S", twoDigits(t.second));
        pjlHeaderReplaceFirst(assignment, "#G", zone);
        if (!assignment.empty())
            setting(assignment);
    }
}

void GPjlHeader::machineSettings() {
    if (const auto cleaning = number(setting::printerCleaning))
        setting(*cleaning != 0 ? "CLEANING=ON" : "CLEANING=OFF");
    // An empty optional is unequal to any number, so comparing it directly also covers a missing
    // setting, here and in the tests below.
    if (number(setting::saverix) == 1)
        setting("SAVERIX=ON");
    if (const auto turbo = number(setting::turboMode); turbo == 0 || turbo == 1)
        setting(*turbo == 0 ? "TURBOMODE=OFF" : "TURBOMODE=ON");
    if (number(setting::planesInUse) == 1 && number(setting::colorMode) == 1)
        setting("PLANESINUSE=1");
}

void GPjlHeader::processing(std::string_view value) {
    quotedSetting("PROCESSINGTYPE=", value);
    quotedSetting("PROCESSINGOPTION=", value);
}

bool GPjlHeader::outputBin() {
    // The answer tells openingLines whether to skip finishing: true for bins 9 to 15, false for a
    // missing setting and for other bins, even when an OUTBIN line went out.
    const auto bin = number(setting::outputBin);
    if (!bin)
        return false;
    const LONG v = *bin;
    if (v >= 9 && v <= 12) {
        // Bin 10 goes to the second optional bin; 9, 11 and 12 share the first, and 11 and 12 add
        // the face direction.
        setting(v == 10 ? "OUTBIN=OPTIONALOUTBIN2" : "OUTBIN=OPTIONALOUTBIN1");
        if (v == 11)
            processing("FACE_UP");
        else if (v == 12)
            processing("FACE_DOWN");
        if (number(setting::bookletMaker) == 1)
            processing("BOOKLET_MAKER");
        else
            clearValue(setting::bookletMaker);
        // Comes after the face and booklet lines on purpose: PJL keeps the last SET of a variable,
        // so stapling replaces the type sent above.
        if (number(setting::staple).value_or(0) != 0) {
            quotedSetting("PROCESSINGTYPE=", "STAPLING");
            const auto option = number(setting::stapleOption);
            // Staple options 8 and 9 belong to this group of bins; the table in finishing covers 0
            // to 6. Another option sends the type without an option.
            if (option == 8)
                quotedSetting("PROCESSINGOPTION=", "ONE_STAPLE");
            else if (option == 9)
                quotedSetting("PROCESSINGOPTION=", "TWO_STAPLES");
        }
        setting("PROCESSINGBOUNDARY=RPLC");
        return true;
    }
    if (v == 13 || v == 14) {
        setting("OUTBIN=OPTIONALOUTBIN1");
        quotedSetting("PROCESSINGTYPE=", "STAPLING");
        quotedSetting("PROCESSINGOPTION=", v == 13 ? "NONE" : "ONE_STAPLE");
        setting("PROCESSINGBOUNDARY=RPLC");
        return true;
    }
    if (v == 15) {
        setting("OUTBIN=OPTIONALOUTBIN1");
        quotedSetting("PROCESSINGTYPE=", "NONE");
        return true;
    }
    if (const std::string name = binName(v); !name.empty())
        setting("OUTBIN=" + name);
    return false;
}

// A bin without a name (no map entry, or a number no bin has) gets no line:
// "OUTBIN=" alone, or a bin number below 1, is no setting a printer knows.
std::string GPjlHeader::binName(LONG bin) const {
    switch (bin) {
    case 1: return "UPPER";
    case 2: return outputDevicePartIs2(false) ? "OPTIONALOUTBIN1" : "LOWER";
    case 3: return outputDevicePartIs2(true) ? "OPTIONALOUTBIN7" : "OPTIONALOUTBIN2";
    case 4: return "OPTIONALOUTBIN2";
    case 5: return "HCO-D";
    case 6: return "HCO-U";
    default: break;
    }
    // These bins take their name from the map alone; without an entry they do not fall through to
    // the numbered form below.
    if (bin >= 30 && bin <= 59)
        return mapText(setting::pjlBinMap, bin).value_or("");
    // Bin 16 gives OPTIONALOUTBIN2 and bin 29 gives OPTIONALOUTBIN15. Bins 7 and 8 get no name,
    // and outputBin has dealt with 9 to 15 before it asks.
    return bin > 15 ? "OPTIONALOUTBIN" + pjlHeaderDecimal(bin - 14) : std::string();
}

// The optional output devices are the active optional ones of type output
// in the bin pool. `lastOnly`: whether the last of them (2 when there is
// none) has current part 2; otherwise whether any of them has.
bool GPjlHeader::outputDevicePartIs2(bool lastOnly) const {
    // Kept in pool order, because `lastOnly` looks at the last one.
    std::vector<SHORT> parts;
    if (MPersistent* pool = fStage.configurationObject(setting::paperHandlingPool)) {
        auto devices = pool->createIterator();
        while (devices->advance()) {
            MPersistent* item = devices->current();
            if (!item->isKindOf(GPaperHandlingDevice::kClassNumber))
                continue;
            const auto* device = static_cast<const GPaperHandlingDevice*>(item);
            if (device->isOptional() && device->isActive() &&
                device->deviceType() == GPaperHandlingDevice::kOutputDevice)
                parts.push_back(device->currentPartId());
        }
    }
    // With no such device bin 3 becomes OPTIONALOUTBIN7, while the search below finds nothing and
    // leaves bin 2 as LOWER.
    if (lastOnly)
        return parts.empty() || parts.back() == 2;
    return std::find(parts.begin(), parts.end(), 2) != parts.end();
}

void GPjlHeader::finishing() {
    static constexpr std::array<std::string_view, 7> kStapleOptions = {"DEFAULT", "ONE", "ONEANGLED", "TWO",
                                                                       "THREE",   "SIX", "CUSTOM"};
    if (const auto staple = number(setting::staple)) {
        const auto option = number(setting::stapleOption);
        if (*staple != 0) {
            setting("FINISH=STAPLE");
            // Option 2 adds STAPLEOPTION=ONEANGLED. A missing option, or one outside 0 to 6,
            // leaves FINISH=STAPLE on its own.
            if (const auto name = option ? named(*option, 0, kStapleOptions) : std::nullopt)
                setting("STAPLEOPTION=" + std::string(*name));
        } else {
            setting("FINISH=NONE");
            // With stapling off, option 7 or a missing option suppresses this line.
            if (option && *option != 7)
                setting("STAPLEOPTION=NONE");
        }
    }
    // Follows the staple lines, so a FINISH sent here comes after theirs and is the one that
    // counts.
    const auto binder = number(setting::binderChoice);
    if (binder == 1) {
        setting("FINISH=ON");
        setting("FINISHERTYPE=THERMALBINDER");
        setting("FINISHEROPTION=REGULARBIND");
    } else if (binder == 3) {
        setting("FINISH=NONE");
        // The choice is reset in the document state, so a later header read from the same state
        // sends no binder lines.
        clearValue(setting::binderChoice);
    }
}

void GPjlHeader::pageProtection() {
    static constexpr std::array<std::string_view, 6> kProtection = {"ON", "AUTO", "OFF", "LETTER", "LEGAL", "A4"};
    const auto protect = number(setting::compactel);
    if (!protect || *protect < 0)
        return;
    // Values past the table fall back to AUTO: 3 is LETTER, but 6 and above send AUTO.
    setting("PAGEPROTECT=" + std::string(named(*protect, 0, kProtection).value_or("AUTO")));
}

void GPjlHeader::paper() {
    const GMedia* media = asMedia(fDocument->findById(setting::media));
    if (!media)
        return;
    LONG id = media->mediaId();
    // A custom size has no map entry under its own id, so the device's platform code serves as the
    // key; without a device no PAPER line goes out.
    if (id >= kFirstCustomMedia && id <= kLastCustomMedia) {
        GRenderDevice* device = fStart.renderDevice();
        if (!device)
            return;
        id = device->platformCode();
    }
    if (const auto name = mapText(setting::mediaSizeMap, id); name && !name->empty())
        setting("PAPER=" + *name);
}

// The printer takes the type as a word of letters and digits in capitals
// ("Card Stock" is CARDSTOCK); a name that leaves no such word, or begins
// with a digit, is not sent.
void GPjlHeader::mediaType() {
    const GMedia* media = asMedia(fDocument->findById(setting::media));
    if (!media)
        return;
    std::string word;
    // The ranges are compared by hand, so the result does not depend on the locale; other
    // characters, accented letters included, drop out. "3-Hole Punch" becomes 3HOLEPUNCH and is
    // then refused for its first digit.
    for (const char c : std::string_view(media->mediaType().data(), media->mediaType().length())) {
        if (c >= 'a' && c <= 'z')
            word += static_cast<char>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            word += c;
    }
    if (!word.empty() && (word.front() < '0' || word.front() > '9'))
        setting("MEDIATYPE=" + word);
}

void GPjlHeader::trayTemperature() {
    // Two lookups work together: the media code gives the temperature to send, and the paper
    // source gives the names of the variables that receive it.
    const auto temperature = number(setting::mediaTypeCode);
    const auto value = temperature ? mapText(setting::mediaCodeMap, *temperature) : std::nullopt;
    if (!value || value->empty())
        return;
    const auto key = number(setting::firstPageSourceChoice);
    const auto variables = key ? mapText(setting::trayTemperatureVariablesMap, *key) : std::nullopt;
    // Without a source, or without a map entry for it, the temperature goes to tray 1.
    if (!variables) {
        setting("TRAY1TEMP=" + *value);
        return;
    }
    std::string list = *variables;
    // Works from the last name backwards: "A,B" with value 5 sends B=5, is cut to "A" and sends
    // A=5. Empty names, as between two commas, are passed over.
    for (;;) {
        const size_t comma = list.rfind(',');
        const std::string name = list.substr(comma == std::string::npos ? 0 : comma + 1);
        if (!name.empty())
            setting(name + "=" + *value);
        if (comma == std::string::npos)
            break;
        list.resize(comma);
    }
}

// The job name and hold key go into quoted values, so they are checked like
// every other text; the user name too, whatever code set the names use.
void GPjlHeader::jobRetention() {
    const auto hold = number(setting::jobRetentionMode);
    // A missing or negative mode sends nothing at all, whereas 0 reaches the default case and
    // sends HOLD=OFF.
    if (!hold || *hold < 0)
        return;
    // Has to go out ahead of the names whose encoding it announces.
    if (number(setting::unicodeNames).value_or(0) != 0 && *hold != 0)
        setting("STRINGCODESET=UTF8");
    std::string user = text(setting::holdUserName).value_or("");
    // The user name falls back to "?", while a job name or key that fails its check is sent empty.
    if (user.empty() || !isPjlText(user))
        user = "?";
    const auto userAndJob = [&] {
        quotedSetting("USERNAME=", user);
        quotedSetting("JOBNAME=", safeText(setting::holdJobName));
    };
    const auto key = [&] { quotedSetting("HOLDKEY=", safeText(setting::holdKey)); };
    switch (*hold) {
    case 1:
        setting("HOLD=ON");
        setting("HOLDTYPE=PUBLIC");
        userAndJob();
        break;
    case 2:
        setting("HOLD=PROOF");
        userAndJob();
        break;
    case 3:
        setting("HOLD=STORE");
        // A stored job is private, with its key, when the hold type is not 0; otherwise it goes
        // out without a HOLDTYPE line.
        if (number(setting::holdType).value_or(0) != 0) {
            setting("HOLDTYPE=PRIVATE");
            key();
        }
        userAndJob();
        break;
    case 4:
        setting("HOLD=ON");
        setting("HOLDTYPE=PRIVATE");
        key();
        userAndJob();
        break;
    default: setting("HOLD=OFF"); break;
    }
}

void GPjlHeader::resolution() {
    // Acts on the stage and not on the text: media collected up to here are forgotten.
    fStage.forgetMedia();
    const MPersistent* set = fDocument->findById(setting::resolutionGroup);
    // numberIn accepts a null set, so a document without a resolution group gets 600 dots and 1
    // bit.
    const LONG dots = numberIn(set, setting::xResolution).value_or(600);
    const LONG bits = numberIn(set, setting::bitsPerPixel).value_or(1);
    setting("RESOLUTION=" + pjlHeaderDecimal(dots));
    bool sendBits = false;
    // One entry with 2 bits per pixel in the resolution list is enough to have the depth sent,
    // whatever the depth of this job.
    if (MPersistent* entries = fStage.configurationObject(setting::resolutionList)) {
        auto items = entries->createIterator();
        while (!sendBits && items->advance())
            sendBits = numberIn(items->current(), setting::bitsPerPixel) == 2;
    }
    // For 1-bit jobs the choice is a mask: 1 stands for 300 dots, 2 for 600 and 3 for both. A
    // choice of 2 sends BITSPERPIXEL=1 at 600 dots, but by itself nothing at 300.
    if (const auto choice = number(setting::bitsPerPixelChoice); choice && bits == 1)
        sendBits = sendBits || ((*choice & 1) && dots == 300) || ((*choice & 2) && dots == 600);
    if (sendBits)
        setting("BITSPERPIXEL=" + pjlHeaderDecimal(bits));
}

void GPjlHeader::edgeToEdge() {
    // A missing or negative value sends no line, so the printer keeps its own setting.
    if (const auto edge = number(setting::edgeToEdge); edge && *edge >= 0)
        setting(*edge == 0 ? "EDGETOEDGE=NO" : "EDGETOEDGE=YES");
}

// "OS Info:" with the platform's name, the version and the build, each
// number in decimal.
std::string GPjlHeader::osInformation() const {
    const GOSVersion version = currentOsVersion();
    const auto number = [](DWORD n) { return std::to_string(n); };
    // Version and build both pack two numbers into their high and low words: version 0x00030002
    // reads 3.2 and build 0x00010004 reads 1.4. The platform name brings its own semicolon.
    return "OS Info:" + std::string(platformName(version)) + number(version.version >> 16) + "." +
           number(version.version & 0xFFFF) + ";" + number(version.build >> 16) + "." + number(version.build & 0xFFFF) +
           ";";
}

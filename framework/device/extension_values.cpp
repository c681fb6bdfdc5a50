/*
 * Answers an extension's numbered queries about the current job, the document settings and the
 * installed options with 16-bit values. `queryValue` checks the type number, builds a `Lookup`
 * over the caller's context and passes the type to a reader for the writer kind, an installed
 * option or a value that needs a job command. `Lookup` chooses between the command's bundle and
 * the document settings by the current command and the type's scope. The raw setting then goes
 * through a code table or an offset where the type has one. A missing item without a fallback
 * travels as an empty optional and ends as the unavailable status.
 */
#include "framework/device/extension_values.h"

#include "framework/core/persistent.h"
#include "framework/device/extension_commands.h"
#include "framework/device/extension_context.h"
#include "framework/device/extension_interface.h"
#include "framework/device/extension_lists.h"
#include "framework/device/media.h"
#include "framework/settings/setting_ids.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

using extension::itemOf;
using extension::textOf;
using extension::valueOf;
using extension::writerKindOf;

namespace {

// The job commands by class number: the folder cannot include them.
constexpr RWClassID kDocumentStart = 705;
constexpr RWClassID kPageStart = 709;
constexpr RWClassID kPageEnd = 710;

constexpr WORD kAvailable = 0;
constexpr WORD kUnknownType = 3;


using Value = std::optional<SHORT>;

/// Where a type's settings are read, by the command that is current.
enum class Scope { job, document, page, settings };

enum class Command { documentStart, pageStart, pageEnd, other };

// Only document start, page start and page end count as job commands here. A null command, or one
// of another class, becomes `other`, for which the types that need a job command are unavailable.
Command commandOf(const MPersistent* command) {
    if (!command)
        return Command::other;
    switch (command->isA()) {
    case kDocumentStart:
        return Command::documentStart;
    case kPageStart:
        return Command::pageStart;
    case kPageEnd:
        return Command::pageEnd;
    default:
        return Command::other;
    }
}

/// `value` through a table of pairs; values not in it pass unchanged.
template <size_t N>
SHORT mapped(SHORT value, const std::array<std::pair<SHORT, SHORT>, N>& table) {
    // A linear search in which the first match wins. With the pairs {1, 152} and {2, 153}, 2
    // becomes 153 and 0 stays 0, so a caller may receive a raw setting instead of a code.
    for (const auto& [from, to] : table) {
        if (from == value)
            return to;
    }
    return value;
}

// Unlike `mapped`, lets no other value through: 2 and -1 both become 0.
SHORT oneWhenOne(SHORT value) {
    return value == 1 ? 1 : 0;
}

/// One query's view of the context.
class Lookup {
public:
    // The command is classified once, here. The context is kept by reference, so a lookup must not
    // outlive it.
    explicit Lookup(const ExtensionContext& context)
        : fContext(context), fCommand(commandOf(context.currentCommand)) {}

    bool hasJobCommand() const { return fCommand != Command::other; }
    bool commandIs(Command command) const { return fCommand == command; }
    MPersistent* documentSettings() const { return fContext.documentSettings.get(); }
    MPersistent* writer() const { return fContext.writerStage; }

    /// The group a scope reads from the current command, or null.
    MPersistent* source(Scope scope) const {
        // Job scope reads the bundle at document and page start, document scope only at document
        // start, page scope only at page start. In the remaining cases the document settings are
        // read, as they are for settings scope at every job command. An `other` command also makes
        // job scope true here, but the next test answers null before that matters.
        const bool fromBundle = (scope == Scope::job && fCommand != Command::pageEnd) ||
                                (scope == Scope::document && fCommand == Command::documentStart) ||
                                (scope == Scope::page && fCommand == Command::pageStart);
        if (!hasJobCommand())
            return nullptr;
        return fromBundle ? bundle() : documentSettings();
    }
    MPersistent* item(Scope scope, DWORD id) const { return itemOf(source(scope), id); }
    Value value(Scope scope, DWORD id) const { return valueOf(item(scope, id)); }
    const RWCString* text(Scope scope, DWORD id) const { return textOf(item(scope, id)); }
    /// The medium of the command's bundle, or of the document settings at a page end.
    const GMedia* paper() const {
        MPersistent* medium = fCommand == Command::pageEnd ? itemOf(documentSettings(), setting::media)
                              : hasJobCommand()             ? itemOf(bundle(), setting::media)
                                                            : nullptr;
        // The class check guards the downcast: an item under the media id that is not a `GMedia`
        // counts as no paper.
        return medium && medium->isKindOf(GMedia::kClassNumber) ? static_cast<const GMedia*>(medium) : nullptr;
    }
    /// A setting of the installable options, whatever the command.
    Value installable(DWORD id) const { return valueOf(itemOf(itemOf(documentSettings(), setting::installableGroup), id)); }

private:
    MPersistent* bundle() const {
        // The installed command interface and the current command may each be null; either one
        // leaves no bundle to read from.
        const GExtensionCommands* commands = GExtensionCommands::installed();
        return commands && fContext.currentCommand ? commands->bundleOf(*fContext.currentCommand) : nullptr;
    }

    const ExtensionContext& fContext;
    Command fCommand;
};

// Keeps a missing setting apart from one that maps to 0: an empty value stays empty and `map` is
// not called, so the maps need no case for absence.
template <class Map>
Value mapValue(Value value, Map map) {
    return value ? Value(map(*value)) : std::nullopt;
}

Value writerKind(const Lookup& lookup) {
    return writerKindOf(lookup.writer());
}

/// A value of the paper: the medium's own at a job or page start, a document
/// setting at a page end.
template <class FromMedium, class FromSetting>
Value paperValue(const Lookup& lookup, DWORD settingId, FromMedium fromMedium, FromSetting fromSetting) {
    // The two converters take different input: `fromMedium` gets a medium that is known to exist,
    // while `fromSetting` gets an optional and must cope with an empty one.
    if (lookup.commandIs(Command::pageEnd))
        return fromSetting(valueOf(itemOf(lookup.documentSettings(), settingId)));
    const GMedia* paper = lookup.paper();
    return paper ? fromMedium(*paper) : std::nullopt;
}

Value paperGeometry(const Lookup& lookup, WORD type) {
    const GMedia* paper = lookup.paper();
    if (!paper)
        return std::nullopt;
    GShortPair far;
    paper->farMargins(far);
    // The order of this array defines types 60 to 67, so its entries must not move: type 64 is
    // index 4, the printable origin's y, and type 67 is index 7, the far margins' x. The index is
    // not checked here; `commandValue` passes only those eight types.
    const std::array<SHORT, 8> values = {paper->size().width(),          paper->size().height(),
                                         paper->printableSize().width(), paper->printableSize().height(),
                                         paper->printableOrigin().y,     far.y,
                                         paper->printableOrigin().x,     far.x};
    return values[type - 60];
}

// The four right angles become 71 to 74 and -1 counts as no value. Another angle, such as 45, is
// handed on as it is, narrowed to 16 bits.
Value orientationCode(LONG degrees) {
    switch (degrees) {
    case 0:
        return 71;
    case 90:
        return 72;
    case 180:
        return 73;
    case 270:
        return 74;
    case -1:
        return std::nullopt;
    default:
        return static_cast<SHORT>(degrees);
    }
}

// A missing text gives no value, whereas a text with an unlisted name gives 83 from
// `mediaTypeCode`. The view borrows the text's characters just for the call.
Value mediaTypeOf(const RWCString* text) {
    return text ? Value(mediaTypeCode(std::string_view(text->data(), text->length()))) : std::nullopt;
}

SHORT paperSourceCode(SHORT value) {
    // The ranges and pairs interlock: 0 to 3 give 131 to 134, 5 and 6 give 135 and 136, 16 to 27
    // give 137 to 148, and 4 gives 149. Another value, such as 7, passes unchanged.
    if (value >= 0 && value <= 3)
        return static_cast<SHORT>(value + 131);
    if (value >= 16 && value <= 27)
        return static_cast<SHORT>(value + 121);
    return mapped<3>(value, {{{4, 149}, {5, 135}, {6, 136}}});
}

Value resolutionCode(const Lookup& lookup) {
    MPersistent* group = lookup.item(Scope::job, setting::resolutionGroup);
    const Value x = valueOf(itemOf(group, setting::xResolution));
    const Value y = valueOf(itemOf(group, setting::yResolution));
    const Value depth = valueOf(itemOf(group, setting::bitsPerPixel));
    // All three settings must be present, even for 1200 by 1200, whose code does not depend on the
    // depth.
    if (!x || !y || !depth)
        return std::nullopt;
    if (*x == 1200 && *y == 1200)
        return 203;
    if (*x == 300 && *y == 300 && *depth == 1)
        return 201;
    // At 600 by 600 a depth of 1 gives 202 and 2 gives 204. A depth of 8 falls through to the last
    // line, which answers the x resolution itself, 600.
    if (*x == 600 && *y == 600 && (*depth == 1 || *depth == 2))
        return *depth == 1 ? 202 : 204;
    return *x;
}

Value edgeToEdgeCode(const Lookup& lookup) {
    if (!lookup.hasJobCommand())
        return std::nullopt;
    const Value choice = lookup.installable(setting::edgeToEdgeAvailable);
    // When the installable option is missing or -1, the answer is 211 without a look at the
    // document's own setting. Otherwise that setting decides, and is itself turned into 211 when
    // it is -1.
    if (!choice || *choice == -1)
        return 211;
    return mapValue(lookup.value(Scope::document, setting::edgeToEdge), [](SHORT v) { return v == -1 ? SHORT{211} : v; });
}

/// The value of a type that needs a job command; `std::nullopt` when it is
/// not available.
Value commandValue(const Lookup& lookup, WORD type) {
    const auto identity = [](SHORT v) { return v; };
    // A type added here must also go into `kTypes`, or `queryValue` refuses it before this switch
    // is reached.
    switch (type) {
    case 30:
        return paperValue(lookup, setting::paperSize, [](const GMedia& m) { return Value(paperSizeCode(m.mediaId())); },
                          [](Value v) { return mapValue(v, paperSizeCode); });
    case 60: case 61: case 62: case 63: case 64: case 65: case 66: case 67:
        return paperGeometry(lookup, type);
    case 70:
        return paperValue(lookup, setting::orientation, [](const GMedia& m) { return orientationCode(m.orientation()); },
                          [](Value v) { return v ? orientationCode(*v) : std::nullopt; });
    case 80:
        // At a page end the name comes from a text setting of its own, not from the medium that
        // `paper` would find in the document settings.
        if (lookup.commandIs(Command::pageEnd))
            return mediaTypeOf(textOf(itemOf(lookup.documentSettings(), setting::mediaType)));
        return lookup.paper() ? mediaTypeOf(&lookup.paper()->mediaType()) : std::nullopt;
    case 81:
        // Settings scope reads the document settings even at a document or page start, so the
        // bundle has no say in this value.
        return mediaTypeOf(lookup.text(Scope::settings, setting::otherPagesMediaType));
    case 82:
        return mediaTypeOf(lookup.text(Scope::settings, setting::backCoverMediaType));
    case 110:
        return mapValue(lookup.value(Scope::page, setting::paperSource), trayCode);
    case 111:
        return mapValue(lookup.value(Scope::settings, setting::otherPagesPaperSource), trayCode);
    case 112:
        return mapValue(lookup.value(Scope::settings, setting::backCoverTray), trayCode);
    case 130:
        return mapValue(lookup.value(Scope::document, setting::outputBin), paperSourceCode);
    case 150:
        return mapValue(lookup.value(Scope::job, setting::duplex), [](SHORT v) { return mapped<2>(v, {{{1, 152}, {2, 153}}}); });
    case 160:
        return mapValue(lookup.value(Scope::document, setting::booklet), [](SHORT v) { return mapped<2>(v, {{{1, 161}, {2, 162}}}); });
    case 165:
        return mapValue(lookup.value(Scope::settings, setting::bookletPaperSize), paperSizeCode);
    case 170:
        // The count sits one level down, inside the page layout group. One page per sheet becomes
        // 0, 4 becomes 173, and a count without a pair, such as 3, passes unchanged.
        return mapValue(valueOf(itemOf(lookup.item(Scope::document, setting::pageLayoutGroup), setting::pagesPerSheet)), [](SHORT v) {
            return mapped<6>(v, {{{1, 0}, {2, 172}, {4, 173}, {6, 174}, {9, 175}, {16, 176}}});
        });
    case 180:
        return mapValue(valueOf(itemOf(lookup.item(Scope::document, setting::pageLayoutGroup), setting::nupPageOrder)),
                        [](SHORT v) { return v >= 0 && v <= 3 ? static_cast<SHORT>(v + 181) : v; });
    case 190:
        return lookup.value(Scope::document, setting::staple);
    case 191:
        // Here the staple item serves as the group that holds the option; options 0 to 7 become
        // 192 to 199.
        return mapValue(valueOf(itemOf(lookup.item(Scope::document, setting::staple), setting::stapleOption)),
                        [](SHORT v) { return v >= 0 && v <= 7 ? static_cast<SHORT>(v + 192) : v; });
    case 200:
        return resolutionCode(lookup);
    case 210:
        return edgeToEdgeCode(lookup);
    case 220:
        return mapValue(lookup.value(Scope::document, setting::fitToPaper), oneWhenOne);
    case 224:
        return mapValue(lookup.value(Scope::document, setting::scaleToFit), oneWhenOne);
    case 230:
        return mapValue(lookup.value(Scope::document, setting::scalingPercent), identity);
    case 240:
        return mapValue(lookup.value(Scope::document, setting::copiesAsked), identity);
    case 250:
        return mapValue(lookup.value(Scope::settings, setting::fitPaperSize), paperSizeCode);
    case 265:
        return mapValue(lookup.value(Scope::document, setting::saverix), identity);
    default:
        return std::nullopt;
    }
}

// The types that are recognised, whether or not they have a value at the moment. It includes 10
// and 245, which `queryValue` handles itself; 260 to 264 are covered by the range test in
// `isKnownType`.
constexpr auto kTypes = std::to_array<WORD>({10,  30,  60,  61,  62,  63,  64,  65,  66,  67,  70,  80,
                                         81,  82,  110, 111, 112, 130, 150, 160, 165, 170, 180, 190,
                                         191, 200, 210, 220, 224, 230, 240, 245, 250, 265});

bool isKnownType(WORD type) {
    return (type >= 260 && type <= 264) || std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

/// The value of a type that needs no job command.
Value installedOption(const Lookup& lookup, WORD type) {
    switch (type) {
    case 260:
        return mapValue(lookup.installable(setting::hardDiskInstalled), oneWhenOne);
    case 261:
        return mapValue(lookup.installable(setting::duplexUnitInstalled), oneWhenOne);
    case 262:
        // Both memory types hand on the stored number; the other options are reduced to 1 or 0.
        return lookup.installable(setting::printerMemory);
    case 263:
        return lookup.installable(setting::installedMemory);
    // Stands for type 264, since the caller sends only 260 to 264 here.
    default:
        return mapValue(lookup.installable(setting::collationUnitInstalled), oneWhenOne);
    }
}

}  // namespace

WORD queryValue(DWORD valueType, SHORT* result, const ExtensionContext* context) {
    if (!context || !result)
        return kExtensionUnavailable;
    // Only the low 16 bits select the type, so 0x1000A is read as type 10.
    const auto type = static_cast<WORD>(valueType);
    // Checked before any setting is read, so an unknown type answers 3 whatever command is
    // current, while a known type without a value answers `kExtensionUnavailable`. Both leave
    // `*result` untouched.
    if (!isKnownType(type))
        return kUnknownType;
    const Lookup lookup(*context);
    if (type == 245) {
        // Always answered: a missing setting or job reads as a single copy.
        const Value copies = lookup.value(Scope::settings, setting::printerCopies);
        *result = copies && *copies > 1 ? 1 : 0;
        return kAvailable;
    }
    // The writer kind and the installed options are answered without a job command; the remaining
    // types need one.
    const Value value = type == 10                    ? writerKind(lookup)
                        : type >= 260 && type <= 264 ? installedOption(lookup, type)
                        : lookup.hasJobCommand()      ? commandValue(lookup, type)
                                                      : std::nullopt;
    if (!value)
        return kExtensionUnavailable;
    *result = *value;
    return kAvailable;
}

SHORT paperSizeCode(SHORT value) {
    static constexpr std::array<std::pair<SHORT, SHORT>, 19> kCodes = {{
        {1, 31},  {6, 32},  {23, 33}, {17, 34}, {21, 35}, {22, 36}, {27, 37}, {39, 38}, {40, 39}, {8, 40},
        {15, 41}, {13, 42}, {14, 43}, {16, 44}, {55, 46}, {41, 47}, {42, 48}, {44, 49}, {43, 50},
    }};
    // Unlike `mapped`, never passes the input through: 1 gives 31, and a size without an entry,
    // such as 2, gives 59.
    for (const auto& [from, code] : kCodes) {
        if (from == value)
            return code;
    }
    return 59;
}

SHORT mediaTypeCode(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, SHORT>, 20> kCodes = {{
        {"Plain", 89},       {"Preprinted", 90},  {"Letterhead", 88},  {"Transparency", 94},
        {"Prepunched", 91},  {"Labels", 87},      {"Bond", 84},        {"Recycled", 92},
        {"Color", 86},       {"Card Stock", 85},  {"Rough", 93},       {"Vellum", 95},
        {"Heavy", 96},       {"Glossy", 97},      {"Gloss", 97},       {"28lb Type1", 98},
        {"28 lb Type1", 98}, {"28lb Type2", 99},  {"28 lb Type2", 99}, {"Envelope", 100},
    }};
    for (const auto& [text, code] : kCodes) {
        // The whole name must match, including case and spaces: "Plain" gives 89 but "plain" gives
        // 83. That is why both spellings with "28lb" and "28 lb" are listed.
        if (text == name)
            return code;
    }
    return 83;
}

SHORT trayCode(SHORT value) {
    // Values 21 to 26 become 120 to 125, filling the gap between 119 and 126 in the pairs below. A
    // value in neither, such as 7, is returned unchanged.
    if (value >= 21 && value <= 26)
        return static_cast<SHORT>(value + 99);
    return mapped<10>(value, {{{1, 116}, {2, 126}, {3, 117}, {4, 127}, {5, 128}, {6, 115}, {13, 118}, {18, 114},
                               {19, 113}, {20, 119}}});
}

// The session's answers to device-capability queries.

#include "winnt40/ui_session.h"

#include "framework/core/persistent.h"
#include "framework/device/custom_media_size.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/device/tray.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/configuration.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "platform/gdi/devmode.h"
#include "platform/user/user_resources.h"
#include "platform/win32/mul_div.h"
#include "platform/win32/resource_modules.h"
#include "winnt/devmode/dev_mode_nt.h"
#include "winnt/services/setting_values.h"
#include "winnt/services/spooler_form.h"
#include "winnt40/display_string_loader.h"
#include "winnt40/resource_module.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>

namespace {

// paperList, binNames, bins and resolutions signal failure with -1, which becomes this same value
// when deviceCapabilities casts it to DWORD.
constexpr DWORD kCapabilityError = 0xFFFFFFFF;
constexpr WORD kHelpRecordTag = 0x5049;
constexpr size_t kHelpFieldSize = 512;
constexpr const char* kHelpFields[] = {"ZQGDI6", "syshnts.hlp", "hints_system"};
// These two are media ids for the pool lookup in mediumExtent, not lengths, so their numeric order
// says nothing about which medium is larger.
constexpr SHORT kMinExtentMedium = 17385;
constexpr SHORT kMaxExtentMedium = 17384;
constexpr WORD kCustomPaperCode = 256;
constexpr UINT kCustomSizeString = 10120;
constexpr WORD kFormSourceBin = 15;
constexpr char16_t kFormSelect[] = u"Form Select";
constexpr DWORD kPublicOnlyFlags = 0x100 | 0x40000;
constexpr DWORD kSquareOnlyRefused = 0x20000000;
constexpr int kNoRotation = 1;

// Offsets of the DEVMODEW fields the queries answer.
constexpr size_t kSpecVersionAt = 64;
constexpr size_t kDriverVersionAt = 66;
constexpr size_t kSizeAt = 68;
constexpr size_t kDriverExtraAt = 70;
constexpr size_t kFieldsAt = 72;
constexpr size_t kOrientationAt = 76;

// Puts the value together low byte first, so the offset needs no alignment: bytes DC 00 give
// 0x00DC, or 220. Both bytes must lie inside the buffer.
WORD wordAt(const BYTE* bytes, size_t offset) {
    return static_cast<WORD>(bytes[offset] | (bytes[offset + 1] << 8));
}

DWORD dwordAt(const BYTE* bytes, size_t offset) {
    return wordAt(bytes, offset) | (static_cast<DWORD>(wordAt(bytes, offset + 2)) << 16);
}

// A null output asks for the size alone. The tag takes bytes 0 and 1 and the texts start at 2, 514
// and 1026, one field of 512 bytes each. The caller must supply kHelpRecordSize bytes.
DWORD writeHelpRecord(void* output) {
    if (!output)
        return GUISession::kHelpRecordSize;
    auto* bytes = static_cast<BYTE*>(output);
    bytes[0] = static_cast<BYTE>(kHelpRecordTag & 0xFF);
    bytes[1] = static_cast<BYTE>(kHelpRecordTag >> 8);
    // Only each text and its NUL are written: the caller's bytes after it
    // stay as they were.
    for (size_t i = 0; i < std::size(kHelpFields); ++i)
        std::memcpy(bytes + 2 + i * kHelpFieldSize, kHelpFields[i], std::strlen(kHelpFields[i]) + 1);
    return GUISession::kHelpRecordSize;
}

/// Copies at most `chars` - 1 characters and a NUL into `slot`.
void putName(WCHAR* slot, size_t chars, std::u16string_view text) {
    // One place is kept for the NUL, so a slot of 32 takes 31 characters of a longer text. chars
    // must be at least 1, or the subtraction wraps round and no longer limits the copy.
    const size_t copied = std::min(text.size(), chars - 1);
    std::copy_n(text.data(), copied, slot);
    std::fill(slot + copied, slot + chars, u'\0');
}

}  // namespace

// Each query first applies the given DEVMODE to the session and then answers from the resulting
// state, so it can change what later calls see. In the list queries a null output gives the count
// without writing, and the caller comes back with a buffer of that many slots.
DWORD GUISession::deviceCapabilities(HANDLE, const WCHAR*, WORD index, void* output, const DEVMODEW* given) {
    // The DEVMODE is checked before applyDevmode reads it, and devmode() is tested last because
    // the code below dereferences it.
    if (!isReadableDevmode(given) || !applyDevmode(given) || !devmode())
        return kCapabilityError;
    const BYTE* bytes = devmode()->buffer();
    MPersistent* config = configuration();
    switch (index) {
    case DC_FIELDS:
        return dwordAt(bytes, kFieldsAt);
    case DC_PAPERS:
        return static_cast<DWORD>(paperList(nullptr, static_cast<WORD*>(output), nullptr));
    case DC_PAPERSIZE:
        return static_cast<DWORD>(paperList(nullptr, nullptr, static_cast<POINT*>(output)));
    case DC_MINEXTENT:
        return mediumExtent(kMinExtentMedium);
    case DC_MAXEXTENT:
        return mediumExtent(kMaxExtentMedium);
    case DC_BINS:
        return static_cast<DWORD>(bins(static_cast<WORD*>(output)));
    case DC_DUPLEX: {
        MPersistent* settings = currentDocumentSettings();
        MPersistent* group = settings ? settings->findById(setting::installableGroup) : nullptr;
        return settings::valueOr(group, setting::duplexUnitInstalled, 0) != 0 ? 1 : 0;
    }
    case DC_SIZE:
        return wordAt(bytes, kSizeAt);
    case DC_EXTRA:
        // An application that allocates dmSize plus this value then gets room for the public part
        // alone.
        return flags() & kPublicOnlyFlags ? 0 : wordAt(bytes, kDriverExtraAt);
    case DC_VERSION:
        return wordAt(bytes, kSpecVersionAt);
    case DC_DRIVER:
        return wordAt(bytes, kDriverVersionAt);
    case DC_BINNAMES:
        return static_cast<DWORD>(binNames(static_cast<WCHAR*>(output)));
    case DC_ENUMRESOLUTIONS:
        return static_cast<DWORD>(resolutions(static_cast<LONG*>(output)));
    case DC_FILEDEPENDENCIES:
        if (output)
            *static_cast<WCHAR*>(output) = 0;
        return 0;
    case DC_TRUETYPE:
        return 0;
    case DC_PAPERNAMES:
        return static_cast<DWORD>(paperList(static_cast<WCHAR*>(output), nullptr, nullptr));
    // The stored rotation is reduced to two answers: 180 and 270 give 270, while 0, 90 and other
    // values give 90. The answer 0 stands for a missing orientation setting.
    case DC_ORIENTATION: {
        const auto rotation = settings::value(devmode()->configuration(), setting::orientation);
        if (!rotation)
            return 0;
        return *rotation == 270 || *rotation == 180 ? 270 : 90;
    }
    case DC_COPIES: {
        const auto* copies =
            config ? dynamic_cast<const GRangeAttribute*>(config->findById(setting::copiesRange)) : nullptr;
        return copies ? static_cast<DWORD>(copies->maximum()) : 0;
    }
    case DC_COLLATE: return settings::valueOr(config, setting::collationUnitInstalled, 0) == 1 ? 1 : 0;
    case DC_COLORDEVICE: return settings::valueOr(config, setting::deviceColorKind, 0) == 1 ? 1 : 0;
    default:
        // The constant is cut to the width of index; without the cast, a value that does not fit a
        // WORD could not compare equal.
        if (index == static_cast<WORD>(kHelpRecordIndex))
            return writeHelpRecord(output);
        return extendedCapabilities() ? extendedCapability(index, output) : kCapabilityError;
    }
}

namespace {

// One switch for the whole process, not one per session. It is atomic so that one thread may set
// it while another answers a query.
std::atomic<bool> gExtendedCapabilities{false};
constexpr size_t kPersonalityChars = 32;
constexpr std::array<DWORD, 5> kNupChoices = {2, 4, 6, 9, 16};

}  // namespace

void GUISession::enableExtendedCapabilities(bool enabled) {
    gExtendedCapabilities = enabled;
}

bool GUISession::extendedCapabilities() {
    return gExtendedCapabilities;
}

DWORD GUISession::extendedCapability(WORD index, void* output) {
    switch (index) {
    case DC_NUP: return supportedNup(static_cast<DWORD*>(output));
    case DC_STAPLE: return canStaple();
    case DC_PRINTERMEM: return printerMemory();
    case DC_PRINTRATE: return printRate();
    case DC_PRINTRATEPPM: return printRatePpm();
    case DC_PRINTRATEUNIT: return printRateUnit();
    case DC_PERSONALITY: return personalityNames(static_cast<WCHAR*>(output));
    case DC_MEDIAREADY: return mediaReady(static_cast<WCHAR*>(output));
    default: return kCapabilityError;
    }
}

// output must have room for five DWORDs, the count returned whether or not anything is written.
DWORD GUISession::supportedNup(DWORD* output) {
    if (output)
        std::ranges::copy(kNupChoices, output);
    return kNupChoices.size();
}

DWORD GUISession::canStaple() {
    return settings::valueOr(configuration(), setting::staplerInstalled, 0) == 1 ? 1 : 0;
}

DWORD GUISession::printerMemory() {
    // Going through WORD prevents sign extension: a stored 16-bit -25536 is answered as 40000 and
    // not as a huge DWORD.
    return static_cast<WORD>(settings::valueOr(configuration(), setting::printerMemory, 0));
}

DWORD GUISession::printRate() {
    return static_cast<DWORD>(static_cast<LONG>(settings::valueOr(configuration(), setting::printRate, 0)));
}

// The grey rate counts when the colour mode is 1 or 3 and that rate is not 0. With a general rate
// of 20 and a grey rate of 30, mode 1 gives 30 and mode 2 gives 20.
DWORD GUISession::printRatePpm() {
    const MPersistent* config = configuration();
    const SHORT greyRate = settings::valueOr(config, setting::greyPrintRate, 0);
    const MPersistent* settings = currentDocumentSettings();
    const MPersistent* group = settings ? settings->findById(setting::jobSettingsGroup) : nullptr;
    const SHORT mode = settings::valueOr(group, setting::colorMode, 0);
    if ((mode == 1 || mode == 3) && greyRate != 0)
        return static_cast<DWORD>(static_cast<LONG>(greyRate));
    return printRate();
}

DWORD GUISession::printRateUnit() {
    return PRINTRATEUNIT_PPM;
}

DWORD GUISession::personalityNames(WCHAR* output) {
    if (!output)
        return 1;
    const std::string name = settings::text(configuration(), setting::personalityName).value_or("");
    std::u16string wide;
    // Reading through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9
    // becomes 0x00E9, not 0xFFE9.
    for (const unsigned char c : name)
        wide.push_back(c);
    putName(output, kPersonalityChars, wide);
    return 1;
}

DWORD GUISession::mediaReady(WCHAR* output) {
    // Bit 0 is set before the assignments are checked, so it stays set even when the answer is 0.
    // paperList tests bit 1, so this alone does not make it rebuild the papers.
    setRefreshWord(refreshWord() | 1);
    const MPersistent* settings = currentDocumentSettings();
    const auto* forms =
        settings ? dynamic_cast<const GFormToTrayDatabase*>(settings->findById(setting::formToTrayDatabase)) : nullptr;
    if (!forms || !forms->hasAssignments())
        return 0;
    return static_cast<DWORD>(paperList(output, nullptr, nullptr));
}

// Converts the medium's size from dots to tenths of a millimetre: 5100 dots at 600 per inch give
// 5100 * 254 / 600 = 2159. The height goes into the high word and the width into the low word.
// Without a pool or a matching medium the answer is 0.
DWORD GUISession::mediumExtent(SHORT mediaId) {
    GMediaPool* pool = mediaPoolForJob();
    const SHORT x = devmode()->xResolution();
    const SHORT y = devmode()->yResolution();
    const GMedia* medium = pool ? pool->findMedia(mediaId, 0, x, y) : nullptr;
    if (!medium)
        return 0;
    const LONG width = MulDiv(medium->size().x, 254, x);
    const LONG height = MulDiv(medium->size().y, 254, y);
    // MulDiv returns -1 on overflow and for a zero divisor, so a resolution of 0 ends here instead
    // of being packed into a false size.
    if (width == -1 || height == -1)
        return 0;
    return (static_cast<DWORD>(height) << 16) | static_cast<WORD>(width);
}

// Lists the forms that both the session and the spooler know, matched by name, and puts the custom
// size last. The order comes from enumerateForms, but the codes come from the spooler's list.
void GUISession::rebuildPaperList() {
    fPapers.clear();
    MPersistent* settings = currentDocumentSettings();
    const int check = settings::valueOr(settings, setting::largePaperAllowed, 0) != 0 ? 0 : 1;
    const std::vector<GSpoolerForm> forms = enumerateSpoolerForms(printerHandle());
    std::map<std::u16string, size_t> indexOf;
    // emplace keeps the first entry for a name, so a name that occurs twice stands for its first
    // position.
    for (size_t i = 0; i < forms.size(); ++i)
        indexOf.emplace(forms[i].name, i);
    enumerateForms(
        [&](LONG, SHORT, const std::u16string& name, void*) {
            const auto found = indexOf.find(name);
            if (found == indexOf.end())
                return 1;
            const GSpoolerForm& form = forms[found->second];
            // The code is the form's position in the spooler's list counted from 1, so index 0
            // gets code 1. Spooler sizes are in thousandths of a millimetre, and dividing by 100
            // gives tenths: 210000 becomes 2100. The name is cut to leave room for its NUL.
            fPapers.push_back({name.substr(0, kPaperNameChars - 1), static_cast<WORD>(found->second + 1),
                               POINT{form.width / 100, form.height / 100}});
            return 1;
        },
        nullptr, check);
    std::u16string customName;
    {
        GResourceModule module(*this);
        std::array<WCHAR, kPaperNameChars> text{};
        if (module.get() && LoadStringW(module.get(), kCustomSizeString, text.data(), kPaperNameChars) > 0)
            customName = text.data();
    }
    const auto width = settings::value(settings, setting::customPaperWidth);
    const auto height = settings::value(settings, setting::customPaperLength);
    // Both dimensions must be present, or the size is 0 by 0. The entry is added even without a
    // name or a size.
    const POINT customSize = width && height ? POINT{*width, *height} : POINT{0, 0};
    fPapers.push_back({customName, kCustomPaperCode, customSize});
    fPapersValid = true;
    // Marks the requested refresh as done; if bit 1 stayed set, paperList would rebuild the list
    // on each call.
    setRefreshWord(refreshWord() & ~2);
}

// Names, codes and sizes are asked for in separate queries but filled from the same list, so
// position i means the same paper in each of them as long as no rebuild comes between.
LONG GUISession::paperList(WCHAR* names, WORD* codes, POINT* sizes) {
    if (!fPapersValid || (refreshWord() & 2))
        rebuildPaperList();
    if (fPapers.empty())
        return -1;
    for (size_t i = 0; i < fPapers.size(); ++i) {
        if (names)
            putName(names + i * kPaperNameChars, kPaperNameChars, fPapers[i].name);
        if (codes)
            codes[i] = fPapers[i].code;
        if (sizes)
            sizes[i] = fPapers[i].size;
    }
    return static_cast<LONG>(fPapers.size());
}

namespace {

/// 1 when the form-to-tray database of `settings` assigns forms to trays.
bool formsAssigned(const MPersistent* settings) {
    const auto* database =
        settings ? dynamic_cast<const GFormToTrayDatabase*>(settings->findById(setting::formToTrayDatabase)) : nullptr;
    return database && database->hasAssignments();
}

bool formBinsListed(const MPersistent* settings) {
    const MPersistent* group = settings ? settings->findById(setting::installableGroup) : nullptr;
    return settings::valueOr(group, setting::formsAsBins, 0) == 1;
}

}  // namespace

// Must keep the same order as bins, because an application pairs name i with code i. Both take the
// same shortcut when forms are assigned to trays; otherwise both walk the trays and then, if
// formsAsBins is 1, the forms.
LONG GUISession::binNames(WCHAR* output) {
    GResourceModule module(*this);
    if (!module.get())
        return -1;
    MPersistent* settings = currentDocumentSettings();
    if (formsAssigned(settings)) {
        if (output)
            putName(output, kBinNameChars, kFormSelect);
        return 1;
    }
    synchronizeSettings(nullptr);
    GDisplayStringLoader loader(module.get());
    LONG slots = 0;
    const auto slot = [&]() { return output ? output + static_cast<size_t>(slots) * kBinNameChars : nullptr; };
    LONG counter = 0;
    int last = forEachTray(
        [&](MPersistent* item, GResourceMapping* mapping, LONG, void*, int&) {
            // The leading space and the NUL leave 22 characters for text in a slot of 24. The
            // tray's display name is tried first, then the mapped resource string. If that string
            // fails to load the name becomes empty; without a mapping the space alone remains.
            std::u16string name = u" ";
            const auto* tray = dynamic_cast<const GTray*>(item);
            const std::u16string text = tray ? loader.text(tray->displayName()) : std::u16string();
            if (!text.empty()) {
                name += text.substr(0, kBinNameChars - 2);
            } else if (mapping) {
                std::array<WCHAR, kBinNameChars> loaded{};
                // The resource goes after the space: 22 characters and its NUL.
                if (LoadStringW(module.get(), mapping->resourceId(), loaded.data(), kBinNameChars - 1) > 0)
                    name += loaded.data();
                else
                    name.clear();
            }
            if (WCHAR* target = slot())
                putName(target, kBinNameChars, name);
            // The slot is counted even when its name is empty, which keeps the following names in
            // step with the codes from bins.
            ++slots;
            return 1;
        },
        nullptr, 1, counter);
    if (formBinsListed(settings)) {
        last = forEachForm(
            [&](MPersistent* item, GResourceMapping* mapping, LONG, void*, int&) {
                std::u16string name;
                // A non-zero resource id settles the source: if its string fails to load, the name
                // stays empty and the item's own name is not tried.
                if (mapping && mapping->resourceId() != 0) {
                    std::array<WCHAR, kBinNameChars> loaded{};
                    if (LoadStringW(module.get(), mapping->resourceId(), loaded.data(), kBinNameChars) > 0)
                        name = loaded.data();
                } else if (const auto* size = dynamic_cast<const GCustomMediaSize*>(item)) {
                    toWideString(size->name().data(), name);
                }
                if (WCHAR* target = slot())
                    putName(target, kBinNameChars, name);
                ++slots;
                return 1;
            },
            nullptr, 0, counter);
    }
    // last holds the result of the latest walk, so when forms are listed their walk decides
    // between the count and -1.
    return last > 0 ? slots : -1;
}

LONG GUISession::bins(WORD* output) {
    MPersistent* settings = currentDocumentSettings();
    if (formsAssigned(settings)) {
        if (output)
            output[0] = kFormSourceBin;
        return 1;
    }
    LONG count = 0;
    LONG counter = 0;
    const auto add = [&](MPersistent*, GResourceMapping* mapping, LONG, void*, int&) {
        // An item without a mapping gets code 0 but keeps its place in the list.
        if (output)
            output[count] = mapping ? mapping->code() : 0;
        ++count;
        return 1;
    };
    int last = forEachTray(add, nullptr, 1, counter);
    if (formBinsListed(settings))
        last = forEachForm(add, nullptr, 0, counter);
    return last > 0 ? count : -1;
}

// Writes x and y as pairs, so output needs two LONGs per counted entry: 600 by 600 and 1200 by 600
// fill four LONGs and return 2.
LONG GUISession::resolutions(LONG* output) {
    MPersistent* config = configuration();
    MPersistent* list = config ? config->findById(setting::resolutionList) : nullptr;
    if (!list || !list->asComposite())
        return -1;
    LONG count = 0;
    LONG previousX = 0, previousY = 0;
    const auto entries = list->createIterator();
    while (entries->advance()) {
        const MPersistent* entry = entries->current();
        LONG x = settings::valueOr(entry, setting::xResolution, 0);
        LONG y = settings::valueOr(entry, setting::yResolution, 0);
        // A negative value there is a print-quality code, not a resolution.
        if (const auto square = settings::value(entry, setting::resolutionIndex); square && *square > 0) {
            // The refusal covers the whole query, even if earlier pairs have already been written
            // to output.
            if (flags() & kSquareOnlyRefused)
                return -1;
            x = y = *square;
        }
        // An entry is compared with the last one listed, so equal resolutions must be neighbours
        // to be merged. The starting pair 0, 0 also drops leading entries that hold no resolution.
        if (x == previousX && y == previousY)
            continue;
        previousX = x;
        previousY = y;
        if (output) {
            output[2 * count] = x;
            output[2 * count + 1] = y;
        }
        ++count;
    }
    return count;
}

#include "winnt/devmode/dev_mode.h"

#include "framework/core/persistent.h"
#include "framework/device/printer_instance.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/devmode/dev_mode_record.h"
#include "winnt/services/setting_values.h"

#include <algorithm>
#include <cstring>

using namespace devmode;

namespace {

constexpr WORD kDefaultLetter = 1;
constexpr SHORT kFullScale = 100;
constexpr DWORD kCompactOn = 1;

}  // namespace

// ---- names ----

void GDevMode::setName(size_t offset, const std::u16string& name) {
    for (size_t i = 0; i < kNameLength; ++i)
        setWord(offset + 2 * i, i + 1 < kNameLength && i < name.size() ? name[i] : 0);
}

std::u16string GDevMode::deviceName() const {
    std::u16string name;
    for (size_t i = 0; i + 1 < kNameLength && word(kDeviceName + 2 * i) != 0; ++i)
        name += static_cast<char16_t>(word(kDeviceName + 2 * i));
    return name;
}

std::string GDevMode::narrowName() const {
    std::string name;
    for (size_t i = 0; i + 1 < kNameLength && fBuffer[kNarrowName + i] != 0; ++i)
        name += static_cast<char>(fBuffer[kNarrowName + i]);
    return name;
}

// Each character is reduced to its low byte; the field keeps 31 of them and
// a NUL, so that writing and comparing agree for long names.
void GDevMode::writeNarrowName() {
    const std::u16string name = fInstance ? fInstance->printerName() : std::u16string();
    for (size_t i = 0; i < kNameLength; ++i)
        fBuffer[kNarrowName + i] = i + 1 < kNameLength && i < name.size() ? static_cast<BYTE>(name[i]) : 0;
}

int GDevMode::attach(GPrinterInstance* instance) {
    fInstance = instance;
    const std::u16string name = instance ? instance->printerName() : std::u16string();
    const std::u16string kept = name.substr(0, kNameLength - 1);
    std::string narrow;
    for (char16_t c : kept)
        narrow += static_cast<char>(static_cast<BYTE>(c));
    if (narrowName() != narrow)
        writeNarrowName();
    if (deviceName() != kept)
        setName(kDeviceName, name);
    return 1;
}

// ---- sizes and plain copies ----

WORD GDevMode::totalSize() const {
    return kTotalSize;
}

WORD GDevMode::publicSize() const {
    return kPublicSize;
}

WORD GDevMode::privateHeaderSize() const {
    return kPrivateHeaderSize;
}

WORD GDevMode::settingsAreaSize() const {
    return kSettingsAreaSize;
}

WORD GDevMode::driverVersion() const {
    return kDriverVersion;
}

SHORT GDevMode::xResolution() const {
    return settings::valueOr(fConfiguration.get(), setting::xResolution, 0);
}

SHORT GDevMode::yResolution() const {
    return settings::valueOr(fConfiguration.get(), setting::yResolution, 0);
}

void GDevMode::copyPublicOut(BYTE* destination) const {
    std::memcpy(destination, fBuffer.data(), kPublicSize);
}

void GDevMode::copyPublicIn(const BYTE* source) {
    std::memcpy(fBuffer.data(), source, kPublicSize);
}

int GDevMode::copyTo(DEVMODEW* out) {
    if (!out)
        return 0;
    std::memcpy(out, fBuffer.data(), kImage + std::min<WORD>(word(kSettingsCapacity), kImageCapacity));
    fBuffer[kNarrowName + kNameLength - 1] = 0;
    return 1;
}

int GDevMode::assign(const GDevMode& other) {
    copyPublicIn(other.bytes());
    std::memcpy(fBuffer.data() + kPublicSize, other.bytes() + kPublicSize, kTotalSize - kPublicSize);
    return 1;
}

int GDevMode::equals(const DEVMODEW* devmode) const {
    const auto record = GDevModeRecord::read(devmode);
    if (!record || record->size() != word(kSize) || record->driverExtra() != word(kDriverExtraAt) ||
        record->span() > kTotalSize)
        return 0;
    return std::memcmp(record->bytes(), fBuffer.data(), record->span()) == 0 ? 1 : 0;
}

void GDevMode::setFieldBit(DWORD bit, bool set) {
    const DWORD fields = dword(kFields);
    setDword(kFields, set ? fields | bit : fields & ~bit);
}

// ---- settings ----

SHORT GDevMode::compactFlag() {
    if (fCompactFlag == -1 && fInstance)
        fCompactFlag = fInstance->compactStoreFlag();
    return fCompactFlag;
}

MPersistent* GDevMode::lookup(const MPersistent* tree, DWORD id) const {
    MPersistent* item = tree ? tree->findById(id) : nullptr;
    if (!item && fInstance && fInstance->configuration())
        item = fInstance->configuration()->findById(id);
    return item;
}

bool GDevMode::printerCollates() const {
    const GConfiguration* configuration = fInstance ? fInstance->configuration() : nullptr;
    return settings::valueOr(configuration, setting::printerCollation, 0) != 0;
}

int GDevMode::update(const MPersistent* tree) {
    if (tree)
        fConfiguration.reset(tree->deepCopy());
    if (!fConfiguration || !settingsToPublic(*fConfiguration))
        return 0;
    setWord(kPrivateVersionAt, kPrivateVersion);
    setWord(kFormatWordAt, kFormatWord);
    setWord(kSettingsCapacity, kImageCapacity);
    const WORD length = compressSettings(*fConfiguration);
    setWord(kSettingsLength, length);
    if (length == 0) {
        // An image that no longer matches the public fields must not survive.
        std::fill(fBuffer.begin() + kImage, fBuffer.end(), 0);
        return 0;
    }
    return 1;
}

int GDevMode::mergeFrom(const DEVMODEW* devmode) {
    const auto record = GDevModeRecord::read(devmode);
    if (!record)
        return 0;
    std::unique_ptr<MPersistent> found;
    if (privatePartUsable(*record)) {
        setDword(kAppFlags, getDword(record->bytes(), kAppFlags));
        setWord(kTimeOffset, getWord(record->bytes(), kTimeOffset));
        found = expandSettings(*record, 0);
        if (!found)
            found = treeFromOwnImage();
    }
    MPersistent* target = found ? found.get() : fConfiguration.get();
    if (target)
        publicToSettings(*record, *target);
    if (found)
        fConfiguration = std::move(found);
    update(nullptr);
    return 1;
}

std::unique_ptr<MPersistent> GDevMode::treeFromOwnImage() {
    const GDevModeRecord own = GDevModeRecord::ofDriver(fBuffer);
    std::unique_ptr<MPersistent> old = expandSettings(own, kOlderForm);
    if (!old)
        old = expandSettings(own, kOldestForm);
    return old ? convertOlderTree(*old) : nullptr;
}

int GDevMode::privatePartUsable(const GDevModeRecord& record) {
    if (record.driverExtra() < kPrivateHeaderSize || !record.hasPrivate(kPublicSize, kDriverExtra))
        return 0;
    const BYTE* theirs = record.bytes() + kNarrowName;
    const BYTE* ours = fBuffer.data() + kNarrowName;
    for (size_t i = 0; i < kNameLength && (theirs[i] != 0 || ours[i] != 0); ++i) {
        if (theirs[i] != ours[i])
            return 0;
    }
    if (compactFlag() == kCompactOn)
        return 1;
    for (const size_t offset : {kTotalSizeAt, kPrivateHeaderSizeAt, kPrivateVersionAt, kFormatWordAt, kSettingsCapacity}) {
        if (getWord(record.bytes(), offset) != word(offset))
            return 0;
    }
    return 1;
}

// ---- defaults, colour and collation ----

void GDevMode::setDefaults() {
    fBuffer.fill(0);
    setName(kDeviceName, fInstance ? fInstance->printerName() : std::u16string());
    setWord(kSpecVersionAt, specVersion());
    setWord(kDriverVersionAt, kDriverVersion);
    setWord(kSize, kPublicSize);
    setWord(kDriverExtraAt, kDriverExtra);
    setWord(kPaperSize, kDefaultLetter);
    setName(kFormName, u"Letter");
    setFieldBit(DM_FORMNAME, true);
    const MPersistent* tree = fConfiguration.get();
    if (settings::valueOfItem(lookup(tree, setting::colorMatching)) == 1) {
        static constexpr DWORD kMethods[] = {1, 2, 3, 4};
        static constexpr DWORD kIntents[] = {2, 1, 3, 4};
        const SHORT method = settings::valueOfItem(lookup(tree, setting::colorMatchingMethod)).value_or(-1);
        const SHORT intent = settings::valueOfItem(lookup(tree, setting::colorMatchingIntent)).value_or(-1);
        setDword(kICMMethod, method >= 0 && method < 4 ? kMethods[method] : 1);
        setDword(kICMIntent, intent >= 0 && intent < 4 ? kIntents[intent] : 2);
        setFieldBit(DM_ICMMETHOD | DM_ICMINTENT, true);
    }
    setWord(kScale, kFullScale);
    const bool colourOffered = settings::valueOfItem(lookup(tree, setting::colorOffered)).value_or(0) != 0;
    const SHORT cached = fInstance ? fInstance->cachedSetting() : 0;
    const bool monochrome = colourOffered && cached != 1;
    setFieldBit(DM_COLOR, !monochrome);
    setWord(kColor, monochrome ? 1 : 2);
    setFieldBit(DM_DUPLEX, true);
    setWord(kDuplex, DMDUP_SIMPLEX);
    writePrivateHeader();
    writeNarrowName();
    setWord(kSettingsCapacity, kImageCapacity);
    applyColourRestriction();
}

void GDevMode::applyColourRestriction() {
    if (!fInstance || !(fInstance->flags() & kMonochromeFlag) || getShort(bytes(), kColor) != 2)
        return;
    const SHORT cached = fInstance->cachedSetting();
    if (cached == 0 || cached == 2) {
        setWord(kColor, 1);
        setFieldBit(DM_COLOR, true);
    }
}

int GDevMode::normalizeCollate() {
    const WORD version = word(kSpecVersionAt);
    if ((version != 0x0400 && version != 0x0401) || word(kSize) < kPublicSize)
        return 1;
    if (printerCollates()) {
        const SHORT collate = getShort(bytes(), kCollate);
        if (!(dword(kFields) & DM_COLLATE) || (collate != 0 && collate != 1))
            setWord(kCollate, 1);
        setFieldBit(DM_COLLATE, true);
    } else {
        setFieldBit(DM_COLLATE, false);
        setWord(kCollate, 0);
    }
    return 1;
}

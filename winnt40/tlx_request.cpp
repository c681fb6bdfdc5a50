/*
 * Asks the agent about the printer's equipment and writes the answers into a settings tree, using
 * the printer's data in the spooler as the mailbox. A run goes over the paper-handling group twice
 * through one handler table. The request pass writes placeholders under the names to be answered,
 * the provider then notifies the agent, and the answer pass reads the same names back; a
 * placeholder still in place means no answer. Handlers find ranges and related settings through
 * `fSettings`, so `run` sets it before dispatching. A status of 0 is success, and `kNoHandler`
 * does not stop the request pass.
 */
#include "winnt40/tlx_request.h"

#include "framework/core/iterator.h"
#include "framework/device/bin.h"
#include "framework/device/paper_handling_device.h"
#include "framework/device/tray.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printers.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/registry.h"
#include "winnt40/tlx_provider.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

constexpr WORD kFailed = 1;
constexpr WORD kNoHandler = 6;
constexpr WORD kForeignModel = 8;
constexpr WORD kNotDelivered = 602;
constexpr DWORD kDiskAnswer = 3;
constexpr LONG kIdentifyByTrays = 3;
constexpr LONG kIdentifyByContainedName = 1;
constexpr LONG kIdentifyByName = 2;
// An answer that is itself a single blank cannot be told from no answer.
const std::u16string kPlaceholder = u" ";

// `format` must contain "%d", and only the first one is replaced: "PHD%d-MODEL" with 2 gives
// "PHD2-MODEL".
std::u16string indexed(std::u16string_view format, int index) {
    std::u16string name;
    const size_t at = format.find(u"%d");
    const std::string number = std::to_string(index);
    name.append(format.substr(0, at));
    name.append(number.begin(), number.end());
    name.append(format.substr(at + 2));
    return name;
}

std::string lowered(std::string_view text) {
    std::string lower(text);
    // The character is taken as unsigned because `tolower` is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Without the limit a large number would turn negative in the cast: 40000 becomes 32767 here, not
// -25536.
SHORT clampedShort(DWORD value) {
    return static_cast<SHORT>(std::min<DWORD>(value, std::numeric_limits<SHORT>::max()));
}

// Accepts null, so the result of a lookup can be passed in directly; a setting of another class
// also gives null.
template <class T>
T* settingAs(MPersistent* setting) {
    return setting && setting->isKindOf(T::kClassNumber) ? static_cast<T*>(setting) : nullptr;
}

/// The input index of a tray id, 0 for an id no input index answers for.
int inputIndexOfTray(SHORT trayId) {
    switch (trayId) {
    case 1:
    case 2: return 2;
    case 3: return 3;
    case 4:
    case 13: return 5;
    case 5: return 4;
    case 6: return 1;
    case 20: return 6;
    // Ids 21 to 26 continue the sequence after index 6: 21 gives 7 and 26 gives 12.
    default: return trayId >= 21 && trayId <= 26 ? trayId - 14 : 0;
    }
}

}  // namespace

// The class number belongs to the match because the handlers cast the setting without checking it
// again.
struct GTLXRequest::Handler {
    DWORD id;
    RWClassID classNumber;
    WORD (GTLXRequest::*run)(MPersistent*, Pass);
};

// The first entry's handler dispatches the group's children through this same table, so the others
// are reached from within it.
const GTLXRequest::Handler GTLXRequest::kHandlers[] = {
    {setting::paperHandlingGroup, GAttributeComposite::kClassNumber, &GTLXRequest::modelGroup},
    {setting::downloadMemory, GRangeAttribute::kClassNumber, &GTLXRequest::availableMemory},
    {setting::duplexUnitAvailable, GValueAttribute::kClassNumber, &GTLXRequest::mediaPath},
    {setting::printerMemorySize, GValueAttribute::kClassNumber, &GTLXRequest::memorySize},
    {setting::printerCollation, GValueAttribute::kClassNumber, &GTLXRequest::rplcMode},
    {setting::trayCapacityReported, GValueAttribute::kClassNumber, &GTLXRequest::inputCapacity},
    {setting::paperHandlingPool, GAttributeComposite::kClassNumber, &GTLXRequest::paperHandling},
    {setting::reportedMediaNames, GAttributeComposite::kClassNumber, &GTLXRequest::mediaNames},
    {setting::hardDiskCount, GValueAttribute::kClassNumber, &GTLXRequest::disks},
    {setting::jobRetentionAvailable, GValueAttribute::kClassNumber, &GTLXRequest::heldJobs},
    {setting::outputDeviceReported, GValueAttribute::kClassNumber, &GTLXRequest::scanner},
};

GTLXRequest::GTLXRequest(GTLXProvider* provider, GPrinterInstance* instance, const std::u16string& printerName,
                         const std::string& providerName)
    : GProviderRequest(provider, instance, printerName), fAgent(provider), fProviderName(providerName) {
    // Full access is requested because the requests are written with SetPrinterData, which a
    // handle opened for mere use may not call.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // The handle is set to null on failure so that the destructor does not close something that
    // was never opened.
    if (!OpenPrinterW(printerName.c_str(), &fPrinter, &defaults))
        fPrinter = nullptr;
    prepare();
}

GTLXRequest::~GTLXRequest() {
    if (fPrinter)
        ClosePrinter(fPrinter);
}

void GTLXRequest::prepare() {
    writeString(u"RegistryAgentName", u"DOZAZ");
    writeDword(u"ZqrdbUpdateRequest", 0);
    // Read at construction, before the request pass replaces MODEL_NAME with a placeholder.
    if (const auto model = readString(u"MODEL_NAME"))
        setModelName(toNarrowString(*model));
}

WORD GTLXRequest::run(MPersistent* settings, int checkModel) {
    MPersistent* group = settings ? settings->findById(setting::paperHandlingGroup) : nullptr;
    if (!group)
        return kFailed;
    // Must precede the first dispatch: the index ranges and the model settings are looked up in
    // this tree.
    fSettings = settings;
    fCheckModel = checkModel;
    const WORD requested = dispatch(group, Pass::request);
    // A real failure ends the run before the agent is disturbed. An unhandled setting is no reason
    // to stop.
    if (requested != 0 && requested != kNoHandler)
        return requested;
    if (!sendRequest())
        return kNotDelivered;
    // Read at once, with no further wait: each message was sent synchronously, and the agent's
    // reply to both has already arrived.
    return dispatch(group, Pass::answer);
}

WORD GTLXRequest::dispatch(MPersistent* setting, Pass pass) {
    // The exact class is compared, so a setting of a derived class is not handled even when its id
    // matches.
    for (const Handler& handler : kHandlers)
        if (handler.id == setting->objectId() && handler.classNumber == setting->isA())
            return (this->*handler.run)(setting, pass);
    return kNoHandler;
}

WORD GTLXRequest::dispatchChildren(MPersistent* composite, Pass pass) {
    WORD failure = 0;
    bool unhandled = false;
    const auto children = composite->createIterator();
    while (children->advance()) {
        // Every child gets its turn even after a failure, so one bad value does not hold back the
        // others.
        const WORD status = dispatch(children->current(), pass);
        if (status == kNoHandler)
            unhandled = true;
        else if (status != 0)
            failure = status;
    }
    // A failure outranks an unhandled child; among several failures the last one is returned.
    return failure != 0 ? failure : unhandled ? kNoHandler : 0;
}

bool GTLXRequest::sendRequest() {
    // The flag must be in the printer's data before the agent is told to look. The chain stops at
    // the first step that fails, so message 1 is sent only after message 6 was accepted.
    const bool sent = writeDword(u"ZqrdbUpdateRequest", 1) && fAgent && fAgent->notifyAgent(6) && fAgent->notifyAgent(1);
    // Takes the flag back, so that no request stays marked as pending after a failed delivery.
    if (!sent)
        writeDword(u"ZqrdbUpdateRequest", 0);
    // Called after success and failure alike, as the agent's window may have to be looked up again
    // either way.
    if (fAgent)
        fAgent->afterRequest();
    return sent;
}

// ---- printer data ----

bool GTLXRequest::writeDword(const std::u16string& name, DWORD value) {
    // The bytes are laid out low byte first by hand, and `readDword` puts them together in the
    // same order.
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                           static_cast<BYTE>(value >> 24)};
    return SetPrinterDataW(fPrinter, name.c_str(), REG_DWORD, bytes, sizeof bytes) == ERROR_SUCCESS;
}

bool GTLXRequest::writeString(const std::u16string& name, const std::u16string& value) {
    std::vector<BYTE> bytes;
    // Each UTF-16 unit is stored low byte first, as `readString` expects.
    for (const char16_t c : value) {
        bytes.push_back(static_cast<BYTE>(c));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return SetPrinterDataW(fPrinter, name.c_str(), REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size())) ==
           ERROR_SUCCESS;
}

bool GTLXRequest::writeBinary(const std::u16string& name, const std::vector<BYTE>& bytes) {
    return SetPrinterDataW(fPrinter, name.c_str(), REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())) ==
           ERROR_SUCCESS;
}

std::optional<DWORD> GTLXRequest::readDword(const std::u16string& name) {
    BYTE bytes[4] = {};
    DWORD type = 0;
    DWORD needed = 0;
    // Type and size must both fit; a string or a shorter value under the same name counts as
    // missing.
    if (GetPrinterDataW(fPrinter, name.c_str(), &type, bytes, sizeof bytes, &needed) != ERROR_SUCCESS ||
        type != REG_DWORD || needed != sizeof bytes)
        return std::nullopt;
    return DWORD{bytes[0]} | DWORD{bytes[1]} << 8 | DWORD{bytes[2]} << 16 | DWORD{bytes[3]} << 24;
}

std::optional<std::vector<BYTE>> GTLXRequest::readTyped(const std::u16string& name, DWORD type) {
    DWORD found = 0;
    DWORD needed = 0;
    // A first call without a buffer asks only for type and size, for which "more data" is a normal
    // reply.
    const DWORD sized = GetPrinterDataW(fPrinter, name.c_str(), &found, nullptr, 0, &needed);
    // The size is checked before it is used, which bounds the memory that a stored value can make
    // this code allocate.
    if ((sized != ERROR_SUCCESS && sized != ERROR_MORE_DATA) || found != type || needed > kMaxAnswerBytes)
        return std::nullopt;
    std::vector<BYTE> bytes(needed);
    DWORD read = 0;
    // The value may change between the two calls, so type and size are tested again. An empty
    // value needs no second call and comes back as an empty vector, distinct from none.
    if (needed != 0 && (GetPrinterDataW(fPrinter, name.c_str(), &found, bytes.data(), needed, &read) != ERROR_SUCCESS ||
                        found != type || read > needed))
        return std::nullopt;
    // Cuts the buffer to what was really read, in case the value became shorter after the sizing
    // call.
    bytes.resize(read);
    return bytes;
}

std::optional<std::u16string> GTLXRequest::readString(const std::u16string& name) {
    const auto bytes = readTyped(name, REG_SZ);
    if (!bytes || bytes->empty())
        return std::nullopt;
    std::u16string text;
    // Goes by whole pairs, so an odd last byte is dropped. The text ends at the first null or at
    // the end of the data, whichever comes first.
    for (size_t at = 0; at + 1 < bytes->size(); at += 2) {
        const auto c = static_cast<char16_t>((*bytes)[at] | (*bytes)[at + 1] << 8);
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

std::optional<std::vector<BYTE>> GTLXRequest::readBinary(const std::u16string& name) {
    return readTyped(name, REG_BINARY);
}

std::optional<DWORD> GTLXRequest::answeredDword(const std::u16string& name) {
    const auto value = readDword(name);
    // Treats a missing value and an untouched placeholder alike; handlers that must tell them
    // apart use `readDword` directly.
    if (!value || *value == kPlaceholderNumber)
        return std::nullopt;
    return value;
}

std::optional<std::string> GTLXRequest::answeredString(const std::u16string& name) {
    const auto value = readString(name);
    if (!value || *value == kPlaceholder)
        return std::nullopt;
    return toNarrowString(*value);
}

std::vector<int> GTLXRequest::indexesOf(DWORD id) const {
    const auto* range = settingAs<GRangeAttribute>(fSettings ? fSettings->findById(id) : nullptr);
    std::vector<int> indexes;
    if (!range)
        return indexes;
    // Negative indexes are left out and the count is held to `kMaxIndexes`, whatever the range
    // setting says: -2 to 3 gives 0, 1, 2, 3. A maximum below the start gives an empty list.
    const int last = std::min<int>(range->maximum(), std::max<int>(range->minimum(), 0) + kMaxIndexes - 1);
    for (int index = std::max<int>(range->minimum(), 0); index <= last; ++index)
        indexes.push_back(index);
    return indexes;
}

// ---- handlers ----

WORD GTLXRequest::modelGroup(MPersistent* setting, Pass pass) {
    // The model name is requested first, and failing to write it ends the pass before the children
    // are dispatched.
    if (pass == Pass::request) {
        if (!writeString(u"MODEL_NAME", kPlaceholder))
            return kFailed;
        const WORD status = dispatchChildren(setting, pass);
        // Children without a handler are normal in this group and do not count as a failure.
        return status == kNoHandler ? 0 : status;
    }
    WORD status = kFailed;
    if (const auto model = answeredString(u"MODEL_NAME")) {
        status = 0;
        if (fCheckModel) {
            // With the check switched on, a tree without a list of supported models matches
            // nothing and ends as a foreign model.
            MPersistent* supported = fSettings->findById(setting::supportedModelList);
            bool matched = false;
            if (supported) {
                const auto children = supported->createIterator();
                while (!matched && children->advance())
                    if (const auto* name = settingAs<GStringAttribute>(children->current()))
                        matched = lowered(name->value().view()) == lowered(*model);
            }
            status = matched ? 0 : kForeignModel;
        }
        // The tree takes over the reported name and the children's answers only after the model
        // was accepted, so a foreign printer's data does not reach those settings.
        if (status == 0) {
            if (auto* reported = settingAs<GStringAttribute>(fSettings->findById(setting::reportedModelName)))
                reported->setValue(RWCString(*model));
            status = dispatchChildren(setting, pass);
            if (status == kNoHandler)
                status = 0;
        }
    }
    // Set on every path of the answer pass, including a missing or foreign model: 2 for success, 1
    // for anything else.
    if (auto* result = settingAs<GValueAttribute>(fSettings->findById(setting::autoConfigurationStatus)))
        result->setValue(status == 0 ? 2 : 1);
    return status;
}

WORD GTLXRequest::availableMemory(MPersistent* setting, Pass pass) {
    if (pass == Pass::request) {
        writeDword(u"HOST-APPLICATION-AVAILABLE-MEMORY", kPlaceholderNumber);
        return 0;
    }
    // The division drops the remainder, so an answer of 1048600 gives 100 and 1048599 gives 99.
    // Without an answer the setting keeps its value.
    if (const auto answer = answeredDword(u"HOST-APPLICATION-AVAILABLE-MEMORY"))
        static_cast<GRangeAttribute*>(setting)->setValue(clampedShort(*answer / 10486));
    return 0;
}

// The setting records whether the agent replaced the placeholder, not the value it put there.
WORD GTLXRequest::flagFromAnswer(MPersistent* setting, Pass pass, const std::u16string& name, bool isString) {
    if (pass == Pass::request) {
        const bool written = isString ? writeString(name, kPlaceholder) : writeDword(name, kPlaceholderNumber);
        // A failed write is reported for the string form only; for the number form the pass goes
        // on with 0.
        return isString && !written ? kFailed : 0;
    }
    bool answered = false;
    if (isString) {
        // No value at all is a failure, whereas a placeholder still in place is a valid "no" that
        // sets the flag to 0.
        const auto value = readString(name);
        if (!value)
            return kFailed;
        answered = *value != kPlaceholder;
    } else {
        const auto value = readDword(name);
        if (!value)
            return kFailed;
        answered = *value != kPlaceholderNumber;
    }
    static_cast<GValueAttribute*>(setting)->setValue(answered ? 1 : 0);
    return 0;
}

WORD GTLXRequest::mediaPath(MPersistent* setting, Pass pass) {
    return flagFromAnswer(setting, pass, u"prtMediaPathType2", false);
}

WORD GTLXRequest::inputCapacity(MPersistent* setting, Pass pass) {
    return flagFromAnswer(setting, pass, u"prtInputMaxCapacity1", false);
}

WORD GTLXRequest::scanner(MPersistent* setting, Pass pass) {
    return flagFromAnswer(setting, pass, u"NOT-READY-SOURCE-SCANNER", true);
}

WORD GTLXRequest::memorySize(MPersistent* setting, Pass pass) {
    if (pass == Pass::request) {
        writeDword(u"hrMemorySize", kPlaceholderNumber);
        return 0;
    }
    const auto value = readDword(u"hrMemorySize");
    if (!value)
        return kFailed;
    // The shift divides by 1024, so 65536 is stored as 64. An unanswered request leaves the
    // setting alone, but a missing value fails.
    if (*value != kPlaceholderNumber)
        static_cast<GValueAttribute*>(setting)->setValue(clampedShort(*value >> 10));
    return 0;
}

WORD GTLXRequest::rplcMode(MPersistent* setting, Pass pass) {
    if (pass == Pass::request) {
        writeDword(u"RPLC_MODE", kPlaceholderNumber);
        return 0;
    }
    const auto value = readDword(u"RPLC_MODE");
    if (!value)
        return kFailed;
    // Answers 3, 4 and 5 switch the setting on; any other number switches it off.
    static_cast<GValueAttribute*>(setting)->setValue(*value >= 3 && *value <= 5 ? 1 : 0);
    return 0;
}

WORD GTLXRequest::heldJobs(MPersistent* setting, Pass pass) {
    if (pass == Pass::request) {
        writeDword(u"HELD-JOB-ENABLE", kPlaceholderNumber);
        return 0;
    }
    const auto value = readDword(u"HELD-JOB-ENABLE");
    // Only 1 and 2 are understood: 1 stores 0 and 2 stores 1. Any other value, or none, leaves the
    // setting unchanged without a failure.
    if (value == 1u || value == 2u)
        static_cast<GValueAttribute*>(setting)->setValue(*value == 2 ? 1 : 0);
    return 0;
}

WORD GTLXRequest::disks(MPersistent* setting, Pass pass) {
    WORD status = 0;
    SHORT count = 0;
    for (const int index : indexesOf(setting::storageDeviceRange)) {
        const std::u16string name = indexed(u"hrDiskStorageMedia%d", index);
        // Keeps an earlier failure when a later write succeeds, and still writes the remaining
        // placeholders.
        if (pass == Pass::request)
            status = writeDword(name, kPlaceholderNumber) ? status : kFailed;
        else if (readDword(name) == kDiskAnswer)
            ++count;
    }
    // Replaces the old count even when no device matched, which stores 0.
    if (pass == Pass::answer)
        static_cast<GValueAttribute*>(setting)->setValue(count);
    return status;
}

WORD GTLXRequest::mediaNames(MPersistent* setting, Pass pass) {
    WORD status = 0;
    // Emptied just before refilling, so repeated runs do not pile up names; the request pass
    // leaves the old list in place.
    if (pass == Pass::answer)
        setting->clear();
    for (const int index : indexesOf(setting::reportedMediaNameRange)) {
        const std::u16string name = indexed(u"MEDIA%d-NAME", index);
        // Indexes without an answer are skipped, so a name's position in the list need not be its
        // index.
        if (pass == Pass::request)
            status = writeString(name, kPlaceholder) ? status : kFailed;
        else if (const auto media = answeredString(name))
            setting->add(new GStringAttribute(RWCString(*media), 0));
    }
    return status;
}

// ---- paper-handling devices ----

WORD GTLXRequest::requestDevices() {
    bool written = true;
    // The write stands left of `&& written` so that it is carried out even after an earlier one
    // failed.
    for (const int index : indexesOf(setting::outputBinRange))
        written = writeString(indexed(u"prtOutputName%d", index), kPlaceholder) && written;
    for (const int index : indexesOf(setting::inputTrayRange)) {
        written = writeString(indexed(u"prtInputModel%d", index), kPlaceholder) && written;
        written = writeDword(indexed(u"prtInputMaxCapacity%d", index), kPlaceholderNumber) && written;
    }
    for (const int index : indexesOf(setting::paperHandlingDeviceRange)) {
        written = writeString(indexed(u"PHD%d-MODEL", index), kPlaceholder) && written;
        // Writing no bytes clears what an earlier run left, so old device memory is not taken for
        // a new answer.
        written = writeBinary(indexed(u"PHD%d-DEVICE-MEMORY", index), {}) && written;
    }
    return written ? 0 : kFailed;
}

WORD GTLXRequest::paperHandling(MPersistent* setting, Pass pass) {
    if (pass == Pass::request)
        return requestDevices();
    // Engaged but empty at first: an empty list means that no trays were asked about, while none
    // means that the capacities cannot be used.
    std::optional<std::vector<std::pair<int, DWORD>>> capacities;
    capacities.emplace();
    for (const int index : indexesOf(setting::inputTrayRange)) {
        const auto capacity = readDword(indexed(u"prtInputMaxCapacity%d", index));
        // One unreadable capacity discards the whole list, because a match against part of the
        // trays could pick the wrong device part.
        if (!capacity) {
            capacities.reset();
            break;
        }
        // An unanswered capacity is kept as 0 with its index, so it still takes part in the
        // comparison.
        capacities->emplace_back(index, *capacity == kPlaceholderNumber ? 0 : *capacity);
    }
    // The two lists run in parallel: entry n of `memories` belongs to entry n of `models`. Devices
    // without memory therefore get an empty entry, not a gap.
    std::vector<std::string> models;
    std::vector<std::vector<BYTE>> memories;
    for (const int index : indexesOf(setting::paperHandlingDeviceRange)) {
        if (const auto model = answeredString(indexed(u"PHD%d-MODEL", index))) {
            models.push_back(*model);
            memories.push_back(readBinary(indexed(u"PHD%d-DEVICE-MEMORY", index)).value_or(std::vector<BYTE>{}));
        }
    }
    const auto devices = setting->createIterator();
    while (devices->advance()) {
        auto* device = dynamic_cast<GPaperHandlingDevice*>(devices->current());
        // A fixed device with a single part leaves nothing to decide and is passed over.
        if (device && (device->isOptional() || device->partCount() > 1))
            identifyDevice(*device, models, memories, capacities);
    }
    // Must come after the loop above, which decides the devices that are active and thereby how
    // the bins are numbered.
    return nameBins(*setting);
}

void GTLXRequest::identifyDevice(GPaperHandlingDevice& device, const std::vector<std::string>& models,
                                 const std::vector<std::vector<BYTE>>& memories,
                                 const std::optional<std::vector<std::pair<int, DWORD>>>& capacities) {
    bool found = false;
    const LONG method = device.autoConfigMode();
    if (method == kIdentifyByTrays && device.deviceType() == GPaperHandlingDevice::kInputDevice) {
        // The search below changes the current part as it goes, so the old choice is saved for
        // when nothing fits.
        const SHORT remembered = device.currentPartId();
        std::vector<SHORT> keys;
        device.collectPartIds(keys);
        for (const SHORT key : keys) {
            device.setCurrentPart(key);
            // The part is made current before the comparison. The first one that fits stays
            // selected, so the order of the part ids decides between equals.
            if (capacities && matchTraysByCapacity(device, *capacities)) {
                found = true;
                break;
            }
        }
        if (!found)
            device.setCurrentPart(remembered);
    } else if (method == kIdentifyByContainedName || method == kIdentifyByName) {
        const std::string name = lowered(device.name().view());
        for (size_t at = 0; at < models.size() && !found; ++at) {
            const std::string model = lowered(models[at]);
            // The exact method wants equal names. The other wants the device's name somewhere in
            // the reported model: "tray" fits "Tray 500", but not the other way round.
            found = method == kIdentifyByName ? model == name : model.find(name) != std::string::npos;
            // The name has settled that the device is there; which of its parts it is comes from
            // the memory stored at the same position.
            if (found && device.autoConfigSelectsPart() == 1) {
                const SHORT key = decodeDeviceMemory(memories[at]);
                // A key the device does not know is replaced by 0 rather than selected.
                device.setCurrentPart(device.hasPart(key) ? key : 0);
            }
        }
    }
    // An optional device is switched off when nothing matched, so equipment that was removed does
    // not stay active from an earlier run. A fixed device keeps its state.
    if (device.isOptional())
        device.setActive(found ? 1 : 0);
}

WORD GTLXRequest::nameBins(MPersistent& pool) {
    const std::vector<int> indexes = indexesOf(setting::outputBinRange);
    std::vector<std::pair<int, std::string>> names;
    // All names are read before a bin is touched, so a missing value fails without leaving some
    // bins renamed.
    for (const int index : indexes) {
        const auto name = readString(indexed(u"prtOutputName%d", index));
        if (!name)
            return kFailed;
        // An unanswered name is kept as an empty string, which later clears the name of the bin at
        // that index.
        names.emplace_back(index, *name == kPlaceholder ? std::string() : toNarrowString(*name));
    }
    int position = 0;
    const auto devices = pool.createIterator();
    while (devices->advance()) {
        const auto* device = dynamic_cast<const GPaperHandlingDevice*>(devices->current());
        // Inactive devices are left out of the count, so their bins do not shift the numbering of
        // those present.
        if (!device || device->deviceType() != GPaperHandlingDevice::kOutputDevice || !device->isActive())
            continue;
        const auto bins = device->createIterator();
        while (bins->advance()) {
            auto* bin = dynamic_cast<GBin*>(bins->current());
            if (!bin)
                continue;
            // Positions start at 1 and run on across devices: with one bin in the first device and
            // three in the second, the last bin takes prtOutputName4.
            ++position;
            const auto named = std::ranges::find(names, position, &std::pair<int, std::string>::first);
            // A bin whose position lies outside the requested indexes keeps the name it has.
            if (named != names.end())
                bin->setName(RWCString(named->second));
        }
    }
    return 0;
}

bool matchTraysByCapacity(const GPaperHandlingDevice& device, const std::vector<std::pair<int, DWORD>>& capacities) {
    const auto trays = device.createIterator();
    while (trays->advance()) {
        const auto* tray = dynamic_cast<const GTray*>(trays->current());
        if (!tray)
            continue;
        const int index = inputIndexOfTray(tray->trayId());
        // A tray that has no input index can never be confirmed, so it rules the part out.
        if (index == 0)
            return false;
        const auto reported = std::ranges::find(capacities, index, &std::pair<int, DWORD>::first);
        // Tray id 4 is compared with the capacity at index 5. An index that was not requested is
        // no contradiction, but an unanswered one was stored as 0 and fits only a tray of capacity
        // 0.
        if (reported != capacities.end() && static_cast<LONG>(reported->second) != tray->capacity())
            return false;
    }
    // Reached when no tray contradicted the report, which includes a device without trays.
    return true;
}

// The result is a part id for `identifyDevice`; 0 stands for data that names no known part.
SHORT decodeDeviceMemory(const std::vector<BYTE>& bytes) {
    // At least three bytes are required, although only the first two are looked at. The length
    // test comes first, so an empty vector is never indexed.
    if (bytes.size() < 3 || bytes[0] != 1)
        return 0;
    // Bytes 1, 4, 0 give part 2, while 1, 9, 0 fall through to 0.
    switch (bytes[1]) {
    case 1: return 4;
    case 2: return 3;
    case 3: return 5;
    case 4: return 2;
    default: return 0;
    }
}

/*
 * Stores and restores framework objects as named printer data, and also hands out temporary file
 * names and lazily made locks. `updateObject` runs a restore, the caller's change and a store
 * under one printer-data lock. Storing and restoring both ask `storesCompact` which encoding a
 * name uses, so its answer must stay the same between the two. The factory built last is the
 * process-wide instance.
 */
#include "framework/services/os_factory.h"

#include "framework/core/critical_error.h"
#include "framework/core/exit_owner.h"
#include "framework/core/persistent.h"
#include "framework/device/font_data_reader.h"
#include "framework/device/printer_instance.h"
#include "platform/toolsh/object_io.h"

#include <atomic>
#include <mutex>

namespace {

constexpr size_t kMaxTemplateLength = 259;
// Enough for any directory with room left; bounds the search in one that is
// full or not writable.
constexpr int kMaxNameAttempts = 1000;

// The bin pool holds device objects outside the compact encoding: it is
// always stored in the framework's form.
constexpr const char16_t* kBinPoolName = u"ZEZBinPool";
constexpr int kStoreAttempts = 3;
// Far above any settings object; refuses a buffer a damaged size would ask.
constexpr std::uint64_t kMaxStoredObject = 64u << 20;
constexpr int kOsFactoryRawStream = 1;
constexpr int kOsFactoryPortableStream = 0;

std::atomic<GOSFactory*> gOsFactoryInstance{nullptr};

WCHAR base36Digit(int value) {
    return static_cast<WCHAR>(value < 10 ? u'0' + value : u'A' + (value - 10));
}

}  // namespace

GOSFactory::GOSFactory() {
    // A factory must be allocated with `new`, since the next one built deletes it here. The
    // exchange comes first so that the old destructor finds another owner in the slot and leaves
    // it; it still clears the instance pointer, which the next line then sets.
    delete exitOwned<GOSFactory>().exchange(this);
    gOsFactoryInstance = this;
}

GOSFactory::~GOSFactory() {
    GOSFactory* self = this;
    exitOwned<GOSFactory>().compare_exchange_strong(self, nullptr);
    // A failed compare-exchange overwrites `self` with the value it found, so it is set again
    // before the second one.
    self = this;
    gOsFactoryInstance.compare_exchange_strong(self, nullptr);
}

GOSFactory* GOSFactory::instance() {
    return gOsFactoryInstance.load();
}

GOSVersion GOSFactory::osVersion() {
    GOSVersion version;
    GOSVersion::detect(version);
    return version;
}

// The font services read the devices' font data; the base reads none.
std::unique_ptr<GFontDataReader> GOSFactory::createFontDataReader(const GPrinterInstance*, int) {
    return nullptr;
}

// The platform layer reads the locale; the base has none.
int GOSFactory::userCountry(LONG&) {
    return 0;
}

void GOSFactory::ensureLock(GLockHolder& holder) {
    if (holder.get())
        return;
    GLock* processLock = fProcessLock.get();
    if (processLock && processLock->lock() != 0)
        reportCriticalError(kCriticalShutDown, 301, "osfactry", 590, "");
    // Looked at again under the process lock, because another thread may have filled the holder
    // since the first check; a second lock would otherwise replace one already in use.
    if (!holder.get())
        holder.adopt(newLock().release());
    if (processLock && processLock->unlock() == -2)
        reportCriticalError(kCriticalShutDown, 302, "osfactry", 599, "");
}

// Seeded once per process: seeding on every call from the clock gives two
// calls within one tick the same names.
std::u16string GOSFactory::uniqueTempName(const std::u16string& directory, const std::u16string& nameTemplate,
                                          int create) {
    std::u16string prefix = directory;
    const std::u16string pattern = (nameTemplate.empty() ? tempNameTemplate() : nameTemplate).substr(0, kMaxTemplateLength);
    // An empty directory gets no separator, so the name stays relative instead of pointing at the
    // root.
    if (!prefix.empty() && prefix.back() != pathSeparator())
        prefix += pathSeparator();
    static std::once_flag seeded;
    std::call_once(seeded, [this] { seedRandom(); });
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::u16string candidate = prefix;
        // Each `&` becomes one random base-36 digit: `PD&&` may give `PD7K`, one of 1,296 names. A
        // template without `&` yields the same name on each attempt.
        for (WCHAR c : pattern)
            candidate += c == u'&' ? base36Digit(random() % 36) : c;
        if (fileExists(candidate))
            continue;
        // Without `create` the name is only known to be free at the time of the check. With it, a
        // file that cannot be made costs one attempt and another name is tried.
        if (!create || createEmptyFile(candidate))
            return candidate;
    }
    return {};
}

bool GOSFactory::storesCompact(const GPrinterInstance* instance, const std::u16string& name) {
    return instance && name != kBinPoolName && instance->compactStoreFlag() == 1;
}

// Answers 1 when the object was written, 0 when the stream went bad and a larger buffer may help,
// and -1 when retrying is pointless.
int GOSFactory::writeStoredForm(const GPrinterInstance* instance, const std::u16string& name,
                                const MPersistent& object, std::vector<BYTE>& buffer, DWORD& written) {
    const auto stream = createMemoryOutputStream(buffer.data(), static_cast<DWORD>(buffer.size()), kOsFactoryRawStream);
    if (!stream || stream->stream().bad())
        return -1;
    const std::uint64_t start = stream->position();
    bool encoded = true;
    if (storesCompact(instance, name))
        encoded = fCodec.encode(&object, *stream, GCompactCodec::k32BitForm) == 1;
    else
        rwWriteObject(stream->stream(), &object);
    // Tested before `encoded`, so that an encoding cut short by a full buffer counts as a retry
    // and not as a final failure.
    if (stream->stream().bad())
        return 0;
    written = static_cast<DWORD>(stream->position() - start);
    return encoded ? 1 : -1;
}

// The buffer starts at one and a half times the object's stored size and
// doubles twice when the object does not fit.
int GOSFactory::storeObject(const GPrinterInstance* instance, const std::u16string& name,
                            const MPersistent* object) {
    if (!object)
        return 0;
    // A stored size of 1,000 gives attempts with 1,500, 3,000 and 6,000 bytes. The loop also ends,
    // with 0, once the capacity passes the limit.
    std::uint64_t capacity = object->binaryStoreSize() + object->binaryStoreSize() / 2;
    for (int attempt = 0; attempt < kStoreAttempts && capacity <= kMaxStoredObject; ++attempt, capacity *= 2) {
        std::vector<BYTE> buffer(capacity);
        DWORD written = 0;
        const int fitted = writeStoredForm(instance, name, *object, buffer, written);
        if (fitted < 0)
            return 0;
        // Only the bytes written are stored, not the spare room in the buffer.
        if (fitted > 0)
            return writeNamedData(instance, name, buffer.data(), written);
    }
    return 0;
}

std::unique_ptr<MPersistent> GOSFactory::restoreObject(const GPrinterInstance* instance, const std::u16string& name,
                                                       int mode) {
    std::vector<BYTE> bytes;
    if (readWholeNamedData(instance, name, bytes) != 1 || bytes.empty())
        return nullptr;
    const auto stream = createMemoryInputStream(bytes.data(), static_cast<DWORD>(bytes.size()),
                                                mode == 0 ? kOsFactoryRawStream : kOsFactoryPortableStream);
    if (!stream || stream->stream().bad())
        return nullptr;
    // Only mode 0 reads the raw stream that `storeObject` writes, and only there can the data be
    // compact; other modes expect the framework's form in a portable stream.
    if (mode == 0 && storesCompact(instance, name))
        return fCodec.decode(*stream, *instance, GCompactCodec::k32BitForm);
    std::unique_ptr<MPersistent> object(rwReadObjectAs<MPersistent>(stream->stream()));
    // An object read from a stream that then failed may be incomplete, so it is freed and null is
    // answered.
    return stream->stream().good() ? std::move(object) : nullptr;
}

int GOSFactory::updateObject(const GPrinterInstance* instance, const std::u16string& name,
                             const StoredObjectChange& change) {
    const std::unique_ptr<GLock> lock = printerDataLock(instance);
    // Held from the read to the write, so that another update under the same lock cannot slip in
    // between and have its change overwritten.
    if (!lock || lock->lock() != 0)
        return 0;
    // `change` receives null when nothing is stored or it cannot be read. If it answers null,
    // `storeObject` writes nothing and answers 0, leaving the stored data as it was.
    const std::unique_ptr<MPersistent> changed = change(restoreObject(instance, name, 0));
    const int stored = storeObject(instance, name, changed.get());
    lock->unlock();
    return stored;
}

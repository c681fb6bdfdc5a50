#include "platform/win32/registry_values.h"

#include "platform/win32/state_store.h"

#include <time.h>

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace pdstore {

/// The values of one key this process read, and the stamp they belong to.
struct KeyValues {
    explicit KeyValues(std::string folder) : directory(std::move(folder)) {}

    const std::string directory;
    std::mutex lock;
    DirectoryStamp stamp;
    bool settled = false;
    std::uint64_t generation = 0;  // 0 until the first open validates it
    std::unordered_map<std::string, StoredValue> values;
};

namespace {

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::atomic<std::uint64_t> gNextGeneration{1};

std::unordered_map<std::string, std::shared_ptr<KeyValues>>& cachedKeys() {
    static auto* keys = new std::unordered_map<std::string, std::shared_ptr<KeyValues>>;
    return *keys;
}

// Guards the table of keys; each key's values have their own lock.
std::mutex& cacheLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

StoredValue readValueFile(const std::string& directory, const std::string& name) {
    std::optional<std::vector<BYTE>> bytes = readFile(directory + "/v_" + name);
    return bytes ? std::make_shared<const std::vector<BYTE>>(std::move(*bytes)) : nullptr;
}

}  // namespace

std::optional<DirectoryStamp> DirectoryStamp::of(const std::string& directory) {
    timespec readAt{};
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return DirectoryStamp{status.st_dev, status.st_ino, status.st_mtim, status.st_ctim, readAt};
}

bool DirectoryStamp::operator==(const DirectoryStamp& other) const {
    return device == other.device && inode == other.inode && sameTime(modified, other.modified) &&
           sameTime(changed, other.changed);
}

bool DirectoryStamp::settled() const {
    // Every change of an entry sets the modification time to the clock's
    // time of the change, so the modification time alone tells the age.
    // Whole seconds, rounded towards a later stamp: never trusts too early.
    return readAt.tv_sec - modified.tv_sec > kSettledAge.count();
}

bool DirectoryStamp::olderThanSettledAge() const {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto age =
        std::chrono::seconds(now.tv_sec - readAt.tv_sec) + std::chrono::nanoseconds(now.tv_nsec - readAt.tv_nsec);
    return age > kSettledAge;
}

namespace {

// Takes the stamp just read as the key's: its values are kept when the key
// is unchanged since a settled stamp, else forgotten under a new
// generation. The key's lock is held.
void confirmStamp(KeyValues& key, const DirectoryStamp& stamp) {
    if (key.generation == 0 || !key.settled || !(key.stamp == stamp)) {
        key.settled = stamp.settled();
        key.generation = gNextGeneration++;
        key.values.clear();
    }
    key.stamp = stamp;
}

}  // namespace

KeyReading validateKeyValues(const std::string& directory, const DirectoryStamp& stamp) {
    std::shared_ptr<KeyValues> key;
    {
        std::lock_guard guard(cacheLock());
        std::shared_ptr<KeyValues>& slot = cachedKeys()[directory];
        if (!slot)
            slot = std::make_shared<KeyValues>(directory);
        key = slot;
    }
    std::lock_guard guard(key->lock);
    confirmStamp(*key, stamp);
    return {key, key->generation};
}

StoredValue readKeyValue(const KeyReading& reading, const std::string& directory, const std::string& name) {
    // A handle opened below another root reads that root's files.
    KeyValues* key = reading.values.get();
    if (!key || key->directory != directory)
        return readValueFile(directory, name);
    {
        std::lock_guard guard(key->lock);
        // A handle held open sees other processes' writes: once its values
        // are older than a write could hide in, the key's stamp is read again.
        if (key->generation == reading.generation && key->stamp.olderThanSettledAge())
            if (const auto stamp = DirectoryStamp::of(directory))
                confirmStamp(*key, *stamp);
        if (key->generation != reading.generation)
            return readValueFile(directory, name);
        if (const auto value = key->values.find(name); value != key->values.end())
            return value->second;
    }
    StoredValue read = readValueFile(directory, name);
    std::lock_guard guard(key->lock);
    if (key->generation == reading.generation)
        key->values.emplace(name, read);
    return read;
}

void forgetKeyValues(const std::string& directory) {
    std::shared_ptr<KeyValues> key;
    {
        std::lock_guard guard(cacheLock());
        const auto found = cachedKeys().find(directory);
        if (found == cachedKeys().end())
            return;
        key = found->second;
    }
    std::lock_guard guard(key->lock);
    key->generation = gNextGeneration++;
    key->values.clear();
}

}  // namespace pdstore

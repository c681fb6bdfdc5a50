#include "platform/win32/registry_values.h"

#include "platform/win32/state_store.h"

#include <time.h>

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace pdstore {

namespace {

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

struct KeyValues {
    DirectoryStamp stamp;
    bool settled = false;
    std::uint64_t generation = 0;
    std::unordered_map<std::string, StoredValue> values;
};

std::atomic<std::uint64_t> gNextGeneration{1};

// Never destroyed: handles may be used while the process exits.
std::mutex& cacheLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::unordered_map<std::string, KeyValues>& cachedKeys() {
    static auto* keys = new std::unordered_map<std::string, KeyValues>;
    return *keys;
}

std::string valueFile(const std::string& directory, const std::string& name) {
    return directory + "/v_" + name;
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

std::uint64_t validateKeyValues(const std::string& directory, const DirectoryStamp& stamp) {
    const bool settled = stamp.settled();
    std::lock_guard guard(cacheLock());
    KeyValues& key = cachedKeys()[directory];
    if (key.generation != 0 && key.settled && key.stamp == stamp)
        return key.generation;
    key.stamp = stamp;
    key.settled = settled;
    key.generation = gNextGeneration++;
    key.values.clear();
    return key.generation;
}

StoredValue readKeyValue(const std::string& directory, std::uint64_t generation, const std::string& name) {
    {
        std::lock_guard guard(cacheLock());
        const auto key = cachedKeys().find(directory);
        if (key == cachedKeys().end() || key->second.generation != generation)
            return readFile(valueFile(directory, name));
        if (const auto value = key->second.values.find(name); value != key->second.values.end())
            return value->second;
    }
    StoredValue read = readFile(valueFile(directory, name));
    std::lock_guard guard(cacheLock());
    const auto key = cachedKeys().find(directory);
    if (key != cachedKeys().end() && key->second.generation == generation)
        key->second.values.emplace(name, read);
    return read;
}

void forgetKeyValues(const std::string& directory) {
    std::lock_guard guard(cacheLock());
    cachedKeys().erase(directory);
}

}  // namespace pdstore

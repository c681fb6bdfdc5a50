// The process-wide owner of the TrueType readers: one reader per distinct
// font serves every font object and device of the process. The pool finds
// or makes the reader of a platform font (the platform's subclass decides
// what makes two fonts one), hands out counted handles on it, and keeps the
// readers that spooled pages still need in a keyed collection, which the
// download table writes into a device's font spool file and reads back when
// a page is replayed.
//
// A reader counts one use per handle and one while it is in the downloaded
// collection; it is deleted with its last use. Devices claim readers: a
// device marks a reader pending when a spooled page holds its font (the next
// save writes it), and a restore records the device on each reader it read
// back, until `releaseDevice` lets go.
//
// Threads: the pool lock serialises every operation, and is always taken
// before a reader's lock. A lock that fails is critical.
#pragma once

#include "fonts/keyed_collection.h"
#include "framework/core/lock.h"
#include "framework/device/tt_font_file_entry.h"

#include <memory>
#include <vector>

class GTTFontFile;
class GTTFontFileReader;
class RWFile;

class GTTFontPool {
public:
    /// The installed pool, or null.
    static GTTFontPool* instance();

    /// The first pool made becomes the installed one, and the driver
    /// server's last device close empties it.
    GTTFontPool();
    GTTFontPool(const GTTFontPool&) = delete;
    GTTFontPool& operator=(const GTTFontPool&) = delete;
    /// Deletes the entries, the downloaded readers that nothing else uses,
    /// and the lock; an installed pool is uninstalled.
    virtual ~GTTFontPool();

    /// A new handle (the caller owns it) on the platform font's reader,
    /// made when no reader matches; null when there is no platform font or
    /// no memory.
    virtual GTTFontFile* fontFileFor(void* platformFont) = 0;
    /// Removes and deletes the first entry naming the reader; takes no lock.
    virtual void forgetReader(GTTFontFileReader* reader);

    /// A handle gives back its use; answers 1 when that deleted the reader.
    int release(GTTFontFileReader* reader);
    /// Puts the reader into the downloaded collection; answers 1.
    int add(GTTFontFileReader* reader);
    /// The downloaded reader under `key` with at least `minimumGeneration`,
    /// with one use taken for the caller; null otherwise.
    GTTFontFileReader* find(DWORD key, DWORD minimumGeneration);
    /// Drops the device's claims on restored readers, deleting those nothing
    /// uses any more.
    void releaseDevice(DWORD deviceId);
    /// Writes the readers the device marked pending (they stop being
    /// pending); answers the collection's save result.
    int saveTo(RWvostream& out, DWORD deviceId);
    int saveTo(RWFile& file, DWORD deviceId);
    /// Reads readers back for the device; answers the collection's result.
    int restoreFrom(RWvistream& in, DWORD deviceId);
    int restoreFrom(RWFile& file, DWORD deviceId);
    /// Empties the pool: the entries go, and the downloaded readers that
    /// nothing else uses; handles keep theirs. The next key is 0 again.
    void clear();

    DWORD nextKey() const { return fNextKey; }
    DWORD downloadedCount() const { return fDownloaded->entries(); }
    size_t entryCount() const { return fEntries.size(); }

protected:
    /// Takes the pool lock for a scope; `source` names the caller in a
    /// critical-error report.
    class Guard {
    public:
        Guard(GTTFontPool& pool, const char* source);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        GTTFontPool& fPool;
        const char* fSource;
        bool fLocked;
    };

    /// The key of a new reader; under the pool lock.
    DWORD takeNextKey() { return fNextKey++; }
    void appendEntry(std::unique_ptr<GTTFontFileEntry> entry) { fEntries.push_back(std::move(entry)); }
    const std::vector<std::unique_ptr<GTTFontFileEntry>>& entries() const { return fEntries; }

private:
    void dropDownloaded();

    std::vector<std::unique_ptr<GTTFontFileEntry>> fEntries;
    GLockHolder fLock;
    std::unique_ptr<GKeyedCollection> fDownloaded;
    DWORD fNextKey = 0;
};

// The registry's value files as this process last read them, so that a
// query need not open a file again.
//
// Every write to the store replaces a value file by a rename (or removes
// it), and either stamps the key's directory with a new modification time.
// So a key's values are trusted while its directory shows the stamp it had
// when they were read, checked each time the key is opened, which looks at
// the directory anyway. The file system's clock is coarse: a write in the
// same tick as the stamp could leave it as it was. A stamp is therefore
// trusted across opens only once it is older than any file system's tick
// (`kSettledAge`); until then only the handle that read the values reads
// them again from memory, as the handle's snapshot.
//
// A handle reads under the generation its open was given; once this
// process writes the key, or a later open finds the directory changed, the
// generation moves on and the older handles read the files again. A handle
// held open sees another process's writes too: a read through it looks at
// the directory again once the key's stamp was read longer than
// `kSettledAge` ago, so that reads in a burst cost no more than one look.
#pragma once

#include "platform/win32/windows_types.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pdstore {

/// How old a directory's stamp must be before another open may trust it.
constexpr std::chrono::seconds kSettledAge{2};

/// What changes in a directory's metadata whenever an entry in it does.
struct DirectoryStamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    /// The clock just before the stamp was read: the stamp is at least
    /// this old.
    timespec readAt{};

    /// The directory's stamp, or nothing when it is no directory.
    static std::optional<DirectoryStamp> of(const std::string& directory);
    /// The same directory with the same times (when each was read aside).
    bool operator==(const DirectoryStamp& other) const;
    /// True when the stamp is far enough in the past that a later write
    /// cannot carry the same one.
    bool settled() const;
    /// True when the stamp was read longer ago than `kSettledAge`.
    bool olderThanSettledAge() const;
};

/// One value file's bytes, or null when the file is missing; shared with
/// the memory that keeps them, never changed.
using StoredValue = std::shared_ptr<const std::vector<BYTE>>;

struct KeyValues;

/// What a handle reads its key's values through: the memory of the key's
/// values and the generation its open found.
struct KeyReading {
    std::shared_ptr<KeyValues> values;
    std::uint64_t generation = 0;
};

/// Called at each open of the key at `directory` with the stamp just read.
KeyReading validateKeyValues(const std::string& directory, const DirectoryStamp& stamp);

/// The value file `name` of the key at `directory`: from memory while the
/// reading is of that directory and its generation is the key's current
/// one, else from the file.
StoredValue readKeyValue(const KeyReading& reading, const std::string& directory, const std::string& name);

/// Forgets what this process holds of the key's values: called after it
/// wrote one of them.
void forgetKeyValues(const std::string& directory);

}  // namespace pdstore

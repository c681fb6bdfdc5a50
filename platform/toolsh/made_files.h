// The files a process made in shared directories and has not removed, each
// by its identity. Another user of such a directory may take a name away and
// put something else there (a link, a file of their own, another of the
// process's files under that name): a later open of a name the process made
// a file at finds that very file, or is refused. Every operation holds one
// lock, so the file systems' users may be on any thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

/// What tells a file apart from every other file that lives on its volume.
struct RWFileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const RWFileIdentity&) const = default;
};

class RWMadeFiles {
public:
    /// `path` names the file of `identity`, just made there exclusively.
    void remember(const std::string& path, const RWFileIdentity& identity);
    /// Whether the file of `identity` found at `path` may be opened as the
    /// one there: any file at a name the process made none at, the very
    /// file made at one it did.
    bool admits(const std::string& path, const RWFileIdentity& identity) const;
    /// Whether the process made a file at `path` and has not removed it.
    bool made(const std::string& path) const;
    void forget(const std::string& path);
    /// Forgets every file (a file system that stops).
    void clear();

private:
    mutable std::mutex fLock;
    std::map<std::string, RWFileIdentity> fFiles;
};

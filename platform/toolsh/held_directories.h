// The directories a process holds open in shared directories, by path. A
// name directly under a held directory is reached through the held handle:
// whoever may replace names in the shared directory cannot turn the path to
// another directory while it is held. Each use of a handle runs under one
// lock, which its user may take again, so that no handle is closed while an
// operation runs on it; the file systems' users may be on any thread.
#pragma once

#include <map>
#include <mutex>
#include <string>

template <typename Handle>
class RWHeldDirectories {
public:
    /// `separators` end a directory's part of a path.
    RWHeldDirectories(const char* separators, Handle none) : fSeparators(separators), fNone(none) {}

    void hold(const std::string& path, Handle handle) {
        std::lock_guard guard(fLock);
        fHeld[path] = handle;
    }

    /// Forgets the directory held at `path` and answers its handle, the
    /// caller's to close; none when it was not held.
    Handle release(const std::string& path) {
        std::lock_guard guard(fLock);
        const auto found = fHeld.find(path);
        if (found == fHeld.end())
            return fNone;
        const Handle handle = found->second;
        fHeld.erase(found);
        return handle;
    }

    /// `use(directory, name)`: the held directory `path` lies directly in and
    /// its last part, or none and the whole path.
    template <typename Use>
    auto at(const char* path, Use use) const {
        std::lock_guard guard(fLock);
        const std::string whole(path);
        const size_t joint = whole.find_last_of(fSeparators);
        if (joint != std::string::npos && joint + 1 < whole.size()) {
            const auto found = fHeld.find(whole.substr(0, joint));
            if (found != fHeld.end())
                return use(found->second, whole.c_str() + joint + 1);
        }
        return use(fNone, path);
    }

    /// `use(directory)`: the directory held at `path` itself, or none.
    template <typename Use>
    auto of(const char* path, Use use) const {
        std::lock_guard guard(fLock);
        const auto found = fHeld.find(path);
        return use(found == fHeld.end() ? fNone : found->second);
    }

private:
    mutable std::recursive_mutex fLock;
    const char* fSeparators;
    Handle fNone;
    std::map<std::string, Handle> fHeld;
};

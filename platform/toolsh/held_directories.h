// The directories a process holds open in shared directories, by path. A
// name directly under a held directory is reached through the held handle:
// whoever may replace names in the shared directory cannot turn the path to
// another directory while it is held. A path that spells a held directory
// otherwise (a doubled separator, a "." or ".." part, another case where
// names ignore it) is refused, never opened by name: the name could lead
// anywhere by now. Each use of a handle runs under one lock, which its user
// may take again, so that no handle is closed while an operation runs on
// it; the file systems' users may be on any thread.
#pragma once

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

template <typename Handle>
class RWHeldDirectories {
public:
    /// `separators` end a directory's part of a path; `caseless` where the
    /// file system's names ignore case.
    RWHeldDirectories(const char* separators, Handle none, bool caseless = false)
        : fSeparators(separators), fNone(none), fCaseless(caseless) {}

    /// Holds `handle` as the directory at `path`; false (nothing held) when
    /// that directory is held already, however spelled.
    bool hold(const std::string& path, Handle handle) {
        std::lock_guard guard(fLock);
        if (spellsHeld(path, false))
            return false;
        fHeld.emplace(path, Held{handle, normalised(path)});
        return true;
    }

    /// Forgets the directory `handle` holds at `path`; a hold by another
    /// handle stays.
    void release(const std::string& path, Handle handle) {
        std::lock_guard guard(fLock);
        const auto found = fHeld.find(path);
        if (found != fHeld.end() && found->second.handle == handle)
            fHeld.erase(found);
    }

    /// `use(directory, name)`: the held directory `path` lies directly in and
    /// its last part, or none and the whole path; `refused` when the path
    /// spells a held directory otherwise.
    template <typename Answer, typename Use>
    Answer at(const char* path, Answer refused, Use use) const {
        std::lock_guard guard(fLock);
        const std::string whole(path);
        const size_t joint = whole.find_last_of(fSeparators);
        if (joint != std::string::npos && joint + 1 < whole.size()) {
            const std::string folder = whole.substr(0, joint);
            const auto found = fHeld.find(folder);
            if (found != fHeld.end())
                return use(found->second.handle, whole.c_str() + joint + 1);
        }
        if (spellsHeld(whole, true))
            return refused;
        return use(fNone, path);
    }

    /// `use(directory)`: the directory held at `path` itself, or none;
    /// `refused` when the path spells a held directory otherwise.
    template <typename Answer, typename Use>
    Answer of(const char* path, Answer refused, Use use) const {
        std::lock_guard guard(fLock);
        const auto found = fHeld.find(path);
        if (found != fHeld.end())
            return use(found->second.handle);
        if (spellsHeld(path, false))
            return refused;
        return use(fNone);
    }

private:
    struct Held {
        Handle handle;
        std::vector<std::string> parts;  // normalised
    };

    /// The path's parts without empty and "." parts, ".." taking back the
    /// one before it, folded where case does not count.
    std::vector<std::string> normalised(const std::string& path) const {
        std::vector<std::string> parts;
        size_t from = 0;
        while (from <= path.size()) {
            const size_t to = std::min(path.find_first_of(fSeparators, from), path.size());
            std::string part = path.substr(from, to - from);
            if (fCaseless)
                std::transform(part.begin(), part.end(), part.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (part == "..") {
                if (!parts.empty())
                    parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(std::move(part));
            }
            from = to + 1;
        }
        return parts;
    }

    /// Whether `path` (with `inside`, its directory part) names a held
    /// directory, however spelled.
    bool spellsHeld(const std::string& path, bool inside) const {
        if (fHeld.empty())
            return false;
        std::vector<std::string> parts = normalised(path);
        if (inside && !parts.empty())
            parts.pop_back();
        return std::any_of(fHeld.begin(), fHeld.end(), [&](const auto& held) { return held.second.parts == parts; });
    }

    mutable std::recursive_mutex fLock;
    const char* fSeparators;
    Handle fNone;
    bool fCaseless;
    std::map<std::string, Held> fHeld;
};

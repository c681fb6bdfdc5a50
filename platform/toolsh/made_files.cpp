/*
 * Maps each path to the identity of the file made there, under one mutex. Paths compare as exact
 * strings, so callers must spell a name the same way each time.
 */
#include "platform/toolsh/made_files.h"

void RWMadeFiles::remember(const std::string& path, const RWFileIdentity& identity) {
    std::lock_guard guard(fLock);
    // A file made again at the same name replaces the identity held.
    fFiles[path] = identity;
}

bool RWMadeFiles::admits(const std::string& path, const RWFileIdentity& identity) const {
    std::lock_guard guard(fLock);
    const auto found = fFiles.find(path);
    return found == fFiles.end() || found->second == identity;
}

bool RWMadeFiles::made(const std::string& path) const {
    std::lock_guard guard(fLock);
    return fFiles.contains(path);
}

void RWMadeFiles::forget(const std::string& path) {
    std::lock_guard guard(fLock);
    fFiles.erase(path);
}

void RWMadeFiles::clear() {
    std::lock_guard guard(fLock);
    fFiles.clear();
}

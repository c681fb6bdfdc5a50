/*
 * Shares one resource module among the sheets of the process through a use count, and reads
 * strings from it. Loading, counting and freeing take the same lock, while loadString holds it
 * only to fetch the handle.
 */
#include "ui/sheet/resource_module.h"

#include "platform/user/user_resources.h"

#include <mutex>

namespace {

constexpr int kStringChars = 256;

std::mutex gLock;
HMODULE gOwnModule = nullptr;
HMODULE gResourceModule = nullptr;
int gUsers = 0;

}  // namespace

void recordOwnModule(HMODULE module) {
    std::lock_guard lock(gLock);
    if (!gOwnModule)
        gOwnModule = module;
}

bool loadResourceModule(const std::u16string& path) {
    std::lock_guard lock(gLock);
    // Counted before the load and kept when it fails, so a failed call also needs its
    // freeResourceModule.
    ++gUsers;
    if (!gResourceModule)
        gResourceModule = LoadLibraryW(path.c_str());
    return gResourceModule != nullptr;
}

void freeResourceModule() {
    std::lock_guard lock(gLock);
    if (gUsers == 0)
        return;
    if (--gUsers == 0 && gResourceModule) {
        FreeLibrary(gResourceModule);
        gResourceModule = nullptr;
    }
}

HMODULE resourceModule() {
    std::lock_guard lock(gLock);
    // The lock ends with this return, so the handle stays valid only while some user is still
    // counted.
    return gResourceModule;
}

HMODULE ownModule() {
    std::lock_guard lock(gLock);
    return gOwnModule;
}

int resourceModuleUsers() {
    std::lock_guard lock(gLock);
    return gUsers;
}

int loadString(WORD id, std::u16string& out) {
    WCHAR buffer[kStringChars] = {};
    const int length = LoadStringW(resourceModule(), id, buffer, kStringChars);
    out.assign(buffer, static_cast<size_t>(length > 0 ? length : 0));
    return static_cast<int>(out.size());
}

std::u16string resourceString(WORD id) {
    std::u16string text;
    loadString(id, text);
    return text;
}

std::u16string resourceString(WORD id, const char16_t* fallback) {
    std::u16string text;
    // An existing but empty string also yields the fallback, since only the length is tested.
    return loadString(id, text) > 0 ? text : std::u16string(fallback);
}

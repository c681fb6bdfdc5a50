/*
 * Finds the parsed resources behind a module handle or a path. Data modules keep theirs in a table
 * under a handle made here, while a library's handle is turned into its file name and then into
 * the .rc file of the same stem. Both ways read through one cache keyed by file name and checked
 * against the modification time. One lock guards the tables and the handle counter; it is not
 * recursive, so readCached must be called without it.
 */
#include "platform/win32/resource_modules.h"

#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/image_name.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace {

// Holds its own share of the resources, so an open data module keeps what it was loaded with even
// when the cache reads a newer file.
struct DataModule {
    std::shared_ptr<const ResourceFile> resources;
    std::string file;
    int uses = 1;
};

struct CachedFile {
    std::filesystem::file_time_type written;
    std::shared_ptr<const ResourceFile> resources;
};

// Data modules and the files read for libraries, under one lock: the UI
// libraries load their resource module from any thread the spooler uses.
std::mutex gLock;
std::map<HMODULE, DataModule> gDataModules;
std::map<std::string, CachedFile> gLibraryFiles;
std::uintptr_t gNextDataModule = 0x10001;

// Data module handles are small odd numbers. A library's handle is the
// loader's aligned record, which may lie anywhere (below 4 GiB too, under a
// memory checker), but is never odd: so a released data module is never
// taken for a library, nor a library for one.
constexpr std::uintptr_t kDataModuleLimit = 0x100000000;

// Tests only the form of the handle, not the table, so a released handle still counts as a data
// module's.
bool inDataModuleRange(HMODULE module) {
    const auto value = reinterpret_cast<std::uintptr_t>(module);
    return (value & 1) != 0 && value < kDataModuleLimit;
}

bool isResourceFileName(const std::filesystem::path& path) {
    return path.extension() == ".rc";
}

// The resource file that holds the resources of the file at `path`.
std::filesystem::path resourceFileOf(const std::filesystem::path& path) {
    if (isResourceFileName(path))
        return path;
    std::filesystem::path stem = path;
    return stem.replace_extension(".rc");
}

std::shared_ptr<const ResourceFile> readCached(const std::string& file) {
    std::error_code error;
    // The time is taken before the contents are read, so a write in between leaves an older time
    // in the cache and the next call reads again.
    const auto written = std::filesystem::last_write_time(file, error);
    if (error)
        return nullptr;
    std::lock_guard lock(gLock);
    const auto found = gLibraryFiles.find(file);
    if (found != gLibraryFiles.end() && found->second.written == written)
        return found->second.resources;
    ResourceReading reading = readResourceFile(file);
    std::shared_ptr<const ResourceFile> resources(std::move(reading.file));
    // A refused file is cached as null too, and is not parsed again until its time changes.
    // Replacing an entry does not disturb callers that hold the old resources.
    gLibraryFiles[file] = {written, resources};
    return resources;
}

std::string hostModuleFile(HMODULE module) {
    WCHAR name[1024];
    const DWORD length = GetModuleFileNameW(module, name, 1024);
    // A length that fills the buffer means the name was cut off, so it is treated as no name.
    if (length == 0 || length >= 1024)
        return {};
    return hostPath(std::u16string_view(name, length));
}

}  // namespace

HMODULE loadDataModule(const std::string& hostFile) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(hostFile, error)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    std::shared_ptr<const ResourceFile> resources = readCached(hostFile);
    if (!resources) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    std::lock_guard lock(gLock);
    if (gNextDataModule >= kDataModuleLimit) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const auto module = reinterpret_cast<HMODULE>(gNextDataModule);
    // The even step keeps the handles odd: 0x10001, 0x10011, 0x10021. Numbers are not reused, so a
    // released handle cannot come to mean a later module.
    gNextDataModule += 0x10;
    gDataModules[module] = {std::move(resources), std::filesystem::absolute(hostFile, error).string()};
    return module;
}

HMODULE LoadLibraryExW(const WCHAR* path, HANDLE file, DWORD flags) {
    if (!path || !*path || file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!(flags & LOAD_LIBRARY_AS_DATAFILE))
        return LoadLibraryW(path);
    return loadDataModule(resourceFileOf(hostPath(path)).string());
}

bool isDataModuleHandle(HMODULE module) {
    return module && inDataModuleRange(module);
}

std::string dataModuleFile(HMODULE module) {
    std::lock_guard lock(gLock);
    const auto found = gDataModules.find(module);
    return found == gDataModules.end() ? std::string() : found->second.file;
}

bool releaseDataModule(HMODULE module) {
    std::lock_guard lock(gLock);
    const auto found = gDataModules.find(module);
    if (found == gDataModules.end())
        return false;
    // Erasing drops only the table's share; resources already handed out live on with their
    // holders.
    if (--found->second.uses == 0)
        gDataModules.erase(found);
    return true;
}

std::shared_ptr<const ResourceFile> moduleResources(HMODULE module) {
    if (!module)
        return nullptr;
    if (inDataModuleRange(module)) {
        std::lock_guard lock(gLock);
        const auto found = gDataModules.find(module);
        if (found != gDataModules.end())
            return found->second.resources;
        // A released handle ends here and is not passed on to the loader as a library.
        return nullptr;
    }
    const std::string library = hostModuleFile(module);
    if (library.empty())
        return nullptr;
    return readCached(resourceFileOf(library).string());
}

std::shared_ptr<const ResourceFile> fileResources(const WCHAR* path) {
    if (!path || !*path)
        return nullptr;
    return readCached(resourceFileOf(hostPath(path)).string());
}

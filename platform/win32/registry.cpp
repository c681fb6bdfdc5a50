#include "platform/win32/registry.h"

#include "platform/win32/error_codes.h"
#include "platform/win32/registry_values.h"
#include "platform/win32/state_store.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// A key remembers its place in the store relative to the root, so it follows
// a test that moves the root; the root and folder its open found, and what
// it reads the key's values through (see registry_values.h).
struct HKEY__ {
    std::string place;
    std::string root;
    std::string directory;
    pdstore::KeyReading reading;
};

namespace {

HKEY__ gLocalMachine{"registry/hklm", {}, {}, {}};
HKEY__ gCurrentUser{"registry/hkcu", {}, {}, {}};

std::mutex gKeysLock;
std::unordered_set<HKEY> gOpenKeys;

bool isOpen(HKEY key) {
    if (key == &gLocalMachine || key == &gCurrentUser)
        return true;
    std::lock_guard guard(gKeysLock);
    return gOpenKeys.contains(key);
}

// The store's names of the keys and values asked for: the same few are
// asked for again and again, and folding them each time costs more than
// looking them up. What a process names is bounded only by its callers, so
// the memory starts afresh once it holds many.
class FoldedNames {
public:
    using Fold = std::string (*)(std::u16string_view);
    explicit FoldedNames(Fold fold) : fFold(fold) {}

    std::string operator()(std::u16string_view name) {
        std::lock_guard guard(fLock);
        if (const auto found = fNames.find(name); found != fNames.end())
            return found->second;
        if (fNames.size() >= kMaxNames)
            fNames.clear();
        return fNames.emplace(name, fFold(name)).first->second;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>{}(name); }
    };
    static constexpr size_t kMaxNames = 1024;

    Fold fFold;
    std::mutex fLock;
    std::unordered_map<std::u16string, std::string, Hash, std::equal_to<>> fNames;
};

// A subkey path as folders below its key's: "/k_" and the folded name of
// each key on the path.
std::string foldedSubKeys(std::u16string_view rest) {
    std::string folders;
    while (!rest.empty()) {
        const size_t end = rest.find(u'\\');
        const std::u16string_view name = rest.substr(0, end);
        if (!name.empty())
            folders += "/k_" + pdstore::foldedName(name);
        rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
    }
    return folders;
}

// Never destroyed: keys may be used while the process exits.
FoldedNames& subKeyFolders() {
    static auto* names = new FoldedNames(foldedSubKeys);
    return *names;
}

FoldedNames& valueNames() {
    static auto* names = new FoldedNames(pdstore::foldedName);
    return *names;
}

std::string placeBelow(HKEY key, const WCHAR* subKey) {
    return subKey ? key->place + subKeyFolders()(subKey) : key->place;
}

std::string directoryOf(const std::string& place) {
    return pdstore::rootText() + "/" + place;
}

std::string directoryOf(HKEY key) {
    return !key->root.empty() && pdstore::rootIs(key->root) ? key->directory : directoryOf(key->place);
}

std::string valueName(const WCHAR* name) {
    return valueNames()(name ? name : u"");
}

std::filesystem::path valueFile(HKEY key, const WCHAR* name) {
    return directoryOf(key) + "/v_" + valueName(name);
}

/// Opens the key at `place`, found in `directory` below `root`.
LONG openAt(std::string place, std::string root, const std::string& directory, const pdstore::DirectoryStamp& stamp,
            HKEY* result) {
    auto key = new HKEY__{std::move(place), std::move(root), directory, pdstore::validateKeyValues(directory, stamp)};
    std::lock_guard guard(gKeysLock);
    gOpenKeys.insert(key);
    *result = key;
    return ERROR_SUCCESS;
}

}  // namespace

HKEY const HKEY_LOCAL_MACHINE = &gLocalMachine;
HKEY const HKEY_CURRENT_USER = &gCurrentUser;

LONG RegOpenKeyExW(HKEY key, const WCHAR* subKey, DWORD, REGSAM, HKEY* result) {
    if (!result || !isOpen(key))
        return ERROR_INVALID_HANDLE;
    std::string place = placeBelow(key, subKey);
    std::string root = pdstore::rootText();
    const std::string directory = root + "/" + place;
    const auto stamp = pdstore::DirectoryStamp::of(directory);
    if (!stamp)
        return ERROR_FILE_NOT_FOUND;
    return openAt(std::move(place), std::move(root), directory, *stamp, result);
}

LONG RegCreateKeyExW(HKEY key, const WCHAR* subKey, DWORD, WCHAR*, DWORD, REGSAM, void*, HKEY* result,
                     DWORD* disposition) {
    if (!result || !isOpen(key))
        return ERROR_INVALID_HANDLE;
    std::string place = placeBelow(key, subKey);
    std::string root = pdstore::rootText();
    const std::string directory = root + "/" + place;
    std::error_code error;
    const bool created = std::filesystem::create_directories(directory, error);
    const auto stamp = error ? std::nullopt : pdstore::DirectoryStamp::of(directory);
    if (!stamp)
        return ERROR_ACCESS_DENIED;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return openAt(std::move(place), std::move(root), directory, *stamp, result);
}

LONG RegCloseKey(HKEY key) {
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    {
        std::lock_guard guard(gKeysLock);
        if (gOpenKeys.erase(key) == 0)
            return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}

// A value file holds the type as four little-endian bytes, then the data.
LONG RegQueryValueExW(HKEY key, const WCHAR* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    if (!isOpen(key))
        return ERROR_INVALID_HANDLE;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    const auto stored = pdstore::readKeyValue(key->reading, directoryOf(key), valueName(name));
    if (!stored || stored->size() < 4)
        return ERROR_FILE_NOT_FOUND;
    const DWORD valueSize = static_cast<DWORD>(stored->size() - 4);
    if (type)
        *type = DWORD{(*stored)[0]} | DWORD{(*stored)[1]} << 8 | DWORD{(*stored)[2]} << 16 | DWORD{(*stored)[3]} << 24;
    if (!size)
        return ERROR_SUCCESS;
    const DWORD room = *size;
    *size = valueSize;
    if (!data)
        return ERROR_SUCCESS;
    if (room < valueSize)
        return ERROR_MORE_DATA;
    if (valueSize > 0)
        std::memcpy(data, stored->data() + 4, valueSize);
    return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, const WCHAR* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (!isOpen(key))
        return ERROR_INVALID_HANDLE;
    if (size > 0 && !data)
        return ERROR_INVALID_PARAMETER;
    const std::string directory = directoryOf(key);
    if (!pdstore::DirectoryStamp::of(directory))
        return ERROR_FILE_NOT_FOUND;
    std::vector<BYTE> bytes{static_cast<BYTE>(type), static_cast<BYTE>(type >> 8), static_cast<BYTE>(type >> 16),
                            static_cast<BYTE>(type >> 24)};
    bytes.insert(bytes.end(), data, data + size);
    const bool replaced = pdstore::updateFile(valueFile(key, name), bytes);
    pdstore::forgetKeyValues(directory);
    return replaced ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG RegDeleteValueW(HKEY key, const WCHAR* name) {
    if (!isOpen(key))
        return ERROR_INVALID_HANDLE;
    const std::filesystem::path file = valueFile(key, name);
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return ERROR_FILE_NOT_FOUND;
    const bool removed = pdstore::removeFile(file);
    pdstore::forgetKeyValues(directoryOf(key));
    return removed ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

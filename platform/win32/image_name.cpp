/*
 * Answers a module's file name with backslashes as separators, in wide or ANSI characters. The
 * name comes from the override set by setProgramFileName, the running program's /proc link, a data
 * module's recorded file, or the dynamic linker's entry for a loaded library. The narrow call
 * converts what the wide one answers.
 */
#include "platform/win32/image_name.h"

#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/resource_modules.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex gProgramNameLock;
std::u16string gProgramName;

// Returns a copy, so no caller reads the string while another thread replaces it.
std::u16string programName() {
    std::lock_guard<std::mutex> guard(gProgramNameLock);
    return gProgramName;
}

std::string hostFileName(HMODULE module) {
    std::error_code error;
    if (!module)
        return std::filesystem::read_symlink("/proc/self/exe", error).string();
    // Data modules are sorted out first, because dlinfo accepts only handles of the dynamic
    // linker.
    if (isDataModuleHandle(module))
        return dataModuleFile(module);
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return {};
    return std::filesystem::absolute(map->l_name, error).string();
}

std::u16string platformFileName(HMODULE module) {
    if (!module) {
        if (std::u16string set = programName(); !set.empty())
            return set;
    }
    std::u16string name = widenText(hostFileName(module), CP_UTF8);
    std::replace(name.begin(), name.end(), u'/', u'\\');
    return name;
}

}  // namespace

void setProgramFileName(const std::u16string& path) {
    std::lock_guard<std::mutex> guard(gProgramNameLock);
    gProgramName = path;
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
    // At least one element keeps the pointer non-null for size 0; the wide call then sets the last
    // error and answers 0.
    std::vector<WCHAR> wide(size ? size : 1);
    const DWORD length = GetModuleFileNameW(module, wide.data(), size);
    if (length == 0 || !buffer)
        return 0;
    // Saves the error the wide call left, such as ERROR_INSUFFICIENT_BUFFER for a cut name, in
    // case the narrowing changes it.
    const DWORD error = GetLastError();
    const std::string narrow = narrowText(std::u16string(wide.data()), CP_ACP);
    const size_t copied = std::min<size_t>(narrow.size(), size - 1);
    std::copy_n(narrow.begin(), copied, buffer);
    buffer[copied] = '\0';
    SetLastError(error);
    return copied < narrow.size() ? size : static_cast<DWORD>(copied);
}

DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size) {
    const std::u16string name = platformFileName(module);
    if (name.empty() || !buffer || size == 0) {
        SetLastError(name.empty() ? ERROR_INVALID_HANDLE : ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // With size 4, "C:\a.exe" is cut to "C:\" plus the NUL and the answer is 4.
    const size_t copied = std::min<size_t>(name.size(), size - 1);
    std::copy_n(name.begin(), copied, buffer);
    buffer[copied] = u'\0';
    if (copied < name.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return static_cast<DWORD>(copied);
}

#include "platform/win32/image_name.h"

#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/resource_modules.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

std::string hostFileName(HMODULE module) {
    std::error_code error;
    if (!module)
        return std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (isDataModuleHandle(module))
        return dataModuleFile(module);
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return {};
    return std::filesystem::absolute(map->l_name, error).string();
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size) {
    const std::string host = hostFileName(module);
    if (host.empty() || !buffer || size == 0) {
        SetLastError(host.empty() ? ERROR_INVALID_HANDLE : ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::u16string name = widenText(host, CP_UTF8);
    std::replace(name.begin(), name.end(), u'/', u'\\');
    const size_t copied = std::min<size_t>(name.size(), size - 1);
    std::copy_n(name.begin(), copied, buffer);
    buffer[copied] = u'\0';
    if (copied < name.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return static_cast<DWORD>(copied);
}

#include "ui/sheet/file_version_info.h"

#include "platform/win32/image_name.h"
#include "platform/win32/version_info.h"

#include <cstring>

GFileVersionInfo::GFileVersionInfo(HMODULE module) {
    read(module);
}

void GFileVersionInfo::read(HMODULE module) {
    // A null handle names the program, whose version says nothing of the
    // resources.
    if (!module)
        return;
    WCHAR path[kMaxPathChars] = {};
    const DWORD length = GetModuleFileNameW(module, path, kMaxPathChars);
    if (length == 0 || length >= kMaxPathChars)
        return;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0)
        return;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path, handle, size, block.data()))
        return;
    void* value = nullptr;
    UINT bytes = 0;
    // A translation is two WORDs; a shorter value is a damaged block.
    if (!VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &bytes) || !value || bytes < 4)
        return;
    WORD pair[2] = {};
    std::memcpy(pair, value, sizeof pair);
    fTranslationCount = bytes / 4;
    fTranslation = pair[0] | (DWORD{pair[1]} << 16);
    fBlock = std::move(block);
}

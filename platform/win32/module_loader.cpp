#include "platform/win32/module_loader.h"

#include "platform/win32/code_pages.h"
#include "platform/win32/resource_modules.h"

#include <dlfcn.h>

#include <string>

HMODULE LoadLibraryW(const WCHAR* path) {
    if (!path || !*path)
        return nullptr;
    const std::string file = hostPath(path);
    if (file.ends_with(".rc"))
        return loadDataModule(file);
    return static_cast<HMODULE>(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
}

HMODULE LoadLibraryA(const char* path) {
    if (!path)
        return nullptr;
    return LoadLibraryW(widenText(path, CP_ACP).c_str());
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name || isDataModuleHandle(module))
        return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module) {
    if (!module)
        return FALSE;
    if (isDataModuleHandle(module))
        return releaseDataModule(module) ? TRUE : FALSE;
    return dlclose(module) == 0 ? TRUE : FALSE;
}

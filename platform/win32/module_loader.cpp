#include "platform/win32/module_loader.h"

#include "platform/win32/code_pages.h"

#include <dlfcn.h>

HMODULE LoadLibraryW(const WCHAR* path) {
    if (!path || !*path)
        return nullptr;
    return static_cast<HMODULE>(dlopen(hostPath(path).c_str(), RTLD_NOW | RTLD_LOCAL));
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name)
        return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module) {
    return module && dlclose(module) == 0 ? TRUE : FALSE;
}

/*
 * Sorts modules into two kinds: a path ending in ".rc" loads as a data module, all others go to
 * dlopen. Since both kinds share one handle type, lookup and release ask isDataModuleHandle first,
 * so that a data module never reaches dlsym or dlclose.
 */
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
    if (void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
        return static_cast<HMODULE>(module);
    // A file name without an extension names a library, as the platform's
    // loader adds its library extension; here that is the host's.
    const size_t name = file.find_last_of('/');
    // The search for a dot starts at the last slash, so a dotted folder does not count:
    // "/opt/v1.2/codec" is retried as "codec.so", "codec.dll" is not.
    if (file.find('.', name == std::string::npos ? 0 : name) != std::string::npos)
        return nullptr;
    return static_cast<HMODULE>(dlopen((file + ".so").c_str(), RTLD_NOW | RTLD_LOCAL));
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

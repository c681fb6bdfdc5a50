// A persistable handle to a shared library known by name: loaded on first
// use, its exports called by name, unloaded when let go. Each handle holds
// its own use count on the module, so copies keep the code loaded until the
// last of them unloads.
//
// In the kernel-mode module the library is a kernel image in the engine's
// driver directory, usable once its "EnableAddon" export answers a cookie
// other than 0; unloading hands the cookie to its "DisableAddon".
#pragma once

#include "framework/core/persistent.h"
#include "platform/win32/module_loader.h"

#ifdef PD_KERNEL
#include "platform/win32k/engine_images.h"
#endif

#include <cstdint>
#include <initializer_list>
#include <string>

/// What an export called through an argument list looks like: it takes the
/// address of the list and answers a pointer-sized result.
using GArgumentListExport = std::uintptr_t (*)(const std::uintptr_t* arguments);

class GDynamicLibrary : public MPersistent {
    PD_PERSISTENT_CLASS(GDynamicLibrary, MPersistent, 780)

public:
    GDynamicLibrary() = default;
    explicit GDynamicLibrary(std::u16string name) : fName(std::move(name)) {}
    GDynamicLibrary(const GDynamicLibrary& other);
    GDynamicLibrary& operator=(const GDynamicLibrary& other);
    ~GDynamicLibrary() override;

    /// A restored library is not loaded until its first use.
    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    /// Loads the library when it is not loaded; answers the loaded flag.
    int load();
    void unload();
    int isLoaded() const { return fLoaded; }
    const std::u16string& name() const { return fName; }

    /// Whether the library (loaded now if need be) has the export.
    bool exports(const char* exportName) { return exportNamed(exportName) != nullptr; }
    /// Calls `exportName` with the address of `arguments`; 0 when the library
    /// or the export is missing.
    std::uintptr_t callWithArgumentList(const char* exportName, std::initializer_list<std::uintptr_t> arguments);
    /// Calls `exportName(first, second)`, whose second argument is an address
    /// (a table the export fills) and so passes pointer-wide; 0 when the
    /// library or the export is missing.
    WORD callWithTwoArguments(const char* exportName, DWORD first, void* second);

private:
    using Export = void*;
    Export exportNamed(const char* exportName);

    std::u16string fName;
    LONG fLoaded = 0;
#ifdef PD_KERNEL
    HANDLE fModule = nullptr;
    DWORD fCookie = 0;
#else
    HMODULE fModule = nullptr;
#endif
};

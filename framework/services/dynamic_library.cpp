/*
 * Loads a library by name when an export is first asked for, then calls the export through a cast
 * pointer. The call helpers go through `exportNamed`, which calls `load` itself, so callers need
 * no load step, and a call after `unload` loads the library again. The loaded flag and the module
 * handle change together, and assignment and restoring let the module go before they change the
 * name. Loading, unloading and lookup exist twice, for kernel images and for user-mode modules.
 */
#include "framework/services/dynamic_library.h"

#include "platform/toolsh/vstream.h"
#include "platform/toolsh/wstring.h"

#include <vector>

namespace {
constexpr LONG kDynamicLibraryVersion = 1;
}  // namespace

// A copy of a loaded library loads it again, so that it holds a use count of
// its own and unloading either leaves the other's code in place.
GDynamicLibrary::GDynamicLibrary(const GDynamicLibrary& other) : MPersistent(other), fName(other.fName) {
    if (other.fLoaded)
        load();
}

GDynamicLibrary& GDynamicLibrary::operator=(const GDynamicLibrary& other) {
    // Without this check, self-assignment would unload first, then find `other.fLoaded` already 0
    // and stay unloaded.
    if (this == &other)
        return *this;
    // Must come before the name changes: with the flag still set, `load` would return early and
    // keep the old library's code under the new name.
    unload();
    MPersistent::operator=(other);
    fName = other.fName;
    if (other.fLoaded)
        load();
    return *this;
}

GDynamicLibrary::~GDynamicLibrary() {
    unload();
}

std::uint32_t GDynamicLibrary::binaryStoreSize() const {
    // The 4 bytes are the version that `saveGuts` writes ahead of the name.
    return MPersistent::binaryStoreSize() + 4 + wideStoreSize(fName);
}

void GDynamicLibrary::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kDynamicLibraryVersion << fName;
}

void GDynamicLibrary::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kDynamicLibraryVersion))
        return;
    // Read into a local, so that a failed read leaves the handle's name and module as they were.
    std::u16string name;
    in >> name;
    if (in.bad())
        return;
    unload();
    fName = std::move(name);
}

bool GDynamicLibrary::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    const auto& library = static_cast<const GDynamicLibrary&>(*other);
    return fName == library.fName && fLoaded == library.fLoaded && fModule == library.fModule;
}

#ifdef PD_KERNEL

namespace {

// Where the engine keeps the driver's kernel images.
constexpr char16_t kImageDirectory[] = u"spool\\drivers\\w32x86\\2\\";

using AddonEnable = DWORD (*)(DWORD);
using AddonDisable = void (*)(DWORD);

}  // namespace

// A kernel image is usable only once its "EnableAddon" has answered a
// cookie; an image that gives none is let go at once.
int GDynamicLibrary::load() {
    if (fLoaded)
        return fLoaded;
    std::u16string path = kImageDirectory + fName;
    fModule = EngLoadImage(path.data());
    if (!fModule)
        return 0;
    // Set before the image is enabled, because `unload` does nothing while the flag is 0 and the
    // refusal below relies on it.
    fLoaded = 1;
    const auto enable = reinterpret_cast<AddonEnable>(EngFindImageProcAddress(fModule, const_cast<char*>("EnableAddon")));
    // A missing export counts as a refusal: both leave the cookie 0.
    fCookie = enable ? enable(0) : 0;
    if (fCookie == 0)
        unload();
    return fLoaded;
}

void GDynamicLibrary::unload() {
    if (!fLoaded)
        return;
    const auto disable = reinterpret_cast<AddonDisable>(EngFindImageProcAddress(fModule, const_cast<char*>("DisableAddon")));
    // Runs while the image is still mapped; a cookie of 0, as after a refusal in `load`, means
    // there is nothing to disable.
    if (disable && fCookie != 0)
        disable(fCookie);
    EngUnloadImage(fModule);
    fModule = nullptr;
    fLoaded = 0;
    fCookie = 0;
}

GDynamicLibrary::Export GDynamicLibrary::exportNamed(const char* exportName) {
    return load() ? EngFindImageProcAddress(fModule, const_cast<char*>(exportName)) : nullptr;
}

#else

int GDynamicLibrary::load() {
    if (!fLoaded) {
        fModule = LoadLibraryW(fName.c_str());
        // A failed load leaves the flag 0, so the next use tries again.
        fLoaded = fModule ? 1 : 0;
    }
    return fLoaded;
}

void GDynamicLibrary::unload() {
    if (!fLoaded)
        return;
    FreeLibrary(fModule);
    fModule = nullptr;
    fLoaded = 0;
}

GDynamicLibrary::Export GDynamicLibrary::exportNamed(const char* exportName) {
    return load() ? reinterpret_cast<Export>(GetProcAddress(fModule, exportName)) : nullptr;
}

#endif

std::uintptr_t GDynamicLibrary::callWithArgumentList(const char* exportName,
                                                     std::initializer_list<std::uintptr_t> arguments) {
    const auto function = reinterpret_cast<GArgumentListExport>(exportNamed(exportName));
    if (!function)
        return 0;
    // The list lives only until the call returns, so the export must not keep its address.
    const std::vector<std::uintptr_t> list(arguments);
    return function(list.data());
}

WORD GDynamicLibrary::callWithTwoArguments(const char* exportName, DWORD first, void* second) {
    using TwoArguments = WORD (*)(DWORD, void*);
    const auto function = reinterpret_cast<TwoArguments>(exportNamed(exportName));
    return function ? function(first, second) : 0;
}

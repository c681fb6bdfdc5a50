#include "platform/win32k/engine_images.h"

#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32k/engine_errors.h"
#include "platform/win32k/engine_test_hooks.h"
#include "platform/win32k/native_image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What an image handle points to: the native image, or a host library.
struct Image {
    void* library;   // null for the native image
};

// What a module handle points to.
struct Module {
    int fd;
    void* view;
    std::size_t size;
};

std::u16string_view wideName(const WCHAR* name) {
    if (!name)
        return {};
    std::size_t length = 0;
    while (name[length])
        ++length;
    std::u16string_view wide(name, length);
    if (wide.starts_with(u"\\??\\"))
        wide.remove_prefix(4);
    return wide;
}

std::mutex gGrowthLock;
std::function<bool(std::string_view, ULONG)> gGrowthRefused;

// Makes the file `size` bytes long. Growth reserves the disk's blocks: a
// sparse file maps as well, but the first store into a page the full disk
// has no block for kills the writer with SIGBUS, where a refused growth is
// an error the caller sees. A refused growth leaves the file as it was.
bool resize(int fd, const std::string& path, off_t current, ULONG size) {
    if (size <= current)
        return ::ftruncate(fd, size) == 0;
    if (!win32k::moduleGrowthRefused(path, size) && ::posix_fallocate(fd, current, size - current) == 0)
        return true;
    (void)::ftruncate(fd, current);
    return false;
}

bool namesNativeImage(std::u16string_view name) {
    const std::size_t slash = name.find_last_of(u"\\/");
    const std::u16string_view file = slash == std::u16string_view::npos ? name : name.substr(slash + 1);
    constexpr std::u16string_view kNative = u"ntdll.dll";
    return std::equal(file.begin(), file.end(), kNative.begin(), kNative.end(), [](char16_t a, char16_t b) {
        return (a >= u'A' && a <= u'Z' ? a - u'A' + u'a' : a) == b;
    });
}

HANDLE mapModule(const WCHAR* name, bool writable, ULONG size) {
    const std::u16string_view wide = wideName(name);
    if (wide.empty())
        return nullptr;
    const std::string path = hostPath(wide);
    const int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0666);
    if (fd < 0) {
        // The one cause a caller can tell apart from the file's own faults.
        if (errno == EMFILE || errno == ENFILE)
            EngSetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return nullptr;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok && writable && size != 0)
        ok = resize(fd, path, info.st_size, size) && ::fstat(fd, &info) == 0;
    ok = ok && info.st_size <= 0xFFFFFFFF;
    void* view = nullptr;
    if (ok && info.st_size > 0) {
        view = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), writable ? PROT_READ | PROT_WRITE : PROT_READ,
                      writable ? MAP_SHARED : MAP_PRIVATE, fd, 0);
        ok = view != MAP_FAILED;
    }
    Module* module = ok ? new (std::nothrow) Module{fd, view, static_cast<std::size_t>(info.st_size)} : nullptr;
    if (!module) {
        if (ok && view)
            ::munmap(view, static_cast<std::size_t>(info.st_size));
        ::close(fd);
    }
    return module;
}

}  // namespace

namespace win32k {

bool moduleGrowthRefused(const std::string& path, ULONG size) {
    std::lock_guard guard(gGrowthLock);
    return gGrowthRefused && gGrowthRefused(path, size);
}

void refuseModuleGrowth(std::function<bool(std::string_view path, ULONG size)> refuses) {
    std::lock_guard guard(gGrowthLock);
    gGrowthRefused = std::move(refuses);
}

}  // namespace win32k

extern "C" {

HANDLE EngLoadImage(WCHAR* pwszDriver) {
    const std::u16string_view name = wideName(pwszDriver);
    if (name.empty())
        return nullptr;
    if (namesNativeImage(name))
        return new (std::nothrow) Image{nullptr};
    void* library = ::dlopen(hostPath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    auto* image = new (std::nothrow) Image{library};
    if (!image)
        ::dlclose(library);
    return image;
}

void* EngFindImageProcAddress(HANDLE hModule, char* lpProcName) {
    const auto* image = static_cast<const Image*>(hModule);
    if (!image || !lpProcName)
        return nullptr;
    if (image->library)
        return ::dlsym(image->library, lpProcName);
    return win32k::nativeExportWithheld(lpProcName) ? nullptr : win32k::nativeExport(lpProcName);
}

void EngUnloadImage(HANDLE hModule) {
    auto* image = static_cast<Image*>(hModule);
    if (!image)
        return;
    if (image->library)
        ::dlclose(image->library);
    delete image;
}

HANDLE EngLoadModule(WCHAR* pwsz) {
    return mapModule(pwsz, false, 0);
}

HANDLE EngLoadModuleForWrite(WCHAR* pwsz, ULONG cjSizeOfModule) {
    return mapModule(pwsz, true, cjSizeOfModule);
}

void* EngMapModule(HANDLE h, ULONG* pulSize) {
    const auto* module = static_cast<const Module*>(h);
    if (pulSize)
        *pulSize = module ? static_cast<ULONG>(module->size) : 0;
    return module ? module->view : nullptr;
}

void EngFreeModule(HANDLE h) {
    auto* module = static_cast<Module*>(h);
    if (!module)
        return;
    if (module->view)
        ::munmap(module->view, module->size);
    ::close(module->fd);
    delete module;
}

void EngGetCurrentCodePage(USHORT* OemCodePage, USHORT* AnsiCodePage) {
    if (OemCodePage)
        *OemCodePage = static_cast<USHORT>(GetOEMCP());
    if (AnsiCodePage)
        *AnsiCodePage = static_cast<USHORT>(GetACP());
}

void EngMultiByteToUnicodeN(WCHAR* UnicodeString, ULONG MaxBytesInUnicodeString, ULONG* BytesInUnicodeString,
                            const char* MultiByteString, ULONG BytesInMultiByteString) {
    ULONG written = 0;
    if (UnicodeString && MultiByteString) {
        // The ANSI code page has one byte per character.
        const ULONG count = std::min(BytesInMultiByteString, MaxBytesInUnicodeString / 2);
        const std::u16string wide = widenText(std::string_view(MultiByteString, count), CP_ACP);
        const std::size_t characters = std::min<std::size_t>(wide.size(), count);
        std::memcpy(UnicodeString, wide.data(), characters * sizeof(WCHAR));
        written = static_cast<ULONG>(characters * sizeof(WCHAR));
    }
    if (BytesInUnicodeString)
        *BytesInUnicodeString = written;
}

void EngUnicodeToMultiByteN(char* MultiByteString, ULONG MaxBytesInMultiByteString, ULONG* BytesInMultiByteString,
                            const WCHAR* UnicodeString, ULONG BytesInUnicodeString) {
    ULONG written = 0;
    if (MultiByteString && UnicodeString) {
        // The ANSI code page has one byte per character.
        const ULONG count = std::min(BytesInUnicodeString / 2, MaxBytesInMultiByteString);
        const std::string narrow = narrowText(std::u16string_view(UnicodeString, count), CP_ACP);
        const std::size_t bytes = std::min<std::size_t>(narrow.size(), MaxBytesInMultiByteString);
        std::memcpy(MultiByteString, narrow.data(), bytes);
        written = static_cast<ULONG>(bytes);
    }
    if (BytesInMultiByteString)
        *BytesInMultiByteString = written;
}

}  // extern "C"

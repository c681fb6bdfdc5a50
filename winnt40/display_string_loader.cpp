/*
 * Starts from the literal text and replaces it only when a string resource loads, so a failure on
 * the way falls back to the literal.
 */
#include "winnt40/display_string_loader.h"

#include "framework/services/string_conversion.h"
#include "platform/user/user_resources.h"
#include "platform/win32/resource_modules.h"

#include <array>

std::u16string GDisplayStringLoader::text(const GDisplayString& displayString) {
    fCurrent = displayString;
    return resolve();
}

std::u16string GDisplayStringLoader::resolve() const {
    std::u16string result;
    toWideString(fCurrent.text().data(), result);
    if (fCurrent.resourceId() == 0)
        return result;
    HINSTANCE module = fModule;
    HMODULE named = nullptr;
    if (fCurrent.module().length() > 0) {
        std::u16string name;
        toWideString(fCurrent.module().data(), name);
        named = LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // A named module that fails to load leaves `module` null. The loader's own module is not
        // searched instead, where the same id could mean another string.
        module = named;
    }
    std::array<WCHAR, kMaxChars> buffer{};
    if (module) {
        const int length = LoadStringW(module, fCurrent.resourceId(), buffer.data(), kMaxChars);
        if (length > 0)
            result.assign(buffer.data(), static_cast<size_t>(length));
    }
    if (named)
        FreeLibrary(named);
    return result;
}

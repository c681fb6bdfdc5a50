/*
 * Looks a variable up in the host's environment by its UTF-8 name and hands the value back as
 * UTF-16.
 */
#include "platform/win32/environment.h"

#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"

#include <algorithm>
#include <cstdlib>
#include <string>

DWORD GetEnvironmentVariableW(const WCHAR* name, WCHAR* buffer, DWORD size) {
    const char* value = name ? std::getenv(narrowText(name, CP_UTF8).c_str()) : nullptr;
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const std::u16string wide = widenText(value, CP_UTF8);
    // The NUL needs room too: a 5-character value with size 5 answers 6 and leaves the buffer
    // untouched.
    if (!buffer || wide.size() >= size)
        return static_cast<DWORD>(wide.size() + 1);
    std::copy(wide.begin(), wide.end(), buffer);
    buffer[wide.size()] = u'\0';
    return static_cast<DWORD>(wide.size());
}

/*
 * Reads the name afresh on each call and converts it from UTF-8 to the platform's wide characters.
 */
#include "platform/win32/user_name.h"

#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"

#include <algorithm>
#include <cstdlib>
#include <string>

BOOL GetUserNameW(WCHAR* buffer, DWORD* size) {
    const char* user = std::getenv("USER");
    if (!size || !user || !*user) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return FALSE;
    }
    const std::u16string name = widenText(user, CP_UTF8);
    // Counted in UTF-16 units with the NUL: "anna" needs 5, so a size of 4 fails. A null buffer
    // just asks for the size.
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = 0;
    *size = needed;
    return TRUE;
}

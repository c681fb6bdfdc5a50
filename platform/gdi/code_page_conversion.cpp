/*
 * Wraps the platform's code page conversions with byte counts and turns bad arguments, or a
 * conversion that writes nothing, into -1.
 */
#include "platform/gdi/code_page_conversion.h"

#include "platform/win32/code_pages.h"

int EngMultiByteToWideChar(UINT codePage, WCHAR* wide, int wideBytes, const char* multiByte, int multiByteBytes) {
    if (!wide || !multiByte || wideBytes < 2 || multiByteBytes <= 0)
        return -1;
    // The platform counts UTF-16 units here, so bytes are halved going in and doubled coming out;
    // an odd last byte is ignored.
    const int written = MultiByteToWideChar(codePage, 0, multiByte, multiByteBytes, wide, wideBytes / 2);
    return written > 0 ? 2 * written : -1;
}

int EngWideCharToMultiByte(UINT codePage, const WCHAR* wide, int wideBytes, char* multiByte, int multiByteBytes) {
    if (!wide || !multiByte || wideBytes < 2 || multiByteBytes <= 0)
        return -1;
    const int written =
        WideCharToMultiByte(codePage, 0, wide, wideBytes / 2, multiByte, multiByteBytes, nullptr, nullptr);
    return written > 0 ? written : -1;
}

/*
 * Shows a message box whose reading direction follows the code page of the resource module, read
 * afresh on each call.
 */
#include "ui/sheet/message_box.h"

#include "ui/sheet/file_version_info.h"
#include "ui/sheet/resource_module.h"

namespace {

constexpr WORD kHebrewCodePage = 1255;
constexpr WORD kArabicCodePage = 1256;

}  // namespace

int messageBox(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type) {
    const GFileVersionInfo version(resourceModule());
    // Without version information codePage() is 0, and the type stays as given.
    if (version.codePage() == kHebrewCodePage || version.codePage() == kArabicCodePage)
        type |= kRightToLeftBox;
    return MessageBoxW(owner, text, caption, type);
}

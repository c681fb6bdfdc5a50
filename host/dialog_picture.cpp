/*
 * Turns one dialog template of a resource file into a PNG. The input is checked from the cheapest
 * test to the dearest, id, file, then contents, before the file is loaded as a module and the
 * dialog created from it. The window is painted into a picture, and both window and module are
 * released before the picture is written.
 */
#include "host/dialog_picture.h"

#include "host/exit_status.h"
#include "host/input_file.h"
#include "platform/png/png_image.h"
#include "platform/user/dialogs.h"
#include "platform/user/painter.h"
#include "platform/user/window_calls.h"
#include "platform/win32/resource_modules.h"

#include <charconv>
#include <ostream>

namespace {

// The dialog shows its template as it is: no procedure fills it in.
INT_PTR showAsIs(HWND, UINT message, WPARAM, LPARAM) {
    // TRUE lets the dialog manager set the default focus; FALSE for the other messages leaves them
    // to its default handling.
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

}  // namespace

int writeDialogPicture(const std::string& resourceFile, const std::string& dialogId, const std::string& pngPath,
                       std::ostream& out, std::ostream& err) {
    unsigned id = 0;
    const auto [end, status] = std::from_chars(dialogId.data(), dialogId.data() + dialogId.size(), id);
    // A dialog id travels as a 16-bit resource number. Without the limit, the cast to WORD below
    // would turn 65537 into dialog 1.
    if (status != std::errc() || end != dialogId.data() + dialogId.size() || id > 0xFFFF) {
        err << "host: dialog id must be a number from 0 to 65535, not " << dialogId << "\n";
        return kExitBadInput;
    }
    if (const std::string fault = inputFileFault(resourceFile); !fault.empty()) {
        err << "host: " << fault << "\n";
        return kExitBadInput;
    }
    const ResourceReading reading = readResourceFile(resourceFile);
    if (!reading.file) {
        err << "host: " << reading.error << "\n";
        return kExitBadInput;
    }
    const HMODULE module = loadDataModule(resourceFile);
    const HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(static_cast<WORD>(id)), nullptr, showAsIs, 0);
    if (!dialog) {
        err << "host: " << resourceFile << " has no dialog " << id << "\n";
        FreeLibrary(module);
        return kExitBadInput;
    }
    const auto picture = paintWindow(dialog);
    // The window goes before the module its template came from.
    DestroyWindow(dialog);
    FreeLibrary(module);
    if (!picture || !writePng(*picture, pngPath)) {
        err << "host: cannot write " << pngPath << "\n";
        return 1;
    }
    out << "dialog " << id << ": " << picture->width << " x " << picture->height << " pixels, written to " << pngPath << "\n";
    return 0;
}

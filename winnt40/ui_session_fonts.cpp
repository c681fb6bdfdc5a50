// The session's copy of a connected printer's font data files from its
// server.

#include "winnt40/ui_session.h"

#include "fonts/mass_storage_fonts.h"
#include "framework/services/os_factory.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "platform/spooler/printers.h"
#include "platform/win32/files.h"
#include "winnt/services/setting_values.h"

#include <optional>
#include <string>

namespace {

constexpr char16_t kServerDriverDirectory[] = u"\\print$\\w32x86\\2\\";
constexpr int kUiSessionFontsFirstDimm = 6;

/// The file name at the end of `path`, or empty when that is no plain
/// name a file can be written under here.
std::u16string plainFileName(const std::u16string& path) {
    const size_t separator = path.find_last_of(u"\\/:");
    std::u16string name = separator == std::u16string::npos ? path : path.substr(separator + 1);
    if (name == u"." || name == u"..")
        name.clear();
    return name;
}

}  // namespace

int GUISession::copyFontFilesFromServer(const std::u16string& connectionName) {
    GOSFactory* factory = GOSFactory::instance();
    HANDLE printer = nullptr;
    if (!factory || !OpenPrinterW(printerName().c_str(), &printer, nullptr))
        return 0;
    const size_t lastSeparator = connectionName.find_last_of(factory->pathSeparator());
    std::u16string server = connectionName.substr(0, lastSeparator == std::u16string::npos ? 0 : lastSeparator);
    if (!server.empty())
        server += kServerDriverDirectory;
    // The server's data names the files; they are written only into this
    // driver's own directory, under their plain names.
    const std::u16string driverDirectory = factory->moduleDirectory() + factory->pathSeparator();
    for (int device = 0; device < kMassStorageDevices; ++device) {
        const std::u16string name = plainFileName(readMassStorageFontPath(this, device));
        if (name.empty())
            continue;
        CopyFileW((server + name).c_str(), (driverDirectory + name).c_str(), FALSE);
    }
    ClosePrinter(printer);
    return 1;
}

int GUISession::loadDimmFonts() {
    const std::optional<std::string> file = settings::text(configuration(), setting::dimmFontDataFile);
    if (!file || file->empty())
        return 0;
    if (settings::valueOr(configuration(), setting::fontDimmsInstalled, 0) != 0)
        setMassStorageFontsEnabled(this, 1);
    std::u16string path;
    toWideString(*file, path);
    writeMassStorageFontPath(this, kUiSessionFontsFirstDimm, path);
    return 1;
}

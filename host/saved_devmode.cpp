/*
 * Decides whether a file's bytes can serve as the DEVMODE of a given printer and explains in words
 * when they cannot. readSavedDevmode loads the file within a size bound and passes the bytes to
 * savedDevmodeFault, which checks the sizes first and the name last; a fault's text becomes the
 * end of one error line, and the caller gets an empty vector.
 */
#include "host/saved_devmode.h"

#include "host/input_file.h"
#include "platform/win32/code_pages.h"
#include "winnt/devmode/dev_mode_layout.h"

#include <ostream>

namespace {

/// No DEVMODE is longer than its largest public part and the largest
/// private part a driver may add.
constexpr std::uintmax_t kLargestFile = devmode::kPublicSize + 0xFFFF;

/// The name at the start of a DEVMODE, up to its NUL or its 32 characters.
std::u16string deviceName(std::span<const BYTE> bytes) {
    std::u16string name;
    for (size_t at = devmode::kDeviceName; name.size() < devmode::kNameLength; at += sizeof(WCHAR)) {
        const auto character = static_cast<char16_t>(devmode::getWord(bytes.data(), at));
        if (character == 0)
            break;
        name.push_back(character);
    }
    return name;
}

}  // namespace

std::string savedDevmodeFault(std::span<const BYTE> bytes, const std::u16string& printerName) {
    // getWord gets a bare pointer and cannot check bounds, so the length must be known to cover
    // the sizes and the name before they are read.
    if (bytes.size() < devmode::kHeaderBytes)
        return "it holds " + std::to_string(bytes.size()) + " bytes, fewer than a DEVMODE's " +
               std::to_string(devmode::kHeaderBytes) + " up to dmFields";
    const WORD size = devmode::getWord(bytes.data(), devmode::kSize);
    const WORD driverExtra = devmode::getWord(bytes.data(), devmode::kDriverExtraAt);
    if (size < devmode::kSmallestSize || size > devmode::kPublicSize)
        return "its dmSize " + std::to_string(size) + " is not " + std::to_string(devmode::kSmallestSize) + " to " +
               std::to_string(devmode::kPublicSize);
    if (driverExtra > devmode::kDriverExtra)
        return "its dmDriverExtra " + std::to_string(driverExtra) + " is more than this driver's " +
               std::to_string(devmode::kDriverExtra);
    // The two WORDs are added as size_t, and the match is exact: 220 and 100 take 320 bytes, no
    // more and no fewer.
    if (bytes.size() != size_t{size} + driverExtra)
        return "it holds " + std::to_string(bytes.size()) + " bytes where dmSize " + std::to_string(size) +
               " and dmDriverExtra " + std::to_string(driverExtra) + " make " + std::to_string(size + driverExtra);
    // The name is cut where a DEVMODE's field ends, as the library cuts it.
    const std::u16string name = deviceName(bytes);
    // A name that fills all 32 characters without a NUL cannot match, as the printer's name is cut
    // to 31.
    if (name != printerName.substr(0, devmode::kNameLength - 1))
        return "it is for the printer \"" + narrowText(name, CP_UTF8) + "\"";
    return {};
}

std::vector<BYTE> readSavedDevmode(const std::string& path, const std::u16string& printerName,
                                   std::ostream& errors) {
    const InputFile file(path);
    if (!file.fault().empty()) {
        errors << "host play: " << file.fault() << "\n";
        return {};
    }
    // An oversized file is not read; the empty vector keeps it from being reported as unreadable,
    // and the size test below then names the real reason before the bytes are looked at.
    const std::optional<std::vector<BYTE>> bytes = file.size() <= kLargestFile ? file.read(kLargestFile)
                                                                               : std::vector<BYTE>();
    if (!bytes) {
        errors << "host play: cannot read a DEVMODE from " << path << "\n";
        return {};
    }
    const std::string fault = file.size() > kLargestFile
                                  ? "it holds " + std::to_string(file.size()) + " bytes, more than a DEVMODE can"
                                  : savedDevmodeFault(*bytes, printerName);
    if (!fault.empty()) {
        errors << "host play: " << path << " is not a DEVMODE of " << narrowText(printerName, CP_UTF8) << ": "
               << fault << "\n";
        return {};
    }
    return *bytes;
}

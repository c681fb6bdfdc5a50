/*
 * Keeps printers and printer drivers as registry keys and hands them out as packed records. A
 * driver must be added before a printer can name it, and a printer must exist before it can be
 * opened. An open handle holds the key path and its access, not the settings: queries and changes
 * open the key again, so they see what other handles have stored. Queries pass a record and its
 * strings through RecordPacker into the caller's buffer, while SetPrinterW also needs administer
 * access in the handle.
 */
#include "platform/spooler/printers.h"

#include "platform/gdi/devmode.h"
#include "platform/spooler/printer_handle.h"
#include "platform/win32/registry_key.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/registry.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

constexpr const char16_t* kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";
constexpr const char16_t* kDriversKey =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\Drivers\\Version-";
constexpr DWORD kLatestDriverVersion = 3;
constexpr const char16_t* kSpoolDirectory = u"\\SystemRoot\\System32\\Spool\\Printers";

// Consulted only when a printer is opened. A handle keeps the access it got then, so a later
// change does not affect handles already open.
std::atomic<DWORD> gGrantedRights{PRINTER_ALL_ACCESS};

// The spooler's directory is there from the platform's installation on;
// a new state store starts without it, so the first driver installed makes
// it, and every later install makes it again should it have gone.
bool makeSpoolDirectory() {
    std::error_code error;
    const std::filesystem::path directory = hostPath(kSpoolDirectory);
    std::filesystem::create_directories(directory, error);
    // Asks for the state rather than relying on create_directories, which answers false when the
    // directory was already there.
    return std::filesystem::is_directory(directory, error);
}

// The version becomes a single digit, '0' + 3 giving '3', so it must stay below 10;
// AddPrinterDriverW holds it to kLatestDriverVersion.
std::u16string driverKeyPath(DWORD version, std::u16string_view driverName) {
    return kDriversKey + std::u16string(1, static_cast<char16_t>(u'0' + version)) + u"\\" + std::u16string(driverName);
}

/// Lays out a record and the strings it points to in a caller's buffer.
class RecordPacker {
public:
    explicit RecordPacker(size_t recordSize) : fBytes(recordSize) {}

    /// Appends the string; `field` is the record's pointer to it.
    void add(WCHAR* const& field, const std::u16string& text) {
        // Offsets are kept instead of pointers, because fBytes may move as it grows and the final
        // addresses are known only in deliver. The field must belong to the very record given to
        // setRecord, and that call must come first, since the offset is counted from fBase.
        fStrings.push_back({reinterpret_cast<const BYTE*>(&field) - fBase, fBytes.size()});
        const size_t start = fBytes.size();
        fBytes.resize(start + 2 * (text.size() + 1));
        std::memcpy(fBytes.data() + start, text.c_str(), 2 * (text.size() + 1));
    }

    /// Appends the bytes at the next 8-byte boundary; `field` points to them.
    void addBytes(DEVMODEW* const& field, const std::vector<BYTE>& bytes) {
        // Empty input leaves the field as setRecord copied it, which is null in the record
        // GetPrinterW passes.
        if (bytes.empty())
            return;
        // Rounds up to a multiple of 8: 45 becomes 52 / 8 * 8 = 48, and 48 stays 48. The boundary
        // is counted from the start of the buffer.
        fBytes.resize((fBytes.size() + 7) / 8 * 8);
        fStrings.push_back({reinterpret_cast<const BYTE*>(&field) - fBase, fBytes.size()});
        fBytes.insert(fBytes.end(), bytes.begin(), bytes.end());
    }

    void setRecord(const void* record, size_t size) {
        fBase = static_cast<const BYTE*>(record);
        // This is a snapshot: plain fields must be set before this call, as later changes to the
        // record are not seen. The record must stay alive while strings are added.
        std::memcpy(fBytes.data(), record, size);
    }

    BOOL deliver(BYTE* buffer, DWORD size, DWORD* needed) {
        // Set before the room is tested, so a first call with a null buffer learns the size to
        // allocate.
        if (needed)
            *needed = static_cast<DWORD>(fBytes.size());
        if (!buffer || size < fBytes.size()) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memcpy(buffer, fBytes.data(), fBytes.size());
        // Only now are the addresses known: each pointer field is overwritten with its text's
        // place in the caller's buffer. memcpy does this whatever the alignment of that buffer.
        for (const auto& [fieldOffset, textOffset] : fStrings) {
            WCHAR* target = reinterpret_cast<WCHAR*>(buffer + textOffset);
            std::memcpy(buffer + fieldOffset, &target, sizeof target);
        }
        return TRUE;
    }

private:
    struct Placement {
        ptrdiff_t fieldOffset;
        size_t textOffset;
    };
    std::vector<BYTE> fBytes;
    std::vector<Placement> fStrings;
    const BYTE* fBase = nullptr;
};

bool badLevel(DWORD level) {
    if (level == 2)
        return false;
    SetLastError(ERROR_INVALID_LEVEL);
    return true;
}

// Level 4 is missing here because only GetPrinterW serves it, and it tests for that level before
// calling this.
bool badPrinterLevel(DWORD level) {
    if (level == 2 || level == 7)
        return false;
    SetLastError(ERROR_INVALID_LEVEL);
    return true;
}

constexpr const char16_t* kServerValue = u"Server Name";
constexpr const char16_t* kDatatypeValue = u"Datatype";
constexpr const char16_t* kDevmodeValue = u"Default DevMode";
// A record's public part and the driver's part together stay below this.
constexpr DWORD kMaxDevmodeSize = 0x10000;

std::vector<BYTE> storedDevmode(const RegistryKey& key) {
    DWORD type = 0;
    DWORD size = 0;
    // The lower bound makes sure dmSize and dmDriverExtra, which lie before dmFields, are inside
    // the stored bytes. A value of the wrong type or size counts as no DEVMODE rather than as an
    // error.
    if (RegQueryValueExW(key.handle(), kDevmodeValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_BINARY || size < offsetof(DEVMODEW, dmFields) || size > kMaxDevmodeSize)
        return {};
    std::vector<BYTE> bytes(size);
    if (RegQueryValueExW(key.handle(), kDevmodeValue, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS)
        return {};
    bytes.resize(size);
    return bytes;
}

/// Keeps what a level-2 record gives beyond port and driver: the server
/// name (so that a printer can stand for one on another machine), the data
/// type and the DEVMODE at the size it declares.
bool storeExtras(RegistryKey& key, const PRINTER_INFO_2W& info) {
    // A null field means leave as it is: a value stored earlier stays, and nothing is erased.
    if (info.pServerName && !key.setString(kServerValue, info.pServerName))
        return false;
    if (info.pDatatype && !key.setString(kDatatypeValue, info.pDatatype))
        return false;
    if (!info.pDevMode)
        return true;
    // The driver's private part follows the public one directly, so both sizes count: 220 + 1000
    // stores 1220 bytes. The caller's memory must really hold that many.
    const DWORD size = DWORD{info.pDevMode->dmSize} + info.pDevMode->dmDriverExtra;
    return RegSetValueExW(key.handle(), kDevmodeValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(info.pDevMode),
                          size) == ERROR_SUCCESS;
}

std::optional<DWORD> installedDriverVersion(const std::u16string& driverName) {
    // Goes from the newest version down, so the highest installed one wins. The test comes before
    // the decrement: version starts at 4, the body sees 3, 2, 1 and 0, and the loop ends without
    // using the wrapped value.
    for (DWORD version = kLatestDriverVersion + 1; version-- > 0;) {
        if (RegistryKey::open(driverKeyPath(version, driverName)))
            return version;
    }
    return std::nullopt;
}

}  // namespace

PrinterHandle::~PrinterHandle() {
    // A handle that goes away with a document still open ends it as EndDocPrinter would, so the
    // descriptor is not leaked.
    if (jobFile >= 0)
        finishJob(*this);
}

PrinterHandle* printerOf(HANDLE handle) {
    return kernelObjectAs<PrinterHandle>(handle);
}

std::u16string printerKeyPath(std::u16string_view printerName) {
    // Backslashes separate keys; the platform keeps them as commas in names.
    std::u16string name(printerName);
    // The name \\server\laser becomes ,,server,laser and so names a single key instead of a nested
    // path.
    for (char16_t& c : name) {
        if (c == u'\\')
            c = u',';
    }
    return kPrintersKey + name;
}

void grantPrinterRights(DWORD rights) {
    gGrantedRights = rights;
}

BOOL OpenPrinterW(const WCHAR* printerName, HANDLE* printer, PRINTER_DEFAULTSW* defaults) {
    if (!printerName || !*printerName || !printer) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    const std::u16string keyPath = printerKeyPath(printerName);
    if (!RegistryKey::open(keyPath)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    const DWORD access = defaults ? defaults->DesiredAccess : PRINTER_ACCESS_USE;
    // One right that is not granted refuses the whole open. With only 0x8 granted, asking for 0xC
    // leaves 0xC & ~0x8 = 0x4, which is not zero.
    if (access & ~gGrantedRights.load()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto handle = std::make_unique<PrinterHandle>();
    handle->printerName = printerName;
    handle->keyPath = keyPath;
    // Must match the subkey AddPrinterW creates; the printer data calls open it and do not create
    // it.
    handle->dataKeyPath = keyPath + u"\\PrinterDriverData";
    handle->access = access;
    *printer = openKernelHandle(std::move(handle));
    return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
    if (!printerOf(printer))
        return FALSE;
    return CloseHandle(printer);
}

namespace {

constexpr const char16_t* kPublishedValue = u"Directory Action";
constexpr const char16_t* kGuidValue = u"Directory GUID";
constexpr const char16_t* kUpdatesValue = u"Directory Updates";
// The one directory object the stand-in gives every published printer.
constexpr const char16_t* kObjectGuid = u"{0D0A2A00-0000-0000-0000-000000000001}";

bool setNumber(RegistryKey& key, const WCHAR* name, DWORD value) {
    return RegSetValueExW(key.handle(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

BOOL getPublication(const RegistryKey& key, BYTE* buffer, DWORD size, DWORD* needed) {
    // A printer never published has no stored action and reads as DSPRINT_UNPUBLISH.
    PRINTER_INFO_7W info{nullptr, key.readNumber(kPublishedValue).value_or(DSPRINT_UNPUBLISH)};
    RecordPacker packer(sizeof info);
    packer.setRecord(&info, sizeof info);
    if (const auto guid = key.readString(kGuidValue))
        packer.add(info.pszObjectGUID, *guid);
    return packer.deliver(buffer, size, needed);
}

BOOL setPublication(RegistryKey& key, const PRINTER_INFO_7W* info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD state = key.readNumber(kPublishedValue).value_or(DSPRINT_UNPUBLISH);
    bool stored = true;
    switch (info->dwAction) {
    case DSPRINT_PUBLISH:
        stored = setNumber(key, kPublishedValue, DSPRINT_PUBLISH) && key.setString(kGuidValue, kObjectGuid);
        break;
    case DSPRINT_UPDATE:
        // An update is accepted only for a published printer; accepted ones are counted for
        // directoryUpdateCount.
        if (state != DSPRINT_PUBLISH) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        stored = setNumber(key, kUpdatesValue, key.readNumber(kUpdatesValue).value_or(0) + 1);
        break;
    case DSPRINT_UNPUBLISH:
        // Only the action changes. The GUID stays stored, so getPublication still reports it next
        // to DSPRINT_UNPUBLISH.
        stored = setNumber(key, kPublishedValue, DSPRINT_UNPUBLISH);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!stored)
        SetLastError(ERROR_WRITE_FAULT);
    return stored ? TRUE : FALSE;
}

BOOL getNames(const PrinterHandle& handle, const RegistryKey& key, BYTE* buffer, DWORD size, DWORD* needed) {
    PRINTER_INFO_4W info{};
    RecordPacker packer(sizeof info);
    packer.setRecord(&info, sizeof info);
    packer.add(info.pPrinterName, handle.printerName);
    if (const auto server = key.readString(kServerValue))
        packer.add(info.pServerName, *server);
    return packer.deliver(buffer, size, needed);
}

}  // namespace

DWORD directoryUpdateCount(HANDLE printer) {
    PrinterHandle* handle = printerOf(printer);
    const auto key = handle ? RegistryKey::open(handle->keyPath) : std::nullopt;
    return key ? key->readNumber(kUpdatesValue).value_or(0) : 0;
}

BOOL GetPrinterW(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
    PrinterHandle* handle = printerOf(printer);
    if (!handle || (level != 4 && badPrinterLevel(level)))
        return FALSE;
    const auto key = RegistryKey::open(handle->keyPath);
    if (!key) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    if (level == 7)
        return getPublication(*key, buffer, size, needed);
    if (level == 4)
        return getNames(*handle, *key, buffer, size, needed);
    PRINTER_INFO_2W info{};
    RecordPacker packer(sizeof info);
    packer.setRecord(&info, sizeof info);
    packer.add(info.pPrinterName, handle->printerName);
    packer.add(info.pPortName, key->string(u"Port"));
    packer.add(info.pDriverName, key->string(u"Printer Driver"));
    if (const auto server = key->readString(kServerValue))
        packer.add(info.pServerName, *server);
    if (const auto datatype = key->readString(kDatatypeValue))
        packer.add(info.pDatatype, *datatype);
    packer.addBytes(info.pDevMode, storedDevmode(*key));
    return packer.deliver(buffer, size, needed);
}

HANDLE AddPrinterW(const WCHAR* serverName, DWORD level, BYTE* printerInfo) {
    if (serverName || !printerInfo || badLevel(level)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(printerInfo);
    if (!info.pPrinterName || !*info.pPrinterName || !info.pPortName || !info.pDriverName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // printerKeyPath turns backslashes into commas, so a\b and a,b would land on the same key;
    // refusing both characters keeps one name to one key.
    if (std::u16string_view(info.pPrinterName).find_first_of(u"\\,") != std::u16string_view::npos) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    if (!installedDriverVersion(info.pDriverName)) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return nullptr;
    }
    const std::u16string keyPath = printerKeyPath(info.pPrinterName);
    if (RegistryKey::open(keyPath)) {
        SetLastError(ERROR_PRINTER_ALREADY_EXISTS);
        return nullptr;
    }
    auto key = RegistryKey::create(keyPath);
    if (!key || !key->setString(u"Port", info.pPortName) || !key->setString(u"Printer Driver", info.pDriverName) ||
        !RegistryKey::create(keyPath + u"\\PrinterDriverData")) {
        SetLastError(ERROR_WRITE_FAULT);
        return nullptr;
    }
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    // The new printer is opened like any other, so the answer is null with ERROR_ACCESS_DENIED
    // where PRINTER_ALL_ACCESS is not granted.
    return OpenPrinterW(info.pPrinterName, &printer, &defaults) ? printer : nullptr;
}

BOOL SetPrinterW(HANDLE printer, DWORD level, BYTE* printerInfo, DWORD) {
    PrinterHandle* handle = printerOf(printer);
    if (!handle || badPrinterLevel(level))
        return FALSE;
    if (!(handle->access & PRINTER_ACCESS_ADMINISTER)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (level == 7) {
        auto key = RegistryKey::open(handle->keyPath);
        return key ? setPublication(*key, reinterpret_cast<const PRINTER_INFO_7W*>(printerInfo)) : FALSE;
    }
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(printerInfo);
    if (!info || !info->pPortName || !info->pDriverName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Checked before the key is touched, so an unknown driver leaves the printer's settings as
    // they were.
    if (!installedDriverVersion(info->pDriverName)) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return FALSE;
    }
    auto key = RegistryKey::open(handle->keyPath);
    if (!key || !key->setString(u"Port", info->pPortName) || !key->setString(u"Printer Driver", info->pDriverName) ||
        !storeExtras(*key, *info)) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

BOOL AddPrinterDriverW(const WCHAR* serverName, DWORD level, BYTE* driverInfo) {
    if (serverName || !driverInfo || badLevel(level)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto& info = *reinterpret_cast<const DRIVER_INFO_2W*>(driverInfo);
    // A higher version would be stored where installedDriverVersion never looks.
    if (!info.pName || !*info.pName || info.cVersion > kLatestDriverVersion) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto key = RegistryKey::create(driverKeyPath(info.cVersion, info.pName));
    // A path the caller leaves null is stored as empty text. The spool directory comes last in the
    // chain, so it is made only once the driver is fully recorded, and its failure fails the
    // install.
    const bool stored = key && key->setString(u"Driver", info.pDriverPath ? info.pDriverPath : u"") &&
                        key->setString(u"Data File", info.pDataFile ? info.pDataFile : u"") &&
                        key->setString(u"Configuration File", info.pConfigFile ? info.pConfigFile : u"") &&
                        makeSpoolDirectory();
    if (!stored)
        SetLastError(ERROR_WRITE_FAULT);
    return stored ? TRUE : FALSE;
}

BOOL GetPrinterDriverW(HANDLE printer, const WCHAR*, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
    PrinterHandle* handle = printerOf(printer);
    if (!handle || badLevel(level))
        return FALSE;
    const auto printerKey = RegistryKey::open(handle->keyPath);
    const std::u16string driverName = printerKey ? printerKey->string(u"Printer Driver") : u"";
    // The printer names its driver without a version, so the newest installed one is looked up at
    // each call and may change after another install.
    const auto version = installedDriverVersion(driverName);
    const auto key = version ? RegistryKey::open(driverKeyPath(*version, driverName)) : std::nullopt;
    if (!key) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return FALSE;
    }
    DRIVER_INFO_2W info{};
    // Set before setRecord takes its copy; later it would not reach the caller.
    info.cVersion = *version;
    RecordPacker packer(sizeof info);
    packer.setRecord(&info, sizeof info);
    packer.add(info.pName, driverName);
    packer.add(info.pEnvironment, u"Windows NT x86");
    packer.add(info.pDriverPath, key->string(u"Driver"));
    packer.add(info.pDataFile, key->string(u"Data File"));
    packer.add(info.pConfigFile, key->string(u"Configuration File"));
    return packer.deliver(buffer, size, needed);
}

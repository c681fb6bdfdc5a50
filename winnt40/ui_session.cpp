#include "winnt40/ui_session.h"

#include "framework/device/extension_registration.h"
#include "framework/services/os_factory.h"
#include "framework/services/provider_registry.h"
#include "framework/settings/setting_ids.h"
#include "platform/spooler/printers.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/image_name.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/devmode/dev_mode_nt.h"
#include "winnt/services/printer_record_nt.h"
#include "winnt/services/setting_values.h"
#include "winnt40/cps_os_ui.h"
#include "winnt40/module_keeper.h"
#include "winnt40/ui_data.h"
#include "winnt40/ui_module.h"

#include <array>
#include <vector>

namespace {

constexpr DWORD kUiSessionPathChars = 260;
constexpr char16_t kWriteTestName[] = u"RegWriteTestStr";
constexpr DWORD kAutoConfigurationMask = 0x10000;

std::u16string processPath() {
    std::array<WCHAR, kUiSessionPathChars> path{};
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), kUiSessionPathChars);
    return std::u16string(path.data(), length < kUiSessionPathChars ? length : kUiSessionPathChars - 1);
}

}  // namespace

GUISession::GUISession(HANDLE printer, std::u16string printerName, std::u16string driverName,
                       std::u16string portName)
    : fPrinter(printer) {
    setPrinterName(printerName);
    setDriverName(driverName);
    setPortName(portName);
    refreshProcessFlags();
}

GUISession::~GUISession() {
    closeAllAccess();
    closeSheet();
}

bool GUISession::isReadableDevmode(const DEVMODEW* devmode) {
    return !devmode ||
           (devmode->dmSize >= devmode::kSmallestSize && devmode->dmSpecVersion >= devmode::kOldestSpecVersion);
}

int GUISession::applyDevmode(const DEVMODEW* devmode) {
    const DWORD programFlags = flags();
    const int answer = GPrinterInstanceNT::applyDevmode(devmode);
    setFlags(programFlags);
    return answer;
}

HANDLE GUISession::printerHandle() const {
    return fUseAllAccess ? fAllAccess : fPrinter;
}

std::span<const char16_t* const> GUISession::emfDatatypes() const {
    static constexpr std::array<const char16_t*, 1> kFirstEmfOnly = {u"NT EMF 1.003"};
    return kFirstEmfOnly;
}

std::unique_ptr<GPrinterRecord> GUISession::createPrinterIdentity() const {
    return std::make_unique<GPrinterRecordNT>(fPrinter, printerName(), driverName(), portName(), nullptr);
}

void GUISession::invalidate(const GPrinterRecord* record) {
    GPrinterInstance::invalidate(record);
    const auto* given = dynamic_cast<const GPrinterRecordNT*>(record);
    if (!given)
        return;
    fPrinter = given->printerHandle();
    if (given->printerName() != printerName()) {
        setPrinterName(given->printerName());
        fPapers.clear();
        fPapersValid = false;
    }
    setDriverName(given->driverName());
    setPortName(given->portName());
    refreshProcessFlags();
}

int GUISession::refreshProcessFlags() {
    std::u16string path = processPath();
    if (path == fProcessPath)
        return 0;
    fProcessPath = std::move(path);
    DWORD flags = uiApplicationFlags();
    if ((flags & devmode::kPublicOnlyFlags) && !isDevmodeAppFlagEnabled())
        flags &= ~devmode::kPublicOnlyFlags;
    setFlags(flags);
    return 1;
}

void GUISession::printerIdentity(std::u16string& name, HANDLE& printer, DWORD& reserved) const {
    name = printerName();
    printer = fPrinter;
    reserved = 0;
}

// ---- writing the printer's data ----

int GUISession::openAllAccess() {
    if (fAllAccess)
        closeAllAccess();
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE handle = nullptr;
    if (!OpenPrinterW(printerName().c_str(), &handle, &defaults))
        return 0;
    fAllAccess = handle;
    return 1;
}

int GUISession::closeAllAccess() {
    if (fAllAccess)
        ClosePrinter(fAllAccess);
    fAllAccess = nullptr;
    fUseAllAccess = 0;
    return 1;
}

void GUISession::useAllAccess(int flag) {
    fUseAllAccess = flag && fAllAccess ? 1 : 0;
}

int GUISession::ensureWritable() {
    GOSFactory* factory = GOSFactory::instance();
    if (!factory)
        return 0;
    const auto write = [&] { return factory->setPrinterDataString(this, kWriteTestName, kWriteTestName); };
    if (write())
        return 1;
    if (fAllAccess || !openAllAccess())
        return 0;
    useAllAccess(1);
    if (write())
        return 1;
    useAllAccess(0);
    closeAllAccess();
    return 0;
}

int GUISession::writePrinterDevmode() {
    HANDLE handle = printerHandle();
    GDevModeNT* object = devmode();
    if (!object || !handle)
        return 0;
    DWORD needed = 0;
    GetPrinterW(handle, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W))
        return 0;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(handle, 2, buffer.data(), needed, &needed))
        return 0;
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    // The spooler copies the record; the DEVMODE object's bytes stay ours.
    std::vector<BYTE> image(object->buffer(), object->buffer() + object->totalSize());
    info->pDevMode = reinterpret_cast<DEVMODEW*>(image.data());
    info->pSecurityDescriptor = nullptr;
    SetLastError(0);
    return SetPrinterW(handle, 2, buffer.data(), 0) ? 1 : 0;
}

// ---- extensions ----

WORD GUISession::changeExtension(const std::string& library, int remove) {
    // The registration's entry point is shared with the graphics module,
    // so the library is marked active here, where only it arrives.
    moduleKeeper().touch();
    return static_cast<WORD>(registerExtension(library, remove));
}

DWORD GUISession::registerExtension(const std::string& library, int remove) {
    if (!isRemotePrinter())
        ensureWritable();
    applyDevmode(nullptr);
    currentDocumentSettings();
    const WORD status = GPrinterInstanceNT::changeExtension(library, remove);
    DWORD stored = 0;
    if (!library.empty() && status == 0) {
        if (MPersistent* settings = currentDocumentSettings(); settings && applySettingsTree(settings, 1))
            stored = writePrinterDevmode() ? 1 : 0;
    }
    if (fAllAccess) {
        useAllAccess(0);
        closeAllAccess();
    }
    return (stored << 16) | status;
}

MPersistent* GUISession::currentDocumentSettings() {
    if (!documentSettings() || (refreshWord() & 1)) {
        setDocumentSettings(buildDocumentSettings().release());
        setRefreshWord(refreshWord() & ~1);
    }
    return documentSettings();
}

// ---- the property-sheet record ----

GUIData* GUISession::createUIData() {
    std::unique_ptr<MPersistent> settings = buildDocumentSettings();
    if (!settings)
        return nullptr;
    // The pages show whether the printer can be asked for its options.
    settings::setValue(settings.get(), setting::autoConfigurationStatus,
                       GProviderRegistry::instance().countSupporting(kAutoConfigurationMask) > 0 ? 1 : 0);
    GUIData* record = createUIData(settings.get());
    if (record)
        settings.release();
    return record;
}

GUIData* GUISession::createUIData(MPersistent* settings) {
    GOSFactory* factory = GOSFactory::instance();
    if (!factory || !settings)
        return nullptr;
    auto record = std::make_unique<GUIData>();
    *record = {};
    record->size = sizeof(GUIData);
    record->instance = this;
    record->version = new GOSVersion(factory->osVersion());
    record->documentSettings = settings;
    record->peripheral = printerPeripheral();
    record->module = factory->moduleHandle();
    record->applyState = kApplyStateCreated;
    return record.release();
}

void GUISession::deleteUIData(GUIData* record) {
    if (!record)
        return;
    delete record->version;
    deleteIfUnheld(record->documentSettings);
    delete record;
}

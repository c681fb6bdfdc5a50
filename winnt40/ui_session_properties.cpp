// The session's document and device properties, DEVMODE conversion, print
// queries and printer upgrades.

#include "winnt40/ui_session.h"

#include "framework/services/os_factory.h"
#include "framework/settings/setting_ids.h"
#include "platform/gdi/devmode.h"
#include "platform/spooler/printers.h"
#include "platform/user/user_resources.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/image_name.h"
#include "platform/win32/resource_modules.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/devmode/dev_mode_nt.h"
#include "winnt/services/setting_values.h"
#include "winnt40/cps_os_ui.h"
#include "winnt40/dmc_settings_exchange.h"
#include "winnt40/ui_data.h"
#include "winnt40/resource_module.h"
#include "winnt40/ui_entry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kOutMask = DM_OUT_BUFFER | DM_OUT_DEFAULT;
constexpr DWORD kInMask = DM_IN_BUFFER | DM_IN_PROMPT;
// Compared with the whole mode value, not tested as a mask, so a mode with one more bit set gets
// no bare header.
constexpr DWORD kBarePrivateMode = 0x100A;
// Both the number of bytes cleared for the bare header and the smallest driver extra size
// announced with it.
constexpr WORD kBarePrivateSize = 152;
constexpr BYTE kPrivateSignature[] = {0x51, 0x5A, 0x51, 0x5A};
constexpr DWORD kAdvancedMode = DM_COPY | DM_PROMPT | DM_ADVANCED;
constexpr LONG kIdOk = 1;
constexpr LONG kIdCancel = 2;
// The records carry native pointers: their sizes are this build's.
constexpr WORD kHeaderSize = sizeof(DOCUMENTPROPERTYHEADER);
constexpr WORD kDeviceHeaderSize = sizeof(DEVICEPROPERTYHEADER);
constexpr WORD kQueryInfoSize = sizeof(DEVQUERYPRINT_INFO);
constexpr size_t kMessageChars = 256;
constexpr DWORD kTopBit = 0x80000000;
constexpr WORD kSheetFlags = 6;
constexpr WORD kUserDefaultSheetFlags = 22;
constexpr ULONG_PTR kDeviceSheetIcon = 64082;
constexpr int kUiSessionPropertiesFirstDimm = 6;
constexpr int kLastDimm = 9;

// Messages for refused DEVMODEs, by the whole value of the validation bits.
constexpr UINT kInvalidDevmode = 12001;
constexpr UINT kInvalidResolution = 12002;
constexpr UINT kPaperNotSupported = 12003;
constexpr UINT kTrayNotInstalled = 12004;
constexpr UINT kDuplexNotInstalled = 12005;
constexpr UINT kCollationNotEnabled = 12006;

// Owns a printer handle for one scope. A failed open shows as a null `get()`, which callers must
// test before using the handle.
class PrinterOpen {
public:
    PrinterOpen(const WCHAR* name, PRINTER_DEFAULTSW* defaults) {
        // A null name is refused here because OpenPrinterW takes it to mean the local print
        // server. After a failure the handle is null again, so the destructor closes nothing.
        if (!name || !OpenPrinterW(name, &fHandle, defaults))
            fHandle = nullptr;
    }
    ~PrinterOpen() {
        if (fHandle)
            ClosePrinter(fHandle);
    }
    // A copy would close the same handle a second time.
    PrinterOpen(const PrinterOpen&) = delete;
    PrinterOpen& operator=(const PrinterOpen&) = delete;
    HANDLE get() const { return fHandle; }

private:
    HANDLE fHandle = nullptr;
};

/// The printer's server name from PRINTER_INFO_2: 1 and `local`, else 0.
int readIsLocal(HANDLE printer, bool& local) {
    DWORD needed = 0;
    // This call has no buffer and is expected to fail; it only reports the size. If it reports
    // nothing, `needed` stays 0 and the check below ends the function.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W))
        return 0;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed))
        return 0;
    // The strings of the record lie in `buffer`, so only the null test leaves this function, not
    // the pointer.
    local = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pServerName == nullptr;
    return 1;
}

}  // namespace

LONG GUISession::documentProperties(HWND window, HANDLE printer, const WCHAR* deviceName, DEVMODEW* out,
                                    DEVMODEW* in, DWORD mode) {
    // Without a mode or an output buffer the call is a size query, answered before any settings
    // are touched.
    if (mode == 0 || !out)
        return devmodeSize(1);
    const LONG result = runDocumentProperties(window, printer, deviceName, out, in, mode);
    // Maps the inner result to dialog codes: 1 becomes 1 (OK), 0 becomes 2 (Cancel), and a
    // negative error such as -1 passes through unchanged.
    return result > 0 ? kIdOk : result < 0 ? result : kIdCancel;
}

LONG GUISession::advancedDocumentProperties(HWND window, HANDLE printer, const WCHAR* deviceName, DEVMODEW* out,
                                            DEVMODEW* in) {
    if (!out)
        return devmodeSize(1);
    // The fixed mode contains DM_PROMPT, so this call goes through the property sheets. Cancel and
    // failure both come back as 0, unlike in `documentProperties`.
    return runDocumentProperties(window, printer, deviceName, out, in, kAdvancedMode) > 0 ? 1 : 0;
}

LONG GUISession::runDocumentProperties(HWND window, HANDLE printer, const WCHAR* deviceName, DEVMODEW* out,
                                       DEVMODEW* in, DWORD mode) {
    // The header lives on this stack frame, and the sheet callback reaches it through
    // `lParamInit`. That works because CommonPropertySheetUIW returns only after the sheets are
    // closed.
    DOCUMENTPROPERTYHEADER header{kHeaderSize, 0, printer, deviceName, in, out, 0, mode};
    if (!(mode & DM_PROMPT))
        return documentPropertiesDirect(&header);
    DWORD result = 0;
    const LONG status =
        CommonPropertySheetUIW(window, DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result);
    // A negative status means the sheets could not be shown. Otherwise the answer is what
    // `documentPropertySheets` stored in `info->Result`.
    return status < 0 ? status : static_cast<LONG>(result);
}

// The path without a user interface, reached from `runDocumentProperties` and from
// `documentPropertySheets` when that gets no sheet info.
LONG GUISession::documentPropertiesDirect(DOCUMENTPROPERTYHEADER* header) {
    if (!header->fMode || !header->pdmOut)
        return devmodeSize(1);
    // The caller's input counts only when the mode asks for it; a pointer passed without either
    // bit is ignored.
    const DEVMODEW* in = header->fMode & kInMask ? header->pdmIn : nullptr;
    if (!isReadableDevmode(in) || !applyDevmode(in))
        return -1;
    LONG answer = 1;
    if (header->fMode & kOutMask)
        answer = devmode()->copyTo(header->pdmOut);
    // Must follow the copy: the header starts at the private part of the output, which `copyTo`
    // would otherwise overwrite, and its position depends on the `dmSize` found there.
    if (header->fMode == kBarePrivateMode)
        writeBarePrivateHeader(*header->pdmOut);
    return answer;
}

void GUISession::writeBarePrivateHeader(DEVMODEW& out) {
    const WORD publicSize = out.dmSize;
    // The inner minimum keeps the subtraction from going below zero when the public part exceeds
    // the total. With a total of 1000, for example, a public size of 220 gives 780 and one of 900
    // gives 100, which is raised to 152.
    const WORD extra = std::max<WORD>(devmode::kTotalSize - std::min(publicSize, devmode::kTotalSize), kBarePrivateSize);
    // The caller's buffer holds what `devmodeSize` announced; a public part
    // that leaves no room for the header there gets none.
    if (static_cast<size_t>(publicSize) + kBarePrivateSize > devmodeSize(0))
        return;
    out.dmDriverExtra = extra;
    // By the DEVMODE convention the private data begins `dmSize` bytes from the start of the
    // structure.
    BYTE* privatePart = reinterpret_cast<BYTE*>(&out) + publicSize;
    std::memset(privatePart, 0, kBarePrivateSize);
    std::memcpy(privatePart, kPrivateSignature, sizeof kPrivateSignature);
    // The size follows the four signature bytes, low byte first: 152 is stored as 0x98, 0x00.
    privatePart[4] = static_cast<BYTE>(kBarePrivateSize & 0xFF);
    privatePart[5] = static_cast<BYTE>(kBarePrivateSize >> 8);
}

// ---- property sheets ----

bool GUISession::isShell() {
    std::array<char, 512> path{};
    // A null module asks for the path of the process's executable, so this tells which program has
    // loaded the driver.
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A truncated path reports the full array size, so the length is capped at 511. A failed call
    // reports 0, which gives an empty string and the answer false.
    std::string upper(path.data(), std::min<size_t>(length, path.size() - 1));
    // Only ASCII letters are raised, so the comparison does not depend on the locale. The search
    // below covers the whole path, folder names included.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper.find("EXPLORER.EXE") != std::string::npos;
}

// Decides how much the document sheet may save. The order matters: a missing permission outranks
// the advanced mode, which outranks the user default, and only when none of them applies is the
// printer's data tested by writing to it.
DWORD GUISession::documentAccessFlags(DWORD mode) {
    if (mode & DM_NOPERMISSION)
        return kAccessNoPermission;
    if (mode & DM_ADVANCED)
        return kAccessDevmodeOnly;
    if (mode & DM_USER_DEFAULT)
        return 0;
    GOSFactory* factory = GOSFactory::instance();
    // The major version sits in the upper 16 bits: 0x00050000 gives 5. Without a factory it is 0,
    // which restricts a remote printer to the DEVMODE.
    const DWORD major = factory ? factory->osVersion().version >> 16 : 0;
    if (isRemotePrinter() && (major < 5 || !isShell()))
        return kAccessDevmodeOnly;
    return runWriteTest() ? 0 : kAccessDevmodeOnly;
}

// Finds out whether printer data can be written by writing a value, first with the access at hand
// and then with all access.
int GUISession::runWriteTest() {
    GOSFactory* factory = GOSFactory::instance();
    if (!factory)
        return 0;
    if (factory->setPrinterDataNumber(this, u"RegWriteTest", 1))
        return 1;
    if (openAllAccess()) {
        useAllAccess(1);
        // On success all access is left switched on, so that the later save can use it. The
        // destroy step of `documentPropertySheets` gives it back.
        if (factory->setPrinterDataNumber(this, u"RegWriteTest", 1))
            return 1;
    }
    // The trial failed, so the session returns to its ordinary access before the sheet is opened.
    useAllAccess(0);
    closeAllAccess();
    return 0;
}

int GUISession::openSheet(PROPSHEETUI_INFO& info, DWORD kind) {
    // A sheet left from an earlier call is taken down first, since the session holds just one
    // record and one sheet.
    closeSheet();
    fUIData.reset(createUIData());
    if (!fUIData)
        return 0;
    fSheet = std::make_unique<GCPSOSUI>();
    // The record carries the handle and callback of the property sheet host, so it must be filled
    // before `create` is given it.
    fUIData->comPropSheet = info.hComPropSheet;
    fUIData->comPropSheetCallback = info.pfnComPropSheet;
    fUIData->sheetKind = kind;
    return 1;
}

void GUISession::closeSheet() {
    // The sheet is destroyed while its record still exists, because it is handed that record.
    // After this function both members are null, so a repeated call finds nothing to destroy.
    if (fSheet && fUIData)
        fSheet->destroy(fUIData.get());
    // The modules' objects go with the record, while their code is loaded.
    deleteUIData(fUIData.release());
    fSheet.reset();
}

// Exports the saved settings at most once per opened sheet. The named flag is set to 1 when the
// sheet starts and cleared after the export, so a second save finds 0 and returns.
void GUISession::exportAfterSave(const char16_t* flagName) {
    GOSFactory* factory = GOSFactory::instance();
    if (!factory || !fUIData)
        return;
    const DWORD pending = factory->printerDataNumber(this, flagName, 0);
    // A missing exchange setting counts as 0, and only 1 allows the export. When this returns
    // because of that setting, the flag stays pending.
    if (settings::valueOr(fUIData->documentSettings, setting::settingsExchangeMember, 0) != 1 || pending == 0)
        return;
    GDMCPrinterExchange(fUIData->documentSettings, this).exportFactorySettings(printerName());
    factory->setPrinterDataNumber(this, flagName, 0);
}

LONG GUISession::documentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
    // With sheet info the header travels in `lParamInit`, and `lParam` then depends on the reason.
    // Without it `lParam` is the header itself.
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info ? info->lParamInit : lParam);
    if (!header)
        return -1;
    if (!info)
        return documentPropertiesDirect(header);
    GOSFactory* factory = GOSFactory::instance();
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        if (factory)
            factory->setPrinterDataNumber(this, u"ExportPrinting", 1);
        applyDevmode(header->fMode & DM_IN_BUFFER ? header->pdmIn : nullptr);
        if (!openSheet(*info, kDocumentSheet))
            return 0;
        // The record exists only after `openSheet`, and the flags have to be in it before the
        // sheet is created from it.
        fUIData->accessFlags = documentAccessFlags(header->fMode);
        info->Result = 0;
        return fSheet->create(fUIData.get(), 0) ? 1 : 0;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* infoHeader = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        if (!infoHeader)
            return 0;
        infoHeader->Flags = header->fMode & DM_USER_DEFAULT ? kUserDefaultSheetFlags : kSheetFlags;
        infoHeader->pTitle = header->pszPrinterName;
        infoHeader->hInst = factory ? factory->moduleHandle() : nullptr;
        infoHeader->IconID = 0;
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
        // The sheet goes first, while the access it was opened with is still in place; the all
        // access that `runWriteTest` may have left on is given back afterwards.
        closeSheet();
        if (fAllAccess) {
            useAllAccess(0);
            closeAllAccess();
        }
        return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
        const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
        if (!result || !fUIData)
            return 0;
        if (result->Result == CPSUI_OK) {
            // Either restriction turns off saving to the printer. The settings are still applied
            // to the session, so the DEVMODE copied out below can carry them.
            const int persist = fUIData->accessFlags & (kAccessNoPermission | kAccessDevmodeOnly) ? 0 : 1;
            if (applySettingsTree(fUIData->documentSettings, persist))
                exportAfterSave(u"ExportPrinting");
            if ((header->fMode & kOutMask) && header->pdmOut && devmode())
                devmode()->copyTo(header->pdmOut);
        }
        // This value becomes the `result` that `runDocumentProperties` reads, where OK is positive
        // and Cancel is 0.
        info->Result = static_cast<ULONG_PTR>(result->Result);
        return 1;
    }
    default:
        return 0;
    }
}

LONG GUISession::devicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
    // Device properties have no path without a user interface, so missing sheet info is an error
    // here, unlike in the document case.
    if (!info || !info->lParamInit)
        return -1;
    const auto* header = reinterpret_cast<const DEVICEPROPERTYHEADER*>(info->lParamInit);
    GOSFactory* factory = GOSFactory::instance();
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        applyDevmode(nullptr);
        if (!openSheet(*info, kDeviceSheet))
            return 0;
        // Unlike in the document sheet, only the no-permission flag blocks saving when the result
        // arrives; the other one does not.
        fUIData->accessFlags = header->Flags & DPS_NOPERMISSION ? kAccessNoPermission : kAccessDevmodeOnly;
        fSheet->create(fUIData.get(), 0);
        info->Result = 0;
        if (factory)
            factory->setPrinterDataNumber(this, u"ExportConfig", 1);
        return 1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* infoHeader = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        if (!infoHeader)
            return 0;
        infoHeader->Flags = kSheetFlags;
        infoHeader->pTitle = header->pszPrinterName;
        infoHeader->hInst = factory ? factory->moduleHandle() : nullptr;
        infoHeader->IconID = kDeviceSheetIcon;
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
        closeSheet();
        return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
        const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
        if (!result || !fUIData)
            return 0;
        // The tests run in this order, so a cancelled sheet or one without permission never
        // reaches `applySettingsTree`. The export, the stored DEVMODE and the publication follow
        // only when the settings were applied.
        if (result->Result == CPSUI_OK && !(fUIData->accessFlags & kAccessNoPermission) &&
            applySettingsTree(fUIData->documentSettings, 1)) {
            exportAfterSave(u"ExportConfig");
            writePrinterDevmode();
            if (extendedCapabilities())
                refreshPublication();
        }
        info->Result = static_cast<ULONG_PTR>(result->Result);
        return 1;
    }
    default:
        return 0;
    }
}

void GUISession::refreshPublication() {
    // The directory's copy of the printer's capabilities is refreshed only
    // where it was published; a record larger than this is no record.
    constexpr DWORD kMaxRecord = 0x10000;
    // Stops when all access is already open, because the end of this function closes it and would
    // take it from whoever opened it.
    if (allAccessOpen() || !openAllAccess())
        return;
    useAllAccess(1);
    // Fetched after the switch to all access, not before, so that it is the handle in use from
    // then on.
    const HANDLE printer = printerHandle();
    std::vector<BYTE> record(8);
    DWORD needed = 0;
    bool read = GetPrinterW(printer, 7, record.data(), static_cast<DWORD>(record.size()), &needed);
    // The first try has 8 bytes. If the spooler asks for more, say 90, the buffer grows to that
    // size and the call is made once more; a demand above 65536 bytes is not followed.
    if (!read && needed > record.size() && needed <= kMaxRecord) {
        record.resize(needed);
        read = GetPrinterW(printer, 7, record.data(), needed, &needed);
    }
    if (read && record.size() >= sizeof(PRINTER_INFO_7W) &&
        reinterpret_cast<const PRINTER_INFO_7W*>(record.data())->dwAction != DSPRINT_UNPUBLISH) {
        // The update names no directory object and only asks for the published entry to be
        // refreshed.
        PRINTER_INFO_7W update{nullptr, DSPRINT_UPDATE};
        SetPrinterW(printer, 7, reinterpret_cast<BYTE*>(&update), 0);
    }
    useAllAccess(0);
    closeAllAccess();
}

BOOL GUISession::printerProperties(HWND window, HANDLE printer) {
    DEVICEPROPERTYHEADER header{kDeviceHeaderSize, 0, printer, printerName().c_str()};
    DWORD result = 0;
    CommonPropertySheetUIW(window, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), &result);
    // The result starts at 0, so a sheet that could not be shown reads as FALSE, like a cancelled
    // one.
    return result != 0 ? TRUE : FALSE;
}

// ---- conversion ----

BOOL GUISession::convertDevMode(const WCHAR* printerName, const DEVMODEW* in, DEVMODEW* out, LONG* needed,
                                DWORD mode) {
    // The old format and unknown modes are refused before anything runs
    // that could touch the caller's last error.
    if (mode != CDM_CONVERT && mode != CDM_DRIVER_DEFAULT)
        return FALSE;
    // The checks and the conversion below all work through `devmode()`, so it is replaced before
    // the first of them.
    replaceDevmode(nullptr);
    if (mode == CDM_CONVERT) {
        // Only a conversion has an input to check; a request for the driver default goes on
        // without looking at either buffer.
        if (!devmode()->isCurrentFormat(in) || !devmode()->isCurrentFormat(out)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    DWORD error = 0;
    const BOOL answer = convertWithPrinter(printerName, in, out, needed, mode, error);
    // An error of 0 means that `convertWithPrinter` chose no code of its own, and the last error
    // is then left as it stands.
    if (!answer && error)
        SetLastError(error);
    return answer;
}

BOOL GUISession::convertWithPrinter(const WCHAR* name, const DEVMODEW* in, DEVMODEW* out, LONG* needed, DWORD mode,
                                    DWORD& error) {
    const LONG total = devmode()->totalSize();
    // Doubles as the size query: a caller passing 0 in `*needed` gets the required size back along
    // with the insufficient buffer error.
    if (!needed || *needed < total) {
        if (needed)
            *needed = total;
        error = ERROR_INSUFFICIENT_BUFFER;
        return FALSE;
    }
    bool local = false;
    {
        // The first open asks for no particular access and only finds out whether the printer is
        // local. The braces close it before the printer is opened again.
        PrinterOpen plain(name, nullptr);
        if (!plain.get() || !readIsLocal(plain.get(), local))
            return FALSE;
    }
    // Full access is requested for a local printer only, since a user often lacks it on a server's
    // printer and the open would fail.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, local ? PRINTER_ALL_ACCESS : 0};
    PrinterOpen printer(name, &defaults);
    if (!printer.get())
        return FALSE;
    BOOL answer = TRUE;
    // A printer without a readable DEVMODE first gets one built from default settings. If that
    // fails the answer becomes FALSE, but the conversion still runs and fills the output.
    if (!devmode()->readPrinterDevmode(printer.get())) {
        std::unique_ptr<MPersistent> defaultsTree = buildSettingsGroup360();
        // The session borrows the local handle while the defaults are written. It must be put back
        // before return, because `printer` closes its handle there.
        const HANDLE kept = fPrinter;
        fPrinter = printer.get();
        if (defaultsTree && applySettingsTree(defaultsTree.get(), 0))
            writePrinterDevmode();
        else
            answer = FALSE;
        fPrinter = kept;
    }
    // The caller's DEVMODE is laid over the printer's, so the printer's settings are the base of
    // the conversion.
    if (mode == CDM_CONVERT && !devmode()->mergeFrom(in)) {
        error = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    if (out) {
        if (!devmode()->copyTo(out))
            return FALSE;
        *needed = total;
    }
    return answer;
}

// ---- print queries ----

UINT GUISession::messageForErrors(DWORD errors) {
    // The cases match whole values, not single bits. 12, which is 4 and 8 together, still reports
    // the paper, while an unlisted mix such as 0x1200 falls to the general message.
    switch (errors) {
    case 2:
    case 4:
    case 8:
    case 12:
    case 0x10000:
        return kPaperNotSupported;
    case 0x200:
        return kTrayNotInstalled;
    case 0x400:
    case 0x2000:
    case 0x2400:
        return kInvalidResolution;
    case 0x1000:
        return kDuplexNotInstalled;
    case 0x8000:
        return kCollationNotEnabled;
    default:
        return kInvalidDevmode;
    }
}

BOOL GUISession::devQueryPrintEx(DEVQUERYPRINT_INFO* info) {
    // The size must match exactly, so a record laid out differently is refused before its other
    // fields are read.
    if (!info || info->cbSize != kQueryInfoSize || info->Level != 1 || !info->hPrinter)
        return FALSE;
    // Without a DEVMODE there is nothing to refuse, so the job may print.
    if (!info->pDevMode)
        return TRUE;
    if (!applyDevmode(nullptr) || !currentDocumentSettings())
        return FALSE;
    // The settings are brought up to date before `validate` judges the job's DEVMODE.
    synchronizeSettings(nullptr);
    DWORD errors = 0;
    if (devmode()->validate(info->pDevMode, 0, errors))
        return TRUE;
    writeQueryMessage(*info, errors);
    return FALSE;
}

void GUISession::writeQueryMessage(DEVQUERYPRINT_INFO& info, DWORD errors) {
    // The top bit is not part of the count: 0x80000064 is read as 100 characters.
    const DWORD capacity = info.cchErrorStr & ~kTopBit;
    // The message fits half the caller's characters; a buffer that cannot
    // hold one character and its NUL gets nothing at all.
    const DWORD room = capacity / 2;
    if (!info.pszErrorStr || room < 1)
        return;
    // The messages are short: a fixed buffer, whatever count the caller
    // claims (a huge claim must not become a huge allocation).
    std::array<WCHAR, kMessageChars> text{};
    int length = 0;
    if (GResourceModule module(*this); module.get())
        length = LoadStringW(module.get(), messageForErrors(errors), text.data(), static_cast<int>(text.size()));
    if (length > 0) {
        // One place is kept for the NUL. A count of 100 gives a room of 50, so at most 49
        // characters are copied.
        const DWORD copied = std::min<DWORD>(static_cast<DWORD>(length), room - 1);
        std::copy_n(text.data(), copied, info.pszErrorStr);
        info.pszErrorStr[copied] = 0;
        // Reports the length of the whole message with its NUL, even when the copy was cut short.
        info.cchNeeded = static_cast<DWORD>(length) + 1;
    } else {
        // Reached when the module or the string could not be loaded; the caller still gets a
        // terminated, empty text.
        info.pszErrorStr[0] = 0;
        info.cchNeeded = 2;
    }
}

// ---- upgrades ----

int GUISession::upgradeStoredGroups() {
    // The first migration decides about the rest: if it fails, no device state is changed and no
    // other group is migrated.
    if (!migrateNamedSettings(u"365"))
        return 0;
    GOSFactory* factory = GOSFactory::instance();
    const DWORD disabled = factory ? factory->printerDataNumber(this, u"DisabledMSDs", 0) : 0;
    for (int device = kUiSessionPropertiesFirstDimm; device <= kLastDimm; ++device) {
        // Bit n of the mask stands for device n. A mask of 0x40 skips device 6 and switches on 7,
        // 8 and 9; a missing value reads as 0 and switches on all four.
        if (!(disabled & (1u << device)))
            setMassStorageState(device, 1);
    }
    int result = 1;
    if (!migrateNamedSettings(u"366"))
        result = 0;
    // Tried even when the group before it failed, so one bad group does not hold back the other.
    // The last migration below has no influence on the result.
    if (!migrateNamedSettings(u"368"))
        result = 0;
    migrateNamedSettings(u"QuicksetPool");
    return result;
}

BOOL GUISession::upgradePrinter(DWORD level, DRIVER_UPGRADE_INFO_1W* info) {
    // Nothing is touched before the arguments are known to be good.
    if (level != 1 || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int upgraded = upgradeStoredGroups();
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    PrinterOpen printer(printerName().c_str(), &defaults);
    if (!printer.get()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const HANDLE kept = fPrinter;
    // The session works on the handle with all access during the upgrade. The old handle has to be
    // restored before return, when `printer` closes this one.
    fPrinter = printer.get();
    replaceDevmode(printer.get());
    // Either an accepted printer DEVMODE or fully migrated groups are enough for success.
    BOOL answer = devmode()->printerDevmodeAccepted() || upgraded == 1 ? TRUE : FALSE;
    if (!answer) {
        DWORD needed = 0;
        GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        if (needed >= sizeof(PRINTER_INFO_2W) && GetPrinterW(printer.get(), 2, buffer.data(), needed, &needed)) {
            // The defaults are applied first and the stored DEVMODE is merged over them, so the
            // printer's own values are not replaced by defaults.
            if (std::unique_ptr<MPersistent> tree = buildSettingsGroup360())
                applySettingsTree(tree.get(), 1);
            // `pDevMode` points into `buffer`, so it has to be used while that buffer is alive.
            if (const DEVMODEW* stored = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode)
                devmode()->mergeFrom(stored);
        }
    }
    fPrinter = kept;
    return answer;
}

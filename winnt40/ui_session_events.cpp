// What the session does at each step of an application's print job (the
// document events GDI sends around it) and when the spooler installs,
// connects or refreshes the printer (the printer events).

#include "winnt40/ui_session.h"

#include "framework/device/device_font_list_composite.h"
#include "framework/core/persistent.h"
#include "framework/services/os_factory.h"
#include "framework/settings/configuration.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/setting_ids.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/devmode.h"
#include "platform/spooler/printers.h"
#include "platform/win32/runtime_time.h"
#include "platform/win32/threads.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/services/setting_values.h"
#include "winnt40/cps_os_ui.h"
#include "winnt40/dmc_settings_exchange.h"
#include "winnt40/job_strings.h"
#include "winnt40/private_record.h"
#include "winnt40/ui_data.h"

#include <array>
#include <cstring>
#include <optional>

namespace {

constexpr SHORT kConfiguredByPrinter = 2;
constexpr DWORD kEndOfPassEscape = 0x303EB8EE;
constexpr DWORD kEndOfPassTag = 0xCFC14711;
constexpr DWORD kInstructionsSheet = 0x789A;
constexpr size_t kSmallestCopy = 262;
constexpr size_t kPaddedCopy = 264;
constexpr DWORD kSetUpPause = 3000;

struct JobString {
    DWORD escape;
    std::optional<std::string> text;
};

// The length includes the NUL, so an empty text still goes out as one byte.
void sendText(HDC dc, DWORD escape, const std::string& text) {
    ExtEscape(dc, static_cast<int>(escape), static_cast<int>(text.size() + 1), text.c_str(), 0, nullptr);
}

/// The pointer an event's buffer holds, or null when the buffer is too
/// small to hold one.
template <class Target>
Target* pointerIn(ULONG size, const void* buffer) {
    if (!buffer || size < sizeof(Target*))
        return nullptr;
    Target* pointer = nullptr;
    // The buffer holds a pointer, not the structure itself. Its bytes are copied out because a
    // void buffer promises no alignment.
    std::memcpy(&pointer, buffer, sizeof pointer);
    return pointer;
}

/// Local time's offset from UTC in minutes, east positive, daylight saving
/// included; 0 when the local time cannot be had.
SHORT localTimeOffset() {
    TimeRecord now{};
    currentTimeRecord(&now);
    std::tm local{};
    if (!runtimeLocalTime(now.time, &local))
        return 0;
    // This value counts minutes west of UTC, so the sign is turned below: 300 with daylight saving
    // becomes 240 and gives -240, while -330 gives 300 + 30 = 330.
    int west = now.timezone;
    if (now.dstflag)
        west -= 60;
    return static_cast<SHORT>((west / -60) * 60 - (west % 60));
}

std::string programFileName(const std::u16string& path) {
    const size_t separator = path.rfind(u'\\');
    return toNarrowString(separator == std::u16string::npos ? path : path.substr(separator + 1));
}

/// The printer opened with every right into the session's handle for the
/// set-up, closed again when it ends.
class SetUpHandle {
public:
    explicit SetUpHandle(HANDLE& slot) : fSlot(slot), fCallers(slot) {}
    ~SetUpHandle() {
        close();
        fSlot = fCallers;
    }
    SetUpHandle(const SetUpHandle&) = delete;
    SetUpHandle& operator=(const SetUpHandle&) = delete;

    // The slot changes only after the printer has been opened, so on failure the session keeps the
    // caller's handle. Call close before opening again, because a second open would overwrite a
    // handle that still has to be closed.
    bool open(const WCHAR* printerName) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE handle = nullptr;
        if (OpenPrinterW(printerName, &handle, &defaults) != 1)
            return false;
        fSlot = handle;
        fOpen = true;
        return true;
    }
    // fOpen allows repeated calls: onInitialize closes the handle between its two stages, and the
    // destructor calls this again.
    void close() {
        if (fOpen)
            ClosePrinter(fSlot);
        fOpen = false;
        fSlot = fCallers;
    }

private:
    HANDLE& fSlot;
    HANDLE fCallers;
    bool fOpen = false;
};

}  // namespace

// The low word of escape picks the event; 1 means success and 0 that there is nothing to report.
// State runs from call to call: the PRE events hand out a DEVMODE copy, the POST events take it
// back, STARTDOC resets the page counts, and ENDDOCPOST closes the job.
int GUISession::documentEvent(HANDLE, HDC dc, int escape, ULONG inSize, void* in, ULONG outSize, void* out) {
    switch (escape & 0xFFFF) {
    case DOCUMENTEVENT_CREATEDCPRE: {
        if (!in || inSize < sizeof(DOCEVENT_CREATEDCPRE))
            return DOCUMENTEVENT_FAILURE;
        DOCEVENT_CREATEDCPRE request{};
        std::memcpy(&request, in, sizeof request);
        // An information context cannot print, so its copy goes out without the job values.
        return copyDevmodeForJob(request.pdm, !request.bIC, outSize, out);
    }
    case DOCUMENTEVENT_RESETDCPRE: {
        if (!in || inSize < sizeof(DEVMODEW*))
            return DOCUMENTEVENT_FAILURE;
        return copyDevmodeForJob(pointerIn<const DEVMODEW>(inSize, in), true, outSize, out);
    }
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST: return adoptDevmodeCopy(inSize, in);
    case DOCUMENTEVENT_STARTDOC: startJob(dc, inSize, in); return 1;
    case DOCUMENTEVENT_STARTPAGE: ++fPageCounter; return 1;
    case DOCUMENTEVENT_ENDPAGE: return endPage(dc);
    case DOCUMENTEVENT_ENDDOC: endDocumentEscape(dc); return 0;
    case DOCUMENTEVENT_ABORTDOC: fJobAccounting.abortJob(); return 0;
    case DOCUMENTEVENT_ENDDOCPOST: endJob(); return 0;
    case DOCUMENTEVENT_STARTDOCPOST:
        prepareWatermark();
        fPageCounter = 0;
        // pagesPerSheet falls back on the present fPagesPerSheet when the setting is missing or 0.
        // startJob has set that to 1, so this step relies on STARTDOC having come first.
        fPagesPerSheet = pagesPerSheet();
        return 0;
    default: return 0;
    }
}

// The copy stays in fDevmodeCopy, so the pointer handed out is valid until the POST event takes it
// or the next PRE event replaces it. A null source also succeeds: null is handed out and the copy
// stays empty, the state adoptDevmodeCopy looks for.
int GUISession::copyDevmodeForJob(const DEVMODEW* source, bool writeJobValues, ULONG outSize, void* out) {
    if (!out || outSize < sizeof(DEVMODEW*))
        return DOCUMENTEVENT_FAILURE;
    fDevmodeCopy.clear();
    DEVMODEW* handedOut = nullptr;
    if (source) {
        const size_t size = size_t{source->dmSize} + source->dmDriverExtra;
        if (source->dmSize < devmode::kHeaderBytes)
            return DOCUMENTEVENT_FAILURE;
        // Short DEVMODEs are padded with zeros: one of 220 bytes gets a copy of 264, while a size
        // of 262 or more is kept exactly.
        fDevmodeCopy.assign(size < kSmallestCopy ? kPaddedCopy : size, 0);
        std::memcpy(fDevmodeCopy.data(), source, size);
        if (writeJobValues) {
            devmode::putDword(fDevmodeCopy.data(), devmode::kAppFlags, flags());
            devmode::putWord(fDevmodeCopy.data(), devmode::kTimeOffset, static_cast<WORD>(localTimeOffset()));
        }
        handedOut = reinterpret_cast<DEVMODEW*>(fDevmodeCopy.data());
    }
    std::memcpy(out, &handedOut, sizeof handedOut);
    return 1;
}

int GUISession::adoptDevmodeCopy(ULONG inSize, const void* in) {
    if (!in || inSize < sizeof(DEVMODEW*))
        return DOCUMENTEVENT_FAILURE;
    const DEVMODEW* given = pointerIn<const DEVMODEW>(inSize, in);
    // A DC made without a DEVMODE got no copy: it prints with the
    // printer's own settings.
    if (!given && fDevmodeCopy.empty())
        return adoptDevmode(nullptr);
    // Only the copy this session handed out is taken, and freed.
    if (!given || fDevmodeCopy.empty() || given != reinterpret_cast<const DEVMODEW*>(fDevmodeCopy.data()))
        return DOCUMENTEVENT_FAILURE;
    // Moving the vector keeps its storage, so the bytes stay alive through adoptDevmode and are
    // freed on return. The member is empty afterwards, so offering the same pointer again fails.
    const std::vector<BYTE> copy = std::move(fDevmodeCopy);
    fDevmodeCopy.clear();
    return adoptDevmode(reinterpret_cast<const DEVMODEW*>(copy.data()));
}

int GUISession::adoptDevmode(const DEVMODEW* devmode) {
    if (applyDevmode(devmode) != 1)
        return DOCUMENTEVENT_FAILURE;
    return currentDocumentSettings() ? 1 : DOCUMENTEVENT_FAILURE;
}

void GUISession::startJob(HDC dc, ULONG inSize, const void* in) {
    fPagesEnded = 0;
    fPagesPerSheet = 1;
    if (!isRemotePrinter())
        ensureWritable();
    // The fonts and the job strings are dealt with before all-access is given up, and the
    // accounting begins last.
    refreshAddedFonts();
    sendJobStrings(dc);
    if (allAccessOpen()) {
        useAllAccess(0);
        closeAllAccess();
    }
    const DOCINFOW* document = pointerIn<const DOCINFOW>(inSize, in);
    // A DOCINFOW that claims to be shorter than the structure is ignored, since its later fields
    // could lie outside the caller's memory; the job then begins without it. The cast keeps the
    // comparison signed, so a negative cbSize counts as too small.
    if (document && document->cbSize < static_cast<int>(sizeof(DOCINFOW)))
        document = nullptr;
    fJobAccounting.beginJob(*this, currentDocumentSettings(), document);
}

void GUISession::sendJobStrings(HDC dc) {
    std::string port;
    toNarrowString(portName(), port);
    const JobString strings[] = {
        {0x303EB8EF, jobstrings::userName()},
        {0x303EB8EC, jobstrings::computerName()},
        {0x303EB8EB, jobstrings::domainName()},
        {0x303EB8F0, jobstrings::operatingSystem()},
        {0x303EB8E9, jobstrings::application()},
        {0x303EB8F9, programFileName(fProcessPath)},
        {0x303EB8E8, port},
    };
    for (const JobString& string : strings) {
        // A string without a value is skipped, but an empty one is still sent. The program name
        // and the port always have a value here.
        if (string.text)
            sendText(dc, string.escape, *string.text);
    }
}

int GUISession::endPage(HDC dc) {
    ++fPagesEnded;
    // The result is held back so that the accounting hears of the page even when the drawing
    // fails.
    const int drawn = drawWatermarkIfDue(dc);
    fJobAccounting.endPage();
    return drawn ? 1 : DOCUMENTEVENT_FAILURE;
}

bool GUISession::documentSettingSet(DWORD id) {
    return settings::valueOr(currentDocumentSettings(), id, 0) != 0;
}

int GUISession::pagesPerSheet() {
    const MPersistent* settings = currentDocumentSettings();
    const MPersistent* layout = settings ? settings->findById(setting::pageLayoutGroup) : nullptr;
    const SHORT pages = settings::valueOr(layout, setting::pagesPerSheet, 0);
    return pages != 0 ? pages : fPagesPerSheet;
}

// Sends the end-of-pass record for a manual duplex job. documentEvent ignores the answer; it
// matters here, where 1 brings up the instructions at once unless manualDuplexHeaderFlag is
// present. With that flag the decision is left to endJob.
int GUISession::endDocumentEscape(HDC dc) {
    if (!documentSettingSet(setting::duplex) || !documentSettingSet(setting::manualDuplexAllowed))
        return 0;
    const std::array<char, kPrivateRecordSize> record = privateRecord(kEndOfPassTag, 1, 0);
    const int answer =
        ExtEscape(dc, static_cast<int>(kEndOfPassEscape), static_cast<int>(record.size()), record.data(), 0, nullptr);
    if (answer == 1 && !settings::has(currentDocumentSettings(), setting::manualDuplexHeaderFlag))
        showManualDuplexInstructions();
    return answer;
}

void GUISession::endJob() {
    fJobAccounting.endJob();
    const bool booklet = documentSettingSet(setting::booklet);
    // With 2 pages per sheet, 2 ended pages show nothing and 3 bring up the instructions. A
    // booklet brings them up whatever the count.
    if (settings::has(currentDocumentSettings(), setting::manualDuplexHeaderFlag) &&
        ((fPagesPerSheet > 0 && fPagesEnded > fPagesPerSheet) || booklet))
        showManualDuplexInstructions();
    fPagesEnded = 0;
    fPagesPerSheet = 1;
}

void GUISession::showManualDuplexInstructions() {
    // Tested here as well because endJob calls this method without looking at the two duplex
    // settings.
    if (!documentSettingSet(setting::duplex) || !documentSettingSet(setting::manualDuplexAllowed))
        return;
    GUIData* record = createUIData();
    if (record) {
        record->sheetKind = kDocumentSheet;
        record->accessFlags = 0;
        GCPSOSUI glue;
        glue.create(record, kInstructionsSheet);
        // The glue was created on this record, so it is torn down before the record is deleted.
        glue.destroy(record);
        deleteUIData(record);
    }
    // This runs even when no record could be made, so all-access is given up on that path too.
    if (allAccessOpen()) {
        useAllAccess(0);
        closeAllAccess();
    }
}

// The installer is built from the handle in use now, so applyPrinterSetup drops it before
// onInitialize closes the set-up handle.
bool GUISession::createMiniInstaller() {
    fMiniInstaller = std::make_unique<GMiniInstaller>(printerName(), printerHandle());
    return true;
}

void GUISession::deleteMiniInstaller() {
    fMiniInstaller.reset();
}

// A non-zero status or flag ends the work with the base class's result. Otherwise the reported
// pool is stored first, then the configuration is copied into the current document settings, and 1
// tells the caller that this changed something.
WORD GUISession::loadSettingsObject(int flag) {
    const WORD status = GPrinterInstance::loadSettingsObject(flag);
    if (status != 0 || flag != 0)
        return status;
    keepReportedDevices();
    // The modules copy what the printer reported into the settings the
    // set-up goes on to store; a fresh copy would be built by applying the
    // stored options, which turns the reported devices off again.
    GUIData* record = createUIData(currentDocumentSettings());
    if (!record)
        return status;
    GCPSOSUI glue;
    const WORD changed = glue.configToSettings(record);
    // Detached before the deletion, so that the session's live settings do not go with the record.
    record->documentSettings = nullptr;  // borrowed
    deleteUIData(record);
    return changed != 0 ? 1 : status;
}

// The devices, parts and bin names the printer reported live in the
// configuration, which the next process reads afresh from the data file:
// the pool is stored with the printer, where every load restores it from.
void GUISession::keepReportedDevices() {
    GOSFactory* factory = GOSFactory::instance();
    const MPersistent* pool = paperHandlingPool();
    const MPersistent* paperHandling =
        configuration() ? configuration()->findById(setting::paperHandlingGroup) : nullptr;
    // Without the status test, a pool that did not come from the printer's own report would be
    // stored as well.
    if (factory && pool &&
        settings::valueOr(paperHandling, setting::autoConfigurationStatus, 0) == kConfiguredByPrinter)
        factory->storeObject(this, u"ZEZBinPool", pool);
}

// ---- printer events ----

BOOL GUISession::printerEvent(const WCHAR* printerName, int event, DWORD, LPARAM) {
    // Connection and cache refresh events copy the server's fonts and answer TRUE whatever the
    // outcome. Deletions need no work here but are still acknowledged, while an unknown event gets
    // FALSE.
    switch (event) {
    case PRINTER_EVENT_ADD_CONNECTION:
    case PRINTER_EVENT_CACHE_REFRESH:
        copyFontFilesFromServer(printerName ? printerName : u"");
        return TRUE;
    case PRINTER_EVENT_DELETE_CONNECTION:
    case PRINTER_EVENT_DELETE:
    case PRINTER_EVENT_CACHE_DELETE: return TRUE;
    case PRINTER_EVENT_INITIALIZE: return onInitialize(printerName);
    default: return FALSE;
    }
}

// Works in two stages, each under its own handle with full rights. The first runs the set-up and
// fixes the answer; the second imports settings and writes the DEVMODE. If the printer cannot be
// opened again, the answer of the first stage stands.
BOOL GUISession::onInitialize(const WCHAR* printerName) {
    if (!printerName)
        return FALSE;
    SetUpHandle handle(fPrinter);
    if (!handle.open(printerName))
        return FALSE;
    loadDimmFonts();
    const BOOL answer = applyPrinterSetup() ? TRUE : FALSE;
    handle.close();
    // The spooler needs a moment to take in what the set-up stored.
    Sleep(kSetUpPause);
    if (!handle.open(printerName))
        return answer;
    MPersistent* settings = currentDocumentSettings();
    if (settings::valueOr(settings, setting::settingsExchangeMember, 0) == 1) {
        if (GOSFactory* factory = GOSFactory::instance())
            factory->setPrinterDataString(this, u"Stale", u"FALSE");
        runSettingsImport(printerName, 0);
    }
    // The DEVMODE is written after the import, so it can carry imported values, and just when
    // applySettingsTree returns non-zero.
    if (settings && applySettingsTree(settings, 1))
        writePrinterDevmode();
    return answer;
}

int GUISession::runSettingsImport(const std::u16string& printerName, int mode) {
    GDMCPrinterExchange exchange(currentDocumentSettings(), this);
    return exchange.runImport(printerName, mode);
}

// The order matters: the printer's own settings are applied first, loadSettingsObject then merges
// in what the printer reported, and applySettingsTree follows so that it works on the merged tree.
// The mini installer exists only around the loading step.
int GUISession::applyPrinterSetup() {
    if (applyDevmode(nullptr) != 1)
        return 0;
    MPersistent* settings = currentDocumentSettings();
    buildDefaultWatermarks();
    const MPersistent* job = settings ? settings->findById(setting::jobSettingsGroup) : nullptr;
    // The && makes the installer only when the setting asks for it, and the flag remembers that it
    // has to be deleted.
    const bool installer = settings::valueOr(job, setting::miniInstallerAtSetup, 0) == 1 && createMiniInstaller();
    if (settings::valueOr(job, setting::autoConfigureAtSetup, 0) == 1)
        loadSettingsObject(0);
    if (installer)
        deleteMiniInstaller();
    applySettingsTree(settings, 1);
    synchronizeForms();
    return 1;
}

#include "host/job_events.h"

#include "platform/gdi/devmode.h"
#include "platform/win32/code_pages.h"

#include <optional>
#include <ostream>

namespace {

using PrinterEvent = BOOL (*)(const WCHAR*, int, DWORD, LPARAM);

/// What DOCUMENTEVENT_ESCAPE's input points to.
struct DOCEVENT_ESCAPE {
    int iEscapeCode;
    int cjInput;
    const void* pvInData;
};

}  // namespace

JobEvents::JobEvents(HANDLE printer, const std::u16string& printerName, std::ostream& errors)
    : fPrinter(printer), fDevice(u"host job DC " + printerName), fErrors(errors) {
    std::optional<LibraryHolder> library = loadConfigurationLibrary(printer, printerName);
    if (!library)
        return;
    fLibrary = std::move(*library);
    fEvent = exportOf<DocumentEvent>(fLibrary.get(), "DrvDocumentEvent");
    if (!fEvent) {
        errors << "host play: the user-interface library does not load or lacks DrvDocumentEvent\n";
        fReady = false;
    }
}

JobEvents::~JobEvents() {
    deleteDc();
}

int JobEvents::event(int escape, ULONG inSize, void* in, ULONG outSize, void* out) {
    return fEvent ? fEvent(fPrinter, fDc, escape, inSize, in, outSize, out) : 1;
}

std::optional<DEVMODEW*> JobEvents::beforeCreate(std::vector<BYTE>& devmode) {
    auto* given = devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data());
    if (!fEvent)
        return given;
    std::u16string device = fDevice;
    DOCEVENT_CREATEDCPRE request{nullptr, device.data(), given, FALSE};
    DEVMODEW* copy = nullptr;
    if (event(DOCUMENTEVENT_CREATEDCPRE, sizeof request, &request, sizeof copy, &copy) != 1) {
        fErrors << "host play: the user-interface library refused the DC's creation\n";
        return std::nullopt;
    }
    fCopy = copy;
    fOpen = true;
    return copy ? copy : given;
}

bool JobEvents::created(const JobPageInfo& page, JobEscapeHandler escape, JobTextHandler text) {
    fDc = createJobDc(fDevice, page, std::move(escape), std::move(text));
    if (!fDc) {
        fErrors << "host play: the job's DC cannot be made\n";
        return false;
    }
    if (!fEvent)
        return true;
    DEVMODEW* copy = fCopy;
    fCopy = nullptr;
    if (event(DOCUMENTEVENT_CREATEDCPOST, sizeof copy, &copy, 0, nullptr) == 1)
        return true;
    fErrors << "host play: the user-interface library refused the job's DEVMODE\n";
    return false;
}

int JobEvents::startDoc(const DOCINFOW& document) {
    const DOCINFOW* record = &document;
    return event(DOCUMENTEVENT_STARTDOC, sizeof record, &record, 0, nullptr);
}

int JobEvents::send(int escape) {
    return event(escape, 0, nullptr, 0, nullptr);
}

int JobEvents::escape(ULONG code, std::vector<BYTE>& input, std::vector<BYTE>& output) {
    DOCEVENT_ESCAPE record{static_cast<int>(code), static_cast<int>(input.size()), input.data()};
    event(DOCUMENTEVENT_ESCAPE, sizeof record, &record, 0, nullptr);
    return jobDcEscape(fDc, static_cast<int>(code), static_cast<int>(input.size()),
                     input.empty() ? nullptr : reinterpret_cast<const char*>(input.data()),
                     static_cast<int>(output.size()), output.empty() ? nullptr : reinterpret_cast<char*>(output.data()));
}

void JobEvents::deleteDc() {
    if (fOpen)
        event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
    fOpen = false;
    fCopy = nullptr;
    if (fDc)
        deleteJobDc(fDc, fDevice);
    fDc = nullptr;
}

bool initializePrinter(HANDLE printer, const std::u16string& printerName, std::ostream& errors) {
    const std::optional<LibraryHolder> library = loadConfigurationLibrary(printer, printerName);
    if (!library)
        return true;
    const auto printerEvent = exportOf<PrinterEvent>(library->get(), "DrvPrinterEvent");
    if (printerEvent && printerEvent(printerName.c_str(), PRINTER_EVENT_INITIALIZE, 0, 0))
        return true;
    errors << "host install: the user-interface library did not set the printer up\n";
    return false;
}

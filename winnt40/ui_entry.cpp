/*
 * Exports the C entry points of the printer driver's user interface, each of which runs one
 * operation of a printer's `GUISession`. Most go through `withSession`, which opens a session for
 * a single call and closes it once the operation has answered. Two kinds of call need state
 * between calls: a property sheet keeps its session in `UserData` from INIT to DESTROY, and
 * document events keep one recorded under the printer handle from CREATEDCPRE on. Every entry
 * touches the module keeper before anything else, and session work runs inside `runInDdiFrame`
 * with the entry's failure value as the starting result.
 */
#include "winnt40/ui_entry.h"

#include "framework/device/driver_server.h"
#include "platform/win32/error_codes.h"
#include "winnt/services/export_frame.h"
#include "winnt/services/printer_record_nt.h"
#include "winnt40/module_keeper.h"
#include "winnt40/ui_module.h"
#include "winnt40/ui_session.h"

#include <memory>
#include <utility>

namespace {

/// A session opened for one call and given back when the call ends.
class OpenedSession {
public:
    /// Opening reads the printer through the spooler; the last error the
    /// caller sees is the one the session's operation sets, if any.
    OpenedSession(HANDLE printer, const WCHAR* printerName) {
        const DWORD callerError = GetLastError();
        open(printer, printerName);
        SetLastError(callerError);
    }
    ~OpenedSession() {
        // Null after `release` and after a failed open, so a session is closed here only while
        // this object still holds it.
        if (fSession)
            GDriverServer::instance()->closeSession(fHandle);
    }
    OpenedSession(const OpenedSession&) = delete;
    OpenedSession& operator=(const OpenedSession&) = delete;

    GUISession* get() const { return fSession; }
    /// Hands the session over to the caller, who closes it by its handle.
    DWORD release() {
        // Clearing the pointer is what disarms the destructor; `fHandle` stays readable, and from
        // here on the receiver must close it.
        fSession = nullptr;
        return fHandle;
    }

private:
    void open(HANDLE printer, const WCHAR* printerName) {
        GDriverServer* server = GDriverServer::instance();
        // Without a driver server, or when the server opens nothing, `fSession` stays null, which
        // callers test through `get`. A null printer name is replaced by an empty one before the
        // record is built.
        if (server)
            fSession = server->openSession(
                std::make_unique<GPrinterRecordNT>(printer, printerName ? printerName : u"", nullptr), fHandle);
    }

    GUISession* fSession = nullptr;
    DWORD fHandle = 0;
};

/// Runs `call` on the printer's session; `none` when none opens.
template <class Result, class Call>
Result withSession(Result none, HANDLE printer, const WCHAR* printerName, Call&& call) {
    // The session is a local of the lambda, so `result` is already written when the destructor
    // closes it. An operation must therefore not return anything that points into the session.
    return runInDdiFrame(none, [&](Result& result) {
        OpenedSession session(printer, printerName);
        if (session.get())
            result = std::forward<Call>(call)(*session.get());
    });
}

/// A property sheet keeps its session from INIT to DESTROY: INIT opens it
/// and stores it in the sheet's user data, DESTROY gives it back.
template <class Call>
LONG onSheetSession(PROPSHEETUI_INFO& info, HANDLE printer, Call&& call) {
    GDriverServer* server = GDriverServer::instance();
    if (info.Reason == PROPSHEETUI_REASON_INIT) {
        OpenedSession opened(printer, u"");
        GUISession* session = opened.get();
        if (!session)
            return 0;
        // The operation runs while `opened` still owns the session, so an exception that unwinds
        // from it closes the session. Only afterwards does the sheet take over, which also means
        // that the sheet handle is not yet set during the INIT call itself.
        const LONG result = call(*session);
        session->setSheetHandle(opened.release());
        info.UserData = reinterpret_cast<ULONG_PTR>(session);
        return result;
    }
    // For every reason other than INIT the session comes from the sheet's own record. A zero here,
    // as DESTROY leaves it, ends the call with 0 and no operation run.
    auto* session = reinterpret_cast<GUISession*>(info.UserData);
    if (!session)
        return 0;
    const LONG result = call(*session);
    // DESTROY is still passed to the session first, and its answer is kept in a local because the
    // session is not to be used after closing. `UserData` is zeroed before the close so that no
    // later message finds the old pointer.
    if (info.Reason == PROPSHEETUI_REASON_DESTROY && server) {
        info.UserData = 0;
        server->closeSession(session->sheetHandle());
    }
    return result;
}

}  // namespace

extern "C" DWORD DrvDeviceCapabilities(HANDLE hPrinter, const WCHAR* pDeviceName, WORD iDevCap, void* pvOutput,
                                       const DEVMODEW* pDevMode) {
    moduleKeeper().touch();
    return withSession<DWORD>(0, hPrinter, pDeviceName, [&](GUISession& session) {
        return session.deviceCapabilities(hPrinter, pDeviceName, iDevCap, pvOutput, pDevMode);
    });
}

extern "C" LONG DrvDocumentProperties(HWND hwnd, HANDLE hPrinter, const WCHAR* pDeviceName, DEVMODEW* pdmOutput,
                                      DEVMODEW* pdmInput, DWORD fMode) {
    moduleKeeper().touch();
    return withSession<LONG>(0, hPrinter, pDeviceName, [&](GUISession& session) {
        return session.documentProperties(hwnd, hPrinter, pDeviceName, pdmOutput, pdmInput, fMode);
    });
}

extern "C" LONG DrvAdvancedDocumentProperties(HWND hwnd, HANDLE hPrinter, const WCHAR* pDeviceName,
                                              DEVMODEW* pdmOutput, DEVMODEW* pdmInput) {
    moduleKeeper().touch();
    return withSession<LONG>(0, hPrinter, pDeviceName, [&](GUISession& session) {
        return session.advancedDocumentProperties(hwnd, hPrinter, pDeviceName, pdmOutput, pdmInput);
    });
}

extern "C" BOOL PrinterProperties(HWND hwnd, HANDLE hPrinter) {
    moduleKeeper().touch();
    return withSession<BOOL>(FALSE, hPrinter, u"",
                             [&](GUISession& session) { return session.printerProperties(hwnd, hPrinter); });
}

extern "C" LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam) {
    moduleKeeper().touch();
    return runInDdiFrame<LONG>(0, [&](LONG& result) {
        // With a sheet record the document header comes from its `lParamInit`; without one,
        // `lParam` itself is the header. The session receives `lParam` unchanged in both cases.
        const auto* header =
            reinterpret_cast<const DOCUMENTPROPERTYHEADER*>(pPSUIInfo ? pPSUIInfo->lParamInit : lParam);
        if (!header) {
            result = -1;
            return;
        }
        const auto call = [&](GUISession& session) { return session.documentPropertySheets(pPSUIInfo, lParam); };
        // No sheet record means there is no `UserData` to keep a session in, so this one lasts for
        // the single call.
        if (!pPSUIInfo) {
            OpenedSession session(header->hPrinter, u"");
            if (session.get())
                result = call(*session.get());
            return;
        }
        result = onSheetSession(*pPSUIInfo, header->hPrinter, call);
    });
}

extern "C" BOOL DrvConvertDevMode(const WCHAR* pPrinterName, const DEVMODEW* pdmIn, DEVMODEW* pdmOut,
                                  LONG* pcbNeeded, DWORD fMode) {
    moduleKeeper().touch();
    // Opening the printer and reading its stored DEVMODE set the last error
    // on their way; a conversion that succeeds leaves the caller's as it was.
    const DWORD callers = GetLastError();
    const BOOL answer = withSession<BOOL>(FALSE, nullptr, pPrinterName, [&](GUISession& session) {
        return session.convertDevMode(pPrinterName, pdmIn, pdmOut, pcbNeeded, fMode);
    });
    // On FALSE nothing is restored at this level, so an error code set by the conversion is not
    // overwritten here.
    if (answer)
        SetLastError(callers);
    return answer;
}

extern "C" LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* pPSUIInfo, LPARAM lParam) {
    moduleKeeper().touch();
    return runInDdiFrame<LONG>(0, [&](LONG& result) {
        // The header supplies the printer handle, so a null record or header is answered with -1
        // before any session is opened.
        if (!pPSUIInfo || !pPSUIInfo->lParamInit) {
            result = -1;
            return;
        }
        const auto* header = reinterpret_cast<const DEVICEPROPERTYHEADER*>(pPSUIInfo->lParamInit);
        result = onSheetSession(*pPSUIInfo, header->hPrinter, [&](GUISession& session) {
            return session.devicePropertySheets(pPSUIInfo, lParam);
        });
    });
}

extern "C" BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* pDQPInfo) {
    moduleKeeper().touch();
    // Checked before the session is opened, because the printer handle is read from this record.
    if (!pDQPInfo)
        return FALSE;
    return withSession<BOOL>(FALSE, pDQPInfo->hPrinter, u"",
                             [&](GUISession& session) { return session.devQueryPrintEx(pDQPInfo); });
}

extern "C" BOOL DrvUpgradePrinter(DWORD dwLevel, BYTE* pDriverUpgradeInfo) {
    moduleKeeper().touch();
    auto* info = reinterpret_cast<DRIVER_UPGRADE_INFO_1W*>(pDriverUpgradeInfo);
    // The level is tested first: the bytes are read as a level 1 record only once `dwLevel` is
    // known to be 1. The printer name is required because no handle is passed and the name alone
    // selects the printer.
    if (dwLevel != 1 || !info || !info->pPrinterName || !info->pOldDriverDirectory) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return withSession<BOOL>(FALSE, nullptr, info->pPrinterName,
                             [&](GUISession& session) { return session.upgradePrinter(dwLevel, info); });
}

extern "C" BOOL DrvPrinterEvent(const WCHAR* pPrinterName, int DriverEvent, DWORD Flags, LPARAM lParam) {
    moduleKeeper().touch();
    return withSession<BOOL>(FALSE, nullptr, pPrinterName, [&](GUISession& session) {
        return session.printerEvent(pPrinterName, DriverEvent, Flags, lParam);
    });
}

extern "C" int DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, void* pvIn, ULONG cbOut,
                                void* pvOut) {
    moduleKeeper().touch();
    return runInDdiFrame<int>(DOCUMENTEVENT_FAILURE, [&](int& result) {
        GDriverServer* server = GDriverServer::instance();
        if (!server)
            return;
        // Only the low word selects the event, so 0x10001 counts as 1 here; the session still gets
        // the whole `iEsc`.
        const int escape = iEsc & 0xFFFF;
        DWORD handle = 0;
        if (escape == DOCUMENTEVENT_CREATEDCPRE) {
            OpenedSession opened(hPrinter, u"");
            if (!opened.get())
                return;
            // The session must outlive this call, so it is released from `opened` and then
            // recorded under the printer handle for later events.
            handle = opened.release();
            // A repeated CREATEDCPRE ends the session of the first: it is
            // given back rather than left open.
            if (const DWORD earlier = recordDocumentSession(hPrinter, handle))
                server->closeSession(earlier);
        } else if (!useDocumentSession(hPrinter, handle)) {
            // An event with no recorded session leaves the result at DOCUMENTEVENT_FAILURE.
            return;
        }
        GUISession* session = server->session(handle);
        const int answer =
            session ? session->documentEvent(hPrinter, hdc, iEsc, cbIn, pvIn, cbOut, pvOut) : DOCUMENTEVENT_FAILURE;
        // The recorded session ends when it can no longer be found, on DELETEDC, or when
        // CREATEDCPRE itself answers 0 or less, for example -1. Other events leave it recorded
        // whatever they answer.
        const bool end = !session || escape == DOCUMENTEVENT_DELETEDC ||
                         (escape == DOCUMENTEVENT_CREATEDCPRE && answer <= 0);
        // The event has answered by now. True from `releaseDocumentSession` makes this call close
        // the session; false leaves it open.
        if (releaseDocumentSession(hPrinter, handle, end))
            server->closeSession(handle);
        result = answer;
    });
}

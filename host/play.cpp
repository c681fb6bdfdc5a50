#include "host/play.h"

#include "host/driver_library.h"
#include "host/error_text.h"
#include "host/exit_status.h"
#include "host/job_devmode.h"
#include "host/job_drawing.h"
#include "host/job_events.h"
#include "host/job_script.h"
#include "host/page_end_drawing.h"
#include "host/saved_devmode.h"
#include "host/ui_call.h"

#include "platform/gdi/ddi_functions.h"
#include "platform/gdi/engine_devices.h"
#include "platform/gdi/surfaces.h"
#include "platform/spooler/print_jobs.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/state_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

namespace {

constexpr ULONG kPlayEngineVersion = DDI_DRIVER_VERSION_NT5;
/// The DDI functions the engine calls to print, from the driver's table.
struct DdiCalls {
    PFN_DrvEnablePDEV enablePDEV = nullptr;
    PFN_DrvCompletePDEV completePDEV = nullptr;
    PFN_DrvDisablePDEV disablePDEV = nullptr;
    PFN_DrvEnableSurface enableSurface = nullptr;
    PFN_DrvDisableSurface disableSurface = nullptr;
    PFN_DrvStartDoc startDoc = nullptr;
    PFN_DrvEndDoc endDoc = nullptr;
    PFN_DrvStartPage startPage = nullptr;
    PFN_DrvSendPage sendPage = nullptr;
    PFN_DrvStartBanding startBanding = nullptr;
    PFN_DrvNextBand nextBand = nullptr;
    PFN_DrvQueryPerBandInfo queryPerBandInfo = nullptr;
    PFN_DrvEscape escape = nullptr;
    DrawingCalls drawing;

    explicit DdiCalls(const DRVENABLEDATA& data) {
        for (ULONG i = 0; data.pdrvfn && i < data.c; ++i)
            take(data.pdrvfn[i]);
    }
private:
    template <class Function>
    static void set(Function& target, PFN pfn) {
        target = reinterpret_cast<Function>(pfn);
    }
    void take(const DRVFN& entry) {
        switch (entry.iFunc) {
        case INDEX_DrvEnablePDEV: set(enablePDEV, entry.pfn); break;
        case INDEX_DrvCompletePDEV: set(completePDEV, entry.pfn); break;
        case INDEX_DrvDisablePDEV: set(disablePDEV, entry.pfn); break;
        case INDEX_DrvEnableSurface: set(enableSurface, entry.pfn); break;
        case INDEX_DrvDisableSurface: set(disableSurface, entry.pfn); break;
        case INDEX_DrvStartDoc: set(startDoc, entry.pfn); break;
        case INDEX_DrvEndDoc: set(endDoc, entry.pfn); break;
        case INDEX_DrvStartPage: set(startPage, entry.pfn); break;
        case INDEX_DrvSendPage: set(sendPage, entry.pfn); break;
        case INDEX_DrvStartBanding: set(startBanding, entry.pfn); break;
        case INDEX_DrvNextBand: set(nextBand, entry.pfn); break;
        case INDEX_DrvQueryPerBandInfo: set(queryPerBandInfo, entry.pfn); break;
        case INDEX_DrvEscape: set(escape, entry.pfn); break;
        case INDEX_DrvRealizeBrush: set(drawing.realizeBrush, entry.pfn); break;
        case INDEX_DrvStrokePath: set(drawing.strokePath, entry.pfn); break;
        case INDEX_DrvFillPath: set(drawing.fillPath, entry.pfn); break;
        case INDEX_DrvStrokeAndFillPath: set(drawing.strokeAndFillPath, entry.pfn); break;
        case INDEX_DrvPaint: set(drawing.paint, entry.pfn); break;
        case INDEX_DrvBitBlt: set(drawing.bitBlt, entry.pfn); break;
        case INDEX_DrvStretchBlt: set(drawing.stretchBlt, entry.pfn); break;
        case INDEX_DrvTextOut: set(drawing.textOut, entry.pfn); break;
        case INDEX_DrvDestroyFont: set(drawing.destroyFont, entry.pfn); break;
        default: break;
        }
    }
};

/// One spooler document on an open printer, played through an enabled
/// driver: each step undoes itself when the play ends.
class Player {
public:
    Player(HANDLE printer, std::u16string printerName, const DdiCalls& ddi, JobEvents& events, std::string scriptPath,
           std::ostream& errors)
        : fPrinter(printer),
          fPrinterName(std::move(printerName)),
          fDdi(ddi),
          fEvents(events),
          fScriptPath(std::move(scriptPath)),
          fErrors(errors) {}
    ~Player() {
        fEvents.deleteDc();  // as GDI deletes the DC before it disables the PDEV
        fFonts.reset();  // the engine destroys its fonts before the PDEV goes
        if (fSurfaceObject)
            EngUnlockSurface(fSurfaceObject);
        if (fSurface)
            fDdi.disableSurface(fPdev);
        if (fPdev)
            fDdi.disablePDEV(fPdev);
        if (fEngine)
            deleteEngineDevice(fEngine);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    bool enable(DEVMODEW* devmode) {
        fEngine = createEngineDevice(fPrinter);
        std::u16string port = printerPort(fPrinter);
        std::vector<ULONG> caps(sizeof(GDIINFO) / sizeof(ULONG));
        DEVINFO devInfo{};
        fPdev = fDdi.enablePDEV(devmode, port.data(), 0, nullptr,
                                static_cast<ULONG>(caps.size() * sizeof(ULONG)), caps.data(), sizeof devInfo,
                                &devInfo, fEngine, fPrinterName.data(), fPrinter);
        if (!fPdev)
            return refused("DrvEnablePDEV");
        GDIINFO gdiInfo{};
        std::memcpy(&gdiInfo, caps.data(), sizeof gdiInfo);
        fPage = SIZEL{static_cast<LONG>(gdiInfo.ulHorzRes), static_cast<LONG>(gdiInfo.ulVertRes)};
        fFonts = std::make_unique<HostFonts>(static_cast<LONG>(gdiInfo.ulLogPixelsY), fDdi.drawing.destroyFont);
        bindEngineDevice(fEngine, fPdev);
        setEngineDeviceInfo(fEngine, gdiInfo);
        fDdi.completePDEV(fPdev, fEngine);
        fSurface = fDdi.enableSurface(fPdev);
        fSurfaceObject = fSurface ? EngLockSurface(fSurface) : nullptr;
        if (!fSurfaceObject)
            return refused("DrvEnableSurface");
        // The DC's escapes, the library's and the job's, reach the driver
        // as the engine passes them; what the library draws at a page's end
        // joins that page.
        const JobPageInfo page{static_cast<LONG>(gdiInfo.ulHorzRes), static_cast<LONG>(gdiInfo.ulVertRes),
                               static_cast<LONG>(gdiInfo.ulLogPixelsX), static_cast<LONG>(gdiInfo.ulLogPixelsY)};
        fPageEnd = std::make_unique<PageEndDrawing>(static_cast<LONG>(gdiInfo.ulLogPixelsY));
        const auto escape = [this](int code, int inSize, const char* in, int outSize, char* out) {
            if (fPageEnd->recording())
                return fPageEnd->keepEscape(code, inSize, in);
            return static_cast<int>(fDdi.escape(fSurfaceObject, static_cast<ULONG>(code), static_cast<ULONG>(inSize),
                                                const_cast<char*>(in), static_cast<ULONG>(outSize), out));
        };
        const auto text = [this](POINT at, const std::u16string& line, const LOGFONTW& font) {
            if (fPageEnd->recording())
                fPageEnd->keepText(at.x, at.y, line, font);
        };
        return fEvents.created(page, escape, text);
    }

    /// Plays the document; false after a message when the driver refused.
    bool play(const JobScript& script, DWORD jobId) {
        std::u16string name = script.documentName;
        const DOCINFOW document{sizeof(DOCINFOW), name.empty() ? nullptr : name.c_str(), nullptr, nullptr, 0};
        fEvents.startDoc(document);
        if (!fDdi.startDoc(fSurfaceObject, name.empty() ? nullptr : name.data(), jobId)) {
            fEvents.send(DOCUMENTEVENT_ABORTDOC);
            return refused("DrvStartDoc");
        }
        fEvents.send(DOCUMENTEVENT_STARTDOCPOST);
        // As the user-interface library sends its job strings: once the
        // document has started.
        for (const JobEscape& escape : script.escapes)
            sendEscape(escape);
        DWORD total = 0;
        for (const JobPage& page : script.pages)
            total += page.count;
        DWORD sent = 0;
        for (const JobPage& page : script.pages) {
            // The page's images are decoded for its copies and let go after.
            const JobPageImages images(page);
            if (!images.fault().empty()) {
                fErrors << fScriptPath << ": " << images.fault() << "\n";
                return abandon();
            }
            for (DWORD i = 0; i < page.count; ++i) {
                fEvents.send(DOCUMENTEVENT_STARTPAGE);
                if (!fDdi.startPage(fSurfaceObject) || !playPage(page)) {
                    refused("page " + std::to_string(sent + 1));
                    return abandon();
                }
                fErrors << "host play: page " << ++sent << " of " << total << " sent\n";
            }
        }
        for (const JobEscape& escape : script.endingEscapes)
            sendEscape(escape);
        fEvents.send(script.abort ? DOCUMENTEVENT_ABORTDOC : DOCUMENTEVENT_ENDDOC);
        if (!fDdi.endDoc(fSurfaceObject, script.abort ? ED_ABORTDOC : 0))
            return refused("DrvEndDoc");
        if (!script.abort)
            fEvents.send(DOCUMENTEVENT_ENDDOCPOST);
        return true;
    }

private:
    /// Ends the document as abandoned after a page that could not play.
    bool abandon() {
        fEvents.send(DOCUMENTEVENT_ABORTDOC);
        fDdi.endDoc(fSurfaceObject, ED_ABORTDOC);
        return false;
    }

    /// Draws the page and ends it: in bands on a banding surface, where the
    /// driver's last band ends the page itself.
    bool playPage(const JobPage& page) {
        if (!engineSurfaceBinding(fSurface).banding)
            return drawPage(page, std::nullopt) && endPage() && drawPageEnd(std::nullopt) &&
                   fDdi.sendPage(fSurfaceObject);
        if (!endPage())
            return false;
        if (!fDdi.startBanding || !fDdi.nextBand)
            return false;
        POINTL origin{};
        if (!fDdi.startBanding(fSurfaceObject, &origin))
            return false;
        // A page has at most as many bands as rows.
        for (LONG band = 0; band <= fSurfaceObject->sizlBitmap.cy; ++band) {
            if (origin.x == -1 && origin.y == -1)
                return true;
            const JobBand area = bandAt(origin);
            if (!drawPage(page, area) || !drawPageEnd(area) || !fDdi.nextBand(fSurfaceObject, &origin))
                return false;
        }
        return false;
    }

    /// ENDPAGE, before the engine hands the page to the driver; false when
    /// the library failed it. What the library draws meanwhile is kept.
    bool endPage() {
        fPageEnd->start();
        const bool done = fEvents.send(DOCUMENTEVENT_ENDPAGE) != DOCUMENTEVENT_FAILURE;
        fPageEnd->stop();
        return done;
    }

    /// What the library drew at the page's end, in its order; its escapes
    /// go out once, with the first band.
    bool drawPageEnd(std::optional<JobBand> band) {
        JobPageDrawer drawer(fDdi.drawing, fSurfaceObject, fFonts.get(), band);
        const bool escapes = !band || band->origin.y == 0;
        for (const PageEndItem& item : fPageEnd->items()) {
            if (!item.drawing) {
                std::vector<BYTE> input = item.input;
                if (escapes)
                    fDdi.escape(fSurfaceObject, item.code, static_cast<ULONG>(input.size()),
                                input.empty() ? nullptr : input.data(), 0, nullptr);
                continue;
            }
            const BOOL answer = drawer.draw(*item.drawing);
            if (answer == FALSE)
                fErrors << "host play: the driver answered FALSE to the user-interface library's text\n";
            else if (answer != TRUE)
                return false;
        }
        return true;
    }

    /// The band at `origin` as the engine plays the driver's per-band
    /// answer: its size on the page, drawn from its top-left corner. The
    /// engine draws every band at the page's own resolution, which is what
    /// both graphics libraries ask for. Without an answer the band is the
    /// rest of the page.
    JobBand bandAt(const POINTL& origin) {
        PERBANDINFO info{FALSE, SIZEL{fPage.cx, fPage.cy - origin.y}, static_cast<ULONG>(fPage.cx),
                         static_cast<ULONG>(fPage.cy)};
        if (!fDdi.queryPerBandInfo || fDdi.queryPerBandInfo(fSurfaceObject, &info) == 0)
            return JobBand{origin, SIZEL{fPage.cx, fPage.cy - origin.y}};
        return JobBand{origin, info.szlBand};
    }

    // A drawing the driver answers FALSE for is reported and the page goes
    // on, as an application's page would; only a failed device ends it.
    //
    // A page's escapes go out once, with its first band.
    bool drawPage(const JobPage& page, std::optional<JobBand> band) {
        JobPageDrawer drawer(fDdi.drawing, fSurfaceObject, fFonts.get(), band);
        const bool escapes = !band || band->origin.y == 0;
        auto escape = page.escapes.begin();
        const auto sendUpTo = [&](size_t drawingIndex) {
            for (; escapes && escape != page.escapes.end() && escape->beforeDrawing <= drawingIndex; ++escape)
                sendEscape(*escape);
        };
        for (size_t index = 0; index < page.drawings.size(); ++index) {
            sendUpTo(index);
            const JobDrawing& drawing = page.drawings[index];
            const BOOL answer = drawer.draw(drawing);
            if (answer == FALSE)
                fErrors << fScriptPath << ":" << drawing.line << ": the driver answered FALSE\n";
            else if (answer != TRUE)
                return false;
        }
        sendUpTo(page.drawings.size());
        return true;
    }

    /// Sends the escape as the engine passes an application's, with an
    /// output buffer of the size it asks for; reports the answer where the
    /// escape has one to report.
    void sendEscape(const JobEscape& escape) {
        std::vector<BYTE> input = escape.input;
        std::vector<BYTE> output(escape.outputSize, 0);
        const ULONG answer = static_cast<ULONG>(fEvents.escape(escape.code, input, output));
        if (const std::string line = answerLine(escape, answer, output); !line.empty())
            fErrors << line << "\n";
    }

    bool refused(const std::string& what) {
        fErrors << "host play: the driver refused " << what << " (" << errorText(GetLastError()) << ")\n";
        return false;
    }

    HANDLE fPrinter;
    std::u16string fPrinterName;
    const DdiCalls& fDdi;
    JobEvents& fEvents;
    std::string fScriptPath;
    std::ostream& fErrors;
    HDEV fEngine = nullptr;
    DHPDEV fPdev = nullptr;
    HSURF fSurface = nullptr;
    SURFOBJ* fSurfaceObject = nullptr;
    // The page in pixels, as the driver's GDIINFO gives it.
    SIZEL fPage{};
    std::unique_ptr<HostFonts> fFonts;
    std::unique_ptr<PageEndDrawing> fPageEnd;
};

/// Plays the script through the loaded library; answers the exit code.
int playThrough(HMODULE library, HANDLE printer, const std::string& name, const JobScript& script,
                std::optional<JobRender> render, const std::string& scriptPath, const JobDevmodeSource& source,
                std::ostream& out, std::ostream& errors) {
    const auto enableDriver = exportOf<PFN_DrvEnableDriver>(library, "DrvEnableDriver");
    const auto disableDriver = exportOf<PFN_DrvDisableDriver>(library, "DrvDisableDriver");
    DRVENABLEDATA data{};
    if (!enableDriver || !disableDriver || !enableDriver(kPlayEngineVersion, sizeof data, &data)) {
        errors << "host play: the driver library cannot be enabled\n";
        return 1;
    }
    if (const char* missing = missingEngineFunction(data)) {
        disableDriver();
        errors << "host play: the driver library lacks " << missing << ", which the engine calls\n";
        return 1;
    }
    const DdiCalls ddi(data);
    const std::u16string printerName = widenText(name, CP_UTF8);
    const std::optional<JobRender> rendering = render ? render : script.render;
    // The user-interface library learns the printing program's flags when
    // it loads; the host's are its job's rendering.
    ::setenv("PD_APPLICATION_FLAGS",
             std::to_string(rendering ? applicationFlagsFor(*rendering) : 0).c_str(), 1);
    // The application's process keeps the printer's user-interface library
    // from the DEVMODE it asks for to the end of its DC, so the library
    // reads the printer's model once for the job.
    const std::optional<LibraryHolder> interfaceLibrary = loadConfigurationLibrary(printer, printerName);
    int failure = kExitDone;
    std::vector<BYTE> devmode =
        applicationDevmode(printer, printerName, script, rendering, scriptPath, source, errors, failure);
    if (failure != kExitDone) {
        disableDriver();
        return failure;
    }
    std::u16string documentName = script.documentName;
    DOC_INFO_1W document{documentName.data(), nullptr, nullptr};
    const DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&document));
    if (!jobId) {
        disableDriver();
        errors << "host play: the spooler refused the document (" << errorText(GetLastError()) << ")\n";
        return 1;
    }
    bool played = false;
    {
        JobEvents events(printer, printerName, errors);
        const std::optional<DEVMODEW*> jobDevmode =
            events.ready() ? events.beforeCreate(devmode) : std::optional<DEVMODEW*>();
        Player player(printer, printerName, ddi, events, scriptPath, errors);
        played = jobDevmode && player.enable(*jobDevmode) && player.play(script, jobId);
    }
    disableDriver();
    if (!EndDocPrinter(printer)) {
        const DWORD error = GetLastError();
        if (error == ERROR_DISK_FULL)
            errors << "host play: the disk of the state directory " << pdstore::root().string()
                   << " is full: the job was not kept (" << errorText(error) << ")\n";
        else
            errors << "host play: the spooler could not end the document (" << errorText(error) << ")\n";
        return 1;
    }
    if (!played)
        return 1;
    out << jobFilePath(jobId).string() << "\n";
    return 0;
}

}  // namespace

std::vector<BYTE> applicationDevmode(HANDLE printer, const std::u16string& printerName, const JobScript& script,
                                     std::optional<JobRender> rendering, const std::string& scriptPath,
                                     const JobDevmodeSource& source, std::ostream& errors, int& failure) {
    failure = kExitDone;
    if (source.none)
        return {};
    // A script that sets nothing of the DEVMODE prints with what the
    // library answers for the printer, as an application that leaves the
    // settings alone does.
    if (source.path.empty() && !setsDevmodeValues(script)) {
        if (std::optional<std::vector<BYTE>> own = printerDocumentDevmode(printer, printerName, errors)) {
            failure = own->empty() ? kExitFailed : kExitDone;
            return *own;
        }
    }
    std::string settingFault;
    std::vector<BYTE> devmode = source.path.empty()
                                    ? buildJobDevmode(printer, printerName, script, rendering, &settingFault)
                                    : readSavedDevmode(source.path, printerName, errors);
    if (devmode.empty()) {
        failure = source.path.empty() && settingFault.empty() ? kExitFailed : kExitBadInput;
        if (!settingFault.empty())
            errors << scriptPath << ":" << settingFault << "\n";
        else if (source.path.empty())
            errors << "host play: the printer's driver data cannot be read\n";
        return {};
    }
    // The settings reach the driver as an application's do: merged by the
    // user-interface library.
    devmode = documentPropertiesFor(printer, printerName, devmode, errors);
    failure = devmode.empty() ? kExitFailed : kExitDone;
    return devmode;
}

int playJob(const std::string& printer, const std::string& scriptPath, std::optional<JobRender> render,
            std::ostream& out, std::ostream& errors) {
    return playJob(printer, scriptPath, render, JobDevmodeSource{}, out, errors);
}

int playJob(const std::string& printer, const std::string& scriptPath, std::optional<JobRender> render,
            const JobDevmodeSource& source, std::ostream& out, std::ostream& errors) {
    const JobScriptReading reading = readJobScriptFile(scriptPath);
    if (!reading.script) {
        errors << reading.error << "\n";
        return kExitBadInput;
    }
    const PrinterHolder handle = openPrinter(printer, "play", errors);
    const std::optional<std::u16string> path =
        handle ? driverLibrary(handle.get(), printer, "play", errors) : std::nullopt;
    if (!path)
        return 1;
    const LibraryHolder library(loadLibraryFile(*path));
    if (!library) {
        errors << "host play: the driver library " << hostPath(*path) << " cannot be loaded\n";
        return 1;
    }
    return playThrough(library.get(), handle.get(), printer, *reading.script, render, scriptPath, source, out,
                       errors);
}

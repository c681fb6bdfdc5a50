// The vector page of bench/support/vector_page.h drawn through the DDI as
// an application's page reaches the driver: the engine's paths, clip and
// brushes, the device's conversion into graphics with their bundles, the
// printer stage and the PCL 5e writer, into a spooler job in a temporary
// store. Beside it, in the same run, the same page handed straight to a
// writer whose bytes are dropped: the DDI page should cost at most three
// times the direct one.
#include "bench/support/discarding_channel.h"
#include "bench/support/pcl5e_vector_page.h"
#include "bench/support/pcl5e_writer_setup.h"
#include "bench/support/vector_page.h"
#include "fonts/fonts_classes.h"
#include "framework/device/driver_server.h"
#include "framework/services/os_factory.h"
#include "pipeline/document_commands.h"
#include "pipeline/pipeline_classes.h"
#include "pjl/pjl_classes.h"
#include "pipeline/state_commands.h"
#include "platform/gdi/brush_objects.h"
#include "platform/gdi/clip_objects.h"
#include "platform/gdi/engine_devices.h"
#include "platform/gdi/surfaces.h"
#include "platform/spooler/print_jobs.h"
#include "platform/spooler/printers.h"
#include "platform/win32/code_pages.h"
#include "raster/raster_classes.h"
#include "tests/platform/installed_printer.h"
#include "tests/platform/temporary_root.h"
#include "winnt/ddi_functions.h"
#include "winnt/driver_entry.h"
#include "winnt/winnt_classes.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

POINTFIX fix(const VectorPagePoint& point) {
    return POINTFIX{point.x * 16, point.y * 16};
}

ULONG greyWord(BYTE level) {
    return ULONG{level} << 16 | ULONG{level} << 8 | level;
}

/// The page as the engine's objects, made once and drawn on every page.
struct EnginePage {
    std::vector<PATHOBJ*> segments;
    std::vector<PATHOBJ*> polygons;
    std::vector<BRUSHOBJ*> pens;
    std::vector<BRUSHOBJ*> fills;
    CLIPOBJ* clip = EngCreateClip();
    LINEATTRS line{};

    EnginePage() {
        line.fl = LA_GEOMETRIC;
        line.elWidth.e = VectorPage::kPenWidth;
        for (int i = 0; i < VectorPage::kSegments; ++i) {
            const std::vector<VectorPagePoint> points = VectorPage::segment(i);
            POINTFIX end = fix(points[1]);
            segments.push_back(EngCreatePath());
            PATHOBJ_bMoveTo(segments.back(), fix(points[0]));
            PATHOBJ_bPolyLineTo(segments.back(), &end, 1);
            pens.push_back(EngCreateSolidBrush(greyWord(VectorPage::segmentGrey(i))));
        }
        for (int i = 0; i < VectorPage::kPolygons; ++i) {
            std::vector<POINTFIX> points;
            for (const VectorPagePoint& point : VectorPage::polygon(i))
                points.push_back(fix(point));
            polygons.push_back(EngCreatePath());
            PATHOBJ_bMoveTo(polygons.back(), points[0]);
            PATHOBJ_bPolyLineTo(polygons.back(), points.data() + 1, static_cast<ULONG>(points.size() - 1));
            PATHOBJ_bCloseFigure(polygons.back());
            fills.push_back(EngCreateSolidBrush(greyWord(VectorPage::polygonGrey(i))));
        }
    }
    ~EnginePage() {
        for (PATHOBJ* path : segments)
            EngDeletePath(path);
        for (PATHOBJ* path : polygons)
            EngDeletePath(path);
        for (BRUSHOBJ* brush : pens)
            EngDeleteBrush(brush);
        for (BRUSHOBJ* brush : fills)
            EngDeleteBrush(brush);
        EngDeleteClip(clip);
    }
    EnginePage(const EnginePage&) = delete;
    EnginePage& operator=(const EnginePage&) = delete;

    /// Answers how many calls the driver did not draw.
    int draw(SURFOBJ* surface) {
        int refused = 0;
        for (size_t i = 0; i < segments.size(); ++i)
            refused += DrvStrokePath(surface, segments[i], clip, nullptr, pens[i], nullptr, &line, 0x0D0D) != TRUE;
        for (size_t i = 0; i < polygons.size(); ++i)
            refused += DrvFillPath(surface, polygons[i], clip, fills[i], nullptr, 0x0D0D, FP_ALTERNATEMODE) != TRUE;
        return refused;
    }
};

/// The model's printer installed in a temporary store, its driver enabled,
/// a PDEV with its surface, and a spooler document with the driver's
/// document started.
class PrintingDevice {
public:
    PrintingDevice() {
        registerFrameworkClasses();
        registerGraphicsClasses();
        registerPipelineClasses();
        registerRasterClasses();
        registerFontsClasses();
        registerPjlClasses();
        registerPcl5eClasses();
        registerWinntClasses();
        InstalledPrinter printer;
        printer.dataFile = widenText(PD_MODEL_FILE, CP_UTF8);
        printer.port = u"FILE:";
        fReady = installPrinter(printer) && OpenPrinterW(printer.name.data(), &fPrinter, nullptr);
        DRVENABLEDATA data{};
        fReady = fReady && DrvEnableDriver(DDI_DRIVER_VERSION_NT5, sizeof data, &data);
        if (!fReady)
            return;
        fEngine = createEngineDevice(fPrinter);
        std::u16string port = u"FILE:";
        std::u16string name = printer.name;
        std::vector<ULONG> caps(sizeof(GDIINFO) / sizeof(ULONG));
        DEVINFO devInfo{};
        fPdev = DrvEnablePDEV(nullptr, port.data(), 0, nullptr, static_cast<ULONG>(caps.size() * sizeof(ULONG)),
                              caps.data(), sizeof devInfo, &devInfo, fEngine, name.data(), fPrinter);
        if (!fPdev)
            return;
        bindEngineDevice(fEngine, fPdev);
        DrvCompletePDEV(fPdev, fEngine);
        fSurface = DrvEnableSurface(fPdev);
        fSurfaceObject = fSurface ? EngLockSurface(fSurface) : nullptr;
        std::u16string document = u"vectors";
        DOC_INFO_1W info{document.data(), nullptr, nullptr};
        const DWORD job = StartDocPrinterW(fPrinter, 1, reinterpret_cast<BYTE*>(&info));
        fReady = fSurfaceObject && job && DrvStartDoc(fSurfaceObject, document.data(), job);
    }
    ~PrintingDevice() {
        if (fSurfaceObject) {
            DrvEndDoc(fSurfaceObject, 0);
            EndDocPrinter(fPrinter);
            EngUnlockSurface(fSurfaceObject);
        }
        if (fSurface)
            DrvDisableSurface(fPdev);
        if (fPdev)
            DrvDisablePDEV(fPdev);
        if (fEngine)
            deleteEngineDevice(fEngine);
        DrvDisableDriver();
        delete GDriverServer::instance();
        delete GOSFactory::instance();
        if (fPrinter)
            ClosePrinter(fPrinter);
    }
    PrintingDevice(const PrintingDevice&) = delete;
    PrintingDevice& operator=(const PrintingDevice&) = delete;

    bool ready() const { return fReady; }
    SURFOBJ* surface() const { return fSurfaceObject; }

private:
    TemporaryRoot fRoot;
    bool fReady = false;
    HANDLE fPrinter = nullptr;
    HDEV fEngine = nullptr;
    DHPDEV fPdev = nullptr;
    HSURF fSurface = nullptr;
    SURFOBJ* fSurfaceObject = nullptr;
};

void DdiVectorPage(benchmark::State& state) {
    PrintingDevice device;
    if (!device.ready()) {
        state.SkipWithError("the printer could not be set up");
        return;
    }
    EnginePage page;
    auto onePage = [&] {
        const bool drawn = DrvStartPage(device.surface()) && page.draw(device.surface()) == 0;
        return DrvSendPage(device.surface()) && drawn;
    };
    if (!onePage()) {  // warm
        state.SkipWithError("the driver did not draw the page");
        return;
    }
    for (auto _ : state)
        onePage();
}
BENCHMARK(DdiVectorPage)->Unit(benchmark::kMillisecond);

void DirectVectorPage(benchmark::State& state) {
    registerPcl5eWriterClasses();
    GPcl5e writer("PCL", nullptr, pcl5e_vector_page::configuration(), 101, 0, 6, 2);
    DiscardingChannel channel;
    channel.open(u"job");
    GDocumentStart start(u"job", u"LPT1:", nullptr, 0);
    start.setOutputChannel(&channel);
    processAndDrop(writer, start);
    pcl5e_vector_page::Page page;
    GPageStart pageStart(0);
    GPageEnd pageEnd(0);
    auto onePage = [&] {
        processAndDrop(writer, pageStart);
        page.draw(writer);
        processAndDrop(writer, pageEnd);
    };
    onePage();  // warm
    for (auto _ : state)
        onePage();
}
BENCHMARK(DirectVectorPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

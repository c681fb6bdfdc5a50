/*
 * Renders each page of a job script into one reused in-memory bitmap and writes it out as a Netpbm
 * picture. renderJob reads the script, settles the page size, then for each page erases the
 * bitmap, has drawPageWithEngine replay the drawings into it through a table of engine calls, and
 * hands the surface to writeNetpbm once per copy. Bitmap, surface lock and device live together in
 * PageBitmap, whose surface must be checked for null before anything is drawn. A drawing that
 * fails is reported without stopping the run, while a file that cannot be written ends it.
 */
#include "host/render.h"

#include "host/exit_status.h"
#include "host/job_drawing.h"
#include "host/job_script.h"
#include "host/job_text.h"
#include "platform/gdi/engine_devices.h"
#include "platform/gdi/engine_drawing.h"
#include "platform/gdi/surfaces.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <vector>

namespace {

/// Whole pages beyond this side are refused: 100 inches at 600 dpi.
constexpr LONG kMaxSide = 60000;
constexpr ULONG kRenderWhite = 0xFFFFFF;

// Each size is stored in portrait, width below height, so that landscape is a plain swap. Code 1
// is 21590 by 27940, which is 8.5 by 11 inches.
struct PaperSize {
    SHORT code;
    LONG width;  // hundredths of a millimetre (an inch is 2540)
    LONG height;
};

constexpr std::array<PaperSize, 10> kPaperSizes = {{{1, 21590, 27940},
                                                    {5, 21590, 35560},
                                                    {7, 18415, 26670},
                                                    {9, 21000, 29700},
                                                    {11, 14800, 21000},
                                                    {13, 18200, 25700},
                                                    {20, 10478, 24130},
                                                    {27, 11000, 22000},
                                                    {28, 16200, 22900},
                                                    {37, 9843, 19050}}};

// The engine draws its own brushes; nothing is realised for a driver.
BOOL realizeNothing(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
    return FALSE;
}

// With no driver there is no per-font data to release, so the callback does nothing; renderJob
// also gives it to HostFonts.
void forgetFont(FONTOBJ*) {}

/// The engine's calls in place of the driver's.
DrawingCalls engineCalls() {
    DrawingCalls calls;
    calls.realizeBrush = realizeNothing;
    calls.strokePath = EngStrokePath;
    calls.fillPath = EngFillPath;
    calls.strokeAndFillPath = EngStrokeAndFillPath;
    calls.paint = EngPaint;
    calls.bitBlt = EngBitBlt;
    calls.stretchBlt = EngStretchBlt;
    calls.textOut = EngTextOut;
    calls.destroyFont = forgetFont;
    return calls;
}

/// A white top-down engine bitmap of the page, locked for its life, on an
/// engine device of the page's resolution: hatches, patterns and line
/// styles take the sizes they take on the printer's pages (style units of
/// 1/25 inch, as the printer's driver gives them).
class PageBitmap {
public:
    // Rows are padded to whole 32-bit words: at 1 bit a pixel, 5100 pixels round up to 160 words,
    // or 640 bytes.
    PageBitmap(LONG width, LONG height, int depth, LONG resolution)
        : fBitmap(EngCreateBitmap(SIZEL{width, height}, (width * depth + 31) / 32 * 4,
                                  depth == 1 ? BMF_1BPP : BMF_8BPP, BMF_TOPDOWN, nullptr)),
          fSurface(fBitmap ? EngLockSurface(reinterpret_cast<HSURF>(fBitmap)) : nullptr),
          fDevice(createEngineDevice(nullptr)) {
        GDIINFO info{};
        info.ulLogPixelsX = info.ulLogPixelsY = static_cast<ULONG>(resolution);
        info.xStyleStep = info.yStyleStep = 1;
        info.denStyleStep = resolution / kStyleUnitsPerInch;
        setEngineDeviceInfo(fDevice, info);
        if (fSurface)
            fSurface->hdev = fDevice;
    }
    // The lock goes before the bitmap it holds, and the device last, since the surface still
    // points to it until then.
    ~PageBitmap() {
        if (fSurface)
            EngUnlockSurface(fSurface);
        if (fBitmap)
            EngDeleteSurface(reinterpret_cast<HSURF>(fBitmap));
        deleteEngineDevice(fDevice);
    }
    PageBitmap(const PageBitmap&) = delete;
    PageBitmap& operator=(const PageBitmap&) = delete;

    SURFOBJ* surface() const { return fSurface; }

    void erase() {
        RECTL whole{0, 0, fSurface->sizlBitmap.cx, fSurface->sizlBitmap.cy};
        EngEraseSurface(fSurface, &whole, kRenderWhite);
    }

private:
    static constexpr LONG kStyleUnitsPerInch = 25;

    // Declaration order is initialisation order: fSurface is made from fBitmap, so it must stay
    // below it.
    HBITMAP fBitmap;
    SURFOBJ* fSurface;
    HDEV fDevice;
};

// PBM's 1 is black where the bitmap's 1 is white; PGM's grey is the
// bitmap's grey index.
bool writeNetpbm(const std::string& path, const SURFOBJ& page) {
    const LONG width = page.sizlBitmap.cx, height = page.sizlBitmap.cy;
    const bool oneBit = page.iBitmapFormat == BMF_1BPP;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << (oneBit ? "P4\n" : "P5\n") << width << " " << height << "\n" << (oneBit ? "" : "255\n");
    // The file's rows are padded to whole bytes, not to 32-bit words: 5100 pixels take 638 bytes
    // here against the bitmap's 640, so rows are copied one at a time.
    const size_t rowBytes = oneBit ? (static_cast<size_t>(width) + 7) / 8 : static_cast<size_t>(width);
    std::vector<char> row(rowBytes);
    for (LONG y = 0; y < height; ++y) {
        // The offset is widened before multiplying, since 60000 rows of 60000 bytes pass the range
        // of a 32-bit LONG.
        const BYTE* bits = static_cast<const BYTE*>(page.pvScan0) + static_cast<std::ptrdiff_t>(y) * page.lDelta;
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = static_cast<char>(oneBit ? ~bits[i] : bits[i]);
        // Inverting also turns the padding bits, so the unused low bits of the last byte are
        // cleared: 5100 pixels leave 4 in it, and the mask keeps the top four bits.
        if (oneBit && width % 8)
            row.back() = static_cast<char>(row.back() & (0xFF << (8 - width % 8)));
        file.write(row.data(), static_cast<std::streamsize>(rowBytes));
    }
    // Flushing first brings a late write error into the answer; a file that did not open fails
    // here too.
    return static_cast<bool>(file.flush());
}

}  // namespace

void drawPageWithEngine(const JobPage& page, SURFOBJ* surface, HostFonts& fonts, const std::string& scriptPath,
                        std::ostream& errors) {
    static const DrawingCalls calls = engineCalls();
    const JobPageImages images(page);
    if (!images.fault().empty())
        errors << scriptPath << ": " << images.fault() << "\n";
    JobPageDrawer drawer(calls, surface, &fonts);
    for (const JobDrawing& drawing : page.drawings) {
        if (drawer.draw(drawing) != TRUE)
            errors << scriptPath << ":" << drawing.line << ": the engine answered FALSE\n";
    }
}

std::optional<std::pair<LONG, LONG>> paperPixels(SHORT paper, SHORT orientation, LONG resolution) {
    const SHORT code = paper == 0 ? SHORT{1} : paper;
    for (const PaperSize& size : kPaperSizes) {
        if (size.code != code)
            continue;
        const auto pixels = [&](LONG hundredths) {
            // The product is taken in 64 bits and the fraction dropped: 21000 at 600 dpi is
            // 4960.6, giving 4960.
            return static_cast<LONG>(std::int64_t{hundredths} * resolution / 2540);
        };
        const LONG width = pixels(size.width), height = pixels(size.height);
        return orientation == 2 ? std::pair{height, width} : std::pair{width, height};
    }
    return std::nullopt;
}

int renderJob(const RenderRequest& request, std::ostream& out, std::ostream& errors) {
    const JobScriptReading reading = readJobScriptFile(request.scriptPath);
    if (!reading.script) {
        errors << "host render: " << reading.error << "\n";
        return kExitBadInput;
    }
    const JobScript& script = *reading.script;
    const auto size = request.size ? request.size
                                   : paperPixels(script.paper.value_or(0), script.orientation.value_or(1),
                                                 request.resolution);
    // This must pass before the bitmap is made: PageBitmap treats a depth other than 1 as 8, and
    // the bound on the sides keeps its row arithmetic in range.
    if (!size || size->first <= 0 || size->second <= 0 || size->first > kMaxSide || size->second > kMaxSide ||
        (request.depth != 1 && request.depth != 8)) {
        errors << "host render: no page of that size or depth\n";
        return kExitBadInput;
    }
    PageBitmap page(size->first, size->second, request.depth, request.resolution);
    if (!page.surface()) {
        errors << "host render: the engine refused a " << size->first << " x " << size->second << " bitmap\n";
        return 1;
    }
    std::error_code error;
    std::filesystem::create_directories(request.directory, error);
    if (error) {
        errors << "host render: cannot make the directory " << request.directory << "\n";
        return 1;
    }
    HostFonts fonts(request.resolution, forgetFont);
    // Numbers run across pages and copies: counts of 2 and 1 give page-1 and page-2 from the first
    // page and page-3 from the second. A count of 0 writes nothing.
    DWORD number = 0;
    for (const JobPage& job : script.pages) {
        page.erase();
        drawPageWithEngine(job, page.surface(), fonts, request.scriptPath, errors);
        for (DWORD copy = 0; copy < job.count; ++copy) {
            const std::string path = request.directory + "/page-" + std::to_string(++number) +
                                     (request.depth == 1 ? ".pbm" : ".pgm");
            if (!writeNetpbm(path, *page.surface())) {
                errors << "host render: cannot write " << path << "\n";
                return 1;
            }
            out << path << "\n";
        }
    }
    return 0;
}

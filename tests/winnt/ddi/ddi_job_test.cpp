// Jobs played through the DDI functions as the engine calls them, each PDEV
// enabled through `DrvEnablePDEV` and disabled through `DrvDisablePDEV`, so
// that its device comes from the driver server and goes back to its cache:
// what one job leaves behind on the device must not reach the next.
#include "winnt/ddi/ddi_functions.h"

#include "framework/core/page_arena.h"
#include "platform/gdi/brush_objects.h"
#include "platform/gdi/clip_objects.h"
#include "platform/gdi/engine_devices.h"
#include "platform/gdi/font_objects.h"
#include "platform/gdi/string_objects.h"
#include "platform/gdi/surfaces.h"
#include "tests/fonts/engine_font.h"
#include "tests/winnt/device/render_device_nt_fixture.h"
#include "winnt/ddi/pdev_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// A rectangle drawn on a page, in device pixels.
struct Box {
    LONG left, top, right, bottom;
};

/// One PDEV of the printer as the engine holds it, disabled (surface and
/// PDEV) when it goes unless the test already did.
class EnginePdev {
public:
    explicit EnginePdev(HANDLE printer) : fEngine(createEngineDevice(printer)) {
        std::u16string port = u"FILE:";
        std::u16string name = u"Office Laser";
        GDIINFO gdiInfo{};
        DEVINFO devInfo{};
        fPdev = DrvEnablePDEV(nullptr, port.data(), 0, nullptr, sizeof gdiInfo, reinterpret_cast<ULONG*>(&gdiInfo),
                              sizeof devInfo, &devInfo, fEngine, name.data(), printer);
        if (!fPdev)
            return;
        bindEngineDevice(fEngine, fPdev);
        DrvCompletePDEV(fPdev, fEngine);
        fSurface = DrvEnableSurface(fPdev);
        fSurfaceObject = fSurface ? EngLockSurface(fSurface) : nullptr;
    }
    ~EnginePdev() {
        disable();
        deleteEngineDevice(fEngine);
    }
    EnginePdev(const EnginePdev&) = delete;
    EnginePdev& operator=(const EnginePdev&) = delete;

    bool ready() const { return fSurfaceObject != nullptr; }
    GRenderDeviceNT* device() const { return fPdev ? GPdevRecord::fromHandle(fPdev)->device : nullptr; }
    SURFOBJ* surface() const { return fSurfaceObject; }

    /// Starts a page with a black rectangle on it; false when refused.
    bool drawPage(const Box& box, ULONG colour = 0) {
        if (!DrvStartPage(fSurfaceObject))
            return false;
        PATHOBJ* path = EngCreatePath();
        POINTFIX corners[] = {fix(box.right, box.top), fix(box.right, box.bottom), fix(box.left, box.bottom)};
        PATHOBJ_bMoveTo(path, fix(box.left, box.top));
        PATHOBJ_bPolyLineTo(path, corners, 3);
        PATHOBJ_bCloseFigure(path);
        CLIPOBJ* clip = EngCreateClip();
        BRUSHOBJ* black = EngCreateSolidBrush(colour);
        const BOOL drawn = DrvFillPath(fSurfaceObject, path, clip, black, nullptr, 0x0D0D, FP_ALTERNATEMODE);
        EngDeleteBrush(black);
        EngDeleteClip(clip);
        EngDeletePath(path);
        return drawn == TRUE;
    }

    /// Writes `text` at `origin` in `font`; false when refused.
    bool drawText(FONTOBJ* font, const std::u16string& text, POINTL origin) {
        StringRealization layout;
        layout.text = text;
        layout.origin = origin;
        STROBJ* line = realizeStringObject(font, layout);
        CLIPOBJ* clip = EngCreateClip();
        BRUSHOBJ* black = EngCreateSolidBrush(0);
        const BOOL drawn = DrvTextOut(fSurfaceObject, line, font, clip, nullptr, nullptr, black, nullptr, nullptr, 0x0D0D);
        EngDeleteBrush(black);
        EngDeleteClip(clip);
        deleteStringObject(line);
        return drawn == TRUE;
    }

    /// The engine's clean-up: the surface, then the PDEV, whatever the
    /// document's state.
    void disable() {
        if (fSurfaceObject)
            EngUnlockSurface(fSurfaceObject);
        fSurfaceObject = nullptr;
        if (fSurface)
            DrvDisableSurface(fPdev);
        fSurface = nullptr;
        if (fPdev)
            DrvDisablePDEV(fPdev);
        fPdev = nullptr;
    }

private:
    static POINTFIX fix(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

    HDEV fEngine;
    DHPDEV fPdev = nullptr;
    HSURF fSurface = nullptr;
    SURFOBJ* fSurfaceObject = nullptr;
};

class DdiJob : public RenderDeviceNTTest {
protected:
    /// How the application ends its document.
    enum class Ending { kEnd, kAbort, kAbandon };

    /// What a document holds when it ends: its pages (each a black
    /// rectangle), the last of them left open when asked.
    struct Document {
        Box box;
        int pages = 1;
        bool lastPageOpen = false;
    };

    /// Plays the document on a PDEV of its own and answers the bytes of its
    /// job file; `device` tells which device printed it.
    std::string play(const Document& document, Ending ending, GRenderDeviceNT** device = nullptr) {
        const DWORD job = startSpoolerJob();
        EnginePdev pdev(fPrinter);
        EXPECT_TRUE(pdev.ready());
        if (device)
            *device = pdev.device();
        std::u16string name = u"Report";
        EXPECT_TRUE(DrvStartDoc(pdev.surface(), name.data(), job));
        for (int page = 1; page <= document.pages; ++page) {
            EXPECT_TRUE(pdev.drawPage(document.box));
            if (page < document.pages || !document.lastPageOpen) {
                EXPECT_TRUE(DrvSendPage(pdev.surface()));
            }
        }
        if (ending != Ending::kAbandon) {
            EXPECT_TRUE(DrvEndDoc(pdev.surface(), ending == Ending::kAbort ? ED_ABORTDOC : 0));
        }
        pdev.disable();
        return endSpoolerJob(job);
    }

    /// The next PDEV gets a device of its own rather than the cached one.
    void forgetCachedDevice() { fServer->releaseCached(); }
};

// A crashed application's document: the engine disables the surface and
// the PDEV without ending the document.
TEST_F(DdiJob, ADeviceClosedInsideADocumentAbortsThatJobAndComesBackClean) {
    const Document next{{200, 900, 400, 1500}};
    const std::string nextOnFreshDevice = play(next, Ending::kEnd);
    ASSERT_FALSE(nextOnFreshDevice.empty());
    // An aborted job ends after its last page's end (the copies and the
    // form feed) with a reset and the job language's end of job, the
    // universal exit last; a document without pages leaves nothing.
    const struct {
        const char* name;
        Document abandoned;
        std::string lastBytes;
    } cases[] = {
        {"a page open", {{100, 100, 700, 300}, 2, true}, "\x1B&l1X\f\x1B" "E"},
        {"between pages", {{100, 100, 700, 300}, 1, false}, "\x1B&l1X\f\x1B" "E"},
        {"before the first page", {{100, 100, 700, 300}, 0, false}, ""},
    };
    for (const auto& [name, abandoned, lastBytes] : cases) {
        SCOPED_TRACE(name);
        forgetCachedDevice();
        const std::string abortedOnFreshDevice = play(abandoned, Ending::kAbort);
        const size_t footer = abortedOnFreshDevice.rfind("\x1B%-12345X@PJL EOJ");
        EXPECT_TRUE(abortedOnFreshDevice.substr(0, footer).ends_with(lastBytes));
        EXPECT_TRUE(abortedOnFreshDevice.ends_with(lastBytes.empty() ? "" : "\x1B%-12345X"));
        EXPECT_EQ(abortedOnFreshDevice.empty(), lastBytes.empty());
        forgetCachedDevice();
        GRenderDeviceNT* abandoning = nullptr;
        GRenderDeviceNT* reused = nullptr;
        EXPECT_EQ(play(abandoned, Ending::kAbandon, &abandoning), abortedOnFreshDevice)
            << "the abandoned job ends as the application's abort would have ended it";
        EXPECT_EQ(play(next, Ending::kEnd, &reused), nextOnFreshDevice)
            << "nothing of the abandoned job reaches the next";
        EXPECT_EQ(reused, abandoning) << "the cached device printed the next job";
    }
}

// The objects of a drawing call come from the device's page arena, and what
// the device keeps for the rest of the job must not hold its chunks: over a
// long job, each page in a brush colour of its own (a part the device's
// cache keeps) and with a word in a font of its own (which the device
// stores and downloads), the arena holds as many chunks at the end as after
// its first pages.
TEST_F(DdiJob, ALongJobHoldsNoMoreOfThePageArenaThanItsFirstPages) {
    constexpr int kPages = 200;
    constexpr int kSettled = 20;
    const DWORD job = startSpoolerJob();
    EnginePdev pdev(fPrinter);
    ASSERT_TRUE(pdev.ready());
    std::u16string name = u"Report";
    ASSERT_TRUE(DrvStartDoc(pdev.surface(), name.data(), job));
    std::vector<std::unique_ptr<EngineFont>> fonts;
    std::size_t settled = 0;
    for (int page = 1; page <= kPages; ++page) {
        SCOPED_TRACE(page);
        fonts.push_back(std::make_unique<EngineFont>(dejaVuSans(), 30 + page));
        ASSERT_TRUE(fonts.back()->valid());
        ASSERT_TRUE(pdev.drawPage(Box{100, 100, 700, 300}, static_cast<ULONG>(page * 0x010203)));
        ASSERT_TRUE(pdev.drawText(fonts.back()->object(), u"Ag", POINTL{200, 600}));
        ASSERT_TRUE(DrvSendPage(pdev.surface()));
        if (page == kSettled)
            settled = GPageArena::chunksHeld();
    }
    EXPECT_LE(GPageArena::chunksHeld(), settled + 1);
    EXPECT_TRUE(DrvEndDoc(pdev.surface(), 0));
    pdev.disable();
    EXPECT_FALSE(endSpoolerJob(job).empty());
    for (auto& font : fonts)
        DrvDestroyFont(font->object());
}

}  // namespace

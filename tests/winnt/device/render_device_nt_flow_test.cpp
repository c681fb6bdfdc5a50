// The document and page flow of the printer device object: which commands
// reach the chain and when, the failed state, a reset between pages, and
// the bytes that reach the spooler's job file.
#include "winnt/device/render_device_nt.h"

#include "fonts/bitmap_font.h"
#include "fonts/resource_dictionary.h"

#include "platform/gdi/brush_objects.h"
#include "platform/gdi/ddi_functions.h"
#include "platform/gdi/path_objects.h"
#include "platform/gdi/surfaces.h"
#include "platform/spooler/print_jobs.h"
#include "platform/win32/error_codes.h"
#include "tests/support/pcl5e_reader.h"
#include "tests/support/pjl_checker.h"
#include "tests/winnt/device/render_device_nt_fixture.h"
#include "winnt/device/path_nt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Starts each test with an enabled PDEV and an open spooler document, so the test begins at the
// device's own startDoc. Results are seen from two sides: fWatcher logs what passes through the
// chain, and endSpoolerJob(fJob) gives the bytes that reached the spooler.
class RenderDeviceNTFlow : public RenderDeviceNTTest {
protected:
    void SetUp() override {
        RenderDeviceNTTest::SetUp();
        ASSERT_TRUE(ready(fMain));
        // Added after ready(), so the log holds nothing from enabling the PDEV.
        fWatcher = &watchWriter(*fMain.device);
        fJob = startSpoolerJob();
        ASSERT_NE(fJob, 0u);
    }

    /// Plays `pages` pages of a document.
    void playPages(GRenderDeviceNT& device, int pages) {
        // A failed ASSERT leaves only this helper; the calling test goes on after the call with
        // the failure recorded.
        for (int page = 0; page < pages; ++page) {
            ASSERT_TRUE(device.startPage(fMain.surfaceObject));
            ASSERT_TRUE(device.sendPage());
        }
    }

    /// The commands the writer saw, without the settings they carried.
    Log commands() const {
        // Tests that expect nothing to be sent look at fLog itself, because this filter would hide
        // a stray setting.
        Log result;
        for (const std::string& entry : fWatcher->fLog) {
            if (!entry.starts_with("value ") && !entry.starts_with("string "))
                result.push_back(entry);
        }
        return result;
    }

    // Belongs to the device's chain, so it is not deleted here.
    RecordingStage* fWatcher = nullptr;
    DWORD fJob = 0;
};

TEST_F(RenderDeviceNTFlow, TwoPagesAreFramedByOneDocumentStartAndEnd) {
    GRenderDeviceNT& device = *fMain.device;
    ASSERT_TRUE(device.startDoc(nullptr, fJob));
    EXPECT_TRUE(fWatcher->fLog.empty()) << "the document start waits for the first page";
    playPages(device, 2);
    ASSERT_TRUE(device.endDoc(0));
    EXPECT_EQ(commands(), (Log{"document start", "page end", "page end",
                                   "document end"}));
    EXPECT_EQ(device.callOrderState(), GRenderDeviceNT::kEnabled);
    // The job id outlives the document: endDoc returns the state to kEnabled but leaves the id
    // readable.
    EXPECT_EQ(device.jobId(), fJob);
    // The writer keeps the page starts to itself: each page's setup and
    // form feed show them.
    const std::string bytes = endSpoolerJob(fJob);
    // The literal is split because a hex escape takes every hex digit that follows, so E would
    // become part of the number. The PCL part runs from this first reset up to the closing PJL,
    // which the PCL reader must not be given.
    const size_t start = bytes.find("\x1B" "E");
    const size_t end = bytes.rfind("\x1B%-12345X@PJL EOJ");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const PclReadResult pcl = readPcl5e(std::string_view(bytes).substr(start, end - start));
    ASSERT_TRUE(pcl.ok) << pcl.error;
    // Each page sets its orientation once, so two pages give two of these commands and, below, two
    // form feeds.
    EXPECT_EQ(pcl.escapes('&', 'l', 'O').size(), 2u);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), 2);
}

/// The points of the GL/2 encoded polylines of the job's PCL part, in
/// order.
std::vector<PclPePoint> polylinePoints(const std::string& job) {
    // Without both markers in the right order the result is empty, and the caller's check on the
    // number of points fails. The read is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    const size_t start = job.find("\x1B" "E");
    const size_t end = job.rfind("\x1B%-12345X@PJL EOJ");
    if (start == std::string::npos || end == std::string::npos || end < start)
        return {};
    const PclReadResult pcl = readPcl5e(std::string_view(job).substr(start, end - start));
    EXPECT_TRUE(pcl.ok) << pcl.error;
    std::vector<PclPePoint> points;
    // Points of successive instructions are joined into one list, so penUp alone tells a move from
    // a drawn segment.
    for (const PclToken* token : pcl.instructions("PE"))
        points.insert(points.end(), token->points.begin(), token->points.end());
    return points;
}

// Holding each end of a line within the 16-bit device range on its own
// drew the line from (100, 100) to (100000, 200000) pixels at 45 degrees.
// Read back as the printer reads it, the part on the page keeps the line's
// own slope down to the page's bottom edge.
TEST_F(RenderDeviceNTFlow, ALineRunningFarPastThePageKeepsItsSlopeOnThePage) {
    GRenderDeviceNT& device = *fMain.device;
    ASSERT_TRUE(device.startDoc(nullptr, fJob));
    ASSERT_TRUE(device.startPage(fMain.surfaceObject));
    // Path coordinates are 28.4 fixed point, so pixel 100 is 1600. The far end, 3200000 at most,
    // fits the 32-bit type but lies well beyond a 16-bit range in pixels.
    POINTFIX ends[] = {{100 * 16, 100 * 16}, {100000 * 16, 200000 * 16}};
    GPathNT path(EngCreatePath(), true);
    PATHOBJ_bMoveTo(path.pathObject(), ends[0]);
    PATHOBJ_bPolyLineTo(path.pathObject(), &ends[1], 1);
    BRUSHOBJ* black = EngCreateSolidBrush(0);
    LINEATTRS line{};
    line.elWidth.l = 1;
    EXPECT_EQ(device.strokePath(&path, nullptr, nullptr, black, nullptr, &line, 0x0D0D), TRUE);
    EngDeleteBrush(black);
    ASSERT_TRUE(device.sendPage());
    ASSERT_TRUE(device.endDoc(0));

    const std::vector<PclPePoint> points = polylinePoints(endSpoolerJob(fJob));
    ASSERT_GE(points.size(), 2u);
    EXPECT_TRUE(points[0].penUp) << "the line starts with the pen up";
    EXPECT_EQ(points[0].atX, 100);
    EXPECT_EQ(points[0].atY, 100);
    const LONG pageBottom = static_cast<LONG>(fMain.gdiInfo.ulVertRes);
    // Keeps the first sample, y = 1000, on the page.
    ASSERT_GT(pageBottom, 1000);
    for (const LONG y : {LONG{1000}, pageBottom / 2, pageBottom}) {
        SCOPED_TRACE(y);
        // The true line moves 99900 across for 199900 down. At y = 1000 that gives 100 + 900 *
        // 0.49975, about 549.8, where a 45 degree line would be at 1000.
        const double expected = 100 + (y - 100) * 99900.0 / 199900.0;
        bool found = false;
        for (size_t i = 1; i < points.size() && !found; ++i) {
            const PclPePoint& a = points[i - 1];
            const PclPePoint& b = points[i];
            // Only a drawn segment running downwards across y counts. Horizontal ones are skipped
            // as well, since the interpolation below divides by the difference in height.
            if (b.penUp || a.atY > y || b.atY < y || a.atY == b.atY)
                continue;
            const double x = a.atX + double(b.atX - a.atX) * double(y - a.atY) / double(b.atY - a.atY);
            // One pixel of tolerance leaves room for points rounded to whole coordinates.
            EXPECT_NEAR(x, expected, 1.0);
            found = true;
        }
        EXPECT_TRUE(found) << "the line reaches y = " << y;
    }
}

// The document start is held back until a page begins, so ending first leaves the chain untouched
// and the job file without even its PJL header.
TEST_F(RenderDeviceNTFlow, ADocumentWithoutPagesSendsNothing) {
    ASSERT_TRUE(fMain.device->startDoc(nullptr, fJob));
    ASSERT_TRUE(fMain.device->endDoc(0));
    EXPECT_TRUE(fWatcher->fLog.empty());
    EXPECT_EQ(endSpoolerJob(fJob), "");
    EXPECT_FALSE(fMain.device->endDoc(0)) << "a second end of document is refused";
}

TEST_F(RenderDeviceNTFlow, ADocumentWithoutANameIsUntitled) {
    ASSERT_TRUE(fMain.device->startDoc(nullptr, fJob));
    // A page is needed here, because a document without one writes no header to look at.
    playPages(*fMain.device, 1);
    ASSERT_TRUE(fMain.device->endDoc(0));
    const std::string bytes = endSpoolerJob(fJob);
    EXPECT_TRUE(bytes.starts_with("\x1B%-12345X@PJL JOB NAME=\"Untitled\"\r\n")) << bytes.substr(0, 40);
}

TEST_F(RenderDeviceNTFlow, AbortingWithAPageOpenEndsThePageThenAbortsTheJob) {
    GRenderDeviceNT& device = *fMain.device;
    ASSERT_TRUE(device.startDoc(nullptr, fJob));
    ASSERT_TRUE(device.startPage(fMain.surfaceObject));
    ASSERT_TRUE(device.endDoc(ED_ABORTDOC));
    // The open page is closed before the abort, and "job abort" takes the place of "document end".
    EXPECT_EQ(commands(), (Log{"document start", "page end", "job abort"}));
}

TEST_F(RenderDeviceNTFlow, AbortingBetweenPagesAbortsTheJobOnly) {
    GRenderDeviceNT& device = *fMain.device;
    ASSERT_TRUE(device.startDoc(nullptr, fJob));
    playPages(device, 1);
    ASSERT_TRUE(device.endDoc(ED_ABORTDOC));
    // sendPage has already closed the page, so the abort adds no second "page end".
    EXPECT_EQ(commands(), (Log{"document start", "page end", "job abort"}));
    EXPECT_EQ(device.callOrderState(), GRenderDeviceNT::kEnabled);
}

TEST_F(RenderDeviceNTFlow, PagesOutOfOrderAreRefusedWithoutALastError) {
    GRenderDeviceNT& device = *fMain.device;
    SetLastError(0);
    EXPECT_FALSE(device.startPage(fMain.surfaceObject)) << "no document";
    EXPECT_FALSE(device.sendPage()) << "no page";
    ASSERT_TRUE(device.startDoc(nullptr, fJob));
    EXPECT_FALSE(device.sendPage()) << "no page";
    ASSERT_TRUE(device.startPage(fMain.surfaceObject));
    // Cleared again because the successful calls in between may have set it; the check below
    // covers the two refusals that follow.
    SetLastError(0);
    EXPECT_FALSE(device.startPage(fMain.surfaceObject)) << "a page is open";
    EXPECT_FALSE(device.startDoc(nullptr, fJob)) << "a page is open";
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_TRUE(device.isPageOpen());
    ASSERT_TRUE(device.sendPage());
    ASSERT_TRUE(device.endDoc(0));
    // The refused calls leave no trace in the chain: one document start, one page end.
    EXPECT_EQ(commands(), (Log{"document start", "page end", "document end"}));
}

TEST_F(RenderDeviceNTFlow, ASpoolerRefusingTheFirstPageFailsTheJobAndDropsLaterPages) {
    GRenderDeviceNT& device = *fMain.device;
    ASSERT_TRUE(device.startDoc(nullptr, fJob));
    // Set after startDoc, which writes nothing yet. The refusal therefore shows in the first
    // startPage, which has to send the document start.
    limitWritePrinter({true});
    SetLastError(0);
    EXPECT_FALSE(device.startPage(fMain.surfaceObject));
    EXPECT_EQ(GetLastError(), 1223u);
    // With writing possible again, the next refusal can only come from the device's own failed
    // state.
    limitWritePrinter({});
    SetLastError(0);
    EXPECT_FALSE(device.startPage(fMain.surfaceObject));
    EXPECT_EQ(GetLastError(), 0u) << "the later page is refused by the call order";
    // The device remembers the error of the first failure: last error was cleared before the
    // second page and stayed 0, yet endDoc reports 1223 again.
    EXPECT_FALSE(device.endDoc(0));
    EXPECT_EQ(GetLastError(), 1223u) << "the document's end names what failed it";
    EXPECT_EQ(endSpoolerJob(fJob), "");
    EXPECT_EQ(std::count(fWatcher->fLog.begin(), fWatcher->fLog.end(), "page start"), 0);
}

TEST_F(RenderDeviceNTFlow, AResetBetweenPagesContinuesTheDocumentOnTheOldObject) {
    GRenderDeviceNT& oldDevice = *fMain.device;
    ASSERT_TRUE(oldDevice.startDoc(nullptr, fJob));
    playPages(oldDevice, 1);
    Pdev& next = open();
    ASSERT_NE(next.device, nullptr);
    // The new PDEV is enabled but gets no surface of its own; it receives the old one in the
    // reset.
    ASSERT_EQ(enable(next), 1u);
    // Marks the new device with a setting and a font, so the checks after the reset can tell what
    // changed sides.
    next.device->setTextForcedBlack(1);
    constexpr GResourceKey kFontKey = GResourceKey{7} * kKeysPerRealization;
    auto* font = new GBitmapFont;
    next.device->resourceDictionary()->putFont(kFontKey, font, 2);
    next.device->completePDEV(next.engine);
    ASSERT_TRUE(oldDevice.resetPDEV(next.device));
    EXPECT_TRUE(oldDevice.resourceDictionary()->containsFont(kFontKey, 2)) << "the job keeps the new PDEV's fonts";
    EXPECT_EQ(font->owner(), &oldDevice);
    // The font was moved, not copied: its entry left the new dictionary and its owner is now the
    // old object.
    EXPECT_EQ(next.device->resourceDictionary()->fontEntries(), 0u);
    // The new handle leads to the old object, which keeps the job; the old
    // handle to the new object, which holds the surface.
    EXPECT_EQ(next.record.device, &oldDevice);
    EXPECT_EQ(fMain.record.device, next.device);
    // The new object stays in this state only until the surface it was handed is disabled further
    // down, which returns it to kEnabled.
    EXPECT_EQ(next.device->callOrderState(), GRenderDeviceNT::kTakenOver);
    EXPECT_EQ(next.device->deviceSurface(), fMain.surface);
    EXPECT_EQ(oldDevice.deviceSurface(), nullptr);
    EXPECT_EQ(oldDevice.pdevSubState(), GRenderDeviceNT::kCompleted);
    EXPECT_EQ(oldDevice.isTextForcedBlack(), 1) << "the old object takes the new settings";
    EXPECT_EQ(next.device->isTextForcedBlack(), 0);

    // The engine disables the old handle's surface and gives the new handle
    // one; the next page goes on in the same document.
    EngUnlockSurface(fMain.surfaceObject);
    // Cleared so that TearDown does not unlock the same surface a second time.
    fMain.surfaceObject = nullptr;
    next.device->disableSurface();
    fMain.surface = nullptr;
    EXPECT_EQ(next.device->callOrderState(), GRenderDeviceNT::kEnabled);
    // Enabled on the old object but stored in next, because the new handle now leads to that
    // object. TearDown finds the lock there and releases it.
    next.surface = oldDevice.enableSurface();
    ASSERT_NE(next.surface, nullptr);
    next.surfaceObject = EngLockSurface(next.surface);
    ASSERT_TRUE(oldDevice.startDoc(nullptr, fJob)) << "the engine starts the document again on the new PDEV";
    ASSERT_TRUE(oldDevice.startPage(next.surfaceObject));
    ASSERT_TRUE(oldDevice.sendPage());
    ASSERT_TRUE(oldDevice.endDoc(0));
    // One "document start" for both pages shows that the second startDoc was accepted without
    // opening a new document in the chain.
    EXPECT_EQ(commands(), (Log{"document start", "page end", "page end",
                                   "document end"}));
}

}  // namespace

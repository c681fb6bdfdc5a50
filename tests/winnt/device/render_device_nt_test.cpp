// The printer device object's call-order table, status mapping, raster
// operation and palette helpers, and what it tells the engine about the
// device when a PDEV is enabled.
#include "winnt/device/render_device_nt.h"

#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"
#include "graphics/raster_operation.h"
#include "platform/gdi/palettes.h"
#include "platform/gdi/surfaces.h"
#include "platform/gdi/engine_devices.h"
#include "platform/spooler/print_jobs.h"
#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"
#include "winnt/services/printer_record_nt.h"
#include "tests/winnt/device/render_device_nt_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

using enum DdiOperation;

// The columns of the expected rows in the call-order test follow this order, so moving or
// inserting an operation here shifts every row there.
constexpr DdiOperation kOperations[] = {kEnablePDEV,   kCompletePDEV, kDisablePDEV, kResetPDEVNew,
                                        kResetPDEVOld, kEnableSurface, kDisableSurface, kStartDoc,
                                        kEndDoc,       kStartPage,     kSendPage,       kStartBanding,
                                        kNextBand,     kEscape,        kRealizeBrush,   kDrawing};

/// The answers to every operation, in the order of `kOperations`.
std::vector<WORD> answers(const GRenderDeviceNT& device) {
    std::vector<WORD> result;
    for (DdiOperation operation : kOperations)
        result.push_back(device.checkCallOrder(operation));
    return result;
}

// Converts the UTF-16 face name to UTF-8 so the tests can compare it with plain string literals.
std::string faceOf(const LOGFONTW& font) {
    return narrowText(font.lfFaceName, CP_UTF8);
}

// Walks one device through its life and compares the whole table after each step. The steps must
// stay in this order, because each one is a call that the row before it allows. In a row, 0 means
// the call may go ahead. Enabling and realizing a brush answer 0 in every state here except the
// failed one.
TEST_F(RenderDeviceNTTest, TheCallOrderTableAnswersEveryOperationInEveryState) {
    constexpr WORD R = GRenderDeviceNT::kOutOfOrder;
    constexpr WORD F = GRenderDeviceNT::kInFailedState;
    GRenderDeviceNT& device = *fMain.device;
    //                          enable compl disab rNew rOld enSrf diSrf stDoc endDoc stPg sndPg stBnd nxBnd esc brush draw
    const std::vector<WORD> disabled = {0, R, R, R, R, R, R, R, R, R, R, R, R, R, 0, R};
    const std::vector<WORD> enabled = {0, 0, 0, R, R, R, R, R, R, R, R, R, R, R, 0, R};
    const std::vector<WORD> completed = {0, R, 0, 0, 0, 0, R, R, R, R, R, R, R, 0, 0, R};
    const std::vector<WORD> withSurface = {0, R, R, 0, 0, R, 0, 0, R, R, R, R, R, 0, 0, R};
    const std::vector<WORD> awaitingPage = {0, R, R, R, 0, R, R, R, 0, 0, R, 0, R, 0, 0, R};
    const std::vector<WORD> pageOpen = {0, R, R, R, R, R, R, R, R, R, 0, 0, R, 0, 0, 0};
    // Ending the document and disabling the surface stay allowed, so a failed job can be wound
    // down. Disabling the PDEV and sending a page answer out of order instead of failed, so a
    // caller can't take every refusal here for the failed code.
    const std::vector<WORD> failedBetweenPages = {F, F, R, F, F, F, 0, F, 0, F, R, F, F, F, F, F};

    EXPECT_EQ(answers(device), disabled);
    ASSERT_EQ(enable(fMain), 1u);
    EXPECT_EQ(answers(device), enabled);
    device.completePDEV(fMain.engine);
    EXPECT_EQ(answers(device), completed);
    fMain.surface = device.enableSurface();
    ASSERT_NE(fMain.surface, nullptr);
    EXPECT_EQ(answers(device), withSurface);
    ASSERT_TRUE(device.startDoc(nullptr, 7));
    EXPECT_EQ(answers(device), awaitingPage);
    const DWORD job = startSpoolerJob();
    ASSERT_TRUE(device.startPage(nullptr));
    EXPECT_EQ(answers(device), pageOpen);
    // The limit makes the page's write fail while the page is open. sendPage() reports that by
    // returning false, and the device moves to the failed state by itself.
    limitWritePrinter({true});
    EXPECT_FALSE(device.sendPage());
    EXPECT_EQ(device.callOrderState(), GRenderDeviceNT::kFailed);
    EXPECT_EQ(answers(device), failedBetweenPages);
    // The limit is lifted before the document ends, so the false from endDoc() below comes from
    // the earlier failure and not from a new failed write.
    limitWritePrinter({});
    endSpoolerJob(job);
    EXPECT_FALSE(device.endDoc(0));
    EXPECT_EQ(GetLastError(), 1223u) << "the document's end names what failed it";
    device.disableSurface();
    fMain.surface = nullptr;
    EXPECT_EQ(answers(device), completed) << "disabling the surface ends the failed state";
}

// Here startPage() is the call that fails, so the failed state is reached without a page ever
// having been sent. The same state then gives different answers: sending a page is out of order,
// starting one or drawing is refused as failed, and ending the document is allowed.
TEST_F(RenderDeviceNTTest, AFailedStateWithAPageOpenLetsOnlyTheJobEnd) {
    GRenderDeviceNT& device = *fMain.device;
    ASSERT_TRUE(ready(fMain));
    ASSERT_TRUE(device.startDoc(nullptr, 7));
    const DWORD job = startSpoolerJob();
    limitWritePrinter({true});
    EXPECT_FALSE(device.startPage(nullptr));
    // The failed page start left the page unopened.
    EXPECT_EQ(device.checkCallOrder(kSendPage), GRenderDeviceNT::kOutOfOrder);
    EXPECT_EQ(device.checkCallOrder(kStartPage), GRenderDeviceNT::kInFailedState);
    EXPECT_EQ(device.checkCallOrder(kDrawing), GRenderDeviceNT::kInFailedState);
    EXPECT_EQ(device.checkCallOrder(kEndDoc), 0);
    limitWritePrinter({});
    endSpoolerJob(job);
}

TEST(RenderDeviceNTStatus, StatusesBecomeTheThreadsLastError) {
    // Several statuses share an error: 4 and 5 both become 1223, and 1, 9, 401 and 0xFFFF all
    // become 31, ERROR_GEN_FAILURE. The error alone therefore doesn't tell which status was
    // reported.
    const std::map<WORD, DWORD> table = {{2, 112},  {3, 8},    {4, 1223},   {5, 1223}, {7, 87},  {8, 55},
                                         {101, 14}, {102, 1001}, {103, 1450}, {104, 82}, {105, 3}, {106, 5}, {403, 1906}, {1, 31}, {401, 31},
                                         {9, 31},   {0xFFFF, 31}};
    for (const auto& [status, error] : table) {
        SCOPED_TRACE(status);
        // Clears what the previous case left; otherwise status 5 could pass on the 1223 already
        // set for status 4.
        SetLastError(0);
        EXPECT_EQ(GRenderDeviceNT::reportStatus(status), error);
        EXPECT_EQ(GetLastError(), error);
    }
    // 77 is an arbitrary marker: it must survive the call, which shows that success leaves the
    // thread's last error alone instead of clearing it to 0.
    SetLastError(77);
    EXPECT_EQ(GRenderDeviceNT::reportStatus(0), 0u);
    EXPECT_EQ(GetLastError(), 77u) << "status 0 sets nothing";
}

TEST(RenderDeviceNTRop, TernaryCodesWithABinaryEquivalentTranslateBothWays) {
    // These are the ternary codes whose result doesn't depend on the source: both hex digits are
    // one of 0, 5, A and F. Numbering those digits 0 to 3, the mix is four times the high one plus
    // the low one plus 1, so 0x5A gives 4 * 1 + 2 + 1 = 7.
    const std::map<BYTE, MIX> published = {{0x00, 1},  {0x05, 2},  {0x0A, 3},  {0x0F, 4},  {0x50, 5},  {0x55, 6},
                                           {0x5A, 7},  {0x5F, 8},  {0xA0, 9},  {0xA5, 10}, {0xAA, 11}, {0xAF, 12},
                                           {0xF0, 13}, {0xF5, 14}, {0xFA, 15}, {0xFF, 16}};
    for (ULONG code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        MIX mix = 0;
        const auto found = published.find(static_cast<BYTE>(code));
        // The 0xCC00 above the code must be ignored: only the low byte chooses the mix. The other
        // 240 codes have to be refused, and mix is read only after a successful translation.
        EXPECT_EQ(GRenderDeviceNT::rop3ToMix(code | 0xCC00, mix), found != published.end());
        if (found != published.end()) {
            EXPECT_EQ(mix, found->second);
            EXPECT_EQ(GRenderDeviceNT::mixToRop(mix), code);
        }
    }
    // A valid mix runs from 1 to 16. Values outside that range fall back to 0xF0, the code of mix
    // 13, which copies the pattern.
    for (ULONG other : {0u, 17u, 0x10Du, 0xFFFFFFFFu})
        EXPECT_EQ(GRenderDeviceNT::mixToRop(other), 0xF0);
    // Background in bits 8-11, foreground in bits 0-3.
    EXPECT_EQ(GRenderDeviceNT::ropAttribute(0x0D05)->rop(), 0xF050);
    // For 0x0D05, background mix 13 becomes 0xF0 in the high byte and foreground mix 5 becomes
    // 0x50 in the low byte, which gives the 0xF050 checked above.
    EXPECT_EQ(GRenderDeviceNT::ropAttribute(0x0D05)->ropKind(), 1);
    // The raw variant takes a ready-made code and passes it through, with no translation from
    // mixes.
    EXPECT_EQ(GRenderDeviceNT::rawRopAttribute(0x8888)->rop(), 0x8888);
}

TEST_F(RenderDeviceNTTest, TheWritersRasterOperationsAndClipsDecide) {
    // The PCL 5e writer translates as the published table does and clips
    // to one rectangle at a time.
    EXPECT_EQ(fMain.device->writerRopAttribute(0x0D05)->rop(), 0xF050);
    // Background mix 1 gives 0x00, while foreground 0 is no valid mix and falls back to 0xF0,
    // hence 0x00F0.
    EXPECT_EQ(fMain.device->writerRopAttribute(0x0100)->rop(), 0x00F0);
    CLIPOBJ clip{};
    // No clip object at all means nothing to clip, so it counts as supported, just like a trivial
    // or rectangular clip.
    EXPECT_EQ(fMain.device->isComplexClipUnsupported(nullptr), 0);
    for (BYTE complexity : {DC_TRIVIAL, DC_RECT}) {
        clip.iDComplexity = complexity;
        EXPECT_EQ(fMain.device->isComplexClipUnsupported(&clip), 0);
    }
    clip.iDComplexity = DC_COMPLEX;
    EXPECT_EQ(fMain.device->isComplexClipUnsupported(&clip), 1);
}

TEST_F(RenderDeviceNTTest, PaletteColoursComeFromTheTableOnlyInEightBitGrey) {
    ASSERT_EQ(enable(fMain), 1u);
    EXPECT_EQ(fMain.device->paletteColour(300), 300u) << "24-bit output has no table";
    // Each successful enable makes a palette and stores its handle in the record. The old one has
    // to be deleted first, or the next enable would overwrite the only handle kept here.
    EngDeletePalette(fMain.record.defaultPalette);
    setJobDefault(setting::renderingMode, 2);
    ASSERT_EQ(enable(fMain), 1u);
    EXPECT_EQ(fMain.device->paletteColour(0x80), 0x808080u);
    EXPECT_EQ(fMain.device->paletteColour(255), 0xFFFFFFu);
    // An index past the 256 entries gives white. Were only its low byte used, 300 would become 44
    // and give 0x2C2C2C.
    EXPECT_EQ(fMain.device->paletteColour(300), 0xFFFFFFu);
}

// Checks the three things an enable and a surface hand to the engine: the device capabilities, the
// device information and the surface binding. The values belong together, such as 24-bit output
// with no palette registers and a palette in BGR mode.
TEST_F(RenderDeviceNTTest, VectorModeDescribesA600DpiPrinterToTheEngine) {
    ASSERT_TRUE(ready(fMain));
    const GDIINFO& info = fMain.gdiInfo;
    EXPECT_EQ(info.ulVersion, 0x401u);
    EXPECT_EQ(info.ulTechnology, 2u);
    EXPECT_EQ(info.ulAspectX, 600u);
    // The diagonal of a 600 by 600 square is about 848.5, and the fraction is dropped.
    EXPECT_EQ(info.ulAspectXY, 848u);
    EXPECT_EQ(info.ulLogPixelsY, 600u);
    EXPECT_EQ(info.denStyleStep, 24);
    EXPECT_EQ(info.cBitsPixel, 1u);
    EXPECT_EQ(info.ulNumColors, 256u);
    EXPECT_EQ(info.flTextCaps, TC_VA_ABLE | TC_CR_90 | TC_IA_ABLE | TC_UA_ABLE);
    EXPECT_EQ(info.ulHTOutputFormat, HT_FORMAT_4BPP);
    EXPECT_EQ(info.ulHTPatternSize, HT_PATSIZE_6x6_M);
    EXPECT_EQ(info.ulDevicePelsDPI, 600u);
    EXPECT_EQ(info.flHTFlags, 2u);
    EXPECT_EQ(info.ulNumPalReg, 0u);

    const DEVINFO& devInfo = fMain.devInfo;
    EXPECT_EQ(devInfo.flGraphicsCaps, 0x211Du) << "EMFEnable 0 gives no journaling";
    EXPECT_EQ(faceOf(devInfo.lfDefaultFont), "Courier");
    EXPECT_EQ(faceOf(devInfo.lfAnsiVarFont), "Helvetica");
    EXPECT_EQ(faceOf(devInfo.lfAnsiFixFont), "Courier");
    // Ten points at 600 dpi are 10 * 600 / 72 = 83.3 pixels, rounded to 83. The minus sign makes
    // it the character height instead of the cell height.
    EXPECT_EQ(devInfo.lfDefaultFont.lfHeight, -83);
    EXPECT_EQ(devInfo.lfDefaultFont.lfWeight, 400);
    // The low bits give the pitch and the high digit the family: 0x31 is fixed pitch and modern,
    // 0x22 below is variable pitch and swiss.
    EXPECT_EQ(devInfo.lfDefaultFont.lfPitchAndFamily, 0x31);
    EXPECT_EQ(devInfo.lfAnsiVarFont.lfPitchAndFamily, 0x22);
    EXPECT_EQ(devInfo.iDitherFormat, BMF_24BPP);
    EXPECT_EQ(devInfo.cxDither, 0);
    ASSERT_NE(devInfo.hpalDefault, nullptr);
    // The engine and the record hold the same palette handle, so deleting it through the record is
    // enough and a second delete would hit a dead handle.
    EXPECT_EQ(devInfo.hpalDefault, fMain.record.defaultPalette);
    EXPECT_EQ(enginePaletteContents(devInfo.hpalDefault).mode, PAL_BGR);

    EXPECT_EQ(engineSurfaceBinding(fMain.surface).hooks, 0x24EBu);
    EXPECT_FALSE(engineSurfaceBinding(fMain.surface).banding);
    EXPECT_EQ(fMain.surfaceObject->iType, STYPE_DEVICE);
    // The engine's surface carries the record's handle as its device PDEV, which ties the surface
    // back to this printer.
    EXPECT_EQ(fMain.surfaceObject->dhpdev, fMain.record.handle());
    EXPECT_EQ(fMain.surfaceObject->iBitmapFormat, BMF_24BPP);
    // The surface covers the printable area, not the whole sheet.
    EXPECT_EQ(fMain.surfaceObject->sizlBitmap.cx, static_cast<LONG>(info.ulHorzRes));
    EXPECT_EQ(fMain.surfaceObject->sizlBitmap.cy, static_cast<LONG>(info.ulVertRes));
}

// Repeats the resolution-dependent values at 1200 dpi to show they are computed from the job's
// setting and aren't constants. The resolution must be changed before the enable, which is when
// these values are worked out.
TEST_F(RenderDeviceNTTest, TheDefaultFontIsTenPointAtTheDevicesResolution) {
    MPersistent* resolution = fMain.device->configuration()
                                  ->findById(setting::defaultSettingsSourceGroup)
                                  ->findById(setting::documentState)
                                  ->findById(setting::resolutionGroup);
    for (DWORD id : {323u, 324u}) {
        const GValueAttribute value(1200, id);
        ASSERT_TRUE(resolution->replaceById(id, &value));
    }
    // The model describes its papers at 600 dpi only: Letter at 1200 joins.
    fMain.device->defaultMediaPool()->add(new GMedia("Letter", GShortPair{10200, 13200}, GShortPair{9800, 12800},
                                                     GShortPair{200, 200}, 0, 1, 1200, 1200, setting::mediaPoolEntry, 0,
                                                     "", ""));
    ASSERT_EQ(enable(fMain), 1u);
    // 10 * 1200 / 72 is 166.7, which rounds up to 167; cutting off the fraction would give 166.
    EXPECT_EQ(fMain.devInfo.lfDefaultFont.lfHeight, -167);
    // This is exactly twice the 848 expected at 600 dpi. Truncating 1200 times the square root of
    // two would give 1697.
    EXPECT_EQ(fMain.gdiInfo.ulAspectXY, 1696u);
    EXPECT_EQ(fMain.gdiInfo.denStyleStep, 48);
}

TEST_F(RenderDeviceNTTest, RasterModesDescribeTheirPaletteAndHalftoning) {
    // One output depth: the settings that select it, then what the engine must be told. `entries`
    // is the number of colours in the palette, 0 when the output has none.
    struct Case {
        const char* name;
        SHORT colourSetting;
        int oneBit;
        ULONG colours, registers, htFormat, ditherFormat, paletteMode, entries;
    };
    const Case cases[] = {
        {"1-bit", 3, 1, 2, 2, HT_FORMAT_1BPP, BMF_1BPP, PAL_INDEXED, 2},
        {"8-bit grey", 1, 1, 256, 256, HT_FORMAT_8BPP, BMF_8BPP, PAL_INDEXED, 256},
        {"24-bit", 0, 0, 0xFFFFFF, 0, HT_FORMAT_24BPP, BMF_24BPP, PAL_BGR, 0},
    };
    setJobDefault(setting::renderingMode, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setJobDefault(setting::colorMode, c.colourSetting, 246);
        fMain.device->setOneBitOutput(c.oneBit);
        // The first pass has no palette yet; later passes must delete the one the previous enable
        // made.
        if (fMain.record.defaultPalette)
            EngDeletePalette(fMain.record.defaultPalette);
        ASSERT_EQ(enable(fMain), 1u);
        EXPECT_EQ(fMain.gdiInfo.ulNumColors, c.colours);
        EXPECT_EQ(fMain.gdiInfo.ulNumPalReg, c.registers);
        EXPECT_EQ(fMain.gdiInfo.ulHTOutputFormat, c.htFormat);
        EXPECT_EQ(fMain.gdiInfo.ulHTPatternSize, HT_PATSIZE_16x16_M);
        EXPECT_EQ(fMain.gdiInfo.ciDevice.Red.x, 6810);
        EXPECT_EQ(fMain.gdiInfo.ciDevice.MagentaInYellowDye, 248);
        EXPECT_EQ(fMain.devInfo.flGraphicsCaps, 0x430u);
        EXPECT_EQ(fMain.devInfo.iDitherFormat, c.ditherFormat);
        EXPECT_EQ(fMain.devInfo.cxDither, 16);
        const PaletteContents palette = enginePaletteContents(fMain.devInfo.hpalDefault);
        EXPECT_EQ(palette.mode, c.paletteMode);
        // The size is asserted before the last entry is read, and the 24-bit case skips that read
        // because its palette is empty.
        ASSERT_EQ(palette.colors.size(), c.entries);
        if (c.entries) {
            EXPECT_EQ(palette.colors.back(), 0xFFFFFFu);
        }
    }
}

TEST_F(RenderDeviceNTTest, PrintableAreaAndOffsetAreTheModelMediasInBothOrientations) {
    struct Case {
        SHORT paper;
        SHORT orientation;
    };
    // Papers 1 and 9 are Letter and A4; orientation 1 is portrait and 2 landscape.
    for (const Case c : {Case{1, 1}, Case{1, 2}, Case{9, 1}, Case{9, 2}}) {
        SCOPED_TRACE(std::to_string(c.paper) + " " + std::to_string(c.orientation));
        DEVMODEW devmode{};
        devmode.dmSize = sizeof devmode;
        // Marks only the orientation and the paper size as set, so the other zeroed devmode fields
        // aren't meant to be applied.
        devmode.dmFields = 0x3;
        devmode.dmPaperSize = c.paper;
        devmode.dmOrientation = c.orientation;
        if (fMain.record.defaultPalette)
            EngDeletePalette(fMain.record.defaultPalette);
        ASSERT_EQ(enable(fMain, &devmode), 1u);
        // The expected figures come from the device's own media, turned by 90 degrees for
        // landscape, so the test holds no paper dimensions of its own.
        const std::unique_ptr<GMedia> media =
            fMain.device->mediaForIdAt(c.paper, 600, 600, c.orientation == 2 ? 90 : 0);
        ASSERT_NE(media, nullptr);
        const GDIINFO& info = fMain.gdiInfo;
        EXPECT_EQ(info.ulHorzRes, static_cast<ULONG>(media->printableSize().x));
        EXPECT_EQ(info.ulVertRes, static_cast<ULONG>(media->printableSize().y));
        EXPECT_EQ(info.ptlPhysOffset.x, media->printableOrigin().x);
        EXPECT_EQ(info.ptlPhysOffset.y, media->printableOrigin().y);
        EXPECT_EQ(info.szlPhysSize.cx, media->size().x);
        EXPECT_EQ(info.szlPhysSize.cy, media->size().y);
        // Converts pixels at 600 dpi to whole millimetres: 4800 pixels are 4800 * 254 / 6000 = 203
        // after truncation.
        EXPECT_EQ(info.ulHorzSize, static_cast<ULONG>(media->printableSize().x) * 254 / 6000);
        // Checked apart from the media, so that a rotation missing from both the media and the
        // capabilities would still be noticed.
        EXPECT_EQ(c.orientation == 2, info.ulHorzRes > info.ulVertRes);
    }
}

TEST_F(RenderDeviceNTTest, ShortEngineBuffersAreRefusedAndNotWritten) {
    std::u16string port = u"FILE:";
    // Each buffer is larger than its structure and filled with a pattern, so any write is seen,
    // even one just past the structure's end.
    std::vector<BYTE> caps(sizeof(GDIINFO) + 8, 0xAB);
    std::vector<BYTE> devInfo(sizeof(DEVINFO) + 8, 0xCD);
    const auto untouched = [](const std::vector<BYTE>& bytes, BYTE fill) {
        return std::all_of(bytes.begin(), bytes.end(), [fill](BYTE b) { return b == fill; });
    };
    EXPECT_EQ(fMain.device->enablePDEV(&fMain.record, nullptr, port.data(), 0, nullptr, sizeof(GDIINFO) - 1,
                                       reinterpret_cast<ULONG*>(caps.data()), sizeof(DEVINFO),
                                       reinterpret_cast<DEVINFO*>(devInfo.data()), fMain.engine, nullptr, fPrinter),
              0u);
    EXPECT_TRUE(untouched(caps, 0xAB));
    EXPECT_TRUE(untouched(devInfo, 0xCD));
    // Now the capabilities buffer is large enough and the device information is one byte short.
    // Only the latter is checked for writes this time.
    EXPECT_EQ(fMain.device->enablePDEV(&fMain.record, nullptr, port.data(), 0, nullptr, sizeof(GDIINFO),
                                       reinterpret_cast<ULONG*>(caps.data()), sizeof(DEVINFO) - 1,
                                       reinterpret_cast<DEVINFO*>(devInfo.data()), fMain.engine, nullptr, fPrinter),
              0u);
    EXPECT_TRUE(untouched(devInfo, 0xCD));
    EXPECT_EQ(fMain.record.defaultPalette, nullptr) << "no palette is made for a refused enable";
    EXPECT_EQ(fMain.device->callOrderState(), GRenderDeviceNT::kDisabled);
}

TEST_F(RenderDeviceNTTest, ANullLogicalAddressKeepsThePrintersPort) {
    fMain.device->setPortName(u"LPT1:");
    ASSERT_EQ(fMain.device->enablePDEV(&fMain.record, nullptr, nullptr, 0, nullptr, sizeof fMain.gdiInfo,
                                       reinterpret_cast<ULONG*>(&fMain.gdiInfo), sizeof fMain.devInfo,
                                       &fMain.devInfo, fMain.engine, nullptr, fPrinter),
              1u);
    // The qualified name calls the base class's own portName(), even if the device's class
    // overrides it.
    EXPECT_EQ(fMain.device->GPrinterInstance::portName(), u"LPT1:");
    EngDeletePalette(fMain.record.defaultPalette);
    ASSERT_EQ(enable(fMain), 1u);
    EXPECT_EQ(fMain.device->GPrinterInstance::portName(), u"FILE:");
}

TEST_F(RenderDeviceNTTest, WithoutTheDocumentsPaperTheEnableFails) {
    MPersistent* pool = fMain.device->defaultMediaPool();
    // Empties the pool one entry at a time until removeById() returns null. A removed entry
    // belongs to the caller, hence the delete.
    while (MPersistent* media = pool->removeById(setting::mediaPoolEntry))
        delete media;
    EXPECT_EQ(enable(fMain), 0u);
    EXPECT_EQ(fMain.record.defaultPalette, nullptr);
}

TEST_F(RenderDeviceNTTest, APatternHandleForEveryStandardPatternIsNull) {
    std::u16string port = u"FILE:";
    // The slots start out non-null, so finding null afterwards proves that the enable wrote each
    // of them.
    std::vector<HSURF> patterns(6, reinterpret_cast<HSURF>(std::uintptr_t{0x77}));
    ASSERT_EQ(fMain.device->enablePDEV(&fMain.record, nullptr, port.data(), static_cast<ULONG>(patterns.size()),
                                       patterns.data(), sizeof fMain.gdiInfo, reinterpret_cast<ULONG*>(&fMain.gdiInfo),
                                       sizeof fMain.devInfo, &fMain.devInfo, fMain.engine, nullptr, fPrinter),
              1u);
    for (HSURF pattern : patterns)
        EXPECT_EQ(pattern, nullptr);
}

TEST_F(RenderDeviceNTTest, RebindingToAnotherPrinterDropsTheDevmodeObject) {
    ASSERT_EQ(enable(fMain), 1u);
    ASSERT_NE(fMain.device->devmode(), nullptr);
    const GPrinterRecordNT same(fPrinter, u"Office Laser", u"PD Laser", u"FILE:", fMain.engine);
    fMain.device->invalidate(&same);
    EXPECT_NE(fMain.device->devmode(), nullptr);
    // Only the printer's name differs from the record above; the handle is the same. The name
    // alone is enough to make it another printer.
    const GPrinterRecordNT other(fPrinter, u"Second Laser", u"PD Laser", u"FILE:", fMain.engine);
    fMain.device->invalidate(&other);
    EXPECT_EQ(fMain.device->devmode(), nullptr);
    EXPECT_EQ(fMain.device->printerName(), u"Second Laser");
}

TEST_F(RenderDeviceNTTest, TheAbortFlagIsTheEnginesOnlyWhileAPageSurfaceIsKnown) {
    ASSERT_TRUE(ready(fMain));
    // The engine's flag is already set here, yet the device answers 0, because no page has been
    // started with a surface to read it from.
    setEngineDeviceAborted(fMain.engine, TRUE);
    EXPECT_EQ(fMain.device->isAborted(), 0);
    ASSERT_TRUE(fMain.device->startDoc(nullptr, 1));
    const DWORD job = startSpoolerJob();
    ASSERT_TRUE(fMain.device->startPage(fMain.surfaceObject));
    EXPECT_EQ(fMain.device->isAborted(), 1);
    setEngineDeviceAborted(fMain.engine, FALSE);
    EXPECT_EQ(fMain.device->isAborted(), 0);
    // The page and the document are finished first, because the call-order table refuses to
    // disable the surface while either is open.
    ASSERT_TRUE(fMain.device->sendPage());
    ASSERT_TRUE(fMain.device->endDoc(0));
    endSpoolerJob(job);
    // Once the engine has deleted the surface, the device no longer reads it.
    EngUnlockSurface(fMain.surfaceObject);
    fMain.surfaceObject = nullptr;
    fMain.device->disableSurface();
    setEngineDeviceAborted(fMain.engine, TRUE);
    EXPECT_EQ(fMain.device->isAborted(), 0);
}

}  // namespace

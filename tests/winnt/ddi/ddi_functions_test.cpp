/*
 * Checks the driver's entry points, which find the device behind a surface or a device handle and
 * hand the call on to it. One table describes a call of each such wrapper together with the
 * operation and arguments expected at the device; several tests run that table under different
 * conditions, such as a plain bitmap, a missing device, an exception or another rendering mode. A
 * recording device keeps what arrives and answers a fixed value. Entry points with rules of their
 * own, such as resetting and disabling a device, have separate tests.
 */
#include "winnt/ddi/ddi_functions.h"

#include "platform/gdi/palettes.h"
#include "platform/gdi/surfaces.h"
#include "tests/winnt/recording_device.h"
#include "winnt/fonts/extended_text_metrics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::uintptr_t>;

/// A distinct address the wrappers pass on without looking at it.
template <class T = void>
T* fake(std::uintptr_t n) {
    // Gives 0x10100 for 1 and 0x10200 for 2, so swapped arguments show up as different numbers.
    // Nothing lies at these addresses; a wrapper that read one would crash the test.
    return reinterpret_cast<T*>(0x10000 + 0x100 * n);
}

std::uintptr_t word(const void* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

// Differs from both FALSE and TRUE, so a passed-on answer can be told from a result the wrapper
// made up itself.
constexpr std::uintptr_t kAnswer = 5;

// Real objects, since DrvTextOut may read their colours. They are global because the call and its
// expected arguments are built apart and must name the same addresses.
BRUSHOBJ gTextBrushes[2] = {{0x000000, nullptr, 0}, {0xFFFFFF, nullptr, 0}};

/// A rectangular clip: the drawing wrappers read a clip's complexity before
/// they pass it on.
CLIPOBJ* rectClip() {
    // Static, so that each call gives the same address, once for the wrapper and once for the
    // expected arguments.
    static CLIPOBJ clip{0, {0, 0, 10, 10}, DC_RECT, 1, 0, 0};
    return &clip;
}

// One wrapper with a sample call. Results are widened to an integer so that BOOL, ULONG and handle
// answers fit one table.
struct WrapperCase {
    std::string function;
    std::function<std::uintptr_t(SURFOBJ*)> call;
    std::string operation;
    /// The arguments the operation must get; the surface's address, where
    /// it is passed on, is added by the test.
    std::function<Words(SURFOBJ*)> arguments;
    /// Whether the wrapper answers the operation's result (void wrappers
    /// do not).
    bool answers;
    /// What an exception in the operation leaves as the result: TRUE for the
    /// drawing calls, which preset it once they found their device.
    std::uintptr_t afterException;
};

// The table is built afresh on each call and uses a surface only when a case runs, so the same
// rows serve a device surface and a memory bitmap.
std::vector<WrapperCase> wrapperCases() {
    // For operations whose arguments do not depend on the surface; DrvStartPage is the one row
    // that expects the surface itself among them.
    const auto constant = [](Words words) { return [words](SURFOBJ*) { return words; }; };
    return {
        {"DrvStartDoc", [](SURFOBJ* s) { return DrvStartDoc(s, fake<WCHAR>(1), 42); }, "startDoc",
         constant({word(fake(1)), 42}), true, 0},
        {"DrvEndDoc", [](SURFOBJ* s) { return DrvEndDoc(s, 3); }, "endDoc", constant({3}), true, 0},
        {"DrvStartPage", [](SURFOBJ* s) { return DrvStartPage(s); }, "startPage",
         [](SURFOBJ* s) { return Words{word(s)}; }, true, 0},
        {"DrvSendPage", [](SURFOBJ* s) { return DrvSendPage(s); }, "sendPage", constant({}), true, 0},
        {"DrvStartBanding", [](SURFOBJ* s) { return DrvStartBanding(s, fake<POINTL>(1)); }, "startBanding",
         constant({word(fake(1))}), true, 0},
        {"DrvNextBand", [](SURFOBJ* s) { return DrvNextBand(s, fake<POINTL>(1)); }, "nextBand",
         constant({word(fake(1))}), true, 0},
        {"DrvQueryPerBandInfo", [](SURFOBJ* s) { return DrvQueryPerBandInfo(s, fake<PERBANDINFO>(1)); },
         "queryPerBandInfo", constant({word(fake(1))}), true, 0},
        {"DrvRealizeBrush",
         [](SURFOBJ* s) {
             // The target surface is the second parameter here. The wrapper uses it to find the
             // device and leaves it out of the arguments it hands on.
             return DrvRealizeBrush(fake<BRUSHOBJ>(1), s, fake<SURFOBJ>(2), fake<SURFOBJ>(3), fake<XLATEOBJ>(4), 9);
         },
         "realizeBrush", constant({word(fake(1)), word(fake(2)), word(fake(3)), word(fake(4)), 9}), true, TRUE},
        {"DrvStrokePath",
         [](SURFOBJ* s) {
             return DrvStrokePath(s, fake<PATHOBJ>(1), rectClip(), fake<XFORMOBJ>(3), fake<BRUSHOBJ>(4),
                                  fake<POINTL>(5), fake<LINEATTRS>(6), 0x0D0D);
         },
         "strokePath",
         constant({word(fake(1)), word(rectClip()), word(fake(3)), word(fake(4)), word(fake(5)), word(fake(6)), 0x0D0D}),
         true, TRUE},
        {"DrvFillPath",
         [](SURFOBJ* s) {
             return DrvFillPath(s, fake<PATHOBJ>(1), rectClip(), fake<BRUSHOBJ>(3), fake<POINTL>(4), 0x0D0D, 2);
         },
         "fillPath", constant({word(fake(1)), word(rectClip()), word(fake(3)), word(fake(4)), 0x0D0D, 2}), true, TRUE},
        {"DrvStrokeAndFillPath",
         [](SURFOBJ* s) {
             return DrvStrokeAndFillPath(s, fake<PATHOBJ>(1), rectClip(), fake<XFORMOBJ>(3), fake<BRUSHOBJ>(4),
                                         fake<LINEATTRS>(5), fake<BRUSHOBJ>(6), fake<POINTL>(7), 0x0D0D, 1);
         },
         "strokeAndFillPath",
         constant({word(fake(1)), word(rectClip()), word(fake(3)), word(fake(4)), word(fake(5)), word(fake(6)),
                   word(fake(7)), 0x0D0D, 1}),
         true, TRUE},
        {"DrvPaint",
         [](SURFOBJ* s) { return DrvPaint(s, fake<CLIPOBJ>(1), fake<BRUSHOBJ>(2), fake<POINTL>(3), 0x0D0D); },
         "paint", constant({word(fake(1)), word(fake(2)), word(fake(3)), 0x0D0D}), true, TRUE},
        {"DrvBitBlt",
         [](SURFOBJ* s) {
             // The clip is a real one, as its complexity is read first. The stretch and copy calls
             // below get by with a made-up clip address.
             return DrvBitBlt(s, fake<SURFOBJ>(1), fake<SURFOBJ>(2), rectClip(), fake<XLATEOBJ>(4),
                              fake<RECTL>(5), fake<POINTL>(6), fake<POINTL>(7), fake<BRUSHOBJ>(8), fake<POINTL>(9),
                              0xCCCC);
         },
         "bitBlt",
         constant({word(fake(1)), word(fake(2)), word(rectClip()), word(fake(4)), word(fake(5)), word(fake(6)),
                   word(fake(7)), word(fake(8)), word(fake(9)), 0xCCCC}),
         true, TRUE},
        {"DrvStretchBlt",
         [](SURFOBJ* s) {
             return DrvStretchBlt(s, fake<SURFOBJ>(1), fake<SURFOBJ>(2), fake<CLIPOBJ>(3), fake<XLATEOBJ>(4),
                                  fake<COLORADJUSTMENT>(5), fake<POINTL>(6), fake<RECTL>(7), fake<RECTL>(8),
                                  fake<POINTL>(9), 4);
         },
         "stretchBlt",
         constant({word(fake(1)), word(fake(2)), word(fake(3)), word(fake(4)), word(fake(5)), word(fake(6)),
                   word(fake(7)), word(fake(8)), word(fake(9)), 4}),
         true, TRUE},
        {"DrvCopyBits",
         [](SURFOBJ* s) {
             return DrvCopyBits(s, fake<SURFOBJ>(1), fake<CLIPOBJ>(2), fake<XLATEOBJ>(3), fake<RECTL>(4),
                                fake<POINTL>(5));
         },
         "copyBits", constant({word(fake(1)), word(fake(2)), word(fake(3)), word(fake(4)), word(fake(5))}), true,
         TRUE},
        {"DrvStretchBltROP",
         [](SURFOBJ* s) {
             return DrvStretchBltROP(s, fake<SURFOBJ>(1), fake<SURFOBJ>(2), fake<CLIPOBJ>(3), fake<XLATEOBJ>(4),
                                     fake<COLORADJUSTMENT>(5), fake<POINTL>(6), fake<RECTL>(7), fake<RECTL>(8),
                                     fake<POINTL>(9), 4, fake<BRUSHOBJ>(10), 0xCCAA);
         },
         "stretchBltROP",
         constant({word(fake(1)), word(fake(2)), word(fake(3)), word(fake(4)), word(fake(5)), word(fake(6)),
                   word(fake(7)), word(fake(8)), word(fake(9)), 4, word(fake(10)), 0xCCAA}),
         true, TRUE},
        // With graphics in bands the wrapper reads the brushes' colours.
        {"DrvTextOut",
         [](SURFOBJ* s) {
             return DrvTextOut(s, fake<STROBJ>(1), fake<FONTOBJ>(2), fake<CLIPOBJ>(3), fake<RECTL>(4),
                               fake<RECTL>(5), &gTextBrushes[0], &gTextBrushes[1], fake<POINTL>(8), 0x0D0D);
         },
         "textOut",
         constant({word(fake(1)), word(fake(2)), word(fake(3)), word(fake(4)), word(fake(5)), word(&gTextBrushes[0]),
                   word(&gTextBrushes[1]), word(fake(8)), 0x0D0D}),
         true, TRUE},
        {"DrvEscape", [](SURFOBJ* s) { return DrvEscape(s, 0x1000, 4, fake(1), 8, fake(2)); }, "escape",
         constant({0x1000, 4, word(fake(1)), 8, word(fake(2))}), true, 0},
        {"DrvDrawEscape",
         [](SURFOBJ* s) { return DrvDrawEscape(s, 0x1001, fake<CLIPOBJ>(1), fake<RECTL>(2), 4, fake(3)); },
         "drawEscape", constant({0x1001, word(fake(1)), word(fake(2)), 4, word(fake(3))}), true, 0},
        {"DrvFontManagement",
         [](SURFOBJ* s) { return DrvFontManagement(s, fake<FONTOBJ>(1), 0x300, 4, fake(2), 8, fake(3)); },
         "fontManagement", constant({word(fake(1)), 0x300, 4, word(fake(2)), 8, word(fake(3))}), true, 0},
        {"DrvCompletePDEV",
         [](SURFOBJ* s) {
             // Takes the device handle in place of a surface and answers nothing. The 0 is the
             // lambda's own, to give the row a result like the others.
             DrvCompletePDEV(s->dhpdev, fake<HDEV__>(1));
             return std::uintptr_t{0};
         },
         "completePDEV", constant({word(fake(1))}), false, 0},
        {"DrvEnableSurface", [](SURFOBJ* s) { return word(DrvEnableSurface(s->dhpdev)); }, "enableSurface",
         constant({}), true, 0},
        {"DrvDisableSurface",
         [](SURFOBJ* s) {
             DrvDisableSurface(s->dhpdev);
             return std::uintptr_t{0};
         },
         "disableSurface", constant({}), false, 0},
    };
}

/// A locked engine bitmap standing for memory the engine draws into.
class MemoryBitmap {
public:
    // A 16 by 4 bitmap with 1 bit per pixel. The null bits pointer leaves the memory to the
    // engine. fBitmap has to be declared before fSurface, since members are set in that order and
    // the lock needs the handle.
    MemoryBitmap()
        : fBitmap(EngCreateBitmap({16, 4}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr)),
          fSurface(EngLockSurface(reinterpret_cast<HSURF>(fBitmap))) {}
    ~MemoryBitmap() {
        // Unlocked before it is deleted, as the surface pointer is only good while the bitmap
        // exists.
        EngUnlockSurface(fSurface);
        EngDeleteSurface(reinterpret_cast<HSURF>(fBitmap));
    }
    // A copy would unlock and delete the same bitmap a second time.
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;

    SURFOBJ* surface() const { return fSurface; }
    bool isWhite(LONG x, LONG y) const {
        const auto* row = static_cast<const BYTE*>(fSurface->pvScan0) + y * fSurface->lDelta;
        // The leftmost pixel is the top bit of its byte: x = 3 reads bit 4 of byte 0, and x = 11
        // reads bit 4 of byte 1. A set bit counts as white.
        return (row[x / 8] >> (7 - x % 8)) & 1;
    }

private:
    HBITMAP fBitmap;
    SURFOBJ* fSurface;
};

TEST(DdiWrappers, EachCallsItsOperationWithItsArgumentsAndAnswersItsResult) {
    for (const WrapperCase& c : wrapperCases()) {
        SCOPED_TRACE(c.function);
        // A new device for each case, so that the list of operations holds this one call and
        // nothing from the case before.
        RecordingDevice device;
        DeviceSurface target(device);
        const std::uintptr_t result = c.call(&target.surface);
        // Has to stop the test on failure, because the next check reads the first recorded call
        // and there may be none.
        ASSERT_EQ(device.operations(), std::vector<std::string>{c.operation});
        EXPECT_EQ(device.fCalls[0].arguments, c.arguments(&target.surface));
        if (c.answers) {
            EXPECT_EQ(result, kAnswer);
        }
    }
}

TEST(DdiWrappers, OnAMemoryBitmapAnswerFailureAndCallNothing) {
    MemoryBitmap bitmap;
    for (const WrapperCase& c : wrapperCases()) {
        // DrvCopyBits is the one call here that has work to do on a memory bitmap; its own test
        // below covers it.
        if (c.function == "DrvCopyBits")
            continue;
        SCOPED_TRACE(c.function);
        EXPECT_EQ(c.call(bitmap.surface()), 0u);
    }
}

TEST(DdiWrappers, ARecordWithoutDeviceLeadsNowhere) {
    RecordingDevice device;
    DeviceSurface target(device);
    // The surface still leads to its record, but the record leads to no device. The result is 0
    // even for the drawing calls, since they preset TRUE only after finding a device.
    target.record.device = nullptr;
    for (const WrapperCase& c : wrapperCases()) {
        SCOPED_TRACE(c.function);
        EXPECT_EQ(c.call(&target.surface), 0u);
    }
    EXPECT_TRUE(device.fCalls.empty());
}

TEST(DdiWrappers, AnExceptionAnswersTheResultAsFarAsTheCallGot) {
    for (const WrapperCase& c : wrapperCases()) {
        SCOPED_TRACE(c.function);
        RecordingDevice device;
        // The device notes the call before it throws, which is why one call is still counted
        // below.
        device.fThrows = true;
        DeviceSurface target(device);
        // The exception must not leave the wrapper. DrvEndDoc then answers 0, while DrvPaint
        // answers the TRUE it had already set.
        EXPECT_EQ(c.call(&target.surface), c.afterException);
        EXPECT_EQ(device.fCalls.size(), 1u);
    }
}

TEST(DdiWrappers, CopyBitsIntoMemoryErasesExactlyTheDestinationToWhite) {
    RecordingDevice device;
    DeviceSurface page(device);
    MemoryBitmap bitmap;
    // Right and bottom are exclusive: 8 pixels in each of rows 1 and 2. The span from x = 3 to 10
    // crosses a byte boundary, setting 5 bits in the first byte and 3 in the second.
    RECTL destination{3, 1, 11, 3};
    POINTL source{0, 0};
    EXPECT_EQ(DrvCopyBits(bitmap.surface(), &page.surface, nullptr, nullptr, &destination, &source), TRUE);
    for (LONG y = 0; y < 4; ++y) {
        for (LONG x = 0; x < 16; ++x) {
            const bool inside = x >= 3 && x < 11 && y >= 1 && y < 3;
            // Pixels outside must still read as 0, so an erase that rounded out to whole bytes
            // would fail at x = 0.
            EXPECT_EQ(bitmap.isWhite(x, y), inside) << x << "," << y;
        }
    }
    EXPECT_TRUE(device.fCalls.empty());
    // Without a destination there is nothing to erase, and the call answers FALSE.
    EXPECT_EQ(DrvCopyBits(bitmap.surface(), &page.surface, nullptr, nullptr, nullptr, &source), FALSE);
}

// Which calls reach the device in each rendering mode; on the band path a
// drawing call draws nothing and answers TRUE.
TEST(DdiRouting, SendsEachCallKindWhereTheRenderingModeSays) {
    struct Case {
        WORD mode;
        std::string function;
        bool toDevice;
    };
    // Mode 1 sends all the listed calls to the device. Mode 2 keeps text, escapes, font management
    // and banding there but holds back the other drawing calls, and mode 3 holds back text as
    // well.
    const std::vector<Case> cases = {
        {1, "DrvTextOut", true},        {1, "DrvStrokePath", true},   {1, "DrvRealizeBrush", true},
        {1, "DrvPaint", true},          {1, "DrvBitBlt", true},       {1, "DrvEscape", true},
        {2, "DrvTextOut", true},        {2, "DrvStrokePath", false},  {2, "DrvFillPath", false},
        {2, "DrvRealizeBrush", false},  {2, "DrvPaint", false},       {2, "DrvCopyBits", false},
        {2, "DrvStretchBltROP", false}, {2, "DrvEscape", true},       {2, "DrvFontManagement", true},
        {2, "DrvStartBanding", true},   {2, "DrvQueryPerBandInfo", true},
        {3, "DrvTextOut", false},       {3, "DrvStrokePath", false},  {3, "DrvBitBlt", false},
        {3, "DrvStretchBlt", false},    {3, "DrvEscape", true},       {3, "DrvNextBand", true},
    };
    const std::vector<WrapperCase> wrappers = wrapperCases();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function + " in mode " + std::to_string(c.mode));
        const auto wrapper = std::find_if(wrappers.begin(), wrappers.end(),
                                          [&](const WrapperCase& w) { return w.function == c.function; });
        // Catches a function name in the cases that has no row in the table, before the iterator
        // is used.
        ASSERT_NE(wrapper, wrappers.end());
        RecordingDevice device;
        device.setRenderingMode(c.mode);
        DeviceSurface target(device);
        const std::uintptr_t result = wrapper->call(&target.surface);
        EXPECT_EQ(device.fCalls.size(), c.toDevice ? 1u : 0u);
        // The two outcomes can't be confused: 5 when the device answered, 1 when the wrapper
        // answered for a call it held back.
        EXPECT_EQ(result, c.toDevice ? kAnswer : std::uintptr_t{TRUE});
    }
}

TEST(DdiFontManagement, WithoutASurfaceAnswersOnlyTheExtendedTextMetricsQuery) {
    RecordingDevice device;
    // enablePDEV passes this answer on, and the check below expects 1 from it.
    device.fAnswer = 1;
    device.fTextMetrics = 0x2A;
    DeviceSurface target(device);
    DEVINFO info{};
    // Enabling the device publishes its text metrics value, 0x2A, outside the device. The calls
    // below have no surface to lead them to a device and can only find it there.
    ASSERT_EQ(device.enablePDEV(&target.record, nullptr, nullptr, 0, nullptr, 0, nullptr, sizeof info, &info,
                                nullptr, nullptr, nullptr),
              1u);
    struct Case {
        ULONG mode;
        ULONG inSize;
        ULONG escape;
        ULONG expected;
    };
    // The query is answered only if mode, size and escape all fit. The size has to be exactly 4:
    // both 3 and 8 give 0.
    const Case cases[] = {
        {QUERYESCSUPPORT, 4, 0x201, 0x2A},
        {QUERYESCSUPPORT, 4, 0x100, 0},
        {QUERYESCSUPPORT, 8, 0x201, 0},
        {QUERYESCSUPPORT, 3, 0x201, 0},
        {0x201, 4, 0x201, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escape);
        // Two values long, so that the case announcing 8 bytes stays within the array.
        ULONG in[2] = {c.escape, 0};
        EXPECT_EQ(DrvFontManagement(nullptr, nullptr, c.mode, c.inSize, in, 0, nullptr), c.expected);
    }
    EXPECT_EQ(DrvFontManagement(nullptr, nullptr, QUERYESCSUPPORT, 4, nullptr, 0, nullptr), 0u);
    // The published value outlasts the device, so it is put back to 0 for the tests that follow.
    setExtendedTextMetrics(0);
}

TEST(DdiDitherColor, AlwaysHalftones) {
    ULONG dither[8] = {};
    EXPECT_EQ(DrvDitherColor(nullptr, 0, 0xFFFFFF, dither), DCR_HALFTONE);
    // The null buffer shows that no dither pattern is written; the answer alone leaves the colour
    // to halftoning.
    EXPECT_EQ(DrvDitherColor(nullptr, 1, 0, nullptr), DCR_HALFTONE);
}

TEST(DdiResetPDEV, NeedsADeviceOnBothSides) {
    RecordingDevice oldDevice;
    RecordingDevice newDevice;
    DeviceSurface oldPdev(oldDevice, 1);
    DeviceSurface newPdev(newDevice, 2);
    // The call goes to the old device, with the new one as its argument; the new device itself is
    // not called.
    EXPECT_EQ(DrvResetPDEV(oldPdev.record.handle(), newPdev.record.handle()), static_cast<BOOL>(kAnswer));
    ASSERT_EQ(oldDevice.operations(), std::vector<std::string>{"resetPDEV"});
    // Converted to the base class first, because the address of a base part may differ from that
    // of the whole object, and plain numbers are compared here.
    EXPECT_EQ(oldDevice.fCalls[0].arguments, Words{word(static_cast<GRenderDeviceNT*>(&newDevice))});
    EXPECT_TRUE(newDevice.fCalls.empty());

    newPdev.record.device = nullptr;
    EXPECT_EQ(DrvResetPDEV(oldPdev.record.handle(), newPdev.record.handle()), FALSE);
    EXPECT_EQ(DrvResetPDEV(nullptr, oldPdev.record.handle()), FALSE);
    // Still the one call from above: a missing device on either side stops the reset before it
    // reaches the other.
    EXPECT_EQ(oldDevice.fCalls.size(), 1u);
}

TEST(DdiDisablePDEV, DisablesTheDeviceAndFreesTheRecordAndItsPalette) {
    RecordingDevice device;
    ULONG colors[2] = {0, 0xFFFFFF};
    // Created with new because DrvDisablePDEV deletes the record. The device is a local that is
    // read afterwards, so it has to survive the call.
    auto* record = new GPdevRecord{3, &device, EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0)};
    // Copied out now, as the record is gone after the call.
    const HPALETTE palette = record->defaultPalette;
    ASSERT_NE(palette, nullptr);
    DrvDisablePDEV(record->handle());
    EXPECT_EQ(device.operations(), std::vector<std::string>{"disablePDEV"});
    // Deleting the palette again fails, which shows that the call has already deleted it.
    EXPECT_FALSE(EngDeletePalette(palette));
    // A null handle is accepted and does nothing.
    DrvDisablePDEV(nullptr);
}

}  // namespace

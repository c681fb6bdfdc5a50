// What a driver tells the engine about its device when a PDEV is enabled:
// the device capabilities (GDIINFO, written into the `pdevcaps` buffer) and
// the device information (DEVINFO: graphics capabilities, default fonts,
// dithering and the default palette).
#pragma once

#include "platform/gdi/ddi_types.h"
#include "platform/gdi/logfont.h"

// Text capabilities (flTextCaps).
constexpr FLONG TC_OP_CHARACTER = 0x0001;
constexpr FLONG TC_OP_STROKE = 0x0002;
constexpr FLONG TC_CP_STROKE = 0x0004;
constexpr FLONG TC_CR_90 = 0x0008;
constexpr FLONG TC_CR_ANY = 0x0010;
constexpr FLONG TC_SF_X_YINDEP = 0x0020;
constexpr FLONG TC_SA_DOUBLE = 0x0040;
constexpr FLONG TC_SA_INTEGER = 0x0080;
constexpr FLONG TC_SA_CONTIN = 0x0100;
constexpr FLONG TC_IA_ABLE = 0x0400;
constexpr FLONG TC_UA_ABLE = 0x0800;
constexpr FLONG TC_SO_ABLE = 0x1000;
constexpr FLONG TC_VA_ABLE = 0x4000;

// Halftoning.
constexpr ULONG HT_FLAG_HAS_BLACK_DYE = 0x02;
constexpr ULONG HT_FORMAT_1BPP = 0;
constexpr ULONG HT_FORMAT_4BPP = 2;
constexpr ULONG HT_FORMAT_8BPP = 4;
constexpr ULONG HT_FORMAT_24BPP = 6;
constexpr ULONG HT_PATSIZE_6x6_M = 5;
constexpr ULONG HT_PATSIZE_16x16_M = 15;

// Graphics capabilities (flGraphicsCaps).
constexpr FLONG GCAPS_BEZIERS = 0x00000001;
constexpr FLONG GCAPS_ARBRUSHOPAQUE = 0x00000002;
constexpr FLONG GCAPS_ALTERNATEFILL = 0x00000004;
constexpr FLONG GCAPS_WINDINGFILL = 0x00000008;
constexpr FLONG GCAPS_HALFTONE = 0x00000010;
constexpr FLONG GCAPS_COLOR_DITHER = 0x00000020;
constexpr FLONG GCAPS_OPAQUERECT = 0x00000100;
constexpr FLONG GCAPS_MONO_DITHER = 0x00000400;
constexpr FLONG GCAPS_DONTJOURNAL = 0x00002000;

// Pitch and family of a logical font.
constexpr BYTE FIXED_PITCH = 0x01;
constexpr BYTE VARIABLE_PITCH = 0x02;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;

struct CIECHROMA {
    LDECI4 x;
    LDECI4 y;
    LDECI4 Y;
};

struct COLORINFO {
    CIECHROMA Red;
    CIECHROMA Green;
    CIECHROMA Blue;
    CIECHROMA Cyan;
    CIECHROMA Magenta;
    CIECHROMA Yellow;
    CIECHROMA AlignmentWhite;
    LDECI4 RedGamma;
    LDECI4 GreenGamma;
    LDECI4 BlueGamma;
    LDECI4 MagentaInCyanDye;
    LDECI4 YellowInCyanDye;
    LDECI4 CyanInMagentaDye;
    LDECI4 YellowInMagentaDye;
    LDECI4 CyanInYellowDye;
    LDECI4 MagentaInYellowDye;
};

struct GDIINFO {
    ULONG ulVersion;
    ULONG ulTechnology;
    ULONG ulHorzSize;
    ULONG ulVertSize;
    ULONG ulHorzRes;
    ULONG ulVertRes;
    ULONG cBitsPixel;
    ULONG cPlanes;
    ULONG ulNumColors;
    ULONG flRaster;
    ULONG ulLogPixelsX;
    ULONG ulLogPixelsY;
    ULONG flTextCaps;
    ULONG ulDACRed;
    ULONG ulDACGreen;
    ULONG ulDACBlue;
    ULONG ulAspectX;
    ULONG ulAspectY;
    ULONG ulAspectXY;
    LONG xStyleStep;
    LONG yStyleStep;
    LONG denStyleStep;
    POINTL ptlPhysOffset;
    SIZEL szlPhysSize;
    ULONG ulNumPalReg;
    COLORINFO ciDevice;
    ULONG ulDevicePelsDPI;
    ULONG ulPrimaryOrder;
    ULONG ulHTPatternSize;
    ULONG ulHTOutputFormat;
    ULONG flHTFlags;
    ULONG ulVRefresh;
    ULONG ulBltAlignment;
    ULONG ulPanningHorzRes;
    ULONG ulPanningVertRes;
    ULONG xPanningAlignment;
    ULONG yPanningAlignment;
    ULONG cxHTPat;
    ULONG cyHTPat;
    BYTE* pHTPatA;
    BYTE* pHTPatB;
    BYTE* pHTPatC;
    ULONG flShadeBlend;
    ULONG ulPhysicalPixelCharacteristics;
    ULONG ulPhysicalPixelGamma;
};

struct DEVINFO {
    FLONG flGraphicsCaps;
    LOGFONTW lfDefaultFont;
    LOGFONTW lfAnsiVarFont;
    LOGFONTW lfAnsiFixFont;
    ULONG cFonts;
    ULONG iDitherFormat;
    USHORT cxDither;
    USHORT cyDither;
    HPALETTE hpalDefault;
    FLONG flGraphicsCaps2;
};

static_assert(sizeof(CIECHROMA) == 12 && sizeof(COLORINFO) == 120);
static_assert(offsetof(GDIINFO, ulAspectXY) == 72 && offsetof(GDIINFO, denStyleStep) == 84);
static_assert(offsetof(GDIINFO, ptlPhysOffset) == 88 && offsetof(GDIINFO, szlPhysSize) == 96);
static_assert(offsetof(GDIINFO, ciDevice) == 108 && offsetof(GDIINFO, ulDevicePelsDPI) == 228);
static_assert(offsetof(GDIINFO, cyHTPat) == 276 && offsetof(GDIINFO, pHTPatA) == 280);
static_assert(offsetof(GDIINFO, ulPhysicalPixelGamma) == 312 && sizeof(GDIINFO) == 320);
static_assert(offsetof(DEVINFO, lfDefaultFont) == 4 && offsetof(DEVINFO, lfAnsiFixFont) == 188);
static_assert(offsetof(DEVINFO, cFonts) == 280 && offsetof(DEVINFO, cyDither) == 290);
static_assert(offsetof(DEVINFO, hpalDefault) == 296 && offsetof(DEVINFO, flGraphicsCaps2) == 304);
static_assert(sizeof(DEVINFO) == 312);

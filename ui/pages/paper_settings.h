// The settings the paper choices of a document read and write, by name,
// and the Windows profile values that decide how paper sizes are shown.
#pragma once

#include "platform/win32/windows_types.h"

namespace paperid {

constexpr DWORD kSourceTray = 258;
constexpr DWORD kPaperSize = 260;
constexpr DWORD kMediaType = 261;
constexpr DWORD kOtherMediaType = 262;
constexpr DWORD kOtherSourceTray = 263;
constexpr DWORD kDifferentFirstPage = 264;
constexpr DWORD kOrientation = 265;
constexpr DWORD kPagesPerSheet = 266;
constexpr DWORD kScaling = 269;
constexpr DWORD kFitTo = 270;
constexpr DWORD kFitToPaper = 272;
constexpr DWORD kCustomSizes = 276;
constexpr DWORD kBooklet = 279;
constexpr DWORD kBookletPaper = 280;
constexpr DWORD kUnits = 285;
constexpr DWORD kTrueTypeAsBitmaps = 293;
constexpr DWORD kImageCompression = 297;
constexpr DWORD kResolutionGroup = 249;
constexpr DWORD kXResolution = 323;
constexpr DWORD kYResolution = 324;
constexpr DWORD kFormToTray = 510;
constexpr DWORD kExtraMediaTypes = 701;
constexpr DWORD kMediaCode = 907;
constexpr DWORD kAllowScaling = 915;
constexpr DWORD kTabCount = 919;
constexpr DWORD kBackCover = 920;
constexpr DWORD kBackCoverTray = 921;
constexpr DWORD kSourceOffersTypes = 922;
constexpr DWORD kLastSource = 923;
constexpr DWORD kTrayNotice = 926;
constexpr DWORD kFirstSource = 931;
constexpr DWORD kLimitTray = 977;
constexpr SHORT kLargestPaper = 17384;
constexpr SHORT kSmallestPaper = 17385;
constexpr SHORT kSecondLargestPaper = 17386;
/// Paper codes from here to 17383 are user-defined sizes.
constexpr SHORT kFirstCustomCode = 0x4000;
constexpr SHORT kLastCustomCode = 17383;
/// Used when the settings hold no resolution.
constexpr double kDefaultResolution = 600.0;

}  // namespace paperid

/// 1 for a code of a user-defined size.
inline int isCustomPaperCode(int code) {
    return code >= paperid::kFirstCustomCode && code <= paperid::kLastCustomCode ? 1 : 0;
}

/// The unit setting (285) as it holds (1 inches, 2 millimetres); 0 follows
/// the profile's "intl" / "iMeasure": 1 there gives inches, else
/// millimetres.
int effectivePaperUnits(int stored);
/// The profile's decimal separator ("intl" / "sDecimal"), one character,
/// "." when absent.
char profileDecimalSeparator();

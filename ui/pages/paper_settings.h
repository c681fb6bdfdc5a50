// The paper codes the paper choices of a document tell apart, and the
// Windows profile values that decide how paper sizes are shown.
#pragma once

#include "platform/win32/windows_types.h"

namespace paperid {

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

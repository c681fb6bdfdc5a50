// The system's default language and the C runtime's locale calls. The
// language is 0x409 (English, United States) until a test sets another;
// the runtime's `setlocale` with the platform's ".ACP" names no locale this
// host knows, so the calls are recorded rather than made.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>

using LANGID = WORD;

LANGID GetSystemDefaultLangID();
void setSystemDefaultLangID(LANGID language);

/// Records a `setlocale(category, locale)` call; answers `locale`.
const char* setRuntimeLocale(int category, const char* locale);

struct RuntimeLocaleCall {
    int category = -1;
    std::string locale;
};
/// The last recorded call (category -1 when there was none).
RuntimeLocaleCall lastRuntimeLocale();

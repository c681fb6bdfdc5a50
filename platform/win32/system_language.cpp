/*
 * Keeps one process-wide language id and the arguments of the latest locale call, both readable
 * from several threads.
 */
#include "platform/win32/system_language.h"

#include <atomic>
#include <mutex>

namespace {

constexpr LANGID kEnglishUnitedStates = 0x409;

std::atomic<LANGID> gLanguage{kEnglishUnitedStates};
std::mutex gLocaleLock;
RuntimeLocaleCall gLastLocale;

}  // namespace

LANGID GetSystemDefaultLangID() {
    return gLanguage.load();
}

void setSystemDefaultLangID(LANGID language) {
    gLanguage.store(language);
}

const char* setRuntimeLocale(int category, const char* locale) {
    std::lock_guard<std::mutex> guard(gLocaleLock);
    // Null is recorded as empty text, as a std::string cannot be built from null, yet the caller
    // gets null back.
    gLastLocale = {category, locale ? locale : ""};
    return locale;
}

RuntimeLocaleCall lastRuntimeLocale() {
    std::lock_guard<std::mutex> guard(gLocaleLock);
    return gLastLocale;
}

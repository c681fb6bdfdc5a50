/*
 * Holds the regional settings in two arrays whose defaults and profile keys come from two tables
 * in the same order as the field enums. A record starts with the defaults, may be filled from the
 * system profile, and is stored as a version, the numbers and then the texts. Reading, writing and
 * size calculation must agree on that layout.
 */
#include "winnt/services/locale_info.h"

#include "platform/toolsh/vstream.h"
#include "platform/win32/profile.h"

namespace {

constexpr DWORD kLocaleInfoVersion = 1;
constexpr DWORD kProfileTextRoom = 128;
constexpr const char* kSection = "Intl";

struct NumberEntry {
    const char* key;
    LONG fallback;
};

struct TextEntry {
    const char* key;
    const char* fallback;
};

// In field order.
constexpr NumberEntry kNumbers[GLocaleInfo::kNumberCount] = {
    {"iCountry", 1}, {"iCurrDigits", 2}, {"iCurrency", 0}, {"iDate", 0},  {"iDigits", 2},  {"iLZero", 1},
    {"iMeasure", 1}, {"iNegCurr", 1},    {"iTime", 0},     {"iTLZero", 0}, {"Locale", 409},
};

constexpr TextEntry kTexts[GLocaleInfo::kTextCount] = {
    {"s1159", "AM"},     {"s2359", "PM"},
    {"sCountry", "United States"},
    {"sCurrency", "$"},  {"sDate", "/"},
    {"sDecimal", "."},   {"sLanguage", "ENU"},
    {"sList", ","},      {"sLongDate", "dddd, MMMM dd, yyyy"},
    {"sShortDate", "M/d/yy"},
    {"sThousand", ","},  {"sTime", ":"},
};

}  // namespace

// The tables are matched to the enums by position alone: entry 6, "iMeasure", fills
// kMeasurementSystem. A field added or moved in one must change in the other too.
GLocaleInfo::GLocaleInfo() {
    for (int i = 0; i < kNumberCount; ++i)
        fNumbers[i] = kNumbers[i].fallback;
    for (int i = 0; i < kTextCount; ++i)
        fTexts[i] = kTexts[i].fallback;
}

// The kernel-mode module reads no profile (its factory answers the defaults).
#ifndef PD_KERNEL
GLocaleInfo* GLocaleInfo::fromProfile() {
    // The caller owns the new record.
    auto* info = new GLocaleInfo;
    // The entry's digits are read as decimal, and the fallback 409 for "Locale" is decimal as
    // well, not 0x409.
    for (int i = 0; i < kNumberCount; ++i)
        info->fNumbers[i] = static_cast<LONG>(GetProfileIntA(kSection, kNumbers[i].key, kNumbers[i].fallback));
    char text[kProfileTextRoom];
    for (int i = 0; i < kTextCount; ++i) {
        // The returned length leaves out the terminator, and longer entries are cut to 127
        // characters by the 128-byte buffer.
        const DWORD length = GetProfileStringA(kSection, kTexts[i].key, kTexts[i].fallback, text, sizeof text);
        info->fTexts[i] = RWCString(text, length);
    }
    return info;
}
#endif

std::uint32_t GLocaleInfo::binaryStoreSize() const {
    // Four bytes for the version and four for each number make 4 + 4 * 11 = 48, on top of the base
    // part and the texts.
    std::uint32_t size = MPersistent::binaryStoreSize() + 4 + 4 * kNumberCount;
    for (const RWCString& text : fTexts)
        size += text.binaryStoreSize();
    return size;
}

void GLocaleInfo::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kLocaleInfoVersion;
    for (LONG value : fNumbers)
        out << value;
    for (const RWCString& text : fTexts)
        out << text;
}

void GLocaleInfo::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    // An unsuitable version leaves the numbers and texts as they were.
    if (!restoreVersion(in, kLocaleInfoVersion))
        return;
    // The fields go into a temporary record first, so a stream that ends early cannot leave this
    // one half overwritten. The base part has already been restored by then.
    GLocaleInfo read;
    for (LONG& value : read.fNumbers)
        in >> value;
    for (RWCString& text : read.fTexts)
        in >> text;
    if (in.good()) {
        fNumbers = read.fNumbers;
        fTexts = read.fTexts;
    }
}

bool GLocaleInfo::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The class check has to come before the cast below, which does not verify the type itself.
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    const auto& info = static_cast<const GLocaleInfo&>(*other);
    return fNumbers == info.fNumbers && fTexts == info.fTexts;
}

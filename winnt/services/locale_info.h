// The user's regional settings as a persistable record: eleven numbers
// (country, currency and number formats, date and time conventions, the
// locale) and twelve texts (suffixes, separators, names, date formats). A
// new record holds the defaults of a United States system; the platform
// services fill one from the "Intl" section of the system profile.
#pragma once

#include "framework/core/persistent.h"
#include "platform/toolsh/cstring.h"

#include <array>

class GLocaleInfo : public MPersistent {
    PD_PERSISTENT_CLASS(GLocaleInfo, MPersistent, 3)

public:
    enum Number {
        kCountry,
        kCurrencyDigits,
        kCurrencyFormat,
        kDateOrder,
        kDecimalDigits,
        kLeadingZero,
        kMeasurementSystem,
        kNegativeCurrencyFormat,
        kTimeFormat,
        kTimeLeadingZero,
        kLocale,
        kNumberCount
    };
    enum Text {
        kMorningSuffix,
        kAfternoonSuffix,
        kCountryName,
        kCurrencySymbol,
        kDateSeparator,
        kDecimalSeparator,
        kLanguage,
        kListSeparator,
        kLongDateFormat,
        kShortDateFormat,
        kThousandsSeparator,
        kTimeSeparator,
        kTextCount
    };

    GLocaleInfo();
    GLocaleInfo(const GLocaleInfo& other) = default;

    /// A record of the profile's "Intl" entries, with the defaults for the
    /// entries it lacks.
#ifndef PD_KERNEL
    static GLocaleInfo* fromProfile();
#endif

    LONG number(Number field) const { return fNumbers[field]; }
    void setNumber(Number field, LONG value) { fNumbers[field] = value; }
    const RWCString& text(Text field) const { return fTexts[field]; }
    void setText(Text field, const RWCString& value) { fTexts[field] = value; }
    LONG country() const { return fNumbers[kCountry]; }

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

private:
    std::array<LONG, kNumberCount> fNumbers;
    std::array<RWCString, kTextCount> fTexts;
};

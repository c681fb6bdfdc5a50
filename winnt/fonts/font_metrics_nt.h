// The graphics module's font metrics service. The engine measures text
// itself, so this service measures nothing: every query answers 0, and
// text measured through it reports failure.
#pragma once

#include "framework/device/font_metrics.h"

class GFontMetricsNT : public GFontMetrics {
    PD_PERSISTENT_CLASS(GFontMetricsNT, GFontMetrics, 868)

public:
    GFontMetricsNT() = default;
    GFontMetricsNT(const GFontMetricsNT& other) = default;

    PD_STORED_FIELDS

    BOOL widthsOfRange(void*, WORD, WORD, std::span<SHORT>) override { return 0; }
    BOOL widthOf(void*, WORD, SHORT&) override { return 0; }
    BOOL underlineMetrics(void*, SHORT, SHORT&, SHORT&) override { return 0; }
    BOOL strikeoutMetrics(void*, SHORT, SHORT&, SHORT&) override { return 0; }
};

// Fonts for the tests: a scripted metrics service, a body that counts the
// glyph requests it gets, its handle, and a device that the stand-in driver
// server knows by its id.
#pragma once

#include "fonts/font.h"
#include "framework/device/font_metrics.h"
#include "pipeline/render_device.h"

#include <atomic>
#include <map>
#include <set>
#include <vector>

/// Widths from a table; codes listed in `fFailing` (and any code missing
/// from the table) fail, and so does the whole-range query unless
/// `fRangeWorks`.
class TestMetrics : public GFontMetrics {
    PD_PERSISTENT_CLASS(TestMetrics, GFontMetrics, 30401)

public:
    TestMetrics() = default;
    TestMetrics(const TestMetrics& other) = default;

    BOOL widthsOfRange(void* platformFont, WORD firstCode, WORD lastCode, std::span<SHORT> widths) override;
    BOOL widthOf(void* platformFont, WORD code, SHORT& width) override;
    BOOL underlineMetrics(void*, SHORT cellHeight, SHORT& position, SHORT& thickness) override;
    BOOL strikeoutMetrics(void*, SHORT, SHORT&, SHORT&) override { return 0; }

    std::map<WORD, SHORT> fWidths;
    bool fRangeWorks = false;
    std::vector<WORD> fAsked;  // every single-code query, in order
    SHORT fLastCellHeight = 0;
};

/// A bitmap-font body whose glyph source answers from `fMissing`.
class TestFontImp : public GFontImp {
    PD_PERSISTENT_CLASS(TestFontImp, GFontImp, 30402)

public:
    TestFontImp() { ++gAlive; }
    explicit TestFontImp(const GFontCreationRecord& record) : GFontImp(record) { ++gAlive; }
    TestFontImp(const TestFontImp& other) : GFontImp(other) { ++gAlive; }
    ~TestFontImp() override { --gAlive; }

    LONG fontType() const override { return kBitmapFont; }
    BOOL isUsable() const override { return 1; }
    int hasGlyph(WORD code, LONG) override {
        fGlyphsAsked.push_back(code);
        return fMissing.count(code) ? 0 : 1;
    }
    int hasGlyphsForRange(int, LONG) override { return ++fTextRequests, 1; }
    int hasGlyphsForText(const GTextString&, int) override { return ++fTextRequests, 1; }
    void adoptResources(GFontImp* other) override { fAdopted = other; }

    TestMetrics* testMetrics() const {
        return const_cast<TestMetrics*>(static_cast<const TestMetrics*>(metricsService()));
    }

    std::set<WORD> fMissing;
    std::vector<WORD> fGlyphsAsked;
    int fTextRequests = 0;
    GFontImp* fAdopted = nullptr;
    static inline std::atomic<int> gAlive{0};  // bodies not yet deleted, on any thread
};

class TestFont : public GFont {
    PD_PERSISTENT_CLASS(TestFont, GFont, 30403)

public:
    TestFont() = default;
    TestFont(GFontImp* imp, GRenderDevice* owner) : GFont(imp, owner) {}
    TestFont(const TestFont& other) = default;

    LONG fontType() const override { return implementation() ? implementation()->fontType() : 0; }
    BOOL isUsable() const override { return implementation() ? implementation()->isUsable() : 0; }
};

/// A creation record of a plain 12-point face at 600 dots per inch.
GFontCreationRecord sampleCreationRecord();

/*
 * Checks when the letterhead filter takes on a job and how it then changes page orientation. Each
 * test runs a document start through a freshly reset filter, which decides from the device's
 * settings and the document state whether it is active. Two of the tests then send page starts,
 * whose setting 265 shows the effect of that decision, so the document start has to come first.
 * Results are read from the commands that leave the filter, not from those that entered it.
 */
#include "filters/letterhead_filter.h"

#include "framework/settings/setting_ids.h"
#include "tests/filters/content_filter_support.h"
#include "tests/filters/page_media_support.h"
#include "pipeline/document_commands.h"
#include "pipeline/state_commands.h"

#include <gtest/gtest.h>

namespace {

// Gives -1 for a setting that is not there, the same value the case table uses for one that is not
// added, so absent settings compare without a special case.
SHORT valueOf(const GCommand* command, DWORD id) {
    const auto* value = static_cast<GValueAttribute*>(command->peekAttributes()->findById(id));
    return value ? value->value() : -1;
}

struct LetterheadCase {
    const char* name;
    SHORT duplexUnit;  // printer setting 308
    const char* mediaType;
    SHORT duplex;         // 253
    SHORT straightPath;   // 905, -1 absent
    SHORT turnedPages;    // 710, -1 absent
    bool works;
};

TEST(Letterhead, OnlyADuplexLetterheadJobThroughTheDuplexUnitIsTurned) {
    const LetterheadCase cases[] = {
        {"duplex letterhead", 1, "Letterhead", 1, -1, 0, true},
        {"straight path off", 1, "Letterhead", 2, 0, 0, true},
        {"710 already 1", 1, "Letterhead", 1, -1, 1, false},
        {"710 absent", 1, "Letterhead", 1, -1, -1, false},
        {"straight paper path", 1, "Letterhead", 1, 1, 0, false},
        {"one-sided", 1, "Letterhead", 0, -1, 0, false},
        {"plain paper", 1, "Plain", 1, -1, 0, false},
        {"no duplex unit", 0, "Letterhead", 1, -1, 0, false},
    };
    for (const LetterheadCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlainRenderDevice device;
        givePrinterSettings(device, {{setting::duplexUnitInstalled, c.duplexUnit}});
        GState* document = stateWith(setting::documentState, {{setting::duplex, c.duplex}});
        if (c.straightPath >= 0)
            document->add(new GValueAttribute(c.straightPath, 905));
        if (c.turnedPages >= 0)
            document->add(new GValueAttribute(c.turnedPages, 710));
        document->add(letterMedia(1, c.mediaType));
        GLetterheadFilter filter;
        filter.reset();
        const GCountedRef start = runThrough(filter, new GDocumentStart(u"doc", u"LPT1:", &device, document, 0));
        EXPECT_EQ(filter.isActive(), c.works);
        EXPECT_EQ(filter.renderDevice(), &device);
        // An active filter moves 710 from 0 to 1. Otherwise the value must come out as it went in,
        // and -1 then means that none was added on the way.
        EXPECT_EQ(valueOf(static_cast<GCommand*>(start.get()), 710), c.works ? 1 : c.turnedPages);
        const GCountedRef page = runThrough(filter, new GPageStart(pageState(1, c.mediaType, 1, 90), 0));
        EXPECT_EQ(valueOf(static_cast<GCommand*>(page.get()), 265), c.works ? 270 : 90);
    }
}

TEST(Letterhead, QuarterTurnsGoHalfWayRoundAndOtherAnglesStay) {
    PlainRenderDevice device;
    givePrinterSettings(device, {{setting::duplexUnitInstalled, 1}});
    GState* document = stateWith(setting::documentState, {{setting::duplex, 1}, {setting::pageOrder, 0}});
    document->add(letterMedia(1, "Letterhead"));
    GLetterheadFilter filter;
    filter.reset();
    runThrough(filter, new GDocumentStart(u"doc", u"LPT1:", &device, document, 0));
    // The four right angles map to (angle + 180) mod 360: 270 + 180 = 450, which gives 90. The
    // values 45 and -90 come back untouched, so -90 is not treated as 270.
    const std::pair<SHORT, SHORT> turns[] = {{0, 180}, {90, 270}, {180, 0}, {270, 90}, {45, 45}, {-90, -90}};
    for (const auto& [before, after] : turns) {
        SCOPED_TRACE(before);
        const GCountedRef page = runThrough(filter, new GPageStart(pageState(1, "Letterhead", 1, before), 0));
        EXPECT_EQ(valueOf(static_cast<GCommand*>(page.get()), 265), after);
    }
    // This page state has no 265, and -1 shows that the filter does not add one.
    const GCountedRef bare = runThrough(filter, new GPageStart(stateWith(setting::pageState, {}), 0));
    EXPECT_EQ(valueOf(static_cast<GCommand*>(bare.get()), 265), -1) << "nothing to turn";
}

TEST(Letterhead, WithoutADeviceTheFilterStaysOut) {
    GState* document = stateWith(setting::documentState, {{setting::duplex, 1}, {setting::pageOrder, 0}});
    document->add(letterMedia(1, "Letterhead"));
    GLetterheadFilter filter;
    filter.reset();
    runThrough(filter, new GDocumentStart(u"doc", u"LPT1:", nullptr, document, 0));
    EXPECT_FALSE(filter.isActive());
}

}  // namespace

/*
 * Runs documents through the back cover filter one command at a time and looks at what the
 * document end turns into. The answer is laid flat and compared by class number, so a blank page
 * or a cover shows up as an extra page start and page end ahead of the document end. The table
 * test covers the choice of paper and sides; the others check that the cover keeps the first
 * page's state as it was, that an abort forgets the page, and that one document's device has no
 * effect on the next.
 */
#include "filters/back_cover_filter.h"

#include "framework/settings/setting_ids.h"
#include "tests/filters/content_filter_support.h"
#include "tests/filters/page_media_support.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/state_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Id, type and source vary separately in the cases: a change of id alone or of source alone
// already puts the next page on a new sheet.
struct PaperOfPage {
    SHORT mediaId;
    const char* type;
    SHORT source;
};

struct CoverCase {
    const char* name;
    // In the cases 0 asks for no cover, 1 for one on the first page's paper and 2 for one from the
    // alternate source.
    SHORT mode;
    bool alternateGiven;  // 921 = 7 and 973 = "Cardstock"
    SHORT duplex;
    bool manualDuplexPrinter;
    std::vector<PaperOfPage> pages;
    // What goes in front of the document end.
    bool blankPage;
    bool cover;
    // Source and type are compared only when a cover is expected; the cases without one leave them
    // at 0 and empty.
    SHORT coverSource;
    const char* coverType;
};

GState* documentState(const CoverCase& c) {
    GState* state = stateWith(setting::documentState, {{setting::backCover, c.mode}, {setting::duplex, c.duplex}});
    // Mode 2 without these two attributes is a case of its own, and there the filter adds no
    // cover.
    if (c.alternateGiven) {
        state->add(new GValueAttribute(7, setting::backCoverTray));
        state->add(new GStringAttribute("Cardstock", setting::backCoverMediaType));
    }
    return state;
}

class BackCover : public ::testing::Test {
protected:
    void SetUp() override { givePrinterSettings(fDevice, {}); }

    /// Runs a document through the filter; answers what the document end
    /// became.
    GCountedRef runDocument(GState* document, const std::vector<PaperOfPage>& pages, bool withDevice = true) {
        // The answers to the earlier commands are dropped at once; only the document end's answer
        // is returned, and the caller must hold it while using the raw pointers flatten takes from
        // it.
        fFilter.reset();
        runThrough(fFilter, new GDocumentStart(u"doc", u"LPT1:", withDevice ? &fDevice : nullptr, document, 0));
        for (const PaperOfPage& page : pages) {
            runThrough(fFilter, new GPageStart(pageState(page.mediaId, page.type, page.source), 0));
            runThrough(fFilter, new GPageEnd(0));
        }
        return runThrough(fFilter, new GDocumentEnd(u"doc", u"LPT1:", 0));
    }

    PlainRenderDevice fDevice;
    GBackCoverFilter fFilter{1111};
};

// A missing source gives -1, which no case expects, so it fails the comparison instead of
// dereferencing null.
SHORT sourceOf(const GCommand* pageStart) {
    const auto* source = static_cast<GValueAttribute*>(pageStart->peekAttributes()->findById(setting::paperSource));
    return source ? source->value() : -1;
}

std::string typeOf(const GCommand* pageStart) {
    const GMedia* media = asMedia(pageStart->peekAttributes()->findById(setting::media));
    return media ? std::string(media->mediaType().data()) : "-";
}

TEST_F(BackCover, TheCoverAndTheEmptyPageFollowTheDocumentsPaperAndSides) {
    const PaperOfPage plain{1, "Plain", 2};
    // The blank page fills the open back of the last sheet. Three duplex pages on the same paper
    // leave one side over and need it; with Bond, Plain, Plain the first page has a sheet to
    // itself and the other two share one, so nothing is left over.
    const CoverCase cases[] = {
        {"first page, three pages duplex", 1, false, 1, false, {{1, "Bond", 3}, {1, "Bond", 3}, {1, "Bond", 3}}, true,
         true, 3, "Bond"},
        {"first page, paper changes back", 1, false, 1, false, {{1, "Bond", 3}, plain, plain}, false, true, 3, "Bond"},
        {"alternate source, two pages duplex", 2, true, 1, false, {plain, plain}, false, true, 7, "Cardstock"},
        {"source changes, two pages duplex", 1, false, 1, false, {plain, {1, "Plain", 4}}, true, true, 2, "Plain"},
        {"paper changes, two pages duplex", 1, false, 1, false, {plain, {5, "Plain", 2}}, true, true, 2, "Plain"},
        {"three pages one-sided", 1, false, 0, false, {plain, plain, plain}, false, true, 2, "Plain"},
        {"manual-duplex printer", 1, false, 1, true, {plain, plain, plain}, false, true, 2, "Plain"},
        {"alternate source without its settings", 2, false, 1, false, {plain}, false, false, 0, ""},
        {"no back page", 0, true, 1, false, {plain}, false, false, 0, ""},
    };
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both branches allow manual duplex and differ in the header flag alone: without the flag
        // the filter still adds its blank page, with it the three duplex pages get none.
        if (c.manualDuplexPrinter)
            givePrinterSettings(fDevice, {{setting::manualDuplexAllowed, 1}, {setting::manualDuplexHeaderFlag, 1}});
        else
            givePrinterSettings(fDevice, {{setting::manualDuplexAllowed, 1}});
        const GCountedRef end = runDocument(documentState(c), c.pages);
        const std::vector<GCommand*> out = flatten(end.get());
        std::vector<RWClassID> expected;
        // The blank page belongs to the last sheet and therefore comes before the cover.
        if (c.blankPage)
            expected.insert(expected.end(), {GPageStart::kClassNumber, GPageEnd::kClassNumber});
        if (c.cover)
            expected.insert(expected.end(), {GPageStart::kClassNumber, GPageEnd::kClassNumber});
        expected.push_back(GDocumentEnd::kClassNumber);
        ASSERT_EQ(classesOf(out), expected);
        if (c.cover) {
            // The last three commands are cover start, cover end and document end, so the cover
            // start is third from the end with or without a blank page.
            const GCommand* cover = out[out.size() - 3];
            EXPECT_EQ(sourceOf(cover), c.coverSource);
            EXPECT_EQ(typeOf(cover), c.coverType);
        }
        if (c.blankPage) {
            EXPECT_EQ(sourceOf(out[0]), c.pages.back().source) << "the blank page is on the last page's paper";
            EXPECT_EQ(typeOf(out[0]), c.pages.back().type);
        }
    }
}

// The page state travels on to later stages, which may change it in place;
// the cover is made from the page as the filter saw it.
TEST_F(BackCover, LaterChangesToThePageStateDoNotReachTheCover) {
    fFilter.reset();
    runThrough(fFilter, new GDocumentStart(u"doc", u"LPT1:", &fDevice, stateWith(setting::documentState, {{setting::backCover, 1}}), 0));
    const GCountedRef page = runThrough(fFilter, new GPageStart(pageState(1, "Bond", 3), 0));
    // The filter has already answered the page start here, so these changes reach the state that
    // travels on, as a later stage's would.
    auto* state = static_cast<GCommand*>(page.get())->peekAttributes();
    static_cast<GValueAttribute*>(state->findById(setting::paperSource))->setValue(9);
    asMedia(state->findById(setting::media))->setMediaType("Changed");
    static_cast<GValueAttribute*>(state->findById(setting::orientation))->setValue(180);
    runThrough(fFilter, new GPageEnd(0));
    const GCountedRef end = runThrough(fFilter, new GDocumentEnd(u"doc", u"LPT1:", 0));
    const std::vector<GCommand*> out = flatten(end.get());
    // This document has no duplex setting, so no blank page precedes the cover and out[0] is the
    // cover's start.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(sourceOf(out[0]), 3);
    EXPECT_EQ(typeOf(out[0]), "Bond");
    EXPECT_EQ(static_cast<GValueAttribute*>(out[0]->peekAttributes()->findById(setting::orientation))->value(), 0);
}

TEST_F(BackCover, ADocumentWithoutPagesOrAnAbortedJobGetsNoCover) {
    fFilter.reset();
    runThrough(fFilter, new GDocumentStart(u"doc", u"LPT1:", &fDevice, stateWith(setting::documentState, {{setting::backCover, 1}}), 0));
    EXPECT_EQ(classesOf(flatten(runThrough(fFilter, new GDocumentEnd(u"doc", u"LPT1:", 0)).get())),
              std::vector<RWClassID>{GDocumentEnd::kClassNumber});

    fFilter.reset();
    runThrough(fFilter, new GDocumentStart(u"doc", u"LPT1:", &fDevice, stateWith(setting::documentState, {{setting::backCover, 1}}), 0));
    runThrough(fFilter, new GPageStart(pageState(1, "Plain", 2), 0));
    EXPECT_EQ(classesOf(flatten(runThrough(fFilter, new GJobAbort(0)).get())),
              std::vector<RWClassID>{GJobAbort::kClassNumber});
    // The page seen before the abort must be forgotten, or this document end would bring out a
    // cover for a dropped job.
    EXPECT_EQ(classesOf(flatten(runThrough(fFilter, new GDocumentEnd(u"doc", u"LPT1:", 0)).get())),
              std::vector<RWClassID>{GDocumentEnd::kClassNumber});
}

// The manual-duplex printer of one job says nothing about the next.
TEST_F(BackCover, ADocumentWithoutADeviceIsNotTakenForAManualDuplexJob) {
    givePrinterSettings(fDevice, {{setting::manualDuplexAllowed, 1}, {setting::manualDuplexHeaderFlag, 1}});
    const std::vector<PaperOfPage> pages{{1, "Plain", 2}};
    const auto blankPages = [&](bool withDevice) {
        const GCountedRef end =
            runDocument(stateWith(setting::documentState, {{setting::backCover, 1}, {setting::duplex, 1}}), pages, withDevice);
        // Five commands are a blank page, a cover and the document end; without the blank page
        // there are three.
        return flatten(end.get()).size() == 5;
    };
    // The order matters: the manual-duplex document runs first, so anything the filter kept of its
    // device would suppress the blank page of the second.
    EXPECT_FALSE(blankPages(true));
    EXPECT_TRUE(blankPages(false));
}

TEST_F(BackCover, AStageOfTheSameClassAndStagePartIsEqual) {
    GBackCoverFilter other(1111);
    EXPECT_TRUE(fFilter.equalContents(&other));
    GBackCoverFilter renamed(1111);
    renamed.setName("other");
    EXPECT_FALSE(fFilter.equalContents(&renamed));
}

}  // namespace

// The chain of page-placing filters, as the model holds it, fed seeded
// random jobs: settings anywhere in their 16-bit range, media of any size
// (none, margins wider than the paper), pages turned any way, drawings with
// and without transforms and page clips, and every way a document ends. It
// must answer every command, keep its transforms finite, and close every
// sheet it opens before the document ends.
#include "filter_test_support.h"
#include "filters/emulate_margins_filter.h"
#include "filters/filters_classes.h"
#include "filters/fit_to_size_filter.h"
#include "filters/nup_filter.h"
#include "filters/scale_page_filter.h"
#include "filters/symetrical_duplex_filter.h"
#include "framework/core/framework_classes.h"
#include "graphics/clip.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphics_classes.h"
#include "pipeline/command_composite.h"
#include "pipeline/job_commands.h"
#include "pipeline/peripheral_composite.h"
#include "pipeline/pipeline_classes.h"
#include "tests/support/class_registration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace filtertest;

// The initialiser runs before the tests of this file, so the classes of all four groups are
// registered by the time a job is built. Each entry pairs a registration with the call that undoes
// it.
const auto* const gFilterChainMutationRegistration = registerClassesForTheProgram({
    {registerFrameworkClasses, unregisterFrameworkClasses},
    {registerGraphicsClasses, unregisterGraphicsClasses},
    {registerPipelineClasses, unregisterPipelineClasses},
    {registerFiltersClasses, unregisterFiltersClasses},
});

// One generator feeds every draw, so a job depends on its seed and on the order of the calls. A
// draw added or moved changes what follows it for the same seed.
class RandomJob {
public:
    explicit RandomJob(unsigned seed) : fRandom(seed) {}

    // Both bounds of the distribution are inclusive, hence n - 1: below(4) gives 0 to 3. n must be
    // at least 1, since 0 would ask for the empty range 0 to -1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(fRandom); }
    bool chance(int percent) { return below(100) < percent; }

    /// Mostly the values the filters know, now and then any 16-bit one.
    SHORT value(std::initializer_list<SHORT> usual) {
        if (chance(80))
            return usual.begin()[below(static_cast<int>(usual.size()))];
        // One draw in five lands here, so even an orientation can come out negative or as large as
        // 32767.
        return static_cast<SHORT>(std::uniform_int_distribution<int>(-32768, 32767)(fRandom));
    }

    // Seven in ten are real papers with margins of 0, 100 or 200 on each side; an upright A5 with
    // 200 keeps 3496 - 400 = 3096 of its width. An orientation outside the usual four counts as
    // not turned in mediaOf.
    GMedia media() {
        if (chance(70)) {
            const Paper papers[] = {kLetter, kA4, kA5, kLegal};
            return mediaOf(papers[below(4)], value({0, 90, 180, 270}), static_cast<SHORT>(below(3) * 100));
        }
        // Anything: no size, margins wider than the paper, custom ids.
        const auto side = [&] { return static_cast<SHORT>(chance(20) ? 0 : below(9000) - 500); };
        // A side is 0 or lies between -500 and 8499. Size, printable size and origin are drawn
        // independently, so the printable area can exceed the paper.
        return GMedia("Odd", GShortPair(side(), side()), GShortPair(side(), side()), GShortPair(side(), side()),
                      value({0, 90, 180, 270}), value({1, 9, 11, 0x4000}), 600, 600, 259, 0, "", "Plain");
    }

    GState* document() {
        GState* state = documentState(media());
        state->add(nupGroup(value({1, 2, 4, 6, 9, 16, 0, -3, 30000}), value({0, 1}), value({0, 1, 2, 3, 9})));
        // Each setting is present or absent on its own, so the filters also meet documents that
        // lack some of them.
        for (DWORD id : {269u, 270u, 271u, 711u, 713u, 253u, 983u}) {
            if (chance(50))
                state->add(new GValueAttribute(id == 269 ? value({100, 75, 150, 0, -5}) : value({0, 1, 2}), id));
        }
        if (chance(50)) {
            auto* target = new GMedia(media());
            // Media from media() carry the id 259; 273 tells this second one from the document's
            // own.
            target->setObjectId(273);
            state->add(target);
        }
        return state;
    }

    GCommand* drawing() {
        auto* bundle = new GGraphicBundle;
        if (chance(50))
            bundle->setClip(new GClipToPage);
        // One transform in ten scales x by 1e30. That is finite, but multiplied by itself it
        // passes the float limit of about 3.4e38 and would fail the check in Leaving.
        if (chance(50))
            bundle->add(new GTransformAttribute(value({0, 90}), GPoint{value({0, 10}), value({0, 20})},
                                                GScaleFactors{chance(90) ? 1.0F : 1e30F, 1.0F}));
        return new GRectangleGraphic(GRect{0, 0, 100, 100}, bundle, 0);
    }

    GCommand* ending() {
        switch (below(3)) {
        case 0: return new GJobAbort(0);
        default: return new GDocumentEnd(0);
        }
    }

    std::mt19937 fRandom;
};

/// Counts what leaves the chain and checks every transform on the way.
struct Leaving {
    int pageStarts = 0;
    int pageEnds = 0;

    // A null answer ends only this method, because ASSERT_NE returns from the function it stands
    // in; the test then goes on with the next command.
    void take(GCommand* answer) {
        ASSERT_NE(answer, nullptr);
        for (GCommand* command : leaving(answer)) {
            pageStarts += command->isA() == GPageStart::kClassNumber;
            pageEnds += command->isA() == GPageEnd::kClassNumber;
            if (const GTransformAttribute* transform = transformOf(command)) {
                GScaleFactors scale;
                transform->scale(scale);
                EXPECT_TRUE(std::isfinite(scale.x) && std::isfinite(scale.y));
            }
        }
    }
};

TEST(FilterChainMutation, RandomJobsGetAnAnswerForEveryCommandAndEndEverySheet) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        // A failure then names the seed that builds its job again.
        SCOPED_TRACE(seed);
        RandomJob job(seed);
        FilterTestDevice device(static_cast<SHORT>(job.below(2) * 100), {new GValueAttribute(job.value({0, 1}), 204)});
        GPeripheralComposite chain("Filters", nullptr, nullptr, 109, 0, 6, 2);
        chain.add(new GScalePageFilter("Scale", nullptr, nullptr, 1104));
        chain.add(new GFitToSizeFilter("FitToSize", nullptr, nullptr, 1103));
        chain.add(new GEmulateMarginsFilter("EmulateMargins", nullptr, nullptr, 1108));
        chain.add(new GNupFilter("Nup", nullptr, nullptr, 1101, nullptr));
        chain.add(new GSymetricalDuplexFilter("SymetricalDuplex", nullptr, nullptr, 1117));
        // The second document meets the same filters, with whatever they kept from the first, even
        // one that was aborted.
        for (int document = 0; document < 2; ++document) {
            chain.reset();
            Leaving out;
            GState* state = job.document();
            // Holds the state for the pageScale calls below. The start command gets a deep copy,
            // so the two can change independently.
            const GCountedRef documentState(state);
            const GCountedRef start(new GDocumentStart(u"doc", u"port", job.chance(90) ? &device : nullptr,
                                                       static_cast<GState*>(state->deepCopy()), 0));
            const GCountedRef started(chain.process(static_cast<GCommand*>(start.get())));
            out.take(static_cast<GCommand*>(started.get()));
            const int pages = job.below(12);
            for (int page = 0; page < pages; ++page) {
                const GCountedRef opening(pageStart(job.media(), {{253, job.value({0, 1, 2})}}));
                auto* pageState = static_cast<GState*>(static_cast<GCommand*>(opening.get())->peekAttributes());
                // pageStart has already stored the media's orientation under 265; half the pages
                // are given a further value, which may be no quarter turn at all.
                if (job.chance(50))
                    pageState->add(new GValueAttribute(job.value({0, 90, 180, 270, -90, 1000}), 265));
                LONG mode = job.chance(10) ? 3 : 0;
                // The scale is asked for before the page start goes through the chain, with pages
                // counted from 1. The mode is passed by address and therefore set afresh for each
                // page.
                const GScaleFactors scale =
                    chain.pageScale(static_cast<GState*>(documentState.get()), pageState, page + 1, &mode);
                EXPECT_TRUE(std::isfinite(scale.x) && std::isfinite(scale.y));
                const GCountedRef opened(chain.process(static_cast<GCommand*>(opening.get())));
                out.take(static_cast<GCommand*>(opened.get()));
                for (int drawing = job.below(4); drawing > 0; --drawing) {
                    const GCountedRef drawn(job.drawing());
                    const GCountedRef answer(chain.process(static_cast<GCommand*>(drawn.get())));
                    out.take(static_cast<GCommand*>(answer.get()));
                }
                // Each page start gets its page end, so a sheet left open comes from the chain and
                // not from the job.
                const GCountedRef end(new GPageEnd(0));
                const GCountedRef answer(chain.process(static_cast<GCommand*>(end.get())));
                out.take(static_cast<GCommand*>(answer.get()));
            }
            const GCountedRef ending(job.ending());
            const GCountedRef answer(chain.process(static_cast<GCommand*>(ending.get())));
            out.take(static_cast<GCommand*>(answer.get()));
            // After an abort the counts may differ, so only a regular end is held to the balance.
            if (static_cast<GCommand*>(ending.get())->isA() == GDocumentEnd::kClassNumber) {
                EXPECT_EQ(out.pageStarts, out.pageEnds) << "every sheet opened is closed";
            }
            // Sheets may outnumber pages by one at most: a job of 4 pages may close up to 5. This
            // holds for aborted jobs too.
            EXPECT_LE(out.pageEnds, pages + 1);
        }
    }
}

}  // namespace

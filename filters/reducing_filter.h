// Holds back runs of solid rectangles (no visible pen, a plain colour brush,
// clipped to the page or to one rectangle they reach into) and cuts each new
// one against those held, so that an area covered twice is sent once: an
// opaque rectangle trims the held ones under it, two inverting (XOR)
// rectangles of one colour cancel where they overlap, and an inverting one
// over opaque black becomes an opaque copy there. The first command that is
// not held releases every held rectangle as one composite of new rectangle
// commands, in drawing order, with that command last; so nothing is held
// across a page end, a document end or a job abort.
//
// What is painted stays the same pixel for pixel: the held pieces never
// overlap, and a rectangle that cannot be combined with one it overlaps
// releases everything with its own pieces last.
//
// A release met again (a spooled page the driver prints more than once keeps
// what the stages put in its commands' places) goes on whole: its
// rectangles are cut already, and taking it apart would wrap the command at
// its end in one more release for every copy.
//
// Ownership: the filter owns its held records; the parts they took from
// their commands go out with the rectangles made from them. Only the stage
// part is stored.
#pragma once

#include "filters/held_rectangle.h"
#include "framework/core/stored_version.h"
#include "pipeline/peripheral.h"

#include <list>
#include <optional>

class GCommandComposite;
class GGraphicBundle;

class GReducingFilter : public WithVersionOnly<GPeripheral> {
    PD_PERSISTENT_CLASS(GReducingFilter, GPeripheral, 1112)

public:
    /// Held rectangles beyond which a new one is not taken in.
    static constexpr size_t kMaxHeld = 1000;
    /// Object id of the composite a release goes out in.
    static constexpr DWORD kReleaseMark = 411;

    GReducingFilter() : GReducingFilter(0) {}
    explicit GReducingFilter(const DWORD& objectId) : WithVersionOnly(objectId) {}
    /// The stage part; holds nothing.
    GReducingFilter(const GReducingFilter& other) : WithVersionOnly(other) {}

    /// Also forgets anything held.
    void restoreGuts(RWvistream& in) override;
    using MPersistent::restoreGuts;

    GCommand* process(GCommand* command) override;
    GCommand* transform(GCommand* command) override;
    bool transforms(RWClassID kind) const override;
    void setAttribute(GAttribute*) override {}
    void applyAttributes(DWORD) override {}
    DWORD featureFlags() const override { return 0; }

    size_t heldCount() const { return fHeld.size(); }

private:
    using HeldList = std::list<HeldRectangle>;

    static bool isEligible(GCommand* command);
    /// Takes the rectangle in, or releases the held ones with it.
    GCommand* absorb(GCommand* command);
    /// The record of an eligible rectangle, its parts taken out of its
    /// bundle; none without a raster operation (nothing is taken then).
    static std::optional<HeldRectangle> makeHeldRectangle(GCommand* command);
    static void clipToRectangle(HeldRectangle& r);
    /// Puts the record's pieces into the held list; false when a piece met
    /// a held rectangle it cannot combine with (its pieces are held then).
    bool insertRectangle(HeldRectangle n);
    /// Cuts piece `x` of `pieces` against the overlapped held `h`; moves
    /// `x` on and may move `h` on (setting `hGone`). False when they do not
    /// combine.
    bool splitAgainst(HeldList::iterator& h, bool& hGone, HeldList& pieces, HeldList::iterator& x,
                      HeldList& pending);
    void hold(HeldRectangle r);
    /// The held ones as new commands (caller owns), or null when none.
    GCommandComposite* flushRectangles();
    /// The held ones, then `command`; `command` alone when none are held.
    GCommand* releaseBefore(GCommand* command);
    /// The drawing parts a released rectangle goes out with.
    struct ReleasedParts {
        GAttribute* brush;
        GAttribute* pen;
        GAttribute* fillMode;
        GAttribute* joint;
    };
    static GCommand* makeGraphic(HeldRectangle& r, const ReleasedParts& released);

    HeldList fHeld;
};

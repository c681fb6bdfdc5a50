// How a page file keeps the drawing state of its graphics: as the change
// from the state of the graphic stored before it, not as a whole state per
// graphic. A graphic is stored with
//   - no bundle: its state is the one stored last;
//   - a bundle of parts only: those parts changed (by family and id) and
//     the rest is the state stored last;
//   - a bundle marked "afresh": the whole state, for the first graphic of a
//     writer and for one whose bundle lost a part or changed their order;
//   - a bundle marked "none": the graphic has no bundle, the state stays.
// A part counts as unchanged only when its contents and its modified flag
// are equal, and the bundle's own flag travels with every change, so a
// page reads back with the flags it was stored with.
//
// A command that a later stage puts in a graphic's place while it walks the
// page is written back whole, behind a null command that carries the state
// reached there: the graphics after it build on that state.
//
// Every walk of a page starts a reader afresh, and every page file starts
// with its own writer: a state never crosses from one page to another, so
// pages replayed in any order each carry their own.
#pragma once

#include "framework/core/counted_ptr.h"
#include "platform/win32/windows_types.h"

#include <vector>

class GAttributeComposite;
class GCommand;
class MPersistent;
class GGraphicBundle;

namespace spooledstate {

/// Object id of the mark's value attribute, and of the composite that
/// carries a written-back command with the state reached before it.
inline constexpr DWORD kMarkId = 409;
inline constexpr DWORD kWrittenBackId = 410;
enum Mark : SHORT { kAfresh = 1, kNoBundle = 2 };

/// Whether `command` is stored with its drawing state as a change.
bool keepsChanges(const MPersistent& command);

}  // namespace spooledstate

/// The writing side, one per page file being written.
class GSpooledStateWriter {
public:
    /// The bundle to store in place of the graphic's `bundle` (null allowed)
    /// as it follows what this writer stored last; null for "unchanged".
    GCountedRef changeFor(const GAttributeComposite* bundle);

private:
    std::vector<GCountedRef> fLast;  // copies of the last state's parts, in its order
    LONG fLastModified = 0;          // the last state's own flag
    bool fStarted = false;
};

/// The reading side, one per walk of a page.
class GSpooledStateReader {
public:
    /// The command to hand on for one read back (stored form): a graphic
    /// gets the bundle it was stored with, a written-back command comes out
    /// of its carrier. Null for a form no writer makes (a damaged page).
    MPersistent* take(MPersistent* loaded);
    /// What to store in place of the command read last: `replacement`
    /// itself, or its carrier once a state was reached.
    GCountedRef writeBack(MPersistent* replacement) const;

private:
    /// The state reached: its parts in order, with the flag and stamp of
    /// the bundle it stands for. Kept as a list, not a bundle, so that a
    /// change replaces its parts in place.
    struct State {
        std::vector<GCountedRef> parts;
        LONG modified = 0;
        DWORD stamp = 0;
    };

    bool resolve(GCommand& graphic);
    void setState(const GAttributeComposite& parts, bool overlay);
    /// A new bundle of the state's parts, each copied when `copyParts`.
    GGraphicBundle* bundleOfState(bool copyParts) const;

    State fState;  // never handed out: graphics get shallow copies
    bool fReached = false;
    // Which of the state's parts the overlay being applied replaced: kept
    // between graphics so that each overlay does without an allocation.
    std::vector<bool> fChanged;
};

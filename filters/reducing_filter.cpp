#include "filters/reducing_filter.h"

#include "framework/settings/setting_ids.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/figure_graphics.h"
#include "graphics/graphic_bundle.h"
#include "graphics/pen.h"
#include "graphics/raster_operation.h"
#include "graphics/raster_paint.h"
#include "pipeline/command_composite.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"

#include <utility>

namespace {

HeldArea areaOf(const GRect& rect) {
    HeldArea area{rect.left, rect.top, rect.right, rect.bottom};
    area.normalize();
    return area;
}

GRect rectOf(HeldArea area) {
    area.normalize();
    return {static_cast<SHORT>(area.left), static_cast<SHORT>(area.top), static_cast<SHORT>(area.right),
            static_cast<SHORT>(area.bottom)};
}

GGraphicBundle* bundleOf(GCommand* command) {
    GAttributeComposite* bundle = command->peekAttributes();
    return bundle && bundle->isKindOf(GGraphicBundle::kClassNumber) ? static_cast<GGraphicBundle*>(bundle)
                                                                    : nullptr;
}

/// A part taken out of a bundle, held by the record; flags it as missing
/// when there was none.
GCountedRef takenPart(GAttribute* part, WORD flag, WORD& omitFlags) {
    if (!part)
        omitFlags |= flag;
    return GCountedRef(part);
}

}  // namespace

void GReducingFilter::restoreGuts(RWvistream& in) {
    WithVersionOnly::restoreGuts(in);
    if (in.good())
        fHeld.clear();
}

// ---- the stage ----

GCommand* GReducingFilter::process(GCommand* command) {
    if (command && fHeld.empty() && command->isA() == GCommandComposite::kClassNumber &&
        command->objectId() == kReleaseMark) {
        command->setModified(0);
        return command;
    }
    return GPeripheral::process(command);
}

GCommand* GReducingFilter::transform(GCommand* command) {
    if (command->isA() == GDocumentStart::kClassNumber) {
        activate();
        fHeld.clear();
        return command;
    }
    if (command->isA() == GRectangleGraphic::kClassNumber && isEligible(command))
        return absorb(command);
    return releaseBefore(command);
}

// Held rectangles go out before whatever command comes next.
bool GReducingFilter::transforms(RWClassID kind) const {
    return kind == GDocumentStart::kClassNumber || kind == GRectangleGraphic::kClassNumber || !fHeld.empty();
}

// A rectangle clipped away, or clipped to the outside of its clip, paints
// elsewhere than its area says: it must not cut what is held.
bool GReducingFilter::isEligible(GCommand* command) {
    GGraphicBundle* bundle = bundleOf(command);
    if (!bundle)
        return false;
    const GAttribute* pen = bundle->pen();
    const GAttribute* brush = bundle->brush();
    if (!pen || !pen->isKindOf(GNoPen::kClassNumber) || !brush || !brush->isKindOf(GBrush::kClassNumber))
        return false;
    const GPaint* paint = static_cast<const GBrush*>(brush)->paint();
    if (!paint || paint->isKindOf(GRasterPaint::kClassNumber))
        return false;
    const GAttribute* clip = bundle->clip();
    if (!clip || clip->isKindOf(GClipToPage::kClassNumber))
        return true;
    if (!clip->isKindOf(GClipToSingleRectangle::kClassNumber))
        return false;
    const auto* single = static_cast<const GClipToSingleRectangle*>(clip);
    return single->region() != GClip::kExteriorRegion &&
           rectanglesOverlap(areaOf(static_cast<GRectangleGraphic*>(command)->boundingBox()),
                             areaOf(single->rectangle()));
}

GCommand* GReducingFilter::absorb(GCommand* command) {
    std::optional<HeldRectangle> record;
    if (fHeld.size() < kMaxHeld)
        record = makeHeldRectangle(command);
    if (!record) {
        command->makeSelfContained();
        return releaseBefore(command);
    }
    clipToRectangle(*record);
    if (fHeld.empty()) {
        hold(std::move(*record));
        return new GNoCommand(0);
    }
    if (insertRectangle(std::move(*record)))
        return new GNoCommand(0);
    // The rectangle's pieces are held already: they go out last.
    return flushRectangles();
}

std::optional<HeldRectangle> GReducingFilter::makeHeldRectangle(GCommand* command) {
    const GAttribute* operation = bundleOf(command)->rasterOperation();
    if (!operation || !operation->isKindOf(GRasterOperation::kClassNumber))
        return std::nullopt;
    // The bundle leaves the command, so that a bundle it shares with others
    // stays whole for them: what is taken out then is a copy.
    const GCountedRef owned(command->takeAttributes());
    auto* bundle = static_cast<GGraphicBundle*>(owned.get());
    HeldRectangle r;
    const auto* rop = static_cast<const GRasterOperation*>(bundle->rasterOperation());
    r.rop = rop->rop();
    r.ropKind = rop->ropKind();
    r.mix = mixOf(r.rop);
    r.rect = areaOf(static_cast<GRectangleGraphic*>(command)->boundingBox());
    const GAttribute* clip = bundle->clip();
    if (clip && clip->isKindOf(GClipToSingleRectangle::kClassNumber)) {
        const auto* single = static_cast<const GClipToSingleRectangle*>(clip);
        r.clipKind = HeldRectangle::kClippedToRectangle;
        r.clipRect = areaOf(single->rectangle());
        r.clipRegion = single->region();
        r.clipFillRule = single->fillRule();
    } else {
        r.clipKind = HeldRectangle::kClippedToPage;
        r.omitFlags |= HeldRectangle::kNoClip;
    }
    r.brush.reset(bundle->takeBrush());
    r.pen = takenPart(bundle->takePen(), HeldRectangle::kNoPen, r.omitFlags);
    r.fillMode = takenPart(bundle->takeFillMode(), HeldRectangle::kNoFillMode, r.omitFlags);
    r.joint = takenPart(bundle->takeJoint(), HeldRectangle::kNoJoint, r.omitFlags);
    const GCountedRef usedClip(bundle->takeClip());
    const GCountedRef usedOperation(bundle->takeRasterOperation());
    if (bundle->entries() > 0)
        r.otherParts = std::make_shared<GCountedRef>(owned);
    return r;
}

// Eligibility already asked the area to reach into its clip.
void GReducingFilter::clipToRectangle(HeldRectangle& r) {
    if (r.omitFlags & HeldRectangle::kNoClip)
        return;
    if (rectanglesOverlap(r.rect, r.clipRect))
        r.rect = r.rect.intersection(r.clipRect);
}

void GReducingFilter::hold(HeldRectangle r) {
    r.rect.normalize();
    fHeld.push_back(std::move(r));
}

// ---- cutting ----

// Each pass takes the pieces of the new rectangle that are still to place
// against one held rectangle; pieces appended to the held list meanwhile are
// met by the same walk when it reaches them.
bool GReducingFilter::insertRectangle(HeldRectangle n) {
    n.rect.normalize();
    HeldList pending;
    pending.push_back(std::move(n));
    auto h = fHeld.begin();
    bool ok = true;
    while (h != fHeld.end() && ok) {
        HeldList pieces;
        pieces.swap(pending);
        bool hGone = false;
        auto x = pieces.begin();
        while (x != pieces.end() && ok) {
            if (h != fHeld.end() && rectanglesOverlap(h->rect, x->rect))
                ok = splitAgainst(h, hGone, pieces, x, pending);
            else
                pending.splice(pending.end(), pieces, x++);
        }
        if (!hGone && h != fHeld.end())
            ++h;
    }
    for (HeldRectangle& piece : pending)
        hold(std::move(piece));
    return ok;
}

bool GReducingFilter::splitAgainst(HeldList::iterator& h, bool& hGone, HeldList& pieces, HeldList::iterator& x,
                                   HeldList& pending) {
    const int rule = combineRule(*x, *h);
    if (rule == 0) {
        for (HeldRectangle& piece : pending)
            hold(std::move(piece));
        pending.clear();
        for (auto rest = x; rest != pieces.end(); ++rest)
            hold(std::move(*rest));
        x = pieces.erase(x, pieces.end());
        return false;
    }
    const HeldArea common = h->rect.intersection(x->rect);
    const HeldAreaPieces heldPieces = subtractRectangle(h->rect, common);
    const HeldAreaPieces newPieces = subtractRectangle(x->rect, common);
    if (newPieces.count == 0) {
        if (!(rule & kDropsCommonArea)) {
            makeOpaque(*x, rule);
            hold(*x);
        }
        x = pieces.erase(x);
    } else if (rule & kStaysWhole) {
        pending.splice(pending.end(), pieces, x++);
    } else {
        if (!(rule & kDropsCommonArea)) {
            HeldRectangle overlap = *x;
            overlap.rect = common;
            makeOpaque(overlap, rule);
            hold(std::move(overlap));
        }
        for (int k = 0; k < newPieces.count; ++k) {
            HeldRectangle piece = *x;
            piece.rect = newPieces.area[static_cast<size_t>(k)];
            pending.push_back(std::move(piece));
        }
        x = pieces.erase(x);
    }
    if (heldPieces.count == 0) {
        h = fHeld.erase(h);
        hGone = true;
        return true;
    }
    h->rect = heldPieces.area[0];
    for (int k = 1; k < heldPieces.count; ++k) {
        HeldRectangle piece = *h;
        piece.rect = heldPieces.area[static_cast<size_t>(k)];
        hold(std::move(piece));
    }
    return true;
}

// ---- release ----

namespace {

// The writers send a drawing part only while its modified flag is set, and
// clear the flag once it is sent. The pieces of one rectangle share its
// parts, and so do rectangles the render device gave one part object: when
// such a part comes back after another one went out, its flag is clear and
// the piece would print with the other one. So each run of rectangles that
// carry one part object goes out with an object of its own, flagged when a
// run with another part went out before it; only the run that ends the
// release takes the object itself, which the writer then keeps for
// whatever follows with it.
class ReleasedPart {
public:
    ReleasedPart(const std::list<HeldRectangle>& held, GCountedRef HeldRectangle::*part)
        : fPart(part), fLastRun(lastRunOf(held, part)) {}

    /// The part the next rectangle `r` goes out with.
    GAttribute* next(const HeldRectangle& r) {
        const GCountedRef& original = r.*fPart;
        const bool last = fIndex++ >= fLastRun;
        if (!original || original.get() == fOriginal)
            return static_cast<GAttribute*>(original ? fRun.get() : nullptr);
        const bool followsAnother = fOriginal != nullptr;
        fOriginal = original.get();
        fRun = last ? original : GCountedRef(original->copy());
        auto* part = static_cast<GAttribute*>(fRun.get());
        if (followsAnother)
            part->setModified(1);
        return part;
    }

private:
    /// Where the run of rectangles that end the list with one part object
    /// starts.
    static size_t lastRunOf(const std::list<HeldRectangle>& held, GCountedRef HeldRectangle::*part) {
        const MPersistent* last = (held.back().*part).get();
        size_t start = held.size();
        for (auto r = held.rbegin(); r != held.rend() && ((*r).*part).get() == last; ++r)
            --start;
        return start;
    }

    GCountedRef HeldRectangle::*fPart;
    size_t fLastRun;
    size_t fIndex = 0;
    const MPersistent* fOriginal = nullptr;
    GCountedRef fRun;
};

}  // namespace

GCommandComposite* GReducingFilter::flushRectangles() {
    if (fHeld.empty())
        return nullptr;
    auto* composite = new GCommandComposite(kReleaseMark);
    ReleasedPart brush(fHeld, &HeldRectangle::brush);
    ReleasedPart pen(fHeld, &HeldRectangle::pen);
    ReleasedPart fillMode(fHeld, &HeldRectangle::fillMode);
    ReleasedPart joint(fHeld, &HeldRectangle::joint);
    for (HeldRectangle& r : fHeld)
        composite->add(makeGraphic(r, {brush.next(r), pen.next(r), fillMode.next(r), joint.next(r)}));
    fHeld.clear();
    return composite;
}

GCommand* GReducingFilter::releaseBefore(GCommand* command) {
    GCommandComposite* composite = flushRectangles();
    if (!composite)
        return command;
    composite->add(command);
    return composite;
}

GCommand* GReducingFilter::makeGraphic(HeldRectangle& r, const ReleasedParts& released) {
    auto* bundle = new GGraphicBundle();
    if (r.clipKind == HeldRectangle::kClippedToPage || (r.omitFlags & HeldRectangle::kNoClip))
        bundle->setClip(new GClipToPage(setting::clip));
    else
        bundle->setClip(
            new GClipToSingleRectangle(rectOf(r.clipRect), r.clipRegion, r.clipFillRule, setting::clip));
    if (!(r.omitFlags & HeldRectangle::kNoPen) && released.pen)
        bundle->setPen(released.pen);
    bundle->setBrush(released.brush);
    if (!(r.omitFlags & HeldRectangle::kNoFillMode) && released.fillMode)
        bundle->setFillMode(released.fillMode);
    if (!(r.omitFlags & HeldRectangle::kNoJoint) && released.joint)
        bundle->setJoint(released.joint);
    bundle->setRasterOperation(new GRasterOperation(r.rop, r.ropKind, 0));
    if (r.otherParts && *r.otherParts) {
        const auto parts = (*r.otherParts)->createIterator();
        while (parts->advance())
            bundle->add(parts->current());
        r.otherParts->reset();
    }
    return new GRectangleGraphic(rectOf(r.rect), bundle, 0);
}

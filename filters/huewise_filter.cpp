#include "filters/huewise_filter.h"

#include "filters/huewise_value.h"
#include "framework/core/counted_ptr_vector.h"
#include "framework/core/page_arena.h"
#include "framework/settings/setting_ids.h"
#include "graphics/graphic_bundle.h"
#include "graphics/huewise_attribute.h"
#include "graphics/rendering_value_attribute.h"
#include "pipeline/document_commands.h"
#include "pipeline/render_device.h"
#include "pipeline/state_commands.h"

#include <optional>

namespace {

constexpr LONG kHuewiseFilterVersion = 3;
constexpr int kKinds = 3;
constexpr int kColorMapSetting = 0;
constexpr int kHuewiseHalftoneSetting = 1;
constexpr int kEdgeControlKind = 3;
constexpr int kExtra1Setting = 2;
constexpr int kExtra2Setting = 3;
constexpr BYTE kHalftonePart = 1;
constexpr BYTE kColorMapPart = 2;

// Command classes by kind of object.
constexpr RWClassID kTextGraphic = 801;
constexpr RWClassID kTextStringGraphic = 804;
constexpr RWClassID kPathGraphic = 603;
constexpr RWClassID kGraphicComposite = 607;
constexpr RWClassID kFirstPointList = 651;
constexpr RWClassID kLastPointList = 663;
constexpr RWClassID kRasterGraphic = 604;

/// Widens a 16-bit answer with its sign, so that "no value" becomes -1.
LONG widened(WORD value) {
    return static_cast<SHORT>(value);
}

BYTE asChoice(LONG value) {
    return static_cast<BYTE>(value);
}

// A kept part is shared only while it holds the choice asked for. Its
// modified flag is left as it is: the stages merge a bundle part by part and
// flag a part that differs from the one they hold, or that is still to be
// sent, so a part already handed on is not sent again. Parts are never
// changed in place once made, which is what makes sharing them safe.
template <class Part>
GAttribute* sharedChoice(GCountedRef& kept, LONG choice) {
    auto* part = static_cast<Part*>(kept.get());
    if (part && part->value() == static_cast<SHORT>(choice))
        return part;
    part = new Part(static_cast<SHORT>(choice), 0);
    kept.reset(part);
    return part;
}

// Which of the two choices the children in `slots` hold at any depth, in
// one walk in place of a search for each.
BYTE heldChoices(const GCountedPtrVector& slots) {
    BYTE held = 0;
    for (const GCountedPtr& slot : slots) {
        const RWClassID kind = slot->isA();
        if (kind == GHalftone::kClassNumber)
            held |= kHalftonePart;
        else if (kind == GColorMap::kClassNumber)
            held |= kColorMapPart;
        if (const GCountedPtrVector* below = slot->childSlots())
            held |= heldChoices(*below);
        if (held == (kHalftonePart | kColorMapPart))
            break;
    }
    return held;
}

// A bundle without the choice holds no part of its family at all, so a
// drawing call's bundle takes it without a search.
void addChoice(MPersistent& bundle, bool drawingBundle, GAttribute* choice) {
    if (drawingBundle)
        static_cast<GGraphicBundle&>(bundle).appendUnmatched(choice);
    else
        bundle.add(choice);
}

// The kind 0 to 2 of a drawing command, or -1 for any other command.
int objectKind(RWClassID command) {
    if (command == kTextGraphic || command == kTextStringGraphic)
        return 0;
    if (command == kPathGraphic || command == kGraphicComposite ||
        (command >= kFirstPointList && command <= kLastPointList))
        return 1;
    if (command == kRasterGraphic)
        return 2;
    return -1;
}

}  // namespace

GHuewiseFilter::GHuewiseFilter(const RWCString& name, GState* initial, GConfiguration* configuration,
                               const DWORD& objectId, const LONG& mode)
    : GPeripheral(name, initial, configuration, objectId, 0, 6, 2), fMode(mode) {}

GHuewiseFilter::GHuewiseFilter(const GHuewiseFilter& other) : GPeripheral(other), fMode(other.fMode) {}

std::uint32_t GHuewiseFilter::binaryStoreSize() const {
    return GPeripheral::binaryStoreSize() + 4 + 2;
}

void GHuewiseFilter::saveGuts(RWvostream& out) const {
    GPeripheral::saveGuts(out);
    out << kHuewiseFilterVersion << static_cast<SHORT>(fMode);
}

void GHuewiseFilter::restoreGuts(RWvistream& in) {
    GPeripheral::restoreGuts(in);
    if (!restoreVersion(in, kHuewiseFilterVersion))
        return;
    SHORT mode = 0;
    in >> mode;
    if (in.bad())
        return;
    fMode = mode;
}

bool GHuewiseFilter::equalContents(const MPersistent* other) const {
    return GPeripheral::equalContents(other) && fMode == static_cast<const GHuewiseFilter*>(other)->fMode;
}

GCommand* GHuewiseFilter::transform(GCommand* command) {
    const RWClassID kind = command->isA();
    if (kind == GDocumentStart::kClassNumber || kind == GDocumentEnd::kClassNumber)
        return GPeripheral::transform(command);
    if (kind == GPageStart::kClassNumber && fMode == kEnhanced)
        return addEnhancedChoices(command);
    if (const int objects = objectKind(kind); objects >= 0 && fMode == kPerObject)
        return addRenderingChoices(command, objects);
    return command;
}

bool GHuewiseFilter::transforms(RWClassID kind) const {
    if (kind == GDocumentStart::kClassNumber || kind == GDocumentEnd::kClassNumber)
        return true;
    if (kind == GPageStart::kClassNumber)
        return fMode == kEnhanced;
    return fMode == kPerObject && objectKind(kind) >= 0;
}

// A bundle that has both choices goes on untouched. One that lacks them is
// completed in a copy when others share it (the device keeps its last
// bundle), and the pair is remembered: the same bundle offered again goes
// on as the same completed one, which the stages after know already.
GCommand* GHuewiseFilter::addRenderingChoices(GCommand* command, int kind) {
    MPersistent* offered = command->peekAttributes();
    if (!offered)
        return command;
    if (MPersistent* completed = completedBefore(offered, kind)) {
        command->assignAttributes(GCountedRef(completed));
        return command;
    }
    const GCountedPtrVector* parts = offered->childSlots();
    const BYTE missing = (kHalftonePart | kColorMapPart) & ~(parts ? heldChoices(*parts) : 0);
    if (!missing)
        return command;
    // Held by others, the offered bundle outlives the command's claim.
    const bool shared = offered->referenceCount() > 0;
    // What the command hands back of a drawing bundle (itself, or a copy of
    // one shared) is a drawing bundle too.
    const bool drawingBundle = offered->isKindOf(GGraphicBundle::kClassNumber);
    // A drawing bundle the command alone holds, under the id the command
    // gives its bundle, would come back unchanged from taking and setting.
    const bool inPlace = !shared && drawingBundle && offered->objectId() == setting::drawingState;
    // A shared bundle is completed in a copy that is remembered for the
    // rest of the job: it is made on the heap, as are the choices kept.
    std::optional<GPageArena::HeapScope> heap;
    if (shared)
        heap.emplace();
    MPersistent* bundle = inPlace ? offered : command->takeAttributes();
    if (missing & kHalftonePart)
        addChoice(*bundle, drawingBundle, sharedChoice<GHalftone>(fHalftonePart[kind], fHalftone[kind]));
    if (missing & kColorMapPart)
        addChoice(*bundle, drawingBundle, sharedChoice<GColorMap>(fColorMapPart[kind], fColorMap[kind]));
    if (!inPlace)
        command->setAttributes(bundle);
    // A bundle completed in place is no longer the one offered, and one
    // nobody else held cannot be offered again: only a shared one is kept.
    if (shared)
        rememberCompleted(offered, command->peekAttributes(), kind);
    return command;
}

MPersistent* GHuewiseFilter::completedBefore(const MPersistent* bundle, int kind) const {
    for (const Completion& completion : fCompleted[kind]) {
        if (completion.from.composite() == bundle && completion.from.shows(bundle))
            return completion.to.shows(completion.to.composite()) ? completion.to.composite() : nullptr;
    }
    return nullptr;
}

void GHuewiseFilter::rememberCompleted(MPersistent* offered, MPersistent* completed, int kind) {
    for (Completion& completion : fCompleted[kind]) {
        if (completion.from.composite() == offered) {
            completion.from.take(offered);
            completion.to.take(completed);
            return;
        }
    }
    Completion& completion = fCompleted[kind][fNextCompletion[kind]];
    completion.from.take(offered);
    completion.to.take(completed);
    fNextCompletion[kind] = (fNextCompletion[kind] + 1) % kKeptCompletions;
}

void GHuewiseFilter::forgetCompleted() {
    for (auto& completions : fCompleted) {
        for (Completion& completion : completions) {
            completion.from.clear();
            completion.to.clear();
        }
    }
}

GCommand* GHuewiseFilter::addEnhancedChoices(GCommand* pageStart) {
    MPersistent* page = pageStart->takeAttributes();
    if (!page)
        return pageStart;
    const GHuewiseEnhancedAttribute::EnhancedChoices choices = {
        asChoice(fEnhanced0[0]), asChoice(fEnhanced1[0]), asChoice(fEnhanced0[1]), asChoice(fEnhanced1[1]),
        asChoice(fEnhanced0[2]), asChoice(fEnhanced1[2]), asChoice(fExtra1),      asChoice(fExtra2)};
    page->add(new GHuewiseEnhancedAttribute(setting::colorControl, choices));
    pageStart->setAttributes(page);
    return pageStart;
}

WORD GHuewiseFilter::handleDocumentStart(GDocumentStart* start) {
    fLoaded = 0;
    forgetCompleted();
    fRenderDevice = start->renderDevice();
    loadSettings(start->peekAttributes());
    if (fMode == kOff)
        deactivate();
    return 0;
}

// The printer's setting 339 tells whether its colour control takes these
// choices at all; with any other value the choices of the previous
// document stay.
int GHuewiseFilter::loadSettings(const GAttributeComposite* document) {
    if (!fRenderDevice || !document || fLoaded == 1)
        return 0;
    fLoaded = 1;
    const SHORT control = fRenderDevice->cachedSetting();
    if (control != 0 && control != 1)
        return 0;
    if (fMode == kPerObject) {
        for (int kind = 0; kind < kKinds; ++kind) {
            fHalftone[kind] = widened(huewiseValue(kind, kHuewiseHalftoneSetting, document));
            fColorMap[kind] = widened(huewiseValue(kind, kColorMapSetting, document));
        }
    } else if (fMode == kEnhanced) {
        for (int kind = 0; kind < kKinds; ++kind) {
            fEnhanced1[kind] = widened(huewiseEnhancedValue(kind, 1, document));
            fEnhanced0[kind] = widened(huewiseEnhancedValue(kind, 0, document));
        }
        fExtra1 = widened(huewiseEnhancedValue(kEdgeControlKind, kExtra1Setting, document));
        fExtra2 = widened(huewiseEnhancedValue(kEdgeControlKind, kExtra2Setting, document));
    }
    return 0;
}

SHORT GHuewiseFilter::clearSettings() {
    fLoaded = 0;
    forgetCompleted();
    return 0;
}

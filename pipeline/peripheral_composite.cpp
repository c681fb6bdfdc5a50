#include "pipeline/peripheral_composite.h"

#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "graphics/state.h"
#include "pipeline/command.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "platform/toolsh/object_io.h"

#include <vector>

namespace {

constexpr LONG kPeripheralCompositeVersion = 1;

bool isStage(const MPersistent* object) {
    return object && object->isKindOf(GPeripheral::kClassNumber);
}

GPeripheral* asStage(MPersistent* object) {
    return isStage(object) ? static_cast<GPeripheral*>(object) : nullptr;
}

bool endsThePass(RWClassID kind) {
    return kind == GNoCommand::kClassNumber || kind == GErrorCommand::kClassNumber;
}

bool endsThePass(const GCommand* command) {
    return command && endsThePass(command->isA());
}

// The command a pass carries, with what every stage asks of it asked once:
// a drawing call meets each active stage of the chain.
struct Carried {
    explicit Carried(GCommand* carried)
        : command(carried), kind(carried->isA()), composite(carried->asComposite() != nullptr) {}

    // Job commands never sit inside a graphic, whose parts are graphics:
    // only a command composite is searched.
    bool holds(RWClassID wanted) const { return kind == wanted || (composite && command->findByClass(wanted)); }

    GCommand* command;
    RWClassID kind;
    bool composite;
};

}  // namespace

GPeripheralComposite::GPeripheralComposite() : GPeripheralComposite(0) {}

GPeripheralComposite::GPeripheralComposite(const DWORD& attributeId)
    : MEmbeddedChildren(attributeId),
      fOwnWorking(workingAttributes()),
      fOwnInitial(initialAttributes()),
      fOwnConfiguration(new GConfiguration(setting::stageConfiguration)) {
    mergeConfigurations();
}

GPeripheralComposite::GPeripheralComposite(const RWCString& name, GState* initial, GConfiguration* configuration,
                                           const DWORD& attributeId, const LONG& addOnListId, LONG addOnKind,
                                           LONG addOnLoadMode)
    : MEmbeddedChildren(name, initial, configuration, attributeId, addOnListId, addOnKind, addOnLoadMode),
      fOwnWorking(workingAttributes()),
      fOwnInitial(initialAttributes()),
      fOwnConfiguration(GPeripheral::configuration()) {
    mergeConfigurations();
}

GPeripheralComposite::GPeripheralComposite(const GPeripheralComposite& other)
    : MEmbeddedChildren(other),
      fOwnWorking(other.fOwnWorking),
      fOwnInitial(other.fOwnInitial),
      fOwnConfiguration(other.fOwnConfiguration) {
    fDocumentStages = other.fDocumentStages;
}

GPeripheralComposite& GPeripheralComposite::operator=(const GPeripheralComposite& other) {
    if (this == &other)
        return *this;
    GPeripheral::operator=(other);
    fOwnWorking = other.fOwnWorking;
    fOwnInitial = other.fOwnInitial;
    fOwnConfiguration = other.fOwnConfiguration;
    releaseChildren();
    fChildren = other.fChildren;
    fDocumentStages = other.fDocumentStages;
    fKnownStages = {};
    return *this;
}

GPeripheralComposite::~GPeripheralComposite() {
    releaseChildren();
}

// Children keep a plain pointer to this composite; they must forget it
// before it goes.
void GPeripheralComposite::releaseChildren() {
    forEachChild([this](GPeripheral* child) { child->detachParent(this); });
}

GState* GPeripheralComposite::ownWorkingAttributes() const {
    return static_cast<GState*>(fOwnWorking.get());
}

GState* GPeripheralComposite::ownInitialAttributes() const {
    return static_cast<GState*>(fOwnInitial.get());
}

// ---- persistence ----

std::uint32_t GPeripheralComposite::binaryStoreSize() const {
    return GPeripheral::binaryStoreSize() + 4 + rwStoreSize(&fChildren) + rwStoreSize(fOwnWorking.get()) +
           rwStoreSize(fOwnInitial.get()) + rwStoreSize(fOwnConfiguration.get());
}

void GPeripheralComposite::saveGuts(RWvostream& out) const {
    GPeripheral::saveGuts(out);
    out << kPeripheralCompositeVersion;
    rwWriteObject(out, &fChildren);
    rwWriteObject(out, fOwnWorking.get());
    rwWriteObject(out, fOwnInitial.get());
    rwWriteObject(out, fOwnConfiguration.get());
}

void GPeripheralComposite::restoreGuts(RWvistream& in) {
    GPeripheral::restoreGuts(in);
    if (!restoreVersion(in, kPeripheralCompositeVersion))
        return;
    MPersistentComposite* children = rwReadObjectAs<MPersistentComposite>(in);
    if (in.good() && (!children || children->isA() != MPersistentComposite::kClassNumber ||
                      children->detect([](const MPersistent* child) { return !isStage(child); })))
        in.setBad();
    GCountedRef working(in.good() ? rwReadObjectAs<GState>(in) : nullptr);
    GCountedRef initial(in.good() ? rwReadObjectAs<GState>(in) : nullptr);
    GCountedRef configuration(in.good() ? rwReadObjectAs<GConfiguration>(in) : nullptr);
    if (in.good() && (!working || !initial || !configuration))
        in.setBad();
    if (in.good()) {
        releaseChildren();
        fChildren = *children;
        forEachChild([this](GPeripheral* child) { child->attachParent(this); });
        fDocumentStages.clear();
        fKnownStages = {};
        fOwnWorking = std::move(working);
        fOwnInitial = std::move(initial);
        fOwnConfiguration = std::move(configuration);
        mergeConfigurations();
    }
    // The list was read only to be copied.
    discardRestored(in, children);
}

bool GPeripheralComposite::equalContents(const MPersistent* other) const {
    if (!GPeripheral::equalContents(other))
        return false;
    const auto& composite = static_cast<const GPeripheralComposite&>(*other);
    return fOwnWorking.get() == composite.fOwnWorking.get() && fOwnInitial.get() == composite.fOwnInitial.get() &&
           fOwnConfiguration.get() == composite.fOwnConfiguration.get() &&
           fDocumentStages.equalContents(&composite.fDocumentStages) &&
           fChildren.equalContents(&composite.fChildren);
}

MPersistent* GPeripheralComposite::deepCopy() const {
    auto* copied = static_cast<GPeripheralComposite*>(copy());
    copied->fOwnWorking.reset(ownWorkingAttributes()->deepCopy());
    copied->fOwnInitial.reset(ownInitialAttributes()->deepCopy());
    copied->fOwnConfiguration.reset(fOwnConfiguration->deepCopy());
    copied->GPeripheral::setWorkingAttributes(copied->ownWorkingAttributes());
    copied->GPeripheral::setInitialAttributes(copied->ownInitialAttributes());
    copied->fChildren.clear();
    copied->fDocumentStages.clear();
    forEachChild([copied](GPeripheral* child) { copied->add(child->deepCopy()); });
    copied->mergeConfigurations();
    return copied;
}

// ---- children ----

void GPeripheralComposite::add(MPersistent* child) {
    join(child, false);
}

void GPeripheralComposite::prepend(MPersistent* child) {
    join(child, true);
}

void GPeripheralComposite::join(MPersistent* child, bool inFront) {
    GPeripheral* stage = asStage(child);
    if (!stage) {
        deleteIfUnheld(child);
        return;
    }
    if (inFront)
        fChildren.prepend(stage);
    else
        fChildren.add(stage);
    stage->attachParent(this);
    configurationChanged(this);
}

MPersistent* GPeripheralComposite::remove(const MPersistent* child) {
    if (GPeripheral* stage = asStage(const_cast<MPersistent*>(child)))
        stage->detachParent(this);
    MPersistent* removed = fChildren.remove(child);
    if (removed)
        configurationChanged(this);
    return removed;
}

MPersistent* GPeripheralComposite::removeById(DWORD id) {
    return remove(fChildren.findById(id));
}

MPersistent* GPeripheralComposite::removeByClass(RWClassID classId) {
    return remove(fChildren.findByClass(classId));
}

// The children keep a plain pointer to this composite: one that leaves must
// forget it (somebody else may still hold it), and its replacement must learn
// it. The old children are held until then, so each can still be told.
template <class Replace>
int GPeripheralComposite::replaceChild(const MPersistent* replacement, Replace replaceIn) {
    if (!isStage(replacement))
        return 0;
    std::vector<GCountedRef> before;
    forEachChild([&before](GPeripheral* child) { before.emplace_back(child); });
    const int replaced = replaceIn();
    if (!replaced)
        return 0;
    size_t slot = 0;
    forEachChild([&](GPeripheral* child) {
        auto* previous = static_cast<GPeripheral*>(before[slot++].get());
        if (child != previous) {
            previous->detachParent(this);
            child->attachParent(this);
        }
    });
    configurationChanged(this);
    return replaced;
}

int GPeripheralComposite::replaceById(DWORD id, const MPersistent* replacement) {
    return replaceChild(replacement, [&] { return fChildren.replaceById(id, replacement); });
}

int GPeripheralComposite::replaceByClass(RWClassID classId, const MPersistent* replacement) {
    return replaceChild(replacement, [&] { return fChildren.replaceByClass(classId, replacement); });
}

int GPeripheralComposite::replace(const MPersistent* old, const MPersistent* replacement) {
    return replaceChild(replacement, [&] { return fChildren.replace(old, replacement); });
}

int GPeripheralComposite::replaceByKind(RWClassID classId, const MPersistent* replacement) {
    return replaceChild(replacement, [&] { return fChildren.replaceByKind(classId, replacement); });
}

void GPeripheralComposite::clear() {
    releaseChildren();
    fChildren.clear();
    fDocumentStages.clear();
    fKnownStages = {};
    configurationChanged(this);
}

// ---- the pipeline ----

GCommand* GPeripheralComposite::process(GCommand* command) {
    if (!command || !isActive())
        return command;
    Carried carried(command);
    if (carried.holds(GDocumentStart::kClassNumber))
        return startDocument(command);
    // Decided before the pass: a stage may turn the end into an error, and
    // the document is over all the same.
    const bool endsDocument = carried.holds(GDocumentEnd::kClassNumber) || carried.holds(GJobAbort::kClassNumber);
    GCommand* const entered = command;
    // Walked by position, as an iterator would, without making one for
    // every drawing call; a stage that has nothing to do with the command
    // is not entered at all, and one that tells so from the kind alone is
    // asked once per kind.
    const GCountedPtrVector& stages = fDocumentStages.children();
    StagesByKind known = stagesFor(carried.kind, carried.composite);
    for (DWORD i = 0; i < stages.entries(); ++i) {
        const bool enters = i < 64 && (known.entered >> i & 1);
        if (i < 64 && (known.passed >> i & 1))
            continue;
        auto* stage = static_cast<GPeripheral*>(stages[i].get());
        if (!stage->isActive() || !(enters || stage->receives(carried.kind, carried.composite)))
            continue;
        GCommand* answer = stage->processOrKeep(command);
        // What a stage answers in place of the entered command (a replay of
        // spooled pages in place of the end) is held through the pass, and
        // freed once a later stage answers something else, an error among
        // it: a replay nobody frees would keep its page files for ever.
        if (answer != command) {
            if (answer != entered)
                answer->take();
            if (command != entered)
                releaseAndDelete(command);
            carried = Carried(answer);
            known = stagesFor(carried.kind, carried.composite);
        }
        command = answer;
        if (endsThePass(carried.kind))
            break;
    }
    if (command != entered)
        command->release();  // the caller's, as a stage's answer is
    if (endsDocument) {
        fDocumentStages.clear();
        fKnownStages = {};
        detachAddOns();
    }
    return command;
}

GPeripheralComposite::StagesByKind GPeripheralComposite::learnStagesFor(RWClassID kind) {
    const GCountedPtrVector& stages = fDocumentStages.children();
    StagesByKind known;
    for (DWORD i = 0; i < stages.entries() && i < 64; ++i) {
        const auto* stage = static_cast<const GPeripheral*>(stages[i].get());
        if (stage->transformsByKindAlone())
            (stage->transforms(kind) ? known.entered : known.passed) |= std::uint64_t{1} << i;
    }
    fKnownStages = {true, kind, known};
    return known;
}

// Every active child sees the document start, even after an earlier one
// turned it into an error (the later children get the start itself), and
// those still active afterwards form the chain of this document. The first
// error is answered; later ones, nobody else holds, go.
GCommand* GPeripheralComposite::startDocument(GCommand* command) {
    fDocumentStages.clear();
    fKnownStages = {};
    attachAddOns();
    GCommand* failure = nullptr;
    forEachChild([&](GPeripheral* child) {
        if (!child->isActive())
            return;
        GCommand* result = child->processOrKeep(command);
        if (!endsThePass(result)) {
            command = result;
        } else if (!failure) {
            failure = result;
        } else if (result->isA() == GErrorCommand::kClassNumber && failure->isA() != GErrorCommand::kClassNumber) {
            // A stage that cannot begin the document fails it, whatever an
            // earlier one answered in its place (a spooling filter keeps
            // the start and answers nothing).
            deleteIfUnheld(failure);
            failure = result;
        } else if (result != command) {
            deleteIfUnheld(result);
        }
        if (child->isActive())
            fDocumentStages.add(child);
    });
    return failure ? failure : command;
}

// ---- attribute sets and configuration ----

void GPeripheralComposite::setInitialAttributes(GState* attributes) {
    GPeripheral::setInitialAttributes(attributes);
    fOwnInitial.reset(initialAttributes());
}

void GPeripheralComposite::setWorkingAttributes(GState* attributes) {
    GPeripheral::setWorkingAttributes(attributes);
    fOwnWorking.reset(workingAttributes());
}

void GPeripheralComposite::setConfiguration(GConfiguration* configuration) {
    fOwnConfiguration.reset(configuration ? configuration : new GConfiguration(setting::stageConfiguration));
    configurationChanged(this);
}

GConfiguration* GPeripheralComposite::takeConfiguration() {
    auto* old = static_cast<GConfiguration*>(fOwnConfiguration.handOver());
    fOwnConfiguration.reset(new GConfiguration(setting::stageConfiguration));
    configurationChanged(this);
    return old;
}

void GPeripheralComposite::reset() {
    forEachChild([](GPeripheral* child) { child->reset(); });
    GPeripheral::setInitialAttributes(ownInitialAttributes());
    fOwnWorking.reset(ownInitialAttributes()->deepCopy());
    GPeripheral::reset();
}

void GPeripheralComposite::mergeConfigurations() {
    auto* merged = new GConfiguration(setting::stageConfiguration);
    merged->add(fOwnConfiguration.get());
    forEachChild([merged](GPeripheral* child) { merged->add(child->configuration()); });
    holdConfiguration(merged);
}

void GPeripheralComposite::configurationChanged(GPeripheral*) {
    mergeConfigurations();
    GPeripheral::configurationChanged(this);
}

int GPeripheralComposite::hasPageScale() const {
    int all = 1;
    forEachChild([&all](GPeripheral* child) { all &= child->hasPageScale() ? 1 : 0; });
    return all;
}

GScaleFactors GPeripheralComposite::pageScale(GState* documentState, GState* pageState, LONG pageNumber,
                                              LONG* answered) {
    GScaleFactors product;
    // Each stage is asked about the page as the stages before it leave it (a
    // fitted page reaches a booklet on its fitted paper); they change this
    // copy, never the page start's own state.
    const GCountedRef page(pageState ? pageState->deepCopy() : nullptr);
    // A stage that answers for the stages after it (a layout that asks its
    // own private stages) brings the product to (0, 0): nobody after it is
    // asked.
    bool answeredForTheRest = false;
    forEachChild([&](GPeripheral* child) {
        if (answeredForTheRest || !child->isActive())
            return;
        const GScaleFactors factors = child->pageScale(documentState, static_cast<GState*>(page.get()), pageNumber, answered);
        product.x *= factors.x;
        product.y *= factors.y;
        answeredForTheRest = product.x == 0.0F && product.y == 0.0F;
    });
    return product;
}

DWORD GPeripheralComposite::featureFlags() const {
    DWORD flags = 0;
    forEachChild([&flags](GPeripheral* child) {
        if (child->isActive())
            flags |= child->featureFlags();
    });
    return flags;
}

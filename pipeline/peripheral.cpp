#include "pipeline/peripheral.h"

#include "framework/services/output_channel.h"
#include "framework/services/provider_registry.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "graphics/state.h"
#include "pipeline/command.h"
#include "pipeline/command_composite_on_disk.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/peripheral_proxy.h"
#include "platform/toolsh/object_io.h"

#include <algorithm>

namespace {

constexpr LONG kPeripheralVersion = 1;
constexpr char kPointerListMark = ':';

template <class T>
T* restoreAs(RWvistream& in, GCountedRef& into) {
    T* object = rwReadObjectAs<T>(in);
    if (in.good() && !object)
        in.setBad();  // a stage always has its attribute sets
    into.reset(object);
    return object;
}

}  // namespace

GPeripheral::GPeripheral() : GPeripheral(0) {}

GPeripheral::GPeripheral(const DWORD& attributeId)
    : GAttribute(attributeId),
      fWorking(new GState(setting::stageAttributesState)),
      fInitial(new GState(setting::stageAttributesState)),
      fConfiguration(new GConfiguration(setting::stageConfiguration)) {}

GPeripheral::GPeripheral(const RWCString& name, GState* initial, GConfiguration* configuration,
                         const DWORD& attributeId, const LONG& addOnListId, LONG addOnKind, LONG addOnLoadMode)
    : GAttribute(attributeId),
      fName(name),
      fAddOnListId(addOnListId),
      fAddOnKind(addOnKind),
      fAddOnLoadMode(addOnLoadMode) {
    GPeripheral::setConfiguration(configuration ? configuration : new GConfiguration(setting::stageConfiguration));
    GPeripheral::setInitialAttributes(initial ? initial : new GState(setting::stageAttributesState));
    GPeripheral::setWorkingAttributes(new GState(setting::stageAttributesState));
    GPeripheral::reset();
    clearCache();
}

// A copy is held by nobody yet, so it starts with no parents of its own.
GPeripheral::GPeripheral(const GPeripheral& other)
    : GAttribute(other),
      GPeripheralHandlers(other),
      fName(other.fName),
      fAddOnListId(other.fAddOnListId),
      fAddOnKind(other.fAddOnKind),
      fAddOnLoadMode(other.fAddOnLoadMode),
      fWorking(other.fWorking),
      fInitial(other.fInitial),
      fConfiguration(other.fConfiguration),
      fActive(other.fActive) {}

// The target keeps its own parents: they hold it, not the source.
GPeripheral& GPeripheral::operator=(const GPeripheral& other) {
    if (this == &other)
        return *this;
    GAttribute::operator=(other);
    releaseOutputChannel();
    fName = other.fName;
    fJobState = other.fJobState;
    fAddOnListId = other.fAddOnListId;
    fAddOnKind = other.fAddOnKind;
    fAddOnLoadMode = other.fAddOnLoadMode;
    fWorking = other.fWorking;
    fInitial = other.fInitial;
    fConfiguration = other.fConfiguration;
    fActive = other.fActive;
    clearCache();
    return *this;
}

GPeripheral::~GPeripheral() {
    releaseOutputChannel();
}

// ---- persistence ----

std::uint32_t GPeripheral::binaryStoreSize() const {
    std::uint32_t size = GAttribute::binaryStoreSize() + 4 + rwStoreSize(fInitial.get()) +
                         rwStoreSize(fWorking.get()) + rwStoreSize(fConfiguration.get()) + 1 + 4;
    for (const GPeripheral* parent : fParents)
        size += rwReferenceStoreSize(parent);
    return size + fName.binaryStoreSize() + 12;
}

void GPeripheral::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kPeripheralVersion;
    rwWriteObject(out, fInitial.get());
    rwWriteObject(out, fWorking.get());
    rwWriteObject(out, fConfiguration.get());
    out << kPointerListMark << static_cast<LONG>(fParents.size());
    for (const GPeripheral* parent : fParents)
        rwWriteReference(out, parent);
    out << fName << fAddOnListId << fAddOnKind << fAddOnLoadMode;
}

void GPeripheral::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    LONG version = 0;
    in >> version;
    if (in.good() && version != kPeripheralVersion)
        in.setBad();
    GCountedRef initial, working, configuration;
    restoreAs<GState>(in, initial);
    restoreAs<GState>(in, working);
    restoreAs<GConfiguration>(in, configuration);
    char mark = 0;
    LONG count = 0;
    in >> mark >> count;
    if (in.good() && (mark != kPointerListMark || count < 0 || static_cast<std::uint64_t>(count) > in.bytesLeft()))
        in.setBad();
    // The stored parents are checked but not taken over: the composites that
    // hold the stage link themselves as they restore their children, so a
    // stream cannot name a stage that does not hold this one.
    for (LONG i = 0; i < count && in.good(); ++i) {
        RWCollectable* parent = rwReadReference(in);
        if (parent && !dynamic_cast<GPeripheral*>(parent))
            in.setBad();
    }
    RWCString name;
    LONG listId = 0, kind = 0, loadMode = 0;
    in >> name >> listId >> kind >> loadMode;
    if (in.bad())
        return;
    fInitial = std::move(initial);
    fWorking = std::move(working);
    fConfiguration = std::move(configuration);
    fName = name;
    fAddOnListId = listId;
    fAddOnKind = kind;
    fAddOnLoadMode = loadMode;
    fJobState = kIdle;
    clearCache();
}

bool GPeripheral::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    const auto& stage = static_cast<const GPeripheral&>(*other);
    return fName == stage.fName && fJobState == stage.fJobState && fAddOnListId == stage.fAddOnListId &&
           fAddOnKind == stage.fAddOnKind && fAddOnLoadMode == stage.fAddOnLoadMode && fActive == stage.fActive &&
           fParents == stage.fParents && !fInitial->differs(stage.fInitial.get()) &&
           !fWorking->differs(stage.fWorking.get()) && !fConfiguration->differs(stage.fConfiguration.get());
}

MPersistent* GPeripheral::deepCopy() const {
    auto* copied = static_cast<GPeripheral*>(copy());
    copied->fWorking.reset(fWorking->deepCopy());
    copied->fInitial.reset(fInitial->deepCopy());
    copied->fConfiguration.reset(fConfiguration->deepCopy());
    copied->clearCache();
    return copied;
}

WORD GPeripheral::dispatchTo(GPeripheralHandlers* peripheral) {
    GState* working = workingAttributes();
    if (!working)
        return 0;
    WORD status = 0;
    working->apply([&](const GCountedPtr& child) {
        if (GAttribute* attribute = asAttribute(child.get())) {
            if (const WORD answer = attribute->dispatchTo(peripheral))
                status = answer;
        }
    });
    setModified(0);
    return status;
}

// ---- the pipeline ----

// The stage holds the command only while it works on it: the caller keeps
// its claim, and owns whatever comes back.
GCommand* GPeripheral::process(GCommand* command) {
    if (!command || !isActive())
        return command;
    GCommand* const entered = command;
    entered->take();
    command->setModified(0);
    if (command->asComposite()) {
        command = processComposite(command);
    } else if (const RWClassID kind = command->isA();
               kind != GNoCommand::kClassNumber && kind != GErrorCommand::kClassNumber) {
        if (GAttributeComposite* bundle = command->peekAttributes()) {
            setAttribute(bundle);
            applyAttributes(bundle->objectId());
        }
        command = transform(command);
    }
    if (fOwnsOutputChannel)
        reclaimOutputChannel(entered);
    entered->release();
    return command;
}

bool GPeripheral::receives(GCommand* command) const {
    return receives(command->isA(), command->asComposite() != nullptr);
}

GCommand* GPeripheral::transform(GCommand* command) {
    if (const WORD status = command->dispatchTo(this))
        return new GErrorCommand(status, command, 0);
    return command;
}

// A child that fails fails the composite: the error goes on in its place,
// so that the failure reaches the end of the chain. An error the composite
// already held is answered as a new one, which the caller may delete.
GCommand* GPeripheral::processComposite(GCommand* composite) {
    auto children = composite->createIterator();
    while (isActive() && children->advance()) {
        auto* child = static_cast<GCommand*>(children->current());
        if (!receives(child))
            continue;
        GCommand* result = processOrKeep(child);
        if (result->isA() == GErrorCommand::kClassNumber) {
            if (result != child)
                return result;
            return new GErrorCommand(static_cast<GErrorCommand*>(child)->errorCode(), child, 0);
        }
        if (result != child || child->differs(result) || result->modified()) {
            result->setModified(0);
            children->replaceCurrent(result);
            composite->setModified(1);
        }
    }
    // A page that cannot be read back whole fails the job: printing what
    // was read would lose the rest of the page without a word.
    if (composite->isA() != GCommandCompositeOnDisk::kClassNumber)
        return composite;
    if (const WORD status = static_cast<GCommandCompositeOnDisk*>(composite)->failureStatus())
        return new GErrorCommand(status, composite, 0);
    return composite;
}

// The set flags only what the attribute brings anew; of a drawing bundle,
// only the parts that differ from the bundle the set held (graphics/state.h).
void GPeripheral::setAttribute(GAttribute* attribute) {
    if (attribute)
        setFor(attribute->objectId())->merge(attribute);
}

namespace {

// The drawing bundle sits whole inside the set, so its parts are marked: a
// part the next bundle shares would otherwise count as sent.
void markBundlePartsModified(const GAttributeComposite& set) {
    for (const GCountedPtr& child : set.children()) {
        if (child->isKindOf(GAttributeComposite::kClassNumber))
            static_cast<GAttributeComposite*>(child.get())->markAllModified();
    }
}

}  // namespace

// A changed transform re-sends the whole graphics state after it, since
// every attribute that depends on the transform must be sent again.
void GPeripheral::applyAttributes(DWORD attributeId) {
    constexpr RWClassID kTransformAttribute = 103;
    GAttributeComposite* set = setFor(attributeId);
    if (attributeId == setting::drawingState) {
        GAttribute* transform = asAttribute(set->findByClass(kTransformAttribute));
        if (transform && transform->modified()) {
            transform->dispatchTo(this);
            set->markAllModified();
            markBundlePartsModified(*set);
            transform->setModified(0);
        }
    }
    // Only what changed since the writer last took it goes to the writer.
    for (const GCountedPtr& child : set->children()) {
        GAttribute* attribute = asAttribute(child.get());
        if (attribute && attribute->modified())
            attribute->dispatchTo(this);
    }
}

// Only a drawing state already there is marked: a handler may call this
// while the working attributes are walked, which must not grow under it.
void GPeripheral::resendDrawingParts() {
    GAttributeComposite*& cached = cacheSlot(setting::drawingState);
    if (!cached)
        cached = directSubSet(setting::drawingState);
    if (cached)
        markBundlePartsModified(*cached);
}

GAttributeComposite*& GPeripheral::cacheSlot(DWORD attributeId) {
    if (attributeId == setting::drawingState)
        return fGraphicBundle;
    if (attributeId == setting::pageState)
        return fPageState;
    return fDocumentState;
}

// Only a direct child is taken: one deeper down, or a leaf with the id, is
// not the set the id names. `add` may keep an equal child in place of the
// new set and free the new one, so the set is looked up again after it.
GAttributeComposite* GPeripheral::attributesFor(DWORD attributeId) {
    if (attributeId != setting::drawingState && attributeId != setting::pageState &&
        attributeId != setting::documentState)
        return workingAttributes();
    GAttributeComposite*& cached = cacheSlot(attributeId);
    if (cached)
        return cached;
    cached = directSubSet(attributeId);
    if (!cached) {
        workingAttributes()->add(new GState(attributeId));
        cached = directSubSet(attributeId);
    }
    return cached;
}

GAttributeComposite* GPeripheral::directSubSet(DWORD attributeId) const {
    return static_cast<GAttributeComposite*>(workingAttributes()->detect([attributeId](const MPersistent* child) {
        return child->objectId() == attributeId && child->isKindOf(GAttributeComposite::kClassNumber);
    }));
}

void GPeripheral::clearCache() {
    fGraphicBundle = fPageState = fDocumentState = nullptr;
}

// ---- attribute sets ----

GState* GPeripheral::workingAttributes() const {
    return static_cast<GState*>(fWorking.get());
}

GState* GPeripheral::initialAttributes() const {
    return static_cast<GState*>(fInitial.get());
}

GConfiguration* GPeripheral::configuration() const {
    return static_cast<GConfiguration*>(fConfiguration.get());
}

void GPeripheral::setInitialAttributes(GState* attributes) {
    if (!attributes)
        attributes = new GState();
    attributes->setObjectId(setting::stageAttributesState);
    fInitial.reset(attributes);
}

void GPeripheral::setWorkingAttributes(GState* attributes) {
    if (!attributes)
        attributes = new GState();
    attributes->setObjectId(setting::stageAttributesState);
    fWorking.reset(attributes);
    clearCache();
}

void GPeripheral::setConfiguration(GConfiguration* configuration) {
    holdConfiguration(configuration);
    configurationChanged(this);
}

void GPeripheral::holdConfiguration(GConfiguration* configuration) {
    fConfiguration.reset(configuration ? configuration : new GConfiguration(setting::stageConfiguration));
}

GState* GPeripheral::takeInitialAttributes() {
    auto* old = static_cast<GState*>(fInitial.handOver());
    fInitial.reset(new GState(setting::stageAttributesState));
    return old;
}

GState* GPeripheral::takeWorkingAttributes() {
    auto* old = static_cast<GState*>(fWorking.handOver());
    fWorking.reset(new GState(setting::stageAttributesState));
    clearCache();
    return old;
}

GConfiguration* GPeripheral::takeConfiguration() {
    auto* old = static_cast<GConfiguration*>(fConfiguration.handOver());
    fConfiguration.reset(new GConfiguration(setting::stageConfiguration));
    configurationChanged(this);
    return old;
}

void GPeripheral::reset() {
    activate();
    fWorking.reset(initialAttributes()->deepCopy());
    clearCache();
    configurationChanged(this);
    releaseOutputChannel();
}

// ---- parents, scale, lifecycle ----

void GPeripheral::attachParent(GPeripheral* parent) {
    fParents.push_back(parent);
}

void GPeripheral::detachParent(GPeripheral* parent) {
    if (auto found = std::find(fParents.begin(), fParents.end(), parent); found != fParents.end())
        fParents.erase(found);
}

void GPeripheral::configurationChanged(GPeripheral*) {
    for (GPeripheral* parent : fParents)
        parent->configurationChanged(this);
}

GScaleFactors GPeripheral::pageScale(GState*, GState*, LONG, LONG*) {
    return {};
}

void GPeripheral::leaveDocument() {
    fJobState = kIdle;
    if (!fOwnsOutputChannel)
        fOutputChannel = nullptr;
}

// ---- add-ons ----

namespace {
constexpr LONG kNoAddOns = 2;
}  // namespace

// The add-ons go in front of the stored children, in the order of the list.
// They are put there one by one from the last, so the children never leave
// their slots: a child that somebody else also holds stays the very object.
void GPeripheral::attachAddOns() {
    if (fAddOnLoadMode == kNoAddOns)
        return;
    MPersistent* list = configuration()->findById(static_cast<DWORD>(fAddOnListId));
    if (!list)
        return;
    std::vector<GPeripheralProxy*> proxies;
    auto items = list->createIterator();
    while (items->advance()) {
        if (items->current()->isA() != GStringAttribute::kClassNumber)
            continue;
        std::u16string name;
        toWideString(static_cast<GStringAttribute*>(items->current())->value().str(), name);
        auto* proxy = new GPeripheralProxy(name, fAddOnKind, fAddOnLoadMode);
        if (proxy->canWork())
            proxies.push_back(proxy);
        else
            delete proxy;
    }
    for (auto proxy = proxies.rbegin(); proxy != proxies.rend(); ++proxy) {
        prepend(*proxy);
        deleteIfUnheld(*proxy);  // a stage without children takes none
    }
}

void GPeripheral::detachAddOns() {
    if (fAddOnLoadMode == kNoAddOns)
        return;
    while (MPersistent* proxy = removeByClass(GPeripheralProxy::kClassNumber))
        delete proxy;
}

WORD GPeripheral::handleDocumentStart(GDocumentStart*) {
    enterDocument();
    return 0;
}

WORD GPeripheral::handleDocumentEnd(GDocumentEnd*) {
    leaveDocument();
    return 0;
}

WORD GPeripheral::handlePageStart(GPageStart*) {
    enterPage();
    return 0;
}

WORD GPeripheral::handlePageEnd(GPageEnd*) {
    enterDocument();
    return 0;
}

WORD GPeripheral::handleJobAbort(GJobAbort*) {
    leaveDocument();
    return fOwnsOutputChannel && fOutputChannel ? fOutputChannel->abort() : 0;
}

void GPeripheral::setOutputChannel(GOutputChannel* channel, bool owns) {
    if (channel != fOutputChannel)
        releaseOutputChannel();
    fOutputChannel = channel;
    fOwnsOutputChannel = channel && owns;
}

WORD GPeripheral::bindOutputChannel(GDocumentStart* start) {
    constexpr WORD kChannelUnusable = 0x259;
    setOutputChannel(nullptr, false);
    if (GOutputChannel* given = start->outputChannel()) {
        setOutputChannel(given, false);
        return 0;
    }
    GOutputChannel* created =
        GProviderRegistry::instance().createChannel(start->renderDevice(), start->portName(), 0).release();
    setOutputChannel(created, true);
    if (!created || !created->isUsable())
        return kChannelUnusable;
    start->setOutputChannel(created);
    return created->open(start->documentName());
}

void GPeripheral::reclaimOutputChannel(GCommand* entered) {
    if (!fOwnsOutputChannel || entered->isA() != GDocumentStart::kClassNumber)
        return;
    auto* start = static_cast<GDocumentStart*>(entered);
    if (start->outputChannel() == fOutputChannel)
        start->setOutputChannel(nullptr);
}

void GPeripheral::releaseOutputChannel() {
    if (fOwnsOutputChannel)
        delete fOutputChannel;
    fOutputChannel = nullptr;
    fOwnsOutputChannel = false;
}

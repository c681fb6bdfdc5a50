// A stage of the page pipeline: every page filter, the PJL stage, the
// page-description writers and the printer stage are peripherals. A command
// enters through `process`: the stage merges the command's attribute bundle
// into its working attributes and sends every changed attribute to its own
// handlers, then lets the command call the one handler of its class
// (`transform` → the command's `dispatchTo`). A nonzero handler status turns
// the command into an error command that later stages pass untouched.
//
// A stage is itself an attribute, kept in the persisted configuration tree.
// Its attribute sets are counted and shared copy-on-write with copies of the
// stage. Parents and the output channel are borrowed, except a channel the
// stage created itself (owned, deleted by `reset` and the destructor).
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/settings/attribute.h"
#include "framework/settings/peripheral_handlers.h"
#include "framework/settings/setting_ids.h"
#include "graphics/geometry.h"
#include "platform/toolsh/cstring.h"

#include <vector>

class GAttributeComposite;
class GCommand;
class GConfiguration;
class GOutputChannel;
class GState;

class GPeripheral : public GAttribute, public GPeripheralHandlers {
    PD_ABSTRACT_CLASS(GPeripheral, GAttribute, 760)

public:
    enum JobState : LONG { kIdle = 0, kInDocument = 1, kInPage = 2 };

    GPeripheral();
    explicit GPeripheral(const DWORD& attributeId);
    /// Null attribute sets are replaced by empty ones; the working attributes
    /// start as a deep copy of the initial ones.
    GPeripheral(const RWCString& name, GState* initial, GConfiguration* configuration, const DWORD& attributeId,
                const LONG& addOnListId, LONG addOnKind, LONG addOnLoadMode);
    /// Shares the attribute sets; no channel, no parents, not in a job.
    GPeripheral(const GPeripheral& other);
    GPeripheral& operator=(const GPeripheral& other);
    ~GPeripheral() override;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    /// A copy with private deep copies of the three attribute sets.
    MPersistent* deepCopy() const override;
    /// Dispatched as an attribute, a stage sends its working attributes.
    WORD dispatchTo(GPeripheralHandlers* peripheral) override;

    /// Answers the command that leaves the stage; the caller owns what comes
    /// back (which may be a new object, such as an error command).
    virtual GCommand* process(GCommand* command);
    virtual void setInitialAttributes(GState* attributes);
    virtual void setWorkingAttributes(GState* attributes);
    virtual void setConfiguration(GConfiguration* configuration);
    /// Put an empty set in place and answer the old one, owned by the caller
    /// (a copy when somebody else still shares it).
    virtual GState* takeInitialAttributes();
    virtual GState* takeWorkingAttributes();
    virtual GConfiguration* takeConfiguration();
    virtual void reset();
    virtual void setName(const RWCString& name) { fName = name; }
    virtual GCommand* transform(GCommand* command);
    virtual GCommand* processComposite(GCommand* composite);
    virtual void setAttribute(GAttribute* attribute);
    virtual void applyAttributes(DWORD attributeId);
    virtual void attachParent(GPeripheral* parent);
    virtual void detachParent(GPeripheral* parent);
    virtual void configurationChanged(GPeripheral* stage);
    /// The set that attributes of `attributeId` merge into: for the bundle
    /// ids the direct child composite of the working attributes with that id
    /// (made when there is none, and cached), else the working attributes.
    virtual GAttributeComposite* attributesFor(DWORD attributeId);
    virtual void enterDocument() { fJobState = kInDocument; }
    virtual void enterPage() { fJobState = kInPage; }
    /// Back to idle; a borrowed channel is dropped, since its owner may delete
    /// it once the document is over.
    virtual void leaveDocument();
    virtual GState* workingAttributes() const;
    virtual GState* initialAttributes() const;
    GConfiguration* configuration() const override;
    virtual RWCString name() const { return fName; }
    virtual int isInDocument() const { return fJobState == kInDocument; }
    virtual int isInPage() const { return fJobState == kInPage; }
    virtual int hasPageScale() const { return 1; }
    virtual GScaleFactors pageScale(GState* documentState, GState* pageState, LONG pageNumber, LONG* answered);
    virtual DWORD featureFlags() const = 0;
    /// Whether a command of class `kind` may be changed, answered or used
    /// here: a chain hands any other past the stage without entering it, so
    /// a stage that answers false must leave such a command, its bundle and
    /// its own state as they were. Every kind unless the stage says less.
    virtual bool transforms(RWClassID) const { return true; }
    /// Whether `transforms` rests on the kind and on settings fixed for a
    /// document only, never on what the stage holds: a chain may then ask
    /// once per kind and document instead of once per command.
    virtual bool transformsByKindAlone() const { return false; }

    WORD handleDocumentStart(GDocumentStart*) override;
    WORD handleDocumentEnd(GDocumentEnd*) override;
    WORD handlePageStart(GPageStart*) override;
    WORD handlePageEnd(GPageEnd*) override;
    WORD handleJobAbort(GJobAbort*) override;

    /// What leaves this stage for `command`; a stage that answers null (an
    /// add-on library may) leaves the command as it came.
    GCommand* processOrKeep(GCommand* command) {
        GCommand* result = process(command);
        return result ? result : command;
    }
    /// Whether `command` has to enter the stage: a composite always does,
    /// since its parts may be of a kind the stage transforms.
    bool receives(GCommand* command) const;
    /// The same for a command of class `kind` that is a composite or not,
    /// for a caller that has asked the command once for many stages.
    bool receives(RWClassID kind, bool composite) const { return composite || transforms(kind); }
    bool isActive() const { return fActive != 0; }
    void activate() { fActive = 1; }
    void deactivate() { fActive = 0; }
    LONG jobState() const { return fJobState; }
    const std::vector<GPeripheral*>& parents() const { return fParents; }
    GOutputChannel* outputChannel() const { return fOutputChannel; }
    bool ownsOutputChannel() const { return fOwnsOutputChannel; }
    /// Binds a channel; an owned one is deleted when the stage lets it go.
    void setOutputChannel(GOutputChannel* channel, bool owns);
    /// At document start: one proxy per add-on library that the configuration
    /// lists under `addOnListId`, placed in front of the stage's children.
    void attachAddOns();
    /// At document end and job abort: the proxies are removed again.
    void detachAddOns();
    LONG addOnListId() const { return fAddOnListId; }
    LONG addOnKind() const { return fAddOnKind; }
    LONG addOnLoadMode() const { return fAddOnLoadMode; }

protected:
    /// Binds the document's channel: the one the command carries (borrowed),
    /// or a new one from the provider registry for the command's device and
    /// port (owned, opened with the document name, stored in the command).
    /// Answers 0x259 when a new channel cannot take bytes, else the status
    /// of its open.
    WORD bindOutputChannel(GDocumentStart* start);
    /// Once a document start has passed the stage, takes out of it the
    /// channel the stage created and stored there: the stage deletes that
    /// channel when the document ends, and the command may live on.
    void reclaimOutputChannel(GCommand* entered);
    /// Keeps `configuration` without telling anybody (the composites keep a
    /// merged view they rebuild themselves).
    void holdConfiguration(GConfiguration* configuration);
    void clearCache();
    /// Marks every part of the drawing bundles in the drawing state to be
    /// sent again with the next drawing: what the device holds of them may
    /// no longer be what was sent.
    void resendDrawingParts();

private:
    void releaseOutputChannel();
    GAttributeComposite*& cacheSlot(DWORD attributeId);
    /// `attributesFor`, with the drawing state that every drawing call
    /// merges into and applies taken from the cache.
    GAttributeComposite* setFor(DWORD attributeId) {
        return attributeId == setting::drawingState && fGraphicBundle ? fGraphicBundle : attributesFor(attributeId);
    }
    GAttributeComposite* directSubSet(DWORD attributeId) const;

    RWCString fName;
    GOutputChannel* fOutputChannel = nullptr;  // owned only when fOwnsOutputChannel
    bool fOwnsOutputChannel = false;
    std::vector<GPeripheral*> fParents;  // the composites holding this stage, borrowed
    // Sub-sets of the working attributes, borrowed from them.
    GAttributeComposite* fGraphicBundle = nullptr;
    GAttributeComposite* fPageState = nullptr;
    GAttributeComposite* fDocumentState = nullptr;
    LONG fJobState = kIdle;
    LONG fAddOnListId = 64;
    LONG fAddOnKind = 6;
    LONG fAddOnLoadMode = 2;
    GCountedRef fWorking;
    GCountedRef fInitial;
    GCountedRef fConfiguration;
    LONG fActive = 1;
};

// The root of every object that travels through the stage pipeline: job
// commands and graphics. A command carries an optional attribute bundle (the
// state it needs) and knows the one stage handler that renders it.
//
// A copy is a new command: object id 0, a new stamp, the same bundle shared,
// and the modified flag clear. The modified flag is set by whoever changes a
// command in place and cleared by each stage the command enters.
#pragma once

#include "framework/core/counted_ptr.h"
#include "framework/core/stored_version.h"
#include "framework/settings/attribute_composite.h"
#include "platform/toolsh/vstream.h"

class GCommand : public MPersistent {
    PD_ABSTRACT_CLASS(GCommand, MPersistent, 601)

public:
    GCommand() = default;
    explicit GCommand(const DWORD& objectId) : MPersistent(objectId) {}
    /// Shares `bundle` (null allowed) without checks.
    GCommand(GAttributeComposite* bundle, const DWORD& objectId);
    GCommand(const GCommand& other);

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    virtual int alwaysOne() const { return 1; }
    /// Replaces the bundle when the class accepts it; a refused one is
    /// deleted unless somebody else holds it.
    virtual void setAttributes(MPersistent* bundle);
    /// Shares the bundle without checks.
    virtual void assignAttributes(const GCountedRef& bundle);
    /// Forgets the bundle and hands it to the caller as an owned object (a
    /// copy when somebody else still holds it); null when there is none.
    virtual MPersistent* takeAttributes();
    virtual GCountedRef attributes() const { return fBundle; }
    /// Makes the command own everything it shares with its producer, before
    /// it is stored or spooled.
    virtual void makeSelfContained() {}
    virtual WORD dispatchTo(GPeripheralHandlers* stage) = 0;

    GAttributeComposite* peekAttributes() const { return static_cast<GAttributeComposite*>(fBundle.get()); }
    LONG modified() const { return fModified; }
    void setModified(LONG modified) { fModified = modified; }

protected:
    /// Whether the class keeps `bundle`; by default any attribute composite.
    virtual bool acceptsBundle(const MPersistent* bundle) const;
    /// The object id a kept bundle is given; 0 keeps the bundle's own.
    virtual DWORD bundleId() const { return 0; }
    /// The bundle a command of the class carries when given none, or null.
    virtual MPersistent* newDefaultBundle() const { return nullptr; }
    /// Keeps an accepted bundle, numbered as the class wants it.
    void adoptBundle(MPersistent* bundle);

private:
    GCountedRef fBundle;
    LONG fModified = 0;
};

// The name of an item as the user interface shows it. GDisplayString names
// a string resource (from the library named by module, or from the user
// interface's own resources when module is empty) and a text to show when
// the resource id is 0 or the lookup fails. GDisplayStringAttribute is the
// setting that carries one, embedded; no stage handles it, so dispatch
// answers 0 without calling a handler.
#pragma once

#include "framework/settings/attribute.h"
#include "platform/toolsh/cstring.h"

class GDisplayString : public MPersistent {
    PD_PERSISTENT_CLASS(GDisplayString, MPersistent, 786)

public:
    GDisplayString() = default;
    /// A null text or module is the empty string.
    GDisplayString(WORD resourceId, const RWCString& text, const RWCString& module)
        : fResourceId(resourceId), fText(text), fModule(module) {}
    GDisplayString(const GDisplayString& other) = default;
    GDisplayString& operator=(const GDisplayString& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    WORD resourceId() const { return fResourceId; }
    const RWCString& text() const { return fText; }
    const RWCString& module() const { return fModule; }
    void setResourceId(WORD resourceId) { fResourceId = resourceId; }
    void setText(const RWCString& text) { fText = text; }
    void setModule(const RWCString& module) { fModule = module; }

private:
    WORD fResourceId = 0;
    RWCString fText;
    RWCString fModule;
};

class GDisplayStringAttribute : public GAttribute {
    PD_PERSISTENT_CLASS(GDisplayStringAttribute, GAttribute, 787)

public:
    GDisplayStringAttribute() = default;
    GDisplayStringAttribute(const DWORD& attributeId, WORD resourceId, const RWCString& text,
                            const RWCString& module)
        : GAttribute(attributeId), fDisplayString(resourceId, text, module) {}
    GDisplayStringAttribute(WORD resourceId, const RWCString& text, const RWCString& module)
        : fDisplayString(resourceId, text, module) {}
    GDisplayStringAttribute(const GDisplayStringAttribute& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers*) override { return 0; }

    const GDisplayString& displayString() const { return fDisplayString; }
    /// Takes over resource id, text and module, and object id and stamp.
    void setDisplayString(const GDisplayString& displayString) { fDisplayString = displayString; }

private:
    void restoreDisplayString(RWvistream& in);

    GDisplayString fDisplayString;  // embedded: never held by anyone else
};

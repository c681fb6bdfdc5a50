// An entry of the selection tables that the job-control and page-description
// writers read: the text and the number chosen for a code.
#pragma once

#include "framework/core/persistent.h"
#include "platform/toolsh/cstring.h"

class GSelectionString : public MPersistent {
    PD_PERSISTENT_CLASS(GSelectionString, MPersistent, 1008)

public:
    GSelectionString() = default;
    GSelectionString(const RWCString& text, SHORT value, const DWORD& objectId)
        : MPersistent(objectId), fValue(value), fText(text) {}
    GSelectionString(const GSelectionString& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;

    const RWCString& string() const { return fText; }
    SHORT value() const { return fValue; }

private:
    SHORT fValue = 0;
    RWCString fText;
};

// An output bin of a paper-handling device: its id, capacity and fill level
// in sheets (-1 when the printer did not report them), how it stacks the
// sheets, and the name the user sees. No stage handles a bin: dispatch
// answers 1 without calling a handler.
#pragma once

#include "framework/settings/attribute.h"
#include "framework/settings/display_string.h"
#include "platform/toolsh/cstring.h"

class GBin : public GAttribute {
    PD_PERSISTENT_CLASS(GBin, GAttribute, 1009)

public:
    GBin() = default;
    GBin(const RWCString& name, SHORT binId, const DWORD& objectId);
    GBin(const RWCString& name, SHORT binId, LONG reserved1, LONG reserved2, LONG capacity, LONG level,
         LONG stackMode, LONG reserved3, const DWORD& objectId);
    /// Also builds the display name.
    GBin(WORD displayResourceId, const RWCString& name, SHORT binId, LONG reserved1, LONG reserved2,
         LONG capacity, LONG level, LONG stackMode, LONG reserved3, const RWCString& displayText,
         const RWCString& displayModule, const DWORD& objectId);
    GBin(const GBin& other) = default;
    GBin& operator=(const GBin& other) = default;

    /// Reads version 1 (no display name: the bin keeps its own) and 2.
    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers*) override { return 1; }

    const RWCString& name() const { return fFields.name; }
    SHORT binId() const { return fFields.binId; }
    LONG reserved1() const { return fFields.reserved1; }
    LONG reserved2() const { return fFields.reserved2; }
    /// Sheets, or -1.
    LONG capacity() const { return fFields.capacity; }
    /// Sheets, or -1.
    LONG level() const { return fFields.level; }
    /// 1 is one way of stacking the sheets; every other value is the other.
    LONG stackMode() const { return fFields.stackMode; }
    LONG reserved3() const { return fFields.reserved3; }
    const GDisplayString& displayName() const { return fDisplayName; }

    void setName(const RWCString& name) { fFields.name = name; }
    void setBinId(SHORT binId) { fFields.binId = binId; }
    void setReserved1(LONG value) { fFields.reserved1 = value; }
    void setReserved2(LONG value) { fFields.reserved2 = value; }
    void setCapacity(LONG capacity) { fFields.capacity = capacity; }
    void setStackMode(LONG stackMode) { fFields.stackMode = stackMode; }
    void setReserved3(LONG value) { fFields.reserved3 = value; }
    void setDisplayName(const GDisplayString& displayName) { fDisplayName = displayName; }
    /// Sets the level in sheets or in percent of the capacity; answers 0 and
    /// changes nothing when the value is refused (see sheetLevel).
    BOOL setLevel(LONG value, BOOL isPercent);

private:
    struct Fields {
        RWCString name;
        SHORT binId = 0;
        LONG reserved1 = 0;
        LONG reserved2 = 0;
        LONG capacity = -1;
        LONG level = -1;
        LONG stackMode = 0;
        LONG reserved3 = 0;

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    Fields fFields;
    GDisplayString fDisplayName;  // embedded: never held by anyone else
};

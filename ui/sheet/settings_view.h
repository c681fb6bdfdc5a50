// The one path through which the pages, their controls and the option
// conflict rules of a property sheet read and write settings: a collection
// searched by attribute id (depth first, the collection itself never
// matches) and the sheet's context, which hears of every write before it
// happens so that it can track, undo and propagate it.
//
// A view is a small value made by the context for one call and copied
// freely; it owns nothing and keeps raw pointers into the settings tree, so
// it is never kept across a write or a `replaceSettings`. Views over the
// device description and the defaults are read-only: every write on them
// answers 0 and leaves the tree as it was. A null collection reads as an
// empty one.
//
// A "value" is the 16-bit value of a GValueAttribute: an attribute of another
// class with the same id (a 32-bit value, a range) counts as absent for the
// value operations. Lookups answer borrowed pointers; `copyOf` and `mediaFor`
// answer objects the caller owns.
#pragma once

#include "platform/win32/windows_types.h"

#include <memory>
#include <string>

class GAttributeComposite;
class GEnumAttribute;
class GMedia;
class GRangeAttribute;
class GStringAttribute;
class GUIContext;
class GValueAttribute;
class MPersistent;

class GSettingsView {
public:
    GSettingsView(MPersistent* collection, GUIContext* context, bool readOnly)
        : fCollection(collection), fContext(context), fReadOnly(readOnly) {}

    MPersistent* collection() const { return fCollection; }
    GUIContext* context() const { return fContext; }
    bool readOnly() const { return fReadOnly; }

    // ---- lookups ----
    /// 1 when any attribute with the id is found, whatever its class.
    int exists(const DWORD& id) const;
    GValueAttribute* findValue(const DWORD& id) const;
    GRangeAttribute* findRange(const DWORD& id) const;
    GStringAttribute* findString(const DWORD& id) const;
    GEnumAttribute* findEnum(const DWORD& id) const;
    /// The attribute with the id when its class number is `classNumber`.
    MPersistent* findOfClass(const DWORD& id, SHORT classNumber) const;
    int hasClass(const DWORD& id, SHORT classNumber) const;
    /// The descendant with the id when it is an attribute composite or an
    /// enumeration.
    GAttributeComposite* findComposite(const DWORD& id) const;
    /// Narrows the view to `findComposite` (id) and answers 1; answers 0 and
    /// leaves the view as it was when there is no such composite.
    int selectComposite(const DWORD& id);
    /// The value sign-extended into `*out` and 1; else 0 in `*out` (whatever
    /// the caller preset there) and 0.
    int getValue(const DWORD& id, int* out) const;
    /// The text of the string attribute and 1; else the empty string and 0.
    int getString(const DWORD& id, std::u16string& out) const;
    int getString(const DWORD& id, std::string& out) const;
    /// A field of the range attribute and 1; else 0 in `*out` and 0.
    int rangeMaximum(const DWORD& id, SHORT* out) const;
    int rangeMinimum(const DWORD& id, SHORT* out) const;
    int rangeStep(const DWORD& id, SHORT* out) const;
    int rangeValue(const DWORD& id, SHORT* out) const;
    /// A deep copy of the attribute with the id, any class, or null.
    std::unique_ptr<MPersistent> copyOf(const DWORD& id) const;
    /// The list of user-defined paper sizes (276), an attribute composite or
    /// an enumeration, or null.
    GAttributeComposite* paperList() const;
    /// Attribute 375 of any class (in the device description: the ids a
    /// Quick Set captures), or null.
    MPersistent* quicksetItemList() const;
    /// 1 when the context holds a change record for the id.
    int changed(const DWORD& id) const;
    /// A copy of the medium for a paper code: a user-defined size (codes
    /// 0x4000 to 17383) through the context, falling back to Letter (1) in
    /// the media pool 189; any other code from the pool. Null when there is
    /// none.
    std::unique_ptr<GMedia> mediaFor(SHORT paperId, SHORT orientation, SHORT xResolution, SHORT yResolution) const;
    std::unique_ptr<GMedia> mediaFor(SHORT paperId, SHORT orientation, SHORT resolution) const;

    // ---- writes: 0 on a read-only view ----
    /// Records the old value with the context and replaces the attribute by
    /// one holding `value`; an equal value records nothing. On the UI-private
    /// collection a missing item is created unrecorded; elsewhere a missing
    /// value answers 0.
    int setValue(const DWORD& id, SHORT value);
    /// Adds a new value attribute when the id is absent; answers 1 either way.
    int addValue(SHORT value, const DWORD& id);
    /// Records the old text and replaces the string attribute when the text
    /// differs (exactly, case included); 0 when there is no string attribute.
    int setString(const DWORD& id, const std::u16string& text);
    int setString(const DWORD& id, const std::string& text);
    /// Puts a deep copy of `attribute` in place of the attribute with the id,
    /// unrecorded: for writes that must not be undone. 0 when nothing was
    /// replaced.
    int replace(const DWORD& id, const MPersistent& attribute);

private:
    /// Whether the view's collection is the UI-private collection.
    bool isPrivate() const;
    int rangeField(const DWORD& id, SHORT* out, SHORT (GRangeAttribute::*field)() const) const;
    /// Whether writes may change the collection: never on a read-only view
    /// or without a collection.
    bool writable() const { return !fReadOnly && fCollection; }

    MPersistent* fCollection;  // borrowed from the settings tree
    GUIContext* fContext;      // borrowed: the sheet's context
    bool fReadOnly;
};

// Which paper form and which media type the user assigned to each tray: a
// list of (tray, form, media type) triples with at most one per tray.
// Reassigning a tray moves its triple to the end. Questions by form or by
// media type take the first triple in order; anything not found answers
// the default form id 0 (no form) or the default media type 11913
// ("Unspecified"). Neither class is handled by a stage: dispatch answers 1
// without calling a handler.
#pragma once

#include "framework/settings/attribute_composite.h"
#include "framework/settings/value_attribute.h"

#include <vector>

class GFormToTrayAssociation : public GAttribute {
    PD_PERSISTENT_CLASS(GFormToTrayAssociation, GAttribute, 1013)

public:
    GFormToTrayAssociation() = default;
    GFormToTrayAssociation(SHORT trayId, SHORT formId, SHORT mediaTypeId)
        : fFormId(formId, 0), fTrayId(trayId, 0), fMediaTypeId(mediaTypeId, 0) {}
    GFormToTrayAssociation(const GFormToTrayAssociation& other) = default;

    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers*) override { return 1; }

    SHORT trayId() const { return fTrayId.value(); }
    SHORT formId() const { return fFormId.value(); }
    SHORT mediaTypeId() const { return fMediaTypeId.value(); }

private:
    // Embedded, in their stored order; never held by anyone else.
    GValueAttribute fFormId;
    GValueAttribute fTrayId;
    GValueAttribute fMediaTypeId;
};

class GFormToTrayDatabase : public GAttribute {
    PD_PERSISTENT_CLASS(GFormToTrayDatabase, GAttribute, 1012)

public:
    static constexpr SHORT kDefaultMediaType = 11913;
    static constexpr SHORT kDefaultFormId = 0;

    GFormToTrayDatabase() = default;
    explicit GFormToTrayDatabase(const DWORD& attributeId) : GAttribute(attributeId) {}
    GFormToTrayDatabase(const GFormToTrayDatabase& other) = default;

    /// Refuses stored entries that are not associations, and a tray listed
    /// twice.
    PD_STORED_FIELDS
    bool equalContents(const MPersistent* other) const override;
    WORD dispatchTo(GPeripheralHandlers*) override { return 1; }

    /// Replaces the tray's triple by a new one at the end.
    void assign(SHORT trayId, SHORT formId, SHORT mediaTypeId);
    /// Assigns the default form and media type.
    void resetTray(SHORT trayId) { assign(trayId, kDefaultFormId, kDefaultMediaType); }
    void removeAssociation(SHORT trayId);
    /// Removes every triple.
    void clear() override;

    // By tray.
    const GFormToTrayAssociation* associationForTray(SHORT trayId) const;
    bool hasTray(SHORT trayId) const { return associationForTray(trayId) != nullptr; }
    SHORT formIdForTray(SHORT trayId) const;
    SHORT mediaTypeForTray(SHORT trayId) const;

    // By value: the first triple in order.
    const GFormToTrayAssociation* associationForForm(SHORT formId) const;
    const GFormToTrayAssociation* associationForMediaType(SHORT mediaTypeId) const;
    SHORT mediaTypeForForm(SHORT formId) const;
    SHORT formIdForMediaType(SHORT mediaTypeId) const;
    bool isFormAssigned(SHORT formId) const { return associationForForm(formId) != nullptr; }
    bool isMediaTypeAssigned(SHORT mediaTypeId) const { return associationForMediaType(mediaTypeId) != nullptr; }
    /// One triple carries both.
    bool hasFormAndType(SHORT formId, SHORT mediaTypeId) const;

    /// The first value that is not the default, else the default.
    SHORT firstAssignedFormId() const;
    SHORT firstAssignedMediaType() const;
    /// Some triple carries a form or a media type other than the default.
    bool hasAssignments() const;
    /// Appends every triple's tray id, in order.
    void collectTrayIds(std::vector<SHORT>& trayIds) const;

    SHORT defaultMediaType() const { return kDefaultMediaType; }
    SHORT defaultFormId() const { return kDefaultFormId; }
    const GAttributeComposite& associations() const { return fAssociations; }

private:
    using Predicate = bool (*)(const GFormToTrayAssociation&, SHORT);
    /// The first triple for which `predicate` holds with `value`, or null.
    const GFormToTrayAssociation* first(Predicate predicate, SHORT value) const;
    bool wellFormed() const;

    GAttributeComposite fAssociations;  // embedded: never held by anyone else
};

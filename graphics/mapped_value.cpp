/*
 * Translates a choice into a printer value or text through association lists kept in a
 * configuration. One search yields the entry or null, and its callers test the entry's class, so a
 * missing table, a missing entry and an entry of the wrong kind end alike. The functions for
 * single choices differ only in the table id they pass.
 */
#include "graphics/mapped_value.h"

#include "framework/core/counted_ptr.h"
#include "framework/core/persistent.h"
#include "framework/settings/association.h"
#include "framework/settings/selection_string.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"

namespace {

// The entry of table `tableId` whose key is a value attribute of `value`.
MPersistent* findMapped(const int& tableId, const GCountedRef& holder, int value) {
    if (!holder)
        return nullptr;
    MPersistent* found = holder->findById(static_cast<DWORD>(tableId));
    // The id alone does not tell the class of what was found, so the cast needs this test.
    if (!found || !found->isKindOf(MAssociationList::kClassNumber))
        return nullptr;
    // The value is cut to 16 bits: 65537 looks up the entry for 1.
    const GValueAttribute key(static_cast<SHORT>(value), 0);
    return static_cast<MAssociationList*>(found)->findValue(&key);
}

}  // namespace

SHORT lookupMappedValue(const int& tableId, const GCountedRef& holder, int value) {
    MPersistent* mapped = findMapped(tableId, holder, value);
    // A stored 0 and a miss give the same answer, so a caller cannot tell them apart.
    if (!mapped || !mapped->isKindOf(GValueAttribute::kClassNumber))
        return 0;
    return static_cast<GValueAttribute*>(mapped)->value();
}

void lookupMappedString(std::string& out, const int& tableId, const GCountedRef& holder, int value) {
    MPersistent* mapped = findMapped(tableId, holder, value);
    // A dynamic_cast of null gives null, so a miss falls through to the clear and no earlier text
    // stays in `out`.
    if (auto* text = dynamic_cast<GStringAttribute*>(mapped))
        out.assign(text->value().data(), text->value().length());
    else if (auto* selection = dynamic_cast<GSelectionString*>(mapped))
        out.assign(selection->string().data(), selection->string().length());
    else
        out.clear();
}

SHORT mapHalftoneValue(const GCountedRef& holder, int value) {
    return lookupMappedValue(setting::halftoneChoiceMap, holder, value);
}

SHORT mapColorMapValue(const GCountedRef& holder, int value) {
    return lookupMappedValue(setting::colorMapChoiceMap, holder, value);
}

SHORT mapNeutralGraysValue(const GCountedRef& holder, int value) {
    return lookupMappedValue(setting::neutralGreysChoiceMap, holder, value);
}

SHORT mapEdgeControlValue(const GCountedRef& holder, int value) {
    return lookupMappedValue(setting::edgeControlChoiceMap, holder, value);
}

SHORT mapSRGBColorValue(const GCountedRef& holder, int value) {
    return lookupMappedValue(setting::srgbColorChoiceMap, holder, value);
}

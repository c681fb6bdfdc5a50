#include "graphics/mapped_value.h"

#include "framework/core/counted_ptr.h"
#include "framework/core/persistent.h"
#include "framework/settings/association.h"
#include "framework/settings/value_attribute.h"

SHORT lookupMappedValue(const int& tableId, const GCountedRef& holder, int value) {
    if (!holder)
        return 0;
    MPersistent* found = holder->findById(static_cast<DWORD>(tableId));
    if (!found || !found->isKindOf(MAssociationList::kClassNumber))
        return 0;
    const GValueAttribute key(static_cast<SHORT>(value), 0);
    MPersistent* mapped = static_cast<MAssociationList*>(found)->findValue(&key);
    if (!mapped || !mapped->isKindOf(GValueAttribute::kClassNumber))
        return 0;
    return static_cast<GValueAttribute*>(mapped)->value();
}

SHORT mapHalftoneValue(const GCountedRef& holder, int value) {
    return lookupMappedValue(kHalftoneTableId, holder, value);
}

SHORT mapColorMapValue(const GCountedRef& holder, int value) {
    return lookupMappedValue(kColorMapTableId, holder, value);
}

SHORT mapNeutralGraysValue(const GCountedRef& holder, int value) {
    return lookupMappedValue(kNeutralGraysTableId, holder, value);
}

SHORT mapEdgeControlValue(const GCountedRef& holder, int value) {
    return lookupMappedValue(kEdgeControlTableId, holder, value);
}

SHORT mapSRGBColorValue(const GCountedRef& holder, int value) {
    return lookupMappedValue(kSRGBColorTableId, holder, value);
}

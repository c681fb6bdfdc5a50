/*
 * Answers one entry or the whole table of a colour translation.
 */
#include "platform/gdi/translate_objects.h"

#include "platform/gdi/palettes.h"

ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
    if (!pxlo)
        return 0;
    // Only a non-indexed source without XO_TABLE passes its colour through.
    if (pxlo->iSrcType != PAL_INDEXED && !(pxlo->flXlate & XO_TABLE))
        return iColor;
    return pxlo->pulXlate && iColor < pxlo->cEntries ? pxlo->pulXlate[iColor] : 0;
}

ULONG* XLATEOBJ_piVector(XLATEOBJ* pxlo) {
    return pxlo ? pxlo->pulXlate : nullptr;
}

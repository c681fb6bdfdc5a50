#include "platform/win32k/floatobj.h"

#include "platform/gdi/font_objects.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

float valueOf(const FLOATOBJ* pf) {
    return std::bit_cast<float>(pf->ul1);
}

void store(FLOATOBJ* pf, float value) {
    pf->ul1 = std::bit_cast<ULONG>(value);
    pf->ul2 = 0;
}

}  // namespace

extern "C" {

void FLOATOBJ_SetLong(FLOATOBJ* pf, LONG l) {
    store(pf, static_cast<float>(l));
}

void FLOATOBJ_SetFloat(FLOATOBJ* pf, FLOATL f) {
    store(pf, f);
}

LONG FLOATOBJ_GetLong(FLOATOBJ* pf) {
    const float value = valueOf(pf);
    if (std::isnan(value))
        return 0;
    // 2^31 is the first float past LONG's top; the bottom, -2^31, is exact.
    if (value >= 2147483648.0f)
        return std::numeric_limits<LONG>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(value);
}

FLOATL FLOATOBJ_GetFloat(FLOATOBJ* pf) {
    return valueOf(pf);
}

void FLOATOBJ_Add(FLOATOBJ* pf, FLOATOBJ* pf1) {
    store(pf, valueOf(pf) + valueOf(pf1));
}

void FLOATOBJ_Sub(FLOATOBJ* pf, FLOATOBJ* pf1) {
    store(pf, valueOf(pf) - valueOf(pf1));
}

void FLOATOBJ_Mul(FLOATOBJ* pf, FLOATOBJ* pf1) {
    store(pf, valueOf(pf) * valueOf(pf1));
}

void FLOATOBJ_Div(FLOATOBJ* pf, FLOATOBJ* pf1) {
    store(pf, valueOf(pf) / valueOf(pf1));
}

void FLOATOBJ_AddLong(FLOATOBJ* pf, LONG l) {
    store(pf, valueOf(pf) + static_cast<float>(l));
}

void FLOATOBJ_MulLong(FLOATOBJ* pf, LONG l) {
    store(pf, valueOf(pf) * static_cast<float>(l));
}

void FLOATOBJ_DivLong(FLOATOBJ* pf, LONG l) {
    store(pf, valueOf(pf) / static_cast<float>(l));
}

void FLOATOBJ_Neg(FLOATOBJ* pf) {
    store(pf, -valueOf(pf));
}

BOOL FLOATOBJ_Equal(FLOATOBJ* pf, FLOATOBJ* pf1) {
    return valueOf(pf) == valueOf(pf1) ? TRUE : FALSE;
}

BOOL FLOATOBJ_EqualLong(FLOATOBJ* pf, LONG l) {
    return valueOf(pf) == static_cast<float>(l) ? TRUE : FALSE;
}

BOOL FLOATOBJ_GreaterThan(FLOATOBJ* pf, FLOATOBJ* pf1) {
    return valueOf(pf) > valueOf(pf1) ? TRUE : FALSE;
}

BOOL FLOATOBJ_LessThan(FLOATOBJ* pf, FLOATOBJ* pf1) {
    return valueOf(pf) < valueOf(pf1) ? TRUE : FALSE;
}

ULONG XFORMOBJ_iGetFloatObjXform(XFORMOBJ* pxo, FLOATOBJ_XFORM* pfxo) {
    XFORML matrix{};
    const ULONG kind = XFORMOBJ_iGetXform(pxo, &matrix);
    if (pfxo) {
        store(&pfxo->eM11, matrix.eM11);
        store(&pfxo->eM12, matrix.eM12);
        store(&pfxo->eM21, matrix.eM21);
        store(&pfxo->eM22, matrix.eM22);
        store(&pfxo->eDx, matrix.eDx);
        store(&pfxo->eDy, matrix.eDy);
    }
    return kind;
}

}  // extern "C"

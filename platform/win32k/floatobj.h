// The engine's floating-point objects: a number that kernel-mode code holds
// and combines only through these calls. This engine keeps one IEEE
// single-precision value in the first word and computes in single precision,
// so a result equals the float expression rounded once.
#pragma once

#include "platform/gdi/ddi_types.h"

struct XFORMOBJ;

/// Opaque to the driver: two words, as on the engine it stands in for.
struct FLOATOBJ {
    ULONG ul1;
    ULONG ul2;
};

struct FLOATOBJ_XFORM {
    FLOATOBJ eM11;
    FLOATOBJ eM12;
    FLOATOBJ eM21;
    FLOATOBJ eM22;
    FLOATOBJ eDx;
    FLOATOBJ eDy;
};

extern "C" {

void FLOATOBJ_SetLong(FLOATOBJ* pf, LONG l);
void FLOATOBJ_SetFloat(FLOATOBJ* pf, FLOATL f);
/// The value truncated towards zero; values past the LONG range give its
/// nearest end, and a value that is not a number gives 0.
LONG FLOATOBJ_GetLong(FLOATOBJ* pf);
FLOATL FLOATOBJ_GetFloat(FLOATOBJ* pf);

/// `*pf = *pf op *pf1`.
void FLOATOBJ_Add(FLOATOBJ* pf, FLOATOBJ* pf1);
void FLOATOBJ_Sub(FLOATOBJ* pf, FLOATOBJ* pf1);
void FLOATOBJ_Mul(FLOATOBJ* pf, FLOATOBJ* pf1);
void FLOATOBJ_Div(FLOATOBJ* pf, FLOATOBJ* pf1);
void FLOATOBJ_AddLong(FLOATOBJ* pf, LONG l);
void FLOATOBJ_MulLong(FLOATOBJ* pf, LONG l);
void FLOATOBJ_DivLong(FLOATOBJ* pf, LONG l);
void FLOATOBJ_Neg(FLOATOBJ* pf);

/// Numeric comparisons: nothing compares equal to, below or above a value
/// that is not a number.
BOOL FLOATOBJ_Equal(FLOATOBJ* pf, FLOATOBJ* pf1);
BOOL FLOATOBJ_EqualLong(FLOATOBJ* pf, LONG l);
BOOL FLOATOBJ_GreaterThan(FLOATOBJ* pf, FLOATOBJ* pf1);
BOOL FLOATOBJ_LessThan(FLOATOBJ* pf, FLOATOBJ* pf1);

/// A font transform's matrix and offsets as floating-point objects; answers
/// what XFORMOBJ_iGetXform answers.
ULONG XFORMOBJ_iGetFloatObjXform(XFORMOBJ* pxo, FLOATOBJ_XFORM* pfxo);

}  // extern "C"

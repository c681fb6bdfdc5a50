/*
 * Pairs each engine index with the driver function that serves it and hands the array out as a
 * bare pointer. The pointer carries no length, so whoever passes it on must pass kDdiTableCount
 * with it, as the driver enable does.
 */
#include "winnt/ddi/ddi_table.h"

#include "winnt/ddi/ddi_functions.h"

#include <array>

namespace {

/// An entry whose function must have exactly the type the engine will cast
/// it back to.
template <class Function>
DRVFN entry(ULONG index, Function function) {
    // Each use names Function explicitly, so nothing is deduced and a function of another
    // signature does not compile. Past this cast the compiler could no longer tell.
    return {index, reinterpret_cast<PFN>(function)};
}

// The initialisers must number kDdiTableCount: 28, or 26 under PD_KERNEL, where two drop out. One
// too many fails to compile, but one too few compiles and leaves a zeroed entry, index 0 with a
// null function, still inside the count the engine is given.
std::array<DRVFN, kDdiTableCount> gTable{{
    entry<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV, &DrvEnablePDEV),
    entry<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV, &DrvResetPDEV),
    entry<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV, &DrvCompletePDEV),
    entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV, &DrvDisablePDEV),
    entry<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface, &DrvEnableSurface),
    entry<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface, &DrvDisableSurface),
    entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc, &DrvStartDoc),
    entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc, &DrvEndDoc),
    entry<PFN_DrvStartPage>(INDEX_DrvStartPage, &DrvStartPage),
    entry<PFN_DrvSendPage>(INDEX_DrvSendPage, &DrvSendPage),
    entry<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush, &DrvRealizeBrush),
    entry<PFN_DrvStrokePath>(INDEX_DrvStrokePath, &DrvStrokePath),
    entry<PFN_DrvFillPath>(INDEX_DrvFillPath, &DrvFillPath),
    entry<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath, &DrvStrokeAndFillPath),
    entry<PFN_DrvPaint>(INDEX_DrvPaint, &DrvPaint),
    entry<PFN_DrvBitBlt>(INDEX_DrvBitBlt, &DrvBitBlt),
    entry<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt, &DrvStretchBlt),
    entry<PFN_DrvCopyBits>(INDEX_DrvCopyBits, &DrvCopyBits),
#ifndef PD_KERNEL
    entry<PFN_DrvStretchBltROP>(INDEX_DrvStretchBltROP, &DrvStretchBltROP),
#endif
    entry<PFN_DrvTextOut>(INDEX_DrvTextOut, &DrvTextOut),
    entry<PFN_DrvDestroyFont>(INDEX_DrvDestroyFont, &DrvDestroyFont),
    entry<PFN_DrvFontManagement>(INDEX_DrvFontManagement, &DrvFontManagement),
    entry<PFN_DrvEscape>(INDEX_DrvEscape, &DrvEscape),
    entry<PFN_DrvDrawEscape>(INDEX_DrvDrawEscape, &DrvDrawEscape),
    entry<PFN_DrvStartBanding>(INDEX_DrvStartBanding, &DrvStartBanding),
    entry<PFN_DrvNextBand>(INDEX_DrvNextBand, &DrvNextBand),
    entry<PFN_DrvDitherColor>(INDEX_DrvDitherColor, &DrvDitherColor),
#ifndef PD_KERNEL
    entry<PFN_DrvQueryPerBandInfo>(INDEX_DrvQueryPerBandInfo, &DrvQueryPerBandInfo),
#endif
}};

}  // namespace

// Points into static storage: the same array at every call, and nothing for the caller to free.
DRVFN* ddiTable() {
    return gTable.data();
}

/*
 * Maps source pixels to destination pixels or to 0x00RRGGBB colours. `toDestination` masks the
 * value when the translation yields pixels, and goes through `toColour` and `colourToPixel` when
 * it yields colours. The constructor stores a trivial translation as null, so the other methods
 * need only test `fXlate`.
 */
#include "platform/gdi/colour_translation.h"

#include "platform/gdi/palettes.h"
#include "platform/gdi/translate_objects.h"

namespace {

ULONG maskOf(ULONG depth) {
    // Depth 32 must not reach the shift, which would be undefined for a 32-bit value.
    return depth >= 24 ? 0xFFFFFFu : (1u << depth) - 1;
}

ULONG swapRedBlue(ULONG colour) {
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

/// The colour a pixel of `depth` bits stands for on its own.
ULONG colourOfPixel(ULONG value, ULONG depth) {
    switch (depth) {
    case 1: return value & 1 ? 0xFFFFFF : 0;
    // Multiplying copies the digit into all six places: 0xA becomes 0xAAAAAA.
    case 4: return (value & 0xF) * 0x111111;
    case 8: return (value & 0xFF) * 0x010101;
    case 16: {
        const ULONG r = (value >> 10 & 0x1F) * 255 / 31, g = (value >> 5 & 0x1F) * 255 / 31,
                    b = (value & 0x1F) * 255 / 31;
        return r << 16 | g << 8 | b;
    }
    default: return value & 0xFFFFFF;
    }
}

}  // namespace

ULONG luminanceOf(ULONG rgb) {
    const ULONG r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    // The weights add up to 100 and the 50 rounds to nearest, so white gives exactly 255.
    return (r * 30 + g * 59 + b * 11 + 50) / 100;
}

ColourTranslation::ColourTranslation(XLATEOBJ* pxlo, ULONG sourceDepth, ULONG destinationDepth)
    : fXlate(pxlo && !(pxlo->flXlate & XO_TRIVIAL) ? pxlo : nullptr),
      fSourceDepth(sourceDepth),
      fDestinationDepth(destinationDepth) {}

bool ColourTranslation::answersColours() const {
    return fXlate && (fXlate->iDstType == PAL_RGB || fXlate->iDstType == PAL_BGR);
}

// A translation that names a table without giving one passes colours on.
ULONG ColourTranslation::lookUp(ULONG source) const {
    // Reads `fXlate` unchecked; callers must have ruled out null.
    if (fXlate->pulXlate && (fXlate->iSrcType == PAL_INDEXED || (fXlate->flXlate & XO_TABLE)))
        return XLATEOBJ_iXlate(fXlate, source);
    return source;
}

ULONG ColourTranslation::toDestination(ULONG source) const {
    if (!fXlate)
        return source & maskOf(fDestinationDepth);
    if (answersColours())
        return colourToDestination(toColour(source));
    return lookUp(source) & maskOf(fDestinationDepth);
}

ULONG ColourTranslation::toColour(ULONG source) const {
    if (answersColours()) {
        const ULONG value = lookUp(source) & 0xFFFFFF;
        // PAL_RGB keeps red in the low byte, so 0x0000FF has to become 0xFF0000; PAL_BGR already
        // has the wanted order.
        return fXlate->iDstType == PAL_RGB ? swapRedBlue(value) : value;
    }
    // The looked-up value is now a destination pixel, so it is read at the destination's depth,
    // not the source's.
    if (fXlate)
        return colourOfPixel(lookUp(source), fDestinationDepth);
    return colourOfPixel(source, fSourceDepth);
}

ULONG colourToPixel(ULONG rgb, ULONG depth) {
    const ULONG grey = luminanceOf(rgb);
    switch (depth) {
    case 1: return grey >= 128 ? 1 : 0;
    case 4: return grey >> 4;
    case 8: return grey;
    // Keeps the top five bits of each channel, so 0xFF0000 becomes 0x7C00.
    case 16: return (rgb >> 19 & 0x1F) << 10 | (rgb >> 11 & 0x1F) << 5 | (rgb >> 3 & 0x1F);
    default: return rgb & 0xFFFFFF;
    }
}

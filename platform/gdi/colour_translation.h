// How a source pixel becomes a destination pixel in the engine's blits.
// Without a translation, or with a trivial one, the value passes as it is
// (source and destination share a format). A table translates an indexed
// source; a translation whose destination type is PAL_RGB or PAL_BGR
// answers colours, which reach a 1-, 4- or 8-bit destination as the grey of
// their luminance (the engine's bitmaps below 16 bits hold grey ramps:
// 0 black, the largest index white) and a 24- or 32-bit one as 0x00RRGGBB.
#pragma once

#include "platform/gdi/drawing_objects.h"

/// The luminance (0 to 255) of 0x00RRGGBB.
ULONG luminanceOf(ULONG rgb);

/// A colour 0x00RRGGBB as a pixel of `depth` bits: the grey of its
/// luminance below 16 bits (1 bit: white from 128 up), 5-5-5 at 16 bits,
/// the colour itself at 24 and 32.
ULONG colourToPixel(ULONG rgb, ULONG depth);

class ColourTranslation {
public:
    /// `pxlo` is borrowed for the translation's life; depths in bits.
    ColourTranslation(XLATEOBJ* pxlo, ULONG sourceDepth, ULONG destinationDepth);

    /// The destination pixel for a source pixel.
    ULONG toDestination(ULONG source) const;
    /// The colour 0x00RRGGBB of a source pixel: through the translation's
    /// colours where it answers colours, else read as the grey ramp (or
    /// colour word) of the pixel's own depth.
    ULONG toColour(ULONG source) const;
    /// A colour 0x00RRGGBB as a destination pixel.
    ULONG colourToDestination(ULONG rgb) const { return colourToPixel(rgb, fDestinationDepth); }

private:
    ULONG lookUp(ULONG source) const;
    bool answersColours() const;

    XLATEOBJ* fXlate;
    ULONG fSourceDepth;
    ULONG fDestinationDepth;
};

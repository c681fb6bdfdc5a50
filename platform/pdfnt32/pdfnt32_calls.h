// The font-support library the user interface loads to make a screen font
// from a PFM file. As the tests and the host stand it up, `PFMToFont` reads
// the PFM's face name, adds it to the screen's families and answers it.
#pragma once

#include "platform/win32/windows_types.h"

/// `PFMToFont` (pfm path in the ANSI code page, face buffer, its size,
/// detail value, add-point-size flag): 0 with the face name in the buffer,
/// else an error code and a detail value.
using PFMToFontFunction = int (*)(const char* pfmPath, char* face, int size, DWORD* detail, int addPointSize);

/// The stand-in's errors: the file could not be read, or holds no face.
constexpr int kPfmUnreadable = 2;
constexpr int kPfmNoFace = 13;

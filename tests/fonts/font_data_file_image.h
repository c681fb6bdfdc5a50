// A test-side writer of font data files (*.fdx), from the layout the reader
// expects, and one pass of every reader operation over a file's bytes for
// the mutation test and the fuzz entry point.
#pragma once

#include "platform/win32/windows_types.h"

#include <span>
#include <string>
#include <vector>

class GPrinterInstance;

struct FdxFont {
    std::string name;
    std::string selection;
    WORD weight = 400;
    WORD italic = 0;
    BYTE pitchAndFamily = 0x20;
    BYTE format = 3;
    bool hidden = false;
    WORD height = 0;
    std::vector<WORD> codes{101};
};

/// The image of a font data file holding `fonts` under `stamp`: header,
/// record offsets, then each record followed by its name and selection data.
std::vector<BYTE> fdxImage(const std::vector<FdxFont>& fonts, DWORD stamp);

/// Writes `bytes` to `hostFile`, which device 0's path setting of
/// `instance` names, then builds and enumerates its fonts.
void exerciseFontDataFile(const GPrinterInstance* instance, const std::string& hostFile,
                          std::span<const BYTE> bytes);

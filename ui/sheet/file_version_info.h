// The version information of a module's file: its first translation
// (language and code page), which tells the message box whether the
// resources read right to left. Any step that fails (no file name, no
// version block, no translation or one too short) leaves no block and no
// translation.
#pragma once

#include "platform/win32/module_loader.h"

#include <vector>

class GFileVersionInfo {
public:
    static constexpr DWORD kMaxPathChars = 520;

    explicit GFileVersionInfo(HMODULE module);

    /// Whether a version block was read.
    bool hasBlock() const { return !fBlock.empty(); }
    /// How many translations the block lists.
    DWORD translationCount() const { return fTranslationCount; }
    /// The current translation: language in the low half, code page in the
    /// high half; 0 without one.
    DWORD translation() const { return fTranslation; }
    WORD language() const { return static_cast<WORD>(fTranslation & 0xFFFF); }
    WORD codePage() const { return static_cast<WORD>(fTranslation >> 16); }

private:
    void read(HMODULE module);

    std::vector<BYTE> fBlock;
    DWORD fTranslationCount = 0;
    DWORD fTranslation = 0;
};

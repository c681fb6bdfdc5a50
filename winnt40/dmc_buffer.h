// The buffers handed to the configuration-management library: every byte
// 0x20 and the last character 0, the state in which the library expects
// them and learns their room.
#pragma once

#include "platform/win32/windows_types.h"

#include <algorithm>
#include <string>
#include <vector>

/// A prepared wide buffer that holds `room` characters before its final 0.
class GDMCBuffer {
public:
    explicit GDMCBuffer(size_t room) : fText(room + 1) { prepare(); }
    /// Blanks the buffer again before the next call that fills it.
    void prepare() {
        std::fill(fText.begin(), fText.end() - 1, WCHAR(0x2020));
        fText.back() = 0;
    }
    WCHAR* data() { return fText.data(); }
    /// The text up to its first 0 (the last character is always 0).
    std::u16string text() const { return std::u16string(fText.begin(), std::find(fText.begin(), fText.end(), 0)); }

private:
    std::vector<WCHAR> fText;
};

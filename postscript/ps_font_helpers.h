// The PostScript writer's download bookkeeping: its list of downloaded fonts
// and its numbering of downloaded characters. Until the writer downloads
// fonts the list recognises no font, and the numbering steps one code at a
// time.
#pragma once

#include "fonts/char_code_allocator.h"
#include "fonts/downloaded_font_list.h"

class GPSDownloadedFontList : public GDownloadedFontList {
public:
    GDownloadedFontRef* findMatching(const GFont&) override { return nullptr; }
};

class GPSCharCodeAllocator : public GCharCodeAllocator {
protected:
    void advance() override { ++fNextCode; }
};

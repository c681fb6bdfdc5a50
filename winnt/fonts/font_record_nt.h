// The driver's record of one engine font object, kept in the FONTOBJ's
// `pvConsumer` from the first text call with the font until the engine
// destroys the font. The TrueType readers reach the font's file image
// through it: text output refreshes the image at every call, since the
// engine maps it anew.
#pragma once

#include "platform/win32/windows_types.h"

#include <cstddef>
#include <vector>

struct FONTOBJ;

struct GFontRecordNT {
    /// What text output learnt of one code index of the font.
    struct Entry {
        BYTE asked = 0;          // the writer was asked whether a printer font stands in
        BYTE substitute = 0;     // it answered that one can
        DWORD writerFlags = 1;   // the writer's answer
    };
    static constexpr size_t kEntries = 20;

    const BYTE* fileImage = nullptr;  // the engine's mapping, valid during the call
    size_t fileSize = 0;
    DWORD directoryOffset = 0;        // of the face's table directory in the image
    // The code ranges of the printer font that stands in, checked whole when
    // kept: empty when the writer's was damaged. Kept from the first answer
    // that brought one.
    std::vector<WORD> substituteTable;
    int substituteTableKnown = 0;
    int fullSubstitute = 0;           // a printer font stands in for all of Unicode
    // The code page the face's names are written in (0 for none), read from
    // the first image: the file behind a font object never changes.
    DWORD namesCodePage = 0;
    int namesCodePageKnown = 0;
    Entry entries[kEntries];
};

/// The font object's record, or null when it has none.
GFontRecordNT* fontRecordOf(void* font);
/// Makes the record when there is none and sets its TrueType image and the
/// face's directory offset from the engine; answers the record, or null
/// when there is no font or no memory.
GFontRecordNT* refreshFontRecord(FONTOBJ* font);
/// Frees the record and clears `pvConsumer`.
void deleteFontRecord(FONTOBJ* font);

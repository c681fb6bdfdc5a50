// Reads a font data file into the font list of its device, or hands each of
// its fonts to a callback (the font DIMM pages list them).
//
// Font record, at its offset (little-endian, offsets from the record's
// start): at 4 the name's length and at 6 its offset, at 10 the selection
// data's length and at 12 its offset (each length counting a closing NUL),
// at 16 the weight, at 18 italic, at 20 pitch (bit 0) and family (bits
// 4-7), at 21 hidden (bit 7) and format (bits 0-6), at 22 the height, at 24
// the number of character-set codes and from 26 the codes. A record without
// codes is skipped, hidden records are left out of lists, and only the
// first 16 codes count.
//
// Every read goes through a bounded cursor over the loaded bytes: a record,
// name or code outside them ends the walk, keeping the fonts before it.
//
// As the printer's font data source (`GFontDataReader`) the reader is made
// open: it holds font data when its file opened.
#pragma once

#include "fonts/font_data_file.h"
#include "framework/device/device_font_list.h"
#include "framework/device/font_data_reader.h"

#include <string>
#include <vector>

/// A font record as read: its fixed fields and its codes (at most 16).
struct GFontDataRecord {
    WORD weight = 0;
    WORD italic = 0;
    BYTE pitchAndFamily = 0;
    BYTE hiddenAndFormat = 0;
    WORD height = 0;
    WORD codeCount = 0;
    std::vector<WORD> codes;
};

class GFontDataFileReader : public GFontDataFile, public GFontDataReader {
public:
    /// Answers the font's name (with " -Bd" and " -It" for bold and italic),
    /// its selection data, its record and the caller's value; the answers
    /// add up to `enumerateFonts`' total.
    using EnumerateCallback = int (*)(const std::string& name, const std::string& selection,
                                      const GFontDataRecord& record, void* caller);

    GFontDataFileReader(int device, const GPrinterInstance* instance) : GFontDataFile(device, instance) {}

    /// The fonts of the open file, hidden ones left out, under the device's
    /// font-list id and the file's stamp (the caller owns the list); null
    /// when no file is open or it does not load.
    virtual std::unique_ptr<GDeviceFontList> buildFontList();
    /// Calls `callback` for every font of the open file, hidden ones too;
    /// answers the total of its answers (0 when no file is open).
    virtual int enumerateFonts(EnumerateCallback callback, void* caller);

    /// The character-set kind a code of the file stands for; 0 for unknown.
    static LONG fontKindForCode(WORD code);

    bool hasFontData() const override { return isOpen(); }
    bool namesFontFile() const override { return !path().empty(); }
    std::unique_ptr<GDeviceFontList> takeFontList() override { return buildFontList(); }

private:
    /// Loads the open file when not loaded yet; false when nothing loads.
    bool ensureLoaded();
    /// Walks the loaded records into `list` (list mode) or the callback.
    void parse(GDeviceFontList* list);
    /// Reads record `offset`; false when the walk must end.
    bool parseRecord(size_t offset, GDeviceFontList* list);

    EnumerateCallback fCallback = nullptr;
    void* fCaller = nullptr;
    int fTotal = 0;
};

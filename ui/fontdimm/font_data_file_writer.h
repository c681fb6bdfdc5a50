// Creates and changes one mass-storage device's font data file: the DIMM's
// name, the vendor text and one entry per font (its fixed part, name and
// selection string), the file the device's font reader offers as printer
// fonts.
//
// File (little-endian): a header of 36 bytes for 0 or 1 fonts, else 32 + 4
// per font (at 4 the header block's length: header, DIMM name and vendor
// text; at 8 a write counter; at 12/14 the name's length and offset, at
// 18/20 the vendor text's; at 28 the font count, from 32 each entry's
// offset), the two texts, the entries and "FDX" at the very end. An entry's
// fixed part is 26 bytes and two per character-set code; bit 7 of its byte
// 21 disables the font.
//
// The fonts of the file are read on the first question about them, in file
// order; fonts added later go first. Writing goes to a temporary file that
// then replaces the old one, so a failed write leaves the old file intact.
#pragma once

#include "fonts/font_data_file_reader.h"
#include "ui/fontdimm/little_endian_bytes.h"

#include <list>
#include <string>
#include <vector>

class GPrinterInstance;

class GFontDataFileWriter : public GFontDataFileReader {
public:
    struct FontRecord {
        std::string name;
        std::string selection;
        /// The entry's fixed part (26 bytes and the codes).
        std::vector<BYTE> entry;
    };

    /// The fixed part of an entry of kind 2 with `codes` (one or two).
    static std::vector<BYTE> makeEntry(WORD weight, WORD italic, BYTE pitchAndFamily, WORD height,
                                       const std::vector<WORD>& codes);

    /// `instance` is borrowed and must outlive the writer.
    GFontDataFileWriter(int device, GPrinterInstance* instance);
    ~GFontDataFileWriter() override;

    /// Opens and reads the device's file (a new file name when the device is
    /// not in use); a file that does not load gives a new, empty DIMM.
    const std::vector<BYTE>* load(DWORD& listId) override;
    void setName(const std::string& name);
    const std::string& name() const { return fName; }
    const std::string& vendor() const { return fVendor; }

    /// Writes and closes when modified; the flag stays when the write fails.
    virtual bool save();
    virtual bool hasFont(const std::string& name);
    /// Answers whether the font was found.
    virtual bool setFontEnabled(const std::string& name, bool enable);
    /// Answers false when a font of that name exists.
    virtual bool addFont(const std::string& name, const std::string& selection, const std::vector<BYTE>& entry);
    virtual void removeFont(const std::string& name);
    /// Replaces the file and stores its path for the device; false when it
    /// could not be written, the old file untouched.
    virtual bool write();
    /// A new unused file name in the driver directory for the device.
    virtual void makeDefaultPath();
    /// Stores the file for `device` from now on, under the name it has.
    void moveTo(int device) { setDevice(device); }

    /// The fonts, the file's read first.
    const std::list<FontRecord>& fonts();
    bool isModified() const { return fModified; }

private:
    static int collectFont(const std::string& name, const std::string& selection, const GFontDataRecord& record,
                           void* writer);
    /// Reads the file's fonts into the list once.
    void readFonts();
    void takeHeader(const std::vector<BYTE>& bytes);
    bool build(GLittleEndianBytes& out) const;

    GPrinterInstance* fInstance;
    std::string fVendor;
    std::string fName;
    bool fLoaded = false;
    bool fLoading = false;
    bool fFontsRead = false;
    bool fModified = false;
    DWORD fFirstField = 0;
    DWORD fCounter = 0;
    DWORD fKeptField = 0x00010000;
    std::list<FontRecord> fFonts;
};

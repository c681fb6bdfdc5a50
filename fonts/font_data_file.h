// One mass-storage device's font data file (a *.fdx file naming the fonts
// the device holds), opened from the path the printer's settings give and
// read whole into memory by the length its header states.
//
// Header (little-endian): at 4 the length of the header block (at most the
// file's length; the font records may follow it), at 8 the source stamp
// (a list built from the file is rebuilt when the file's stamp is higher),
// at 28 the number of font records, from 32 each record's absolute offset.
// A file of 35 bytes or less is no font data file; a length field shorter
// than the smallest header or beyond the file's real size marks a damaged
// file, which loads nothing. A sound file is loaded whole.
//
// Nothing here reports: a missing path, a file that cannot be opened or a
// damaged one gives no bytes.
#pragma once

#include "platform/win32/windows_types.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class GPrinterInstance;
class RWFile;

class GFontDataFile {
public:
    /// Reads the device's path from `instance`'s settings; opens nothing.
    GFontDataFile(int device, const GPrinterInstance* instance);
    GFontDataFile(const GFontDataFile&) = delete;
    GFontDataFile& operator=(const GFontDataFile&) = delete;
    virtual ~GFontDataFile();

    /// Closes any open file and opens the path for reading; answers the
    /// file (owned here) or null. `listId` becomes the device's font-list id.
    virtual RWFile* open(DWORD& listId);
    /// Reads the open file into memory (dropping bytes loaded before);
    /// answers the bytes (owned here) with `listId` set to the device's
    /// font-list id, or null with `listId` 0.
    virtual const std::vector<BYTE>* load(DWORD& listId);
    virtual void close();
    /// The loaded file's source stamp; 0 when nothing is loaded.
    virtual DWORD sourceStamp() const;

    int device() const { return fDevice; }
    const std::u16string& path() const { return fPath; }
    bool isOpen() const { return fFile != nullptr; }
    const std::vector<BYTE>* bytes() const { return fBytes.get(); }

protected:
    /// Names another file for the device; the open file stays as it is.
    void setPath(std::u16string path) { fPath = std::move(path); }
    /// Serves another device with the same file.
    void setDevice(int device) { fDevice = device; }

private:
    /// The file's bytes when its header is sound, else null.
    std::unique_ptr<std::vector<BYTE>> readWhole();

    int fDevice;
    std::u16string fPath;
    std::unique_ptr<RWFile> fFile;
    std::unique_ptr<std::vector<BYTE>> fBytes;
};

// One PCM file (a font cartridge's metrics: a title and a row of PFM files)
// imported into a font DIMM's data file: each PFM goes through its own
// import, and the DIMM takes the cartridge's title.
//
// File (little-endian): at 4 the file's size, at 8 the title's offset, at
// 12 the first PFM's; each PFM holds its size at its byte 2. A title
// outside the file, or a PFM size of 0 or past the end, ends the import
// with the cartridge on the damaged list.
#pragma once

#include "platform/win32/windows_types.h"
#include "ui/fontdimm/font_import_errors.h"

#include <string>
#include <vector>

class GFontDataFileWriter;
class GPdl;
class GPrinterInstance;

class GPCMImport {
public:
    /// All borrowed: they must outlive the import.
    GPCMImport(std::u16string path, GFontDataFileWriter& writer, GFontImportErrors& errors,
               const GPrinterInstance* instance, const GPdl* pdl);

    /// Imports the cartridge's fonts until the first failure; true when any
    /// font was added, the writer's DIMM then named by the title.
    bool import();
    const std::string& title() const { return fTitle; }

    /// Files of this size or more are refused.
    static constexpr size_t kLargestFile = size_t{1} << 24;

private:
    /// Imports the PFM of `length` bytes at `offset` through a temporary
    /// file; false when it failed.
    bool importFont(const std::vector<BYTE>& file, size_t offset, size_t length);

    std::u16string fPath;
    GFontDataFileWriter& fWriter;
    GFontImportErrors& fErrors;
    const GPrinterInstance* fInstance;
    const GPdl* fPdl;
    std::string fTitle;
};

#include "ui/fontdimm/font_import_errors.h"

#include "ui/fontdimm/font_data_file_writer.h"
#include "ui/fontdimm/pfm_import.h"

void GFontImportErrors::clear() {
    damaged.clear();
    unsupported.clear();
    trueType.clear();
}

bool importPfmFont(GPFMImport& import, GFontDataFileWriter& writer, GFontImportErrors& errors) {
    if (!import.import()) {
        (import.faceRead() ? errors.unsupported : errors.damaged).push_back(import.errorText());
        return false;
    }
    if (writer.addFont(import.faceName(), import.selection(), import.entry()) && !import.isInstalled())
        errors.trueType.push_back(import.errorText());
    return true;
}

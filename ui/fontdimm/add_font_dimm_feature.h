// The model of the "Add Font DIMM" dialog: the new DIMM's name, the device
// it goes to, the font files the user chose, and what could not be added.
// `install` turns the chosen files into font DIMMs: font data files (.fdx)
// are copied, each a DIMM of its own; PFM and PCM files become the fonts of
// one new DIMM.
#pragma once

#include "ui/fontdimm/font_import_errors.h"
#include "ui/sheet/feature.h"

#include <string>
#include <vector>

class GPdl;
class GPrinterInstance;

class GAddFontDimmFeature : public GFeature {
public:
    /// `instance` is borrowed and must outlive the model.
    GAddFontDimmFeature(GUIContext* context, GPrinterInstance* instance);

    /// Installs the chosen files among `location`'s files matching
    /// `pattern`; answers 1 when at least one file or font was added.
    virtual int install(const std::u16string& location, const std::u16string& pattern);

    const std::string& name() const { return fName; }
    void setName(const std::string& name) { fName = name; }
    /// The device the next DIMM goes to; kNoMassStorageDevice when none is free.
    int device();
    /// Replaces the chosen files (kept case-folded) and empties the lists.
    void choose(const std::vector<std::u16string>& names);
    const std::vector<std::u16string>& chosen() const { return fChosen; }
    GFontImportErrors& errors() { return fErrors; }

protected:
    /// The writer the imports judge selections with: the printer's.
    virtual const GPdl* pdl() const;

private:
    bool isChosen(const std::u16string& name) const;
    /// The device the DIMM is stored on, with the printer's data lock held:
    /// the one chosen before, unless another sheet of the printer stored a
    /// DIMM there since, else the next free one.
    int claimDevice();
    /// Imports the PFM and PCM files into one new DIMM.
    bool importFonts(const std::vector<std::u16string>& paths, const std::u16string& pattern);
    /// Copies a font data file as a DIMM of its own; false when not copied.
    bool copyFontDataFile(const std::u16string& path);

    GPrinterInstance* fInstance;
    std::string fName = "New Font Dimm";
    int fDevice;
    std::vector<std::u16string> fChosen;
    GFontImportErrors fErrors;
};

/// The name with its ASCII letters in lower case.
std::u16string foldCase(std::u16string name);

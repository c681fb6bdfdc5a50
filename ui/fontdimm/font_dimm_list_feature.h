// The model of the "Configure Font DIMMs" dialog: the installed DIMMs, each
// a named list of its fonts with their enabled flags, the DIMMs removed
// since the last commit and the DIMM names as they were then. Removing a
// DIMM takes effect in the printer data at once; `cancel` undoes what was
// done since the last commit, `commit` writes the changed fonts' flags.
#pragma once

#include "ui/sheet/feature.h"
#include "ui/sheet/named_value_list.h"

#include <memory>
#include <string>
#include <vector>

class GPrinterInstance;

class GFontDimmListFeature : public GFeature {
public:
    /// `instance` is borrowed and must outlive the model.
    GFontDimmListFeature(GUIContext* context, GPrinterInstance* instance);

    /// Takes the DIMM over.
    virtual void addDimm(std::unique_ptr<GNamedValueList> dimm);
    /// Switches the DIMM's device off and keeps it among the removed.
    virtual void removeDimm(size_t index);
    virtual void commit();
    virtual void cancel();

    /// Rebuilds the DIMMs from the active devices' font data files.
    void rebuild();
    /// Whether a device is left for a new DIMM.
    bool hasFreeDevice() const;
    const std::vector<std::unique_ptr<GNamedValueList>>& dimms() const { return fDimms; }
    GPrinterInstance* instance() const { return fInstance; }

private:
    /// The DIMM of the device's file, or null when the file is no DIMM's.
    std::unique_ptr<GNamedValueList> readDimm(int device) const;
    void storeEmptyAddedFonts() const;
    void writeFlags(const GNamedValueList& dimm) const;

    GPrinterInstance* fInstance;
    std::vector<std::unique_ptr<GNamedValueList>> fDimms;
    std::vector<std::unique_ptr<GNamedValueList>> fRemoved;
    std::vector<std::u16string> fCommittedNames;
};

// The driver's DEVMODE on this platform: the generic mapping with the
// spooler's form names, and the reading of the printer's stored DEVMODE.
// This is the class callers create, one per printer instance.
//
// The printer instance is borrowed and must outlive the object.
#pragma once

#include "winnt/devmode/dev_mode.h"

class GPrinterInstanceNT;

class GDevModeNT : public GDevMode {
public:
    /// Reads the printer's stored DEVMODE (when a handle is given) and its
    /// settings image; falls back to the defaults and the instance's
    /// default settings.
    GDevModeNT(GPrinterInstanceNT* instance, HANDLE printer);

    /// Also follows the instance for the form lookups.
    int attach(GPrinterInstance* instance) override;
    int copyTo(DEVMODEW* out) override;
    int settingsToPublic(const MPersistent& tree) override;
    int publicToSettings(const GDevModeRecord& record, MPersistent& tree) override;
    int platformHook() override { return 1; }
    WORD specVersion() const override;
    /// Looks the name up among the printer's forms.
    int formIdForName(const std::u16string& name, WORD& index, SHORT x, SHORT y, LONG angle) override;

    /// Takes the printer's stored DEVMODE when it is exactly this driver's;
    /// answers whether it was taken.
    virtual int readPrinterDevmode(HANDLE printer);
    /// 1 when `devmode` is laid out exactly as this driver lays it out.
    virtual int isCurrentFormat(const DEVMODEW* devmode);
    /// The 1-based index of the printer's form of that name when the form
    /// fits: the form check's answer, 0 without such a form.
    virtual int matchFormByName(const std::u16string& name, WORD& index, WORD x, WORD y, LONG angle, int restrict);
    virtual int formIndexForName(const std::u16string& name, WORD& index, int restrict);

private:
    GPrinterInstanceNT* fPrinter;  // borrowed
};

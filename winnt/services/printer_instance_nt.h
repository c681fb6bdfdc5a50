// The Windows part of a printer instance, shared by the graphics module's
// device and the user interface's per-printer session: the printer's
// DEVMODE object and the settings built from it, three settings groups kept
// as named objects in printer data (365, 366 and 368), the default and the
// document settings, and the map between the framework's media ids and the
// spooler's forms (media id 0x4000 the custom size, 0x4000 + i the i-th
// spooler form; form index n, counted from 1, is media id 0x3FFF + n and
// index 256 the custom size).
//
// Ownership: the instance owns its DEVMODE object; the spooler handle is
// the deriving class's (`printerHandle`). Spooler calls that fail change
// nothing and answer 0 or nothing. One thread uses an instance at a time.
#pragma once

#include "framework/core/persistent.h"
#include "framework/device/printer_instance.h"
#include "framework/device/printer_record.h"
#include "winnt/services/spooler_form.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <span>

struct DEVMODEW;
class GDevModeNT;
class GMedia;

/// What `enumerateForms` offers: the running number from 1, the media id,
/// the form's name and the caller's data; answers 1 to go on.
using GFormVisitor = std::function<int(LONG number, SHORT mediaId, const std::u16string& name, void* userData)>;
/// What `forEachFormName` offers; answers 0 to stop.
using GFormNameVisitor = std::function<int(const std::u16string& name, void* userData)>;

class GPrinterInstanceNT : public virtual GPrinterInstance {
public:
    static constexpr WORD kCustomFormIndex = 256;
    /// Forms match device media within this many thousandths of a millimetre.
    static constexpr LONG kMatchTolerance = 100;
    /// The data types whose jobs the spooler keeps as EMF.
    static constexpr std::array<const char16_t*, 4> kEmfDatatypes = {u"NT EMF 1.003", u"NT EMF 1.006",
                                                                     u"NT EMF 1.007", u"NT EMF 1.008"};

    GPrinterInstanceNT();
    ~GPrinterInstanceNT() override;

    // ---- own operations ----
    /// Builds the DEVMODE object anew from the printer's stored DEVMODE and
    /// merges `devmode` (null: none) into it; answers 1 (or the merge's
    /// answer). The same DEVMODE again, or null twice, changes nothing.
    virtual int applyDevmode(const DEVMODEW* devmode);
    /// Stores groups 365, 366 and 368 of `tree` (with `persist`) and writes
    /// the rest into the DEVMODE; answers 1 when every step succeeded.
    virtual int applySettingsTree(MPersistent* tree, int persist);
    /// The group stored under the decimal text of `id`, or null.
    virtual std::unique_ptr<MPersistent> loadStoredGroup(DWORD id);
    virtual int storeGroup(const MPersistent& group);
    /// Stores what `tree`'s copy of a group changed since the settings tree
    /// was built (`buildDocumentSettings`) into the group as stored now, and
    /// puts the stored group in the copy's place; a group that was not read
    /// then is stored whole. Answers the store's result.
    int storeGroupChanges(std::unique_ptr<MPersistent>& group);
    /// Settings of `tree` that list 950 backs with printer data take the
    /// printer's values; setting 958 follows the OEM code page. The
    /// kernel-mode module changes nothing.
    virtual void refreshFromPrinterData(MPersistent* tree);
    /// The spooler handle of the printer, or null.
    virtual HANDLE printerHandle() const = 0;

    // ---- the printer instance's operations ----
    void clearDerivedFlag() override { setFlags(0); }
    std::unique_ptr<MPersistent> buildSettingsGroup360() const override;
    /// `buildDocumentSettings`.
    std::unique_ptr<MPersistent> createDocumentSettings() override;
    int formByIndex(LONG angle, WORD xResolution, WORD yResolution, int check, WORD index) override;
    int isRemotePrinter() override;
    int formIdForIndex(WORD index, SHORT& formId) override;
    int indexForFormId(SHORT formId, WORD& index) override;
    /// Adds or updates the spooler form of `size` and gives the size the
    /// form's media id; answers the spooler's result.
    int addForm(GCustomMediaSize* size, MPersistent& list) override;
    /// Deletes the spooler form of `size` and rebuilds `list` from the forms.
    int deleteForm(GCustomMediaSize* size, MPersistent& list) override;
    int formKind(SHORT formId, WORD xResolution, WORD yResolution, LONG orientation) override;
    /// The data file's name in the module's directory (the name alone in
    /// the kernel-mode module).
    std::u16string dataFilePath() override;
    SHORT mapFormId(const MPersistent* settings, SHORT formId) override;

    /// The document settings: the DEVMODE's settings with the stored groups.
    std::unique_ptr<MPersistent> buildDocumentSettings();
    virtual int enumerateForms(const GFormVisitor& visitor, void* userData, int check);
    virtual int enumerateFormsVariant(const GFormVisitor& visitor, void* userData, int check);
    virtual int forEachFormName(const GFormNameVisitor& visitor, void* userData);
    virtual int isFormDefined(const std::u16string& name);
    /// The DEVMODE object's settings (borrowed), or null.
    MPersistent* devmodeConfiguration() const;
    /// The DEVMODE object (borrowed), or null before `applyDevmode`.
    GDevModeNT* devmode() const { return fDevmode.get(); }
    /// Exchanges the DEVMODE objects of two instances, each attached to its
    /// new instance: a reset DC hands a running job to the next PDEV.
    void exchangeDevmode(GPrinterInstanceNT& other);
    /// Forgets the DEVMODE object; the next `applyDevmode` builds one.
    void discardDevmode();
    /// A new DEVMODE object read through `printer` (null: the defaults).
    void replaceDevmode(HANDLE printer);
    /// 1172, or 220 for applications that must see the public part only;
    /// with `trimUserEntry` the user's stored copy is cut back to 220 bytes.
    /// The kernel-mode module answers 1172 always.
    WORD devmodeSize(int trimUserEntry);
    /// The kernel-mode module answers 0.
    int isDevmodeAppFlagEnabled();
    /// 1 when the printer's data type allows EMF spooling.
    int emfDatatype() const { return fEmfDatatype; }
    /// The spooler data types that this library counts as EMF spooling:
    /// the graphics module takes every EMF version, the user interface only
    /// the first.
    virtual std::span<const char16_t* const> emfDatatypes() const;
    int refreshWord() const { return fRefresh; }
    /// Bit 0: the document settings must be rebuilt; bit 1: the paper list.
    void setRefreshWord(int word) { fRefresh = word; }

    // ---- forms ----
    int formFits(const GSpoolerForm& form, WORD xResolution, WORD yResolution, LONG orientation, int check);
    int formFitsCurrent(const GSpoolerForm& form, int check);
    static int formMatchesMedia(const GSpoolerForm& form, const GMedia& media, LONG tolerance);
    static int customSizeMatchesForm(const GSpoolerForm& form, const GCustomMediaSize& size, LONG tolerance);
    /// Adds a form of the size (thousandths of a millimetre) with the form
    /// flags given, or with `update` changes the form of its name; a
    /// built-in form answers 0. The kernel-mode module changes no form and
    /// answers 0, for deletions too.
    int addOrUpdateForm(const GCustomMediaSize& size, int update, DWORD formFlags);
    int addOrUpdateForm(const GMedia& media, const std::u16string& name, int update);
    /// Rebuilds the custom sizes list 276 of `group`: the current custom size
    /// and the user forms that fit, each with its media id as object id (the
    /// DEVMODE's image carries 16-bit ids only); answers the count.
    int syncCustomSizes(MPersistent& group);
    int syncSpoolerForms(MPersistent& list, WORD xResolution, WORD yResolution, LONG orientation, int check);
    /// A new medium for the media id (caller owns), or null.
    std::unique_ptr<GMedia> mediaFor(SHORT mediaId, WORD xResolution, WORD yResolution, LONG orientation);
    std::unique_ptr<GMedia> mediaForForm(WORD index, WORD xResolution, WORD yResolution, LONG orientation);

    /// The resolution the DEVMODE object holds and its angle: 0 for
    /// portrait, else 90.
    void currentLayout(WORD& xResolution, WORD& yResolution, LONG& orientation) const;

private:
    int walkForms(const GFormVisitor& visitor, void* userData, int check, bool useDatabase);
    /// Gives each missing group (null) of `ids` the model's default group,
    /// or an empty one when the model has none.
    void fillMissingGroups(std::span<std::unique_ptr<MPersistent>> groups, std::span<const DWORD> ids);
#ifndef PD_KERNEL
    /// Sets 958 from the OEM code page.
    void updateCodePageFlag();
#endif

    std::unique_ptr<GDevModeNT> fDevmode;
    /// The stored groups as the last settings tree built read them, by id.
    std::map<DWORD, std::unique_ptr<MPersistent>> fGroupsAsRead;
    int fRefresh = -1;
    int fDefaulted = 0;
    int fEmfDatatype = 0;
};

/*
 * Builds a printer's settings from the DEVMODE the spooler stores for it, and translates forms
 * between spooler names, 1-based spooler positions and the driver's form ids. The constructor
 * fills the inherited buffer first and derives the settings tree from it afterwards, with
 * fallbacks where the stored DEVMODE is refused or gives no tree. The two conversions between tree
 * and public fields run the base class first and then adjust the form name or paper size for
 * DMBIN_FORMSOURCE. Name lookups end in matchFormByName, which needs fPrinter and answers 0
 * without it.
 */
#include "winnt/devmode/dev_mode_nt.h"

#include "framework/core/persistent.h"
#include "framework/settings/setting_ids.h"
#include "platform/win32/error_codes.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/devmode/dev_mode_record.h"
#include "winnt/services/printer_instance_nt.h"
#include "winnt/services/setting_values.h"
#include "winnt/services/spooler_calls.h"

#include <cstring>
#include <vector>

using namespace devmode;

GDevModeNT::GDevModeNT(GPrinterInstanceNT* instance, HANDLE printer) : GDevMode(instance), fPrinter(instance) {
    // In a constructor this virtual call runs this class's version, even for a derived object.
    // fPrinter is already set by then, which the datatype lookup there relies on.
    if (printer)
        readPrinterDevmode(printer);
    // ofDriver copies fBuffer, so this has to follow the read; later changes to the buffer do not
    // reach the copy.
    const GDevModeRecord own = GDevModeRecord::ofDriver(fBuffer);
    if (fPrinterDevmodeAccepted) {
        compactFlag();
        fConfiguration = expandSettings(own, 0);
        applyColourRestriction();
    }
    // Reached both when the stored DEVMODE was refused and when its settings gave no tree.
    if (!fConfiguration)
        fConfiguration = treeFromOwnImage();
    if (!fPrinterDevmodeAccepted)
        setDefaults();
    if (!fConfiguration && instance)
        fConfiguration = instance->buildSettingsGroup360();
}

WORD GDevModeNT::specVersion() const {
    return kSpecVersion;
}

int GDevModeNT::readPrinterDevmode(HANDLE printer) {
    DWORD needed = 0;
    // With no buffer this call serves only to learn the size, so its result is ignored; if needed
    // stays 0 the next test gives up.
    spoolerGetPrinter(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W))
        return 0;
    std::vector<BYTE> buffer(needed);
    if (!spoolerGetPrinter(printer, 2, buffer.data(), needed, &needed))
        return 0;
    const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    // This runs before the DEVMODE is checked, so fEmf is updated even when the method then
    // answers 0. Without a datatype it keeps its value.
    if (info.pDatatype) {
        fEmf = 0;
        const auto types = fPrinter ? fPrinter->emfDatatypes() : GPrinterInstanceNT::kEmfDatatypes;
        for (const char16_t* type : types)
            fEmf |= std::u16string(info.pDatatype) == type ? 1 : 0;
    }
    const auto record = GDevModeRecord::read(info.pDevMode);
    // The match must be exact because the bytes are then taken over as they are, without
    // conversion. A printer with no stored DEVMODE ends here too, as read gives no record for
    // null.
    if (!record || record->specVersion() != kSpecVersion || record->driverExtra() != kDriverExtra ||
        record->size() != kPublicSize || getWord(record->bytes(), kPrivateVersionAt) != kPrivateVersion)
        return 0;
    std::memcpy(fBuffer.data(), record->bytes(), kTotalSize);
    // A job's application flags and time offset are not the printer's.
    setAppFlags(0);
    setTimeOffset(0);
    fPrinterDevmodeAccepted = 1;
    applyColourRestriction();
    return 1;
}

int GDevModeNT::isCurrentFormat(const DEVMODEW* devmode) {
    const auto record = GDevModeRecord::read(devmode);
    if (!record || record->specVersion() != kSpecVersion || record->size() != kPublicSize ||
        record->driverExtra() != kDriverExtra)
        return 0;
    const BYTE* bytes = record->bytes();
    return getWord(bytes, kTotalSizeAt) == kTotalSize && getWord(bytes, kPrivateHeaderSizeAt) == kPrivateHeaderSize &&
                   getWord(bytes, kPrivateVersionAt) == kPrivateVersion &&
                   getWord(bytes, kSettingsCapacity) == kImageCapacity
               ? 1
               : 0;
}

int GDevModeNT::attach(GPrinterInstance* instance) {
    // An instance of another class, or null, leaves fPrinter null: the base still gets it, but the
    // form lookups stop answering.
    fPrinter = dynamic_cast<GPrinterInstanceNT*>(instance);
    return GDevMode::attach(instance);
}

int GDevModeNT::copyTo(DEVMODEW* out) {
    if (!out)
        return 0;
    if (!fInstance || !(fInstance->flags() & kPublicOnlyFlags))
        return GDevMode::copyTo(out);
    auto* target = reinterpret_cast<BYTE*>(out);
    copyPublicOut(target);
    // The sizes are rewritten after the copy so that a reader takes the record as ending at the
    // public part and looks for no private bytes behind it.
    putWord(target, kSize, kPublicSize);
    putWord(target, kDriverExtraAt, 0);
    return 1;
}

int GDevModeNT::settingsToPublic(const MPersistent& tree) {
    GDevMode::settingsToPublic(tree);
    bool named = false;
    const auto form = settings::value(&tree, setting::paperSize);
    WORD index = 0;
    if (getShort(bytes(), kDefaultSource) == DMBIN_FORMSOURCE && form && fPrinter &&
        fPrinter->indexForFormId(*form, index)) {
        const std::vector<GSpoolerForm> forms = enumerateSpoolerForms(fPrinter->printerHandle());
        // The index counts from 1, so 3 picks forms[2]; 0 or an index past the list leaves the
        // record without a form name.
        if (index >= 1 && index <= forms.size()) {
            setName(kFormName, forms[index - 1].name);
            named = true;
        }
    }
    setFieldBit(DM_FORMNAME, named);
    return 1;
}

int GDevModeNT::publicToSettings(const GDevModeRecord& record, MPersistent& tree) {
    GDevMode::publicToSettings(record, tree);
    if (record.field(kDefaultSource) != DMBIN_FORMSOURCE || !(record.fields() & DM_FORMNAME) || !fPrinter)
        return 1;
    // A missing setting counts as 0, so forms are restricted unless large paper is explicitly
    // allowed.
    const int restrict = settings::valueOfItem(lookup(&tree, setting::largePaperAllowed)).value_or(0) == 0 ? 1 : 0;
    WORD index = 0;
    SHORT form = 0;
    if (!formIndexForName(record.name(kFormName), index, restrict) || !fPrinter->formIdForIndex(index, form))
        form = static_cast<SHORT>(fPrinter->platformCode());
    settings::setValue(&tree, setting::paperSize, form);
    return 1;
}

int GDevModeNT::matchFormByName(const std::u16string& name, WORD& index, WORD x, WORD y, LONG angle, int restrict) {
    if (!fPrinter)
        return 0;
    const std::vector<GSpoolerForm> forms = enumerateSpoolerForms(fPrinter->printerHandle());
    for (size_t i = 0; i < forms.size(); ++i) {
        if (forms[i].name != name)
            continue;
        // The first form of that name decides: a name at forms[4] is checked as position 5, and if
        // it does not fit the search ends with index unchanged.
        const auto position = static_cast<WORD>(i + 1);
        const int fits = fPrinter->formByIndex(angle, x, y, restrict, position);
        if (fits)
            index = position;
        return fits;
    }
    return 0;
}

int GDevModeNT::formIndexForName(const std::u16string& name, WORD& index, int restrict) {
    const LONG angle = getShort(bytes(), kOrientation) == DMORIENT_LANDSCAPE ? 90 : 0;
    return matchFormByName(name, index, static_cast<WORD>(xResolution()), static_cast<WORD>(yResolution()), angle,
                           restrict);
}

// Every DEVMODE naming a form would fail without a lookup; the printer's
// forms answer instead.
int GDevModeNT::formIdForName(const std::u16string& name, WORD& index, SHORT x, SHORT y, LONG angle) {
    return matchFormByName(name, index, static_cast<WORD>(x), static_cast<WORD>(y), angle, 1);
}

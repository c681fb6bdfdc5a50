// Whether an application's DEVMODE asks for what this printer can do. The
// checks run on a copy of the settings, so validating changes nothing.
#include "winnt/devmode/dev_mode.h"

#include "framework/core/persistent.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/device/printer_instance.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/devmode/dev_mode_record.h"
#include "winnt/services/setting_values.h"

using namespace devmode;

namespace {

/// Collects the failed checks' bits; a check runs only while none failed
/// or every check is asked for.
class CheckList {
public:
    explicit CheckList(int checkAll) : fCheckAll(checkAll != 0) {}
    bool wanted() const { return fPassed || fCheckAll; }
    // Bits accumulate when every check is asked for; otherwise the first failure makes wanted
    // answer false for the checks after it.
    void fail(DWORD bits) {
        fPassed = false;
        fErrors |= bits;
    }
    bool passed() const { return fPassed; }
    DWORD errors() const { return fErrors; }

private:
    bool fCheckAll;
    bool fPassed = true;
    DWORD fErrors = 0;
};

}  // namespace

int GDevMode::validate(const DEVMODEW* devmode, int checkAll, DWORD& errors) {
    // Cleared first, so an answer of 0 with no error bits means the record itself was refused as
    // null, too old or too short, while a failed field check leaves at least one bit.
    errors = 0;
    const auto record = GDevModeRecord::read(devmode);
    if (!record || record->specVersion() < kOldestSpecVersion || record->size() < kSmallestSize)
        return 0;
    return validateFields(*record, checkAll, errors);
}

int GDevMode::validateFields(const GDevModeRecord& record, int checkAll, DWORD& errors) {
    // Each check below runs only if the record sets the matching dmFields bit, and reports failure
    // with the bit of the field at fault. The order matters when checkAll is 0, as only the first
    // failing group is then reported.
    CheckList checks(checkAll);
    const DWORD fields = record.fields();
    const SHORT orientation = record.field(kOrientation);
    // Without a landscape orientation the page counts as portrait.
    const bool portrait = orientation != DMORIENT_LANDSCAPE;
    const LONG angle = portrait ? 0 : 90;
    // The form checks use this object's current resolution, not the one the record asks for.
    const auto x = static_cast<WORD>(xResolution());
    const auto y = static_cast<WORD>(yResolution());
    if (checks.wanted() && (fields & DM_ORIENTATION) && orientation != DMORIENT_PORTRAIT &&
        orientation != DMORIENT_LANDSCAPE)
        checks.fail(0x1);
    if (checks.wanted() && (fields & DM_PRINTQUALITY)) {
        const SHORT quality = record.field(kPrintQuality);
        // A positive quality together with a y resolution is an explicit pair and must be one the
        // instance lists. Other values, such as the negative DMRES codes or an x resolution alone,
        // are resolved through the settings.
        if (quality > 0 && (fields & DM_YRESOLUTION)) {
            if (!fInstance || !fInstance->hasEntryPair(quality, record.field(kYResolution)))
                checks.fail(0x2400);
        } else {
            // resolutionForQuality takes the tree by non-const reference, so it works on a copy
            // that is dropped afterwards. Without a configuration there is no copy and the check
            // fails.
            const std::unique_ptr<MPersistent> scratch(fConfiguration ? fConfiguration->deepCopy() : nullptr);
            SHORT qx = 0, qy = 0, bits = 0;
            if (!scratch || !resolutionForQuality(*scratch, quality, qx, qy, bits))
                checks.fail(fields & (DM_PRINTQUALITY | DM_YRESOLUTION));
        }
    }
    if (checks.wanted() && (fields & (DM_PAPERLENGTH | DM_PAPERWIDTH))) {
        // These starting limits admit every non-negative SHORT, in case customSizeLimits leaves
        // one as it is.
        SHORT minWidth = 0, minLength = 0, maxWidth = 0x7FFF, maxLength = 0x7FFF;
        customSizeLimits(minWidth, minLength, maxWidth, maxLength);
        const SHORT width = record.field(kPaperWidth);
        const SHORT length = record.field(kPaperLength);
        // Width and length are tested in one group, so both bits can be reported (0x8 | 0x4 = 0xC)
        // even when checkAll is 0.
        if (width < minWidth || width > maxWidth)
            checks.fail(0x8);
        if (length < minLength || length > maxLength)
            checks.fail(0x4);
    }
    if (checks.wanted() && (fields & DM_PAPERSIZE)) {
        const auto index = static_cast<WORD>(record.field(kPaperSize));
        // Large paper gives a form that fails the restricted test a second try with restrict 0;
        // without that setting the first answer is final.
        const bool loose =
            settings::valueOfItem(lookup(fConfiguration.get(), setting::largePaperAllowed)).value_or(0) != 0;
        if (!fInstance || (!fInstance->formByIndex(angle, x, y, 1, index) &&
                           !(loose && fInstance->formByIndex(angle, x, y, 0, index))))
            checks.fail(0x2);
    }
    if (checks.wanted() && (fields & DM_DEFAULTSOURCE)) {
        const auto* database =
            dynamic_cast<const GFormToTrayDatabase*>(lookup(fConfiguration.get(), setting::formToTrayDatabase));
        const auto code = static_cast<WORD>(record.field(kDefaultSource));
        bool passes = false;
        // Once forms are assigned to trays, the source must be DMBIN_FORMSOURCE. Without
        // assignments, or without the database, that code is refused and the instance has to know
        // the source.
        if (database && database->hasAssignments())
            passes = code == DMBIN_FORMSOURCE;
        else if (code != DMBIN_FORMSOURCE && fInstance)
            passes = fInstance->hasListedId(code) || fInstance->isKnownFormCode(code);
        if (!passes)
            checks.fail(0x200);
    }
    if (checks.wanted() && (fields & DM_COPIES)) {
        const auto* range = dynamic_cast<const GRangeAttribute*>(lookup(fConfiguration.get(), setting::copiesRange));
        if (!range || !range->contains(record.field(kCopies)))
            checks.fail(0x100);
    }
    if (checks.wanted() && (fields & DM_COLOR) && record.field(kColor) != 1 && record.field(kColor) != 2)
        checks.fail(0x800);
    if (checks.wanted() && (fields & DM_DUPLEX)) {
        const SHORT duplex = record.field(kDuplex);
        // -1 stands for a code that is none of the three and fails below. The values 1 and 2 swap
        // with the orientation: DMDUP_VERTICAL becomes 2 in portrait and 1 in landscape.
        SHORT value = -1;
        if (duplex == DMDUP_SIMPLEX)
            value = 0;
        else if (duplex == DMDUP_VERTICAL)
            value = portrait ? 2 : 1;
        else if (duplex == DMDUP_HORIZONTAL)
            value = portrait ? 1 : 2;
        const auto* range = dynamic_cast<const GRangeAttribute*>(lookup(fConfiguration.get(), setting::duplexRange));
        if (value < 0 || !range || !range->contains(value))
            checks.fail(0x1000);
    }
    // Collate and form name are tested only in a full-size record of one of these two versions; in
    // others their field bits are ignored.
    const bool modern =
        record.size() >= kPublicSize && (record.specVersion() == 0x0400 || record.specVersion() == kSpecVersion);
    if (modern && checks.wanted() && (fields & DM_COLLATE)) {
        const SHORT collate = record.field(kCollate);
        // No collation passes on every printer, 1 only where the printer collates, and other
        // values fail.
        if (collate != 0 && !(collate == 1 && printerCollates()))
            checks.fail(0x8000);
    }
    if (modern && checks.wanted() && (fields & DM_FORMNAME)) {
        WORD index = 0;
        // Only whether a fitting form was found counts; the index is dropped. The call is virtual,
        // so GDevModeNT answers it from the spooler's forms.
        if (!formIdForName(record.name(kFormName), index, static_cast<SHORT>(x), static_cast<SHORT>(y), angle))
            checks.fail(0x10000);
    }
    errors = checks.errors();
    return checks.passed() ? 1 : 0;
}

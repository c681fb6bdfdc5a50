/*
 * Reads and writes typed settings in a tree of attributes. The lookups filter by class as well as
 * id, and the getters build on them, turning a missing attribute into 0 or an empty text plus a 0
 * status. setValue and setString share one path: check that writing is allowed, find the
 * attribute, stop if nothing changes, tell the context, then replace the attribute by an altered
 * copy. addValue and replace bypass the context, so their changes are not recorded.
 */
#include "ui/sheet/settings_view.h"

#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/settings/enum_attribute.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "platform/win32/code_pages.h"
#include "ui/sheet/ui_context.h"
#include "winnt/services/setting_values.h"

namespace {

constexpr SHORT kSettingsViewFirstUserPaper = 0x4000;
constexpr SHORT kSettingsViewLastUserPaper = 17383;
constexpr SHORT kLetter = 1;

}  // namespace

int GSettingsView::exists(const DWORD& id) const {
    return settings::has(fCollection, id) ? 1 : 0;
}

GValueAttribute* GSettingsView::findValue(const DWORD& id) const {
    return settings::find<GValueAttribute>(fCollection, id);
}

GRangeAttribute* GSettingsView::findRange(const DWORD& id) const {
    return settings::find<GRangeAttribute>(fCollection, id);
}

GStringAttribute* GSettingsView::findString(const DWORD& id) const {
    return settings::find<GStringAttribute>(fCollection, id);
}

GEnumAttribute* GSettingsView::findEnum(const DWORD& id) const {
    return settings::find<GEnumAttribute>(fCollection, id);
}

MPersistent* GSettingsView::findOfClass(const DWORD& id, SHORT classNumber) const {
    return settings::ofClass(fCollection, id, static_cast<WORD>(classNumber));
}

int GSettingsView::hasClass(const DWORD& id, SHORT classNumber) const {
    return findOfClass(id, classNumber) ? 1 : 0;
}

GAttributeComposite* GSettingsView::findComposite(const DWORD& id) const {
    if (auto* composite = settings::find<GAttributeComposite>(fCollection, id))
        return composite;
    // Tried second, so a plain composite with the id wins; an enumeration is returned as its
    // composite base.
    return findEnum(id);
}

int GSettingsView::selectComposite(const DWORD& id) {
    GAttributeComposite* composite = findComposite(id);
    if (!composite)
        return 0;
    // Later lookups and writes see only what lies below this composite. isPrivate is judged on it
    // too, so narrowing away from the UI-private group ends the creation of missing items by
    // setValue.
    fCollection = composite;
    return 1;
}

int GSettingsView::getValue(const DWORD& id, int* out) const {
    const GValueAttribute* attribute = findValue(id);
    *out = attribute ? attribute->value() : 0;
    return attribute ? 1 : 0;
}

int GSettingsView::getString(const DWORD& id, std::u16string& out) const {
    std::string narrow;
    const int found = getString(id, narrow);
    out = widenText(narrow, CP_ACP);
    return found;
}

int GSettingsView::getString(const DWORD& id, std::string& out) const {
    // The class check comes first, so an attribute of another class under this id reads as no text
    // at all.
    const std::optional<std::string> text = findString(id) ? settings::text(fCollection, id) : std::nullopt;
    out = text.value_or(std::string());
    return text ? 1 : 0;
}

// The member pointer selects the field, so the four range getters share one treatment of a missing
// range.
int GSettingsView::rangeField(const DWORD& id, SHORT* out, SHORT (GRangeAttribute::*field)() const) const {
    const GRangeAttribute* range = findRange(id);
    *out = range ? (range->*field)() : 0;
    return range ? 1 : 0;
}

int GSettingsView::rangeMaximum(const DWORD& id, SHORT* out) const {
    return rangeField(id, out, &GRangeAttribute::maximum);
}

int GSettingsView::rangeMinimum(const DWORD& id, SHORT* out) const {
    return rangeField(id, out, &GRangeAttribute::minimum);
}

int GSettingsView::rangeStep(const DWORD& id, SHORT* out) const {
    return rangeField(id, out, &GRangeAttribute::step);
}

int GSettingsView::rangeValue(const DWORD& id, SHORT* out) const {
    return rangeField(id, out, &GRangeAttribute::value);
}

std::unique_ptr<MPersistent> GSettingsView::copyOf(const DWORD& id) const {
    // Searches by id without a class filter, unlike the typed lookups; the unique_ptr hands the
    // copy to the caller.
    const MPersistent* attribute = fCollection ? fCollection->findById(id) : nullptr;
    return std::unique_ptr<MPersistent>(attribute ? attribute->deepCopy() : nullptr);
}

GAttributeComposite* GSettingsView::paperList() const {
    return findComposite(setting::customPaperSizeList);
}

MPersistent* GSettingsView::quicksetItemList() const {
    return fCollection ? fCollection->findById(setting::quicksetItemList) : nullptr;
}

int GSettingsView::changed(const DWORD& id) const {
    return fContext ? fContext->wasChanged(id) : 0;
}

std::unique_ptr<GMedia> GSettingsView::mediaFor(SHORT paperId, SHORT orientation, SHORT xResolution,
                                                SHORT yResolution) const {
    if (paperId >= kSettingsViewFirstUserPaper && paperId <= kSettingsViewLastUserPaper) {
        if (const GMedia* custom =
                fContext ? fContext->customPaperMedia(paperId, xResolution, yResolution) : nullptr)
            return std::make_unique<GMedia>(*custom);
        // Only the paper is swapped; the requested orientation and resolutions still apply. Code
        // 0x4001 at 600 by 600 without a custom medium is searched as paper 1 at 600 by 600.
        paperId = kLetter;
    }
    // The pool is looked up below the view's own collection, so a view narrowed to a part without
    // it finds no medium.
    const auto* pool = settings::find<GMediaPool>(fCollection, setting::mediaPool);
    const GMedia* media = pool ? pool->findMedia(paperId, orientation, static_cast<WORD>(xResolution),
                                                 static_cast<WORD>(yResolution))
                               : nullptr;
    return media ? std::make_unique<GMedia>(*media) : nullptr;
}

std::unique_ptr<GMedia> GSettingsView::mediaFor(SHORT paperId, SHORT orientation, SHORT resolution) const {
    return mediaFor(paperId, orientation, resolution, resolution);
}

bool GSettingsView::isPrivate() const {
    return fCollection && fCollection->objectId() == setting::uiPrivateGroup;
}

int GSettingsView::setValue(const DWORD& id, SHORT value) {
    if (!writable())
        return 0;
    // The test is for an item of whatever class: a private id held by a non-value attribute is not
    // added a second time but falls through to findValue and answers 0.
    if (isPrivate() && !exists(id))
        return addValue(value, id);
    GValueAttribute* attribute = findValue(id);
    if (!attribute)
        return 0;
    // Success without a record: writing 3 over 3 answers 1 and leaves the context untouched, while
    // writing 5 over 3 goes through recordChange.
    if (attribute->value() == value)
        return 1;
    // Has to precede replaceById, because the attribute passed here must still be in the tree with
    // its old value.
    if (fContext)
        fContext->recordChange(*attribute, fCollection);
    // Altering a copy keeps the original intact for the record and carries its other fields over.
    // The local may go out of scope, as the tree receives its own deep copy.
    GValueAttribute changed(*attribute);
    changed.setValue(value);
    fCollection->replaceById(id, &changed);
    return 1;
}

int GSettingsView::addValue(SHORT value, const DWORD& id) {
    if (!writable())
        return 0;
    // A value already present is kept, even if it differs from the argument, so the answer 1 does
    // not prove that the tree holds the new value.
    if (!exists(id))
        fCollection->add(new GValueAttribute(value, id));
    return 1;
}

int GSettingsView::setString(const DWORD& id, const std::u16string& text) {
    // Text is stored in the ANSI code page, so the comparison with the old text happens after this
    // conversion.
    return setString(id, narrowText(text, CP_ACP));
}

int GSettingsView::setString(const DWORD& id, const std::string& text) {
    if (!writable())
        return 0;
    GStringAttribute* attribute = findString(id);
    if (!attribute)
        return 0;
    // Compared before anything is recorded, so rewriting the same text creates no change entry.
    if (attribute->value().view() == text)
        return 1;
    if (fContext)
        fContext->recordChange(*attribute, fCollection);
    GStringAttribute changed(*attribute);
    changed.setValue(RWCString(text));
    fCollection->replaceById(id, &changed);
    return 1;
}

int GSettingsView::replace(const DWORD& id, const MPersistent& attribute) {
    // Neither the class nor the value is compared with the old attribute, so the caller must pass
    // one that fits the id.
    return writable() ? fCollection->replaceById(id, &attribute) : 0;
}

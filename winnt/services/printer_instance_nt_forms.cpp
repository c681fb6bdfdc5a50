// The map between the framework's media ids and the spooler's forms, and the
// user's custom sizes kept as spooler forms.
#include "winnt/services/printer_instance_nt.h"

#include "framework/core/iterator.h"
#include "framework/core/persistent.h"
#include "framework/device/custom_media_size.h"
#include "framework/device/form_to_tray_database.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/configuration.h"
#include "framework/settings/paper_ids.h"
#include "framework/settings/setting_ids.h"
#include "winnt/devmode/dev_mode_nt.h"
#include "winnt/services/setting_values.h"
#include "winnt/services/spooler_calls.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// A length in thousandths of a millimetre is dots x 25400 / dpi, and the way back is the inverse;
// both go through the same rounding helper below.
constexpr LONG kMicrometresPerInch = 25400;
/// Tenths of a millimetre to thousandths.
constexpr LONG kTenthsToMicrometres = 100;

// At 90 and 270 degrees a medium's x and y are crosswise to the upright sheet; 180 keeps them and
// counts as not turned.
bool printerInstanceNTFormsTurned(LONG orientation) {
    return orientation == 90 || orientation == 270;
}

/// `number` x `numerator` / `denominator` rounded half away from zero, in 64
/// bits so the product cannot overflow (the kernel-mode module has no
/// platform call for it); -1 for a zero denominator or a result beyond 32
/// bits. The denominator is never negative here.
LONG printerInstanceNTFormsScaled(LONG number, LONG numerator, LONG denominator) {
    // A resolution of 0 arrives here as the denominator when dots are converted to a length, and
    // the -1 it gives is no real paper size.
    if (denominator <= 0)
        return -1;
    // Half the denominator is added in the direction of the sign because integer division
    // truncates toward zero. 4960 dots at 600 dpi: 4960 x 25400 = 125984000, plus 300, divided by
    // 600 gives 209973.
    const std::int64_t product = std::int64_t{number} * numerator;
    const std::int64_t half = denominator / 2;
    const std::int64_t quotient = (product < 0 ? product - half : product + half) / denominator;
    return quotient > std::numeric_limits<LONG>::max() || quotient < -std::int64_t{std::numeric_limits<LONG>::max()}
               ? -1
               : static_cast<LONG>(quotient);
}

/// Thousandths of a millimetre of `dots` at `dpi`, or -1 without a resolution.
LONG micrometres(SHORT dots, WORD dpi) {
    return printerInstanceNTFormsScaled(dots, kMicrometresPerInch, dpi);
}

// The clamp turns the helper's -1 into 0 and keeps long lengths within a SHORT, where a plain cast
// would wrap to a negative size. 210000 at 600 dpi gives 4961 dots; a resolution of 0 gives 0.
SHORT dots(LONG micrometres, WORD dpi) {
    return static_cast<SHORT>(std::clamp<LONG>(printerInstanceNTFormsScaled(micrometres, dpi, kMicrometresPerInch), 0, 0x7FFF));
}

// A snapshot of borrowed pointers, so that a caller can remove children from the list while it
// walks them without disturbing a live iterator.
std::vector<MPersistent*> printerInstanceNTFormsChildrenOf(const MPersistent& list) {
    std::vector<MPersistent*> children;
    const auto iterator = list.createIterator();
    while (iterator->advance())
        children.push_back(iterator->current());
    return children;
}

RWCString narrowName(const std::u16string& name) {
    return RWCString(narrowAnsi(name));
}

std::u16string wideName(const RWCString& name) {
    return widenAnsi(std::string_view(name.data(), name.length()));
}

}  // namespace

// ---- form indices and media ids ----

int GPrinterInstanceNT::formIdForIndex(WORD index, SHORT& formId) {
    // Index 256 stands for the custom size and is tested before the spooler is asked, so it is
    // answered without a form list.
    if (index == kCustomFormIndex) {
        formId = paperid::firstCustom;
        return 1;
    }
    const std::vector<GSpoolerForm> forms = enumerateSpoolerForms(printerHandle());
    if (index == 0 || index > forms.size())
        return 0;
    // Built-in forms have ids of the framework's own, which the base class knows. A user form gets
    // its id from its place in the list: index 130 becomes 0x3FFF + 130 = 0x4081.
    if (forms[index - 1].builtIn())
        return GPrinterInstance::formIdForIndex(index, formId);
    formId = static_cast<SHORT>(paperid::firstCustom - 1 + index);
    return 1;
}

// The inverse of formIdForIndex, in order of cost: the custom size, ids computed from a list
// position, the base class's table, and last a search by size.
int GPrinterInstanceNT::indexForFormId(SHORT formId, WORD& index) {
    if (formId == paperid::firstCustom) {
        index = kCustomFormIndex;
        return 1;
    }
    if (formId > paperid::firstCustom) {
        // Arithmetic alone, without a look at the spooler: 0x4081 gives 130. Whether such a form
        // exists is tested by the methods that take the index, such as formByIndex and
        // mediaForForm.
        index = static_cast<WORD>(formId - (paperid::firstCustom - 1));
        return 1;
    }
    if (GPrinterInstance::indexForFormId(formId, index))
        return 1;
    // A device medium without a form index of its own can still be served by a user form of the
    // same size. The medium is looked up at the current resolution and angle, and the first user
    // form within the tolerance wins.
    WORD x = 0, y = 0;
    LONG orientation = 0;
    currentLayout(x, y, orientation);
    GMediaPool* pool = mediaPoolForJob();
    const GMedia* media = pool ? pool->findMedia(formId, orientation, x, y) : nullptr;
    if (!media)
        return 0;
    const std::vector<GSpoolerForm> forms = enumerateSpoolerForms(printerHandle());
    for (size_t i = 0; i < forms.size(); ++i) {
        if (!forms[i].builtIn() && formMatchesMedia(forms[i], *media, kMatchTolerance)) {
            index = static_cast<WORD>(i + 1);
            return 1;
        }
    }
    return 0;
}

// The custom size has no spooler form; its size is checked on its own.
int GPrinterInstanceNT::formByIndex(LONG angle, WORD xResolution, WORD yResolution, int check, WORD index) {
    if (index == kCustomFormIndex)
        return 1;
    const std::vector<GSpoolerForm> forms = enumerateSpoolerForms(printerHandle());
    // The range test stands first because index counts from 1 while the vector counts from 0;
    // index 0 or one past the end must not reach forms[index - 1].
    return index >= 1 && index <= forms.size() && formFits(forms[index - 1], xResolution, yResolution, angle, check)
               ? 1
               : 0;
}

// A spooler form is first translated to the device medium of its size, so the base class is asked
// about an id it can know. If no medium fits, mediaForForm gives the form's own id back; if the
// index is out of range, the id is passed on as it came.
int GPrinterInstanceNT::formKind(SHORT formId, WORD xResolution, WORD yResolution, LONG orientation) {
    if (formId > paperid::firstCustom) {
        const auto media =
            mediaForForm(static_cast<WORD>(formId - (paperid::firstCustom - 1)), xResolution, yResolution, orientation);
        if (media)
            return GPrinterInstance::formKind(media->mediaId(), xResolution, yResolution, orientation);
    }
    return GPrinterInstance::formKind(formId, xResolution, yResolution, orientation);
}

// Replaces a spooler form's id by that of the device medium of the same size. Resolution and angle
// come from the settings passed in, not from currentLayout, so the answer belongs to those
// settings. An id below 0x4000 shows that a device medium matched; otherwise the form id is kept.
SHORT GPrinterInstanceNT::mapFormId(const MPersistent* settings, SHORT formId) {
    if (formId <= paperid::firstCustom)
        return formId;
    const auto x = static_cast<WORD>(settings::valueOr(settings, setting::xResolution, 0));
    const auto y = static_cast<WORD>(settings::valueOr(settings, setting::yResolution, 0));
    const LONG orientation = settings::valueOr(settings, setting::orientation, 0);
    const auto media = mediaForForm(static_cast<WORD>(formId - (paperid::firstCustom - 1)), x, y, orientation);
    return media && media->mediaId() < paperid::firstCustom ? media->mediaId() : formId;
}

// Reads the DEVMODE object's settings, or the printer's configuration while there are none. A
// missing resolution is reported as 0, which makes formFits accept every form.
void GPrinterInstanceNT::currentLayout(WORD& xResolution, WORD& yResolution, LONG& orientation) const {
    const MPersistent* settings = devmodeConfiguration();
    if (!settings)
        settings = configuration();
    xResolution = static_cast<WORD>(settings::valueOr(settings, setting::xResolution, 0));
    yResolution = static_cast<WORD>(settings::valueOr(settings, setting::yResolution, 0));
    // In a DEVMODEW, offset 76 is the low byte of dmOrientation, after the 64-byte device name,
    // four words and dmFields; 1 is portrait. Without a DEVMODE object the angle is 0.
    orientation = fDevmode && fDevmode->buffer()[76] != 1 ? 90 : 0;
}

// ---- enumerations ----

int GPrinterInstanceNT::enumerateForms(const GFormVisitor& visitor, void* userData, int check) {
    return walkForms(visitor, userData, check, true);
}

// The same walk without the form-to-tray database, so forms assigned to no tray are offered too.
int GPrinterInstanceNT::enumerateFormsVariant(const GFormVisitor& visitor, void* userData, int check) {
    return walkForms(visitor, userData, check, false);
}

// Filters the spooler's list by fit, by known id and, if wanted, by tray assignment, and offers
// what remains.
int GPrinterInstanceNT::walkForms(const GFormVisitor& visitor, void* userData, int check, bool useDatabase) {
    WORD x = 0, y = 0;
    LONG orientation = 0;
    currentLayout(x, y, orientation);
    const auto* database =
        useDatabase && configuration()
            ? dynamic_cast<const GFormToTrayDatabase*>(configuration()->findById(setting::formToTrayDatabase))
            : nullptr;
    // A database without associations filters nothing; taken literally it would hide every form.
    const bool listed = database && database->associations().entries() > 0;
    const std::vector<GSpoolerForm> forms = enumerateSpoolerForms(printerHandle());
    LONG count = 0;
    for (size_t i = 0; i < forms.size(); ++i) {
        if (!formFits(forms[i], x, y, orientation, check))
            continue;
        // The position gives the id of a user form. For a built-in form the base class overwrites
        // it, and one that has no framework id is skipped.
        SHORT mediaId = static_cast<SHORT>(paperid::firstCustom + i);
        if (forms[i].builtIn() && !GPrinterInstance::formIdForIndex(static_cast<WORD>(i + 1), mediaId))
            continue;
        if (listed && !database->isFormAssigned(mediaId))
            continue;
        // The number rises only for forms offered, so the visitor sees 1, 2, 3 without gaps. The
        // form at which it stops is counted too: stopping at the third returns 3.
        if (visitor(++count, mediaId, forms[i].name, userData) != 1)
            break;
    }
    return count;
}

// Offers built-in forms alone. Here any answer but 0 goes on, whereas walkForms goes on only with
// 1. The last answer is returned, or 1 if there was nothing to offer.
int GPrinterInstanceNT::forEachFormName(const GFormNameVisitor& visitor, void* userData) {
    int answer = 1;
    for (const GSpoolerForm& form : enumerateSpoolerForms(printerHandle())) {
        if (!form.builtIn())
            continue;
        answer = visitor(form.name, userData);
        if (answer == 0)
            break;
    }
    return answer;
}

// A user form of that name answers 0, just as an unknown name does.
int GPrinterInstanceNT::isFormDefined(const std::u16string& name) {
    const auto form = getForm(printerHandle(), name);
    return form && form->builtIn() ? 1 : 0;
}

// ---- fit and match ----

// The limits are the portrait sizes of the largest and smallest paper; a
// turned page compares the form with them crosswise. Without limits (or a
// resolution) every form fits.
int GPrinterInstanceNT::formFits(const GSpoolerForm& form, WORD xResolution, WORD yResolution, LONG orientation,
                                 int check) {
    // Callers pass 0 here when large paper is allowed, and then no limit applies.
    if (!check)
        return 1;
    // The limits are taken as the pool describes them turned and turned
    // back below, so that an upright form meets upright limits: a page
    // printed across the sheet still feeds the same sheet.
    GMediaPool* pool = mediaPoolForJob();
    const GMedia* largest = pool ? pool->findMedia(paperid::largest, orientation, xResolution, yResolution) : nullptr;
    const GMedia* smallest =
        pool ? pool->findMedia(paperid::smallest, orientation, xResolution, yResolution) : nullptr;
    if (!largest || !smallest || xResolution == 0 || yResolution == 0)
        return 1;
    LONG minWidth = micrometres(smallest->size().x, xResolution);
    LONG minHeight = micrometres(smallest->size().y, yResolution);
    LONG maxWidth = micrometres(largest->size().x, xResolution);
    LONG maxHeight = micrometres(largest->size().y, yResolution);
    // At 90 degrees a largest sheet of 297 x 420 mm comes from the pool as 420000 x 297000; the
    // swap makes it 297000 x 420000 again. An upright form 297000 wide and 420000 high then just
    // fits, as both bounds are inclusive.
    if (printerInstanceNTFormsTurned(orientation)) {
        std::swap(minWidth, minHeight);
        std::swap(maxWidth, maxHeight);
    }
    return form.width >= minWidth && form.width <= maxWidth && form.height >= minHeight && form.height <= maxHeight
               ? 1
               : 0;
}

int GPrinterInstanceNT::formFitsCurrent(const GSpoolerForm& form, int check) {
    WORD x = 0, y = 0;
    LONG orientation = 0;
    currentLayout(x, y, orientation);
    return formFits(form, x, y, orientation, check);
}

// Compares in the upright position, turning the medium's size back if needed. Each side may differ
// by the tolerance: with 100, a width of 209973 matches a form of 210000, one of 209899 does not.
int GPrinterInstanceNT::formMatchesMedia(const GSpoolerForm& form, const GMedia& media, LONG tolerance) {
    LONG width = micrometres(media.size().x, media.xResolution());
    LONG height = micrometres(media.size().y, media.yResolution());
    if (printerInstanceNTFormsTurned(media.orientation()))
        std::swap(width, height);
    return std::labs(width - form.width) <= tolerance && std::labs(height - form.height) <= tolerance ? 1 : 0;
}

// Width is compared with width and height with height; a size entered crosswise does not match.
int GPrinterInstanceNT::customSizeMatchesForm(const GSpoolerForm& form, const GCustomMediaSize& size, LONG tolerance) {
    const GULongPair micro = size.sizeInUnit(kUnitMicrometres);
    return std::labs(LONG(micro.width) - form.width) <= tolerance &&
                   std::labs(LONG(micro.height) - form.height) <= tolerance
               ? 1
               : 0;
}

// ---- custom sizes as spooler forms ----

namespace {

// Looks the name up first, since that decides between changing and adding. An existing form is
// changed only if update is set and it is not built in; otherwise the answer is 0 and the spooler
// keeps what it has.
int putForm(HANDLE printer, const std::u16string& name, LONG width, LONG height, DWORD flags, int update) {
    // FORM_INFO_1W wants a writable name pointer, so it points into this copy, which must live
    // until the spooler call returns. The imageable area is the whole sheet, from 0, 0 to width,
    // height.
    std::u16string text = name;
    FORM_INFO_1W info{flags, text.data(), {width, height}, {0, 0, width, height}};
    if (const auto existing = getForm(printer, name)) {
        if (!update || existing->builtIn())
            return 0;
        return spoolerSetForm(printer, text.c_str(), 1, reinterpret_cast<BYTE*>(&info)) ? 1 : 0;
    }
    return spoolerAddForm(printer, 1, reinterpret_cast<BYTE*>(&info)) ? 1 : 0;
}

}  // namespace

int GPrinterInstanceNT::addOrUpdateForm(const GCustomMediaSize& size, int update, DWORD formFlags) {
    const GULongPair micro = size.sizeInUnit(kUnitMicrometres);
    return putForm(printerHandle(), wideName(size.name()), static_cast<LONG>(micro.width),
                   static_cast<LONG>(micro.height), formFlags, update);
}

// The medium's size is taken as it lies, without turning it back, and the form is marked as
// belonging to the printer, not to the user.
int GPrinterInstanceNT::addOrUpdateForm(const GMedia& media, const std::u16string& name, int update) {
    return putForm(printerHandle(), name, micrometres(media.size().x, media.xResolution()),
                   micrometres(media.size().y, media.yResolution()), FORM_PRINTER, update);
}

// Once the two arguments pass the first test, this call takes over the size: it ends in the list,
// or after a spooler failure it is deleted if nobody holds it. A caller must not use it after a 0
// from that point.
int GPrinterInstanceNT::addForm(GCustomMediaSize* size, MPersistent& list) {
    if (!size || !list.asComposite())
        return 0;
    const int added = addOrUpdateForm(*size, 1, FORM_USER);
    if (!added) {
        deleteIfUnheld(size);
        return 0;
    }
    const std::u16string name = wideName(size->name());
    // The id depends on the position the spooler gave the form, so the list is read again after
    // adding. A form found at i = 120 gets code 0x4078, the id formIdForIndex gives for index 121.
    const std::vector<GSpoolerForm> forms = enumerateSpoolerForms(printerHandle());
    for (size_t i = forms.size(); i-- > 0;) {
        if (forms[i].name == name) {
            size->setCode(static_cast<SHORT>(paperid::firstCustom + i));
            break;
        }
    }
    // An update leaves an older entry of the same name in the list; it is removed so that the name
    // appears once. The size itself is spared, as it is about to be added.
    for (MPersistent* child : printerInstanceNTFormsChildrenOf(list)) {
        const auto* other = dynamic_cast<const GCustomMediaSize*>(child);
        if (other && other != size && other->name() == size->name())
            deleteIfUnheld(list.remove(child));
    }
    list.add(size);
    return added;
}

int GPrinterInstanceNT::deleteForm(GCustomMediaSize* size, MPersistent& list) {
    // The name is used before the list is cleared, because the size may be one of the list's own
    // children; it must not be touched afterwards. If the spooler refuses, the list stays as it
    // was.
    if (!size || !spoolerDeleteForm(printerHandle(), wideName(size->name()).c_str()))
        return 0;
    list.clear();
    WORD x = 0, y = 0;
    LONG orientation = 0;
    currentLayout(x, y, orientation);
    // The whole list is rebuilt because ids are positions: deleting one form can shift the ids of
    // those behind it. The fit check is on unless the configuration allows large paper.
    syncSpoolerForms(list, x, y, orientation, settings::valueOr(configuration(), setting::largePaperAllowed, 0) == 0);
    return 1;
}

int GPrinterInstanceNT::syncCustomSizes(MPersistent& group) {
    MPersistent* list = group.findById(setting::customPaperSizeList);
    if (!list || !list->asComposite())
        return 0;
    // Clearing first matters, as syncSpoolerForms only appends and a second call would otherwise
    // double the entries.
    list->clear();
    const auto width = settings::value(&group, setting::customPaperWidth);
    const auto length = settings::value(&group, setting::customPaperLength);
    // The custom size goes in only when both sides are set, and ahead of the forms. The settings
    // hold tenths of a millimetre: 2100 x 100 = 210000.
    if (width && length)
        list->add(new GCustomMediaSize(paperid::firstCustom, RWCString(""), kUnitMicrometres,
                                       static_cast<DWORD>(*width * kTenthsToMicrometres),
                                       static_cast<DWORD>(*length * kTenthsToMicrometres), DWORD{paperid::firstCustom}));
    // Resolution and angle are those of the group being filled, which can differ from the
    // DEVMODE's current layout.
    const auto x = static_cast<WORD>(settings::valueOr(&group, setting::xResolution, 0));
    const auto y = static_cast<WORD>(settings::valueOr(&group, setting::yResolution, 0));
    const LONG orientation = settings::valueOr(&group, setting::orientation, 0);
    const int check = settings::valueOr(configuration(), setting::largePaperAllowed, 0) == 0 ? 1 : 0;
    syncSpoolerForms(*list, x, y, orientation, check);
    return static_cast<int>(list->entries());
}

int GPrinterInstanceNT::syncSpoolerForms(MPersistent& list, WORD xResolution, WORD yResolution, LONG orientation,
                                         int check) {
    const std::vector<GSpoolerForm> forms = enumerateSpoolerForms(printerHandle());
    int added = 0;
    // i counts the skipped forms as well, so an id stays tied to the form's place in the spooler's
    // list and not to its place in this one.
    for (size_t i = 0; i < forms.size(); ++i) {
        const GSpoolerForm& form = forms[i];
        if (form.builtIn() || !formFits(form, xResolution, yResolution, orientation, check))
            continue;
        // The shorter side becomes the width, so a form of 420000 x 297000 is listed as 297000 x
        // 420000.
        list.add(new GCustomMediaSize(static_cast<SHORT>(paperid::firstCustom + i), narrowName(form.name), kUnitMicrometres,
                                      static_cast<DWORD>(std::min(form.width, form.height)),
                                      static_cast<DWORD>(std::max(form.width, form.height)),
                                      static_cast<DWORD>(paperid::firstCustom + i)));
        ++added;
    }
    return added;
}

// ---- media of forms ----

std::unique_ptr<GMedia> GPrinterInstanceNT::mediaFor(SHORT mediaId, WORD xResolution, WORD yResolution,
                                                     LONG orientation) {
    // The custom size is built from the DEVMODE's settings, and there is no medium unless both
    // sides are set. It is resolved here without calling mediaForForm, which sends index 256 back
    // to this branch; that ends the mutual calls.
    if (mediaId == paperid::firstCustom) {
        const MPersistent* settings = devmodeConfiguration();
        const auto width = settings::value(settings, setting::customPaperWidth);
        const auto length = settings::value(settings, setting::customPaperLength);
        if (!width || !length)
            return nullptr;
        const GShortPair size(dots(*width * kTenthsToMicrometres, xResolution),
                              dots(*length * kTenthsToMicrometres, yResolution));
        return std::make_unique<GMedia>(RWCString(""), size, size, GShortPair(0, 0), orientation, paperid::firstCustom,
                                        xResolution, yResolution, 0, 0, RWCString(""), RWCString(""));
    }
    if (mediaId > paperid::firstCustom)
        return mediaForForm(static_cast<WORD>(mediaId - (paperid::firstCustom - 1)), xResolution, yResolution, orientation);
    GMediaPool* pool = mediaPoolForJob();
    const GMedia* media = pool ? pool->findMedia(mediaId, orientation, xResolution, yResolution) : nullptr;
    // The pool keeps its medium; the caller gets a copy that it may change and delete.
    return media ? std::unique_ptr<GMedia>(media->copy()) : nullptr;
}

std::unique_ptr<GMedia> GPrinterInstanceNT::mediaForForm(WORD index, WORD xResolution, WORD yResolution,
                                                         LONG orientation) {
    if (index == kCustomFormIndex)
        return mediaFor(paperid::firstCustom, xResolution, yResolution, orientation);
    const std::vector<GSpoolerForm> forms = enumerateSpoolerForms(printerHandle());
    if (index == 0 || index > forms.size())
        return nullptr;
    const GSpoolerForm& form = forms[index - 1];
    std::unique_ptr<GMedia> media;
    // A device medium is preferred to one made up from the form, since it brings the device's own
    // data and id. It must have the same angle and resolution and match in size; the first such
    // one is copied.
    if (GMediaPool* pool = mediaPoolForJob()) {
        const auto children = pool->createIterator();
        while (!media && children->advance()) {
            const GMedia* candidate = asMedia(children->current());
            if (candidate && candidate->orientation() == orientation && candidate->xResolution() == xResolution &&
                candidate->yResolution() == yResolution && formMatchesMedia(form, *candidate, kMatchTolerance))
                media.reset(candidate->copy());
        }
    }
    // No device medium fits, so one is made from the form, shorter side as width, with the custom
    // size's id as a placeholder.
    if (!media) {
        const GShortPair size(dots(std::min(form.width, form.height), xResolution),
                              dots(std::max(form.width, form.height), yResolution));
        media = std::make_unique<GMedia>(narrowName(form.name), size, size, GShortPair(0, 0), orientation,
                                         paperid::firstCustom, xResolution, yResolution, 0, 0, RWCString(""), RWCString(""));
    }
    // The placeholder gives way to the form's own id, for example 0x4004 for index 5. A matched
    // medium keeps its device id, by which mapFormId tells the two cases apart.
    if (media->mediaId() == paperid::firstCustom)
        media->setMediaId(static_cast<SHORT>(paperid::firstCustom - 1 + index));
    return media;
}

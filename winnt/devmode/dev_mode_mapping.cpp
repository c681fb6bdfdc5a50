// Between the public DEVMODE fields and the settings tree, both ways.
#include "winnt/devmode/dev_mode.h"

#include "framework/core/iterator.h"
#include "framework/core/persistent.h"
#include "framework/device/media.h"
#include "framework/device/media_pool.h"
#include "framework/device/printer_instance.h"
#include "framework/settings/association.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/paper_ids.h"
#include "framework/settings/range_attribute.h"
#include "framework/settings/resource_mapping.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "winnt/devmode/dev_mode_layout.h"
#include "winnt/devmode/dev_mode_record.h"
#include "winnt/services/setting_values.h"

#include <algorithm>
#include <vector>

using namespace devmode;

namespace {

using settings::valueOfItem;

/// The direct children of a list setting, or none.
std::vector<MPersistent*> devModeMappingChildrenOf(const MPersistent* list) {
    // A null list or an item that is no composite gives an empty vector, so callers can loop
    // without a test. The pointers are borrowed from the list and must not be used once it
    // changes.
    std::vector<MPersistent*> children;
    const MPersistent* composite = list ? list->asComposite() : nullptr;
    if (!composite)
        return children;
    const auto iterator = composite->createIterator();
    while (iterator->advance())
        children.push_back(iterator->current());
    return children;
}

// A child without a value matches nothing, and an empty or missing list holds no value.
bool listHolds(const MPersistent* list, SHORT value) {
    const auto children = devModeMappingChildrenOf(list);
    return std::any_of(children.begin(), children.end(),
                       [value](const MPersistent* child) { return valueOfItem(child) == value; });
}

/// Tenths of a millimetre of `dots` at `dpi`; 0 without a resolution.
SHORT tenthsOfMillimetre(SHORT dots, SHORT dpi) {
    // There are 254 tenths of a millimetre to the inch and the division truncates: 5100 dots at
    // 600 dpi give 5100 * 254 / 600 = 2159.
    return dpi > 0 ? static_cast<SHORT>(LONG{dots} * 254 / dpi) : 0;
}

// True for the two quarter turns only; 0 and 180 count as portrait.
bool sameOrLandscape(SHORT angle) {
    return angle == 90 || angle == 270;
}

/// Sets a value setting of `tree`, adding it when it is missing.
void setOrAdd(MPersistent& tree, DWORD id, SHORT value) {
    if (!settings::setValue(&tree, id, value))
        tree.add(new GValueAttribute(value, id));
}

}  // namespace

// ---- settings to public fields ----

int GDevMode::settingsToPublic(const MPersistent& tree) {
    // Orientation has to go first: duplexAndCollateFromSettings reads the orientation word back
    // from the buffer to tell which edge a duplex setting means.
    orientationFromSettings(tree);
    paperFromSettings(tree);
    const auto copies = settings::value(&tree, setting::copiesAsked);
    // A missing setting clears the bit and leaves the old count in the word, so readers must test
    // the bit before the value.
    setFieldBit(DM_COPIES, copies.has_value());
    if (copies)
        setWord(kCopies, static_cast<WORD>(*copies));
    sourceFromSettings(tree);
    qualityFromSettings(tree);
    colourFromSettings(tree);
    duplexAndCollateFromSettings(tree);
    return 1;
}

void GDevMode::orientationFromSettings(const MPersistent& tree) {
    const auto angle = settings::value(&tree, setting::orientation);
    setFieldBit(DM_ORIENTATION, angle.has_value());
    // 0 and 180 both become portrait, 90 and 270 both landscape. The public field cannot tell the
    // two apart, which is why orientationToSettings consults the angle already in the tree.
    if (angle)
        setWord(kOrientation, sameOrLandscape(*angle) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
}

void GDevMode::paperFromSettings(const MPersistent& tree) {
    const auto form = settings::value(&tree, setting::paperSize);
    WORD index = 0;
    // The index is written only when the instance knows the form; otherwise the bit is cleared and
    // the old paper word stays.
    const bool mapped = form && fInstance && fInstance->indexForFormId(*form, index);
    setFieldBit(DM_PAPERSIZE, mapped);
    if (mapped)
        setWord(kPaperSize, index);
    if (!form)
        return;
    // A custom size comes straight from its two settings, with no media lookup. A missing one is
    // written as 0 with its bit clear.
    if (*form == paperid::firstCustom) {
        const auto width = settings::value(&tree, setting::customPaperWidth);
        const auto length = settings::value(&tree, setting::customPaperLength);
        setFieldBit(DM_PAPERWIDTH, width.has_value());
        setFieldBit(DM_PAPERLENGTH, length.has_value());
        setWord(kPaperWidth, static_cast<WORD>(width.value_or(0)));
        setWord(kPaperLength, static_cast<WORD>(length.value_or(0)));
        return;
    }
    // Media sizes are in dots at the resolution the media was looked up with, so the same x and y
    // must serve for the search and for the conversion to tenths of a millimetre.
    const SHORT x = settings::valueOr(&tree, setting::xResolution, 0);
    const SHORT y = settings::valueOr(&tree, setting::yResolution, 0);
    GMediaPool* pool = fInstance ? fInstance->mediaPoolForJob() : nullptr;
    const GMedia* media = pool ? pool->findMedia(fInstance->mapFormId(&tree, *form), 0, static_cast<WORD>(x),
                                                 static_cast<WORD>(y))
                               : nullptr;
    // Both size bits stand or fall together here; without a media entry the words keep their old
    // contents.
    setFieldBit(DM_PAPERWIDTH | DM_PAPERLENGTH, media != nullptr);
    if (media) {
        setWord(kPaperWidth, static_cast<WORD>(tenthsOfMillimetre(media->size().x, x)));
        setWord(kPaperLength, static_cast<WORD>(tenthsOfMillimetre(media->size().y, y)));
    }
}

// A tray the tray map does not know leaves the field as it was and its bit
// clear: the application then sees no source.
void GDevMode::sourceFromSettings(const MPersistent& tree) {
    const auto tray = settings::value(&tree, setting::paperSource);
    const GResourceMapping* mapping =
        tray && fInstance && fInstance->osTrayMap() ? fInstance->osTrayMap()->findByItemId(*tray) : nullptr;
    setFieldBit(DM_DEFAULTSOURCE, mapping != nullptr);
    if (mapping)
        setWord(kDefaultSource, mapping->code());
    // This runs after the tray on purpose of precedence: a media type name that resolves to a code
    // overwrites the tray's code and sets the bit even where the tray was unknown. A name that
    // does not resolve changes nothing.
    WORD code = 0;
    const auto name = settings::text(&tree, setting::mediaType);
    if (name && sourceCodeForName(tree, *name, code)) {
        setWord(kDefaultSource, code);
        setFieldBit(DM_DEFAULTSOURCE, true);
    }
}

void GDevMode::qualityFromSettings(const MPersistent& tree) {
    const auto x = settings::value(&tree, setting::xResolution);
    const auto y = settings::value(&tree, setting::yResolution);
    // Half a resolution is of no use to a reader, so both bits are cleared unless both values are
    // there.
    if (!x || !y) {
        setFieldBit(DM_PRINTQUALITY | DM_YRESOLUTION, false);
        return;
    }
    const auto index = settings::value(&tree, setting::resolutionIndex);
    SHORT quality = 0;
    // A resolution index below 1 selects the index form: dmPrintQuality carries the index of the
    // matching list entry, say -3, and the DM_YRESOLUTION bit is cleared so that it is not taken
    // for dots per inch. The y word is still filled in. If no entry matches, the plain form below
    // is used.
    if (index && *index < 1 && qualityForResolution(tree, *x, *y, quality)) {
        setWord(kPrintQuality, static_cast<WORD>(quality));
        setWord(kYResolution, static_cast<WORD>(*y));
        setFieldBit(DM_PRINTQUALITY, true);
        setFieldBit(DM_YRESOLUTION, false);
        return;
    }
    // The plain form, with both bits set: 600 by 600 is written as quality 600 and y resolution
    // 600.
    setWord(kPrintQuality, static_cast<WORD>(*x));
    setWord(kYResolution, static_cast<WORD>(*y));
    setFieldBit(DM_PRINTQUALITY | DM_YRESOLUTION, true);
}

void GDevMode::colourFromSettings(const MPersistent& tree) {
    const SHORT offered = valueOfItem(lookup(&tree, setting::colorOffered)).value_or(0);
    const auto mode = settings::value(&tree, setting::colorMode);
    const SHORT cached = fInstance ? fInstance->cachedSetting() : 0;
    if (offered == 0) {
        setWord(kColor, 2);
        setFieldBit(DM_COLOR, true);
    } else if (mode) {
        // Modes 1 and 3 are written as 1, other modes as 2. The word is written in any case, but a
        // cached setting other than 0 or 1 leaves the bit clear.
        setWord(kColor, *mode == 1 || *mode == 3 ? 1 : 2);
        setFieldBit(DM_COLOR, cached == 0 || cached == 1);
    } else {
        setFieldBit(DM_COLOR, false);
    }
    const auto matching = valueOfItem(lookup(&tree, setting::colorMatching));
    if (!matching) {
        setFieldBit(DM_ICMMETHOD, false);
        return;
    }
    setFieldBit(DM_ICMMETHOD, true);
    // With matching present but not switched on, the method is 1 and the method and intent
    // settings are not consulted.
    if (*matching != 1) {
        setDword(kICMMethod, 1);
        return;
    }
    const SHORT method = settings::valueOr(&tree, setting::colorMatchingMethod, 0);
    if (method == 0) {
        setDword(kICMMethod, 1);
    } else if (method >= 1 && method <= 3) {
        // The intent 2 is provisional: a colorMatchingIntent of 0 to 3 replaces it below, and only
        // that step touches the DM_ICMINTENT bit.
        setDword(kICMMethod, 2);
        setDword(kICMIntent, 2);
    } else {
        setFieldBit(DM_ICMMETHOD, false);
    }
    const auto intent = settings::value(&tree, setting::colorMatchingIntent);
    if (!intent)
        return;
    // Indexed by the intent setting: 0, 1, 2, 3 become 2, 1, 3, 4. colourToSettings holds the
    // inverse, so the two must be changed together; setting 2 goes out as 3 and comes back as 2.
    static constexpr DWORD kIntents[] = {2, 1, 3, 4};
    const bool known = *intent >= 0 && *intent <= 3;
    setFieldBit(DM_ICMINTENT, known);
    if (known)
        setDword(kICMIntent, kIntents[*intent]);
}

void GDevMode::duplexAndCollateFromSettings(const MPersistent& tree) {
    const auto duplex = settings::value(&tree, setting::duplex);
    setFieldBit(DM_DUPLEX, duplex.has_value());
    if (duplex) {
        // The setting names a fixed edge of the sheet while the public value depends on the
        // orientation, so landscape swaps the two. Setting 1 is DMDUP_HORIZONTAL in portrait and
        // DMDUP_VERTICAL in landscape; any value but 1 and 2 is simplex.
        const bool portrait = getShort(bytes(), kOrientation) != DMORIENT_LANDSCAPE;
        SHORT value = DMDUP_SIMPLEX;
        if (*duplex == 1)
            value = portrait ? DMDUP_HORIZONTAL : DMDUP_VERTICAL;
        else if (*duplex == 2)
            value = portrait ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
        setWord(kDuplex, static_cast<WORD>(value));
    }
    const auto collate = settings::value(&tree, setting::collate);
    // The bit needs both a printer that collates and a setting. The word is written regardless, as
    // 0 when either is missing, so no old value remains.
    const bool collates = printerCollates() && collate.has_value();
    setFieldBit(DM_COLLATE, collates);
    setWord(kCollate, collates && *collate == 1 ? 1 : 0);
}

// ---- public fields to settings ----

int GDevMode::publicToSettings(const GDevModeRecord& record, MPersistent& tree) {
    // Orientation is applied before duplex because duplexToSettings reads the new angle from the
    // tree. Most fields are skipped when their bit is clear; colour and collate are called
    // unconditionally and test their own bits.
    const DWORD fields = record.fields();
    if (fields & DM_ORIENTATION)
        orientationToSettings(record, tree);
    if (fields & DM_DEFAULTSOURCE)
        sourceToSettings(record, tree);
    // A negative quality is an index and stands alone. A positive one is an x resolution and
    // counts only with its y partner: 600 without DM_YRESOLUTION is ignored.
    if ((fields & DM_PRINTQUALITY) && (record.field(kPrintQuality) < 0 || (fields & DM_YRESOLUTION)))
        resolutionToSettings(record, tree);
    if (fields & DM_PAPERSIZE)
        paperToSettings(record, tree);
    if (fields & DM_COPIES) {
        // Zero and negative counts become 1 first. The upper bound below is at least the minimum
        // because std::clamp is undefined for a reversed range; with a range of 1 to 99, a count
        // of 500 becomes 99.
        SHORT copies = std::max<SHORT>(record.field(kCopies), 1);
        // A count the printer does not offer is brought into its range.
        if (const auto* range = dynamic_cast<const GRangeAttribute*>(lookup(&tree, setting::copiesRange)))
            copies = std::clamp(copies, range->minimum(), std::max(range->minimum(), range->maximum()));
        settings::setValue(&tree, setting::copiesAsked, copies);
    }
    colourToSettings(record, tree);
    if (fields & DM_DUPLEX)
        duplexToSettings(record, tree);
    return collateToSettings(record, tree);
}

void GDevMode::orientationToSettings(const GDevModeRecord& record, MPersistent& tree) {
    const SHORT orientation = record.field(kOrientation);
    if (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE)
        return;
    // The public field has only two values, so the turned state of the current angle is carried
    // over: from 270, a request for portrait gives 180 rather than 0. A missing angle counts as 0.
    const SHORT current = settings::valueOr(&tree, setting::orientation, 0);
    const bool turned = current == 180 || current == 270;
    const bool landscape = orientation == DMORIENT_LANDSCAPE;
    SHORT target = landscape ? (turned ? 270 : 90) : (turned ? 180 : 0);
    // The unturned angle is the fallback for a printer whose list lacks the target.
    const SHORT second = landscape ? 90 : 0;
    // With the preference set, the turned angle is chosen unless the tree already has the unturned
    // one of the wanted orientation. From 0, landscape gives 270; from 90 it stays 90.
    if (valueOfItem(lookup(&tree, setting::rotatedOrientationPreference)).value_or(0) != 0)
        target = landscape ? (current == 90 ? 90 : 270) : (current == 0 ? 0 : 180);
    // Only an angle in the list is stored. If 270 is wanted and the list holds just 0 and 90, the
    // result is 90; if neither candidate is listed, the tree keeps its angle.
    const MPersistent* angles = lookup(&tree, setting::orientationList);
    if (listHolds(angles, target))
        settings::setValue(&tree, setting::orientation, target);
    else if (listHolds(angles, second))
        settings::setValue(&tree, setting::orientation, second);
}

void GDevMode::sourceToSettings(const GDevModeRecord& record, MPersistent& tree) {
    // The field is read as signed, so the cast is needed for codes from 0x8000 up to compare as
    // unsigned.
    const auto code = static_cast<WORD>(record.field(kDefaultSource));
    const GResourceMapping* mapping =
        fInstance && fInstance->osTrayMap() ? fInstance->osTrayMap()->findByCode(code) : nullptr;
    // Trays win in this direction: a code is tried as a media type only when the tray map does not
    // know it. In sourceFromSettings a resolved media type name wins instead.
    if (mapping) {
        settings::setValue(&tree, setting::paperSource, mapping->itemId());
        return;
    }
    std::string name;
    if (sourceNameForCode(tree, code, name))
        settings::setText(&tree, setting::mediaType, name);
}

void GDevMode::resolutionToSettings(const GDevModeRecord& record, MPersistent& tree) {
    MPersistent* group = tree.findById(setting::resolutionGroup);
    if (!group)
        return;
    const SHORT quality = record.field(kPrintQuality);
    // Kept as the values to return to when the requested pair turns out not to be usable.
    const SHORT currentX = settings::valueOr(group, setting::xResolution, 0);
    const SHORT currentY = settings::valueOr(group, setting::yResolution, 0);
    SHORT x = currentX;
    SHORT y = currentY;
    SHORT bits = settings::valueOr(group, setting::bitsPerPixel, 1);
    if (quality < 0) {
        // An unknown quality keeps the resolution there is.
        if (!resolutionForQuality(tree, quality, x, y, bits))
            return;
    } else {
        const SHORT wantedY = record.field(kYResolution);
        // A pair the instance does not list is dropped as a whole, x and y together, leaving the
        // current resolution.
        if (fInstance && fInstance->hasEntryPair(quality, wantedY)) {
            x = quality;
            y = wantedY;
        }
        // Where the group carries an index, it has to agree with the resolution. If the requested
        // pair has no index, the current pair is restored, and the second lookup then finds the
        // index for whichever pair was kept. If that fails too, the stored index is left alone.
        if (settings::has(group, setting::resolutionIndex)) {
            SHORT index = 0;
            if (!qualityForResolution(tree, x, y, index)) {
                x = currentX;
                y = currentY;
            }
            if (qualityForResolution(tree, x, y, index))
                settings::setValue(group, setting::resolutionIndex, index);
        }
    }
    settings::setValue(group, setting::xResolution, x);
    settings::setValue(group, setting::yResolution, y);
    // Taken before the scan, which needs the line screen in force to tell whether an entry matches
    // it exactly.
    const auto currentVariant = settings::value(group, setting::lineScreen);
    bool matched = false;
    bool exact = false;
    std::optional<SHORT> lastBits;
    std::optional<SHORT> lastVariant;
    const auto entries = devModeMappingChildrenOf(lookup(&tree, setting::resolutionList));
    // Only entries of the chosen resolution count. The scan remembers the last depth and the last
    // line screen seen among them, and does not stop at a match, since a later entry with the same
    // depth may fit the line screen better.
    for (const MPersistent* entry : entries) {
        if (settings::value(entry, setting::xResolution) != x || settings::value(entry, setting::yResolution) != y)
            continue;
        lastBits = settings::value(entry, setting::bitsPerPixel);
        if (const auto variant = settings::value(entry, setting::lineScreen))
            lastVariant = variant;
        if (lastBits == bits) {
            matched = true;
            exact = exact || settings::value(entry, setting::lineScreen) == currentVariant;
        }
    }
    // A depth not offered at this resolution gives way to that of the last matching entry, or to 1
    // without one. If 600 by 600 is listed with 1 and 2 bits and 8 is asked for, the result is 2.
    if (!matched)
        bits = lastBits.value_or(1);
    settings::setValue(group, setting::bitsPerPixel, bits);
    // The line screen is replaced only if the group has one and no entry fits depth and line
    // screen together. The last list entry stands for the whole list in the test for whether
    // entries carry line screens.
    if (currentVariant && !entries.empty() && settings::has(entries.back(), setting::lineScreen) && !exact)
        settings::setValue(group, setting::lineScreen, lastVariant.value_or(0));
}

void GDevMode::paperToSettings(const GDevModeRecord& record, MPersistent& tree) {
    SHORT form = 0;
    // An index without a form falls back to the instance's platform code, or to 1 when there is no
    // instance. The paper setting is therefore written on every path.
    if (!fInstance || !fInstance->formIdForIndex(static_cast<WORD>(record.field(kPaperSize)), form))
        form = fInstance ? static_cast<SHORT>(fInstance->platformCode()) : 1;
    settings::setValue(&tree, setting::paperSize, form);
    if (form != paperid::firstCustom || !(record.fields() & DM_PAPERWIDTH))
        return;
    // These bounds hold where customSizeLimits finds no media to narrow them. As with copies, the
    // upper bound is raised to the minimum before clamping; a width of 5000 with a maximum of 2159
    // becomes 2159.
    SHORT minWidth = 0, minLength = 0, maxWidth = 0x7FFF, maxLength = 0x7FFF;
    customSizeLimits(minWidth, minLength, maxWidth, maxLength);
    // The tree may not have the custom size settings yet, hence setOrAdd instead of a plain set.
    setOrAdd(tree, setting::customPaperWidth,
             std::clamp(record.field(kPaperWidth), minWidth, std::max(minWidth, maxWidth)));
    setOrAdd(tree, setting::customPaperLength,
             std::clamp(record.field(kPaperLength), minLength, std::max(minLength, maxLength)));
}

// The four arguments are in and out: each pair is overwritten only if its media entry is found, so
// the caller must fill in defaults first.
void GDevMode::customSizeLimits(SHORT& minWidth, SHORT& minLength, SHORT& maxWidth, SHORT& maxLength) const {
    GMediaPool* pool = fInstance ? fInstance->defaultMediaPool() : nullptr;
    // The resolution comes from this object, not from the tree being filled. It serves both to
    // find the media and to convert its dots.
    const SHORT x = xResolution();
    const SHORT y = yResolution();
    const auto find = [&](SHORT id) {
        return pool ? pool->findMedia(id, 0, static_cast<WORD>(x), static_cast<WORD>(y)) : nullptr;
    };
    if (const GMedia* smallest = find(paperid::smallest)) {
        minWidth = tenthsOfMillimetre(smallest->size().x, x);
        minLength = tenthsOfMillimetre(smallest->size().y, y);
    }
    if (const GMedia* largest = find(paperid::largest)) {
        maxWidth = tenthsOfMillimetre(largest->size().x, x);
        maxLength = tenthsOfMillimetre(largest->size().y, y);
    }
}

void GDevMode::colourToSettings(const GDevModeRecord& record, MPersistent& tree) {
    const DWORD fields = record.fields();
    const SHORT cached = fInstance ? fInstance->cachedSetting() : 0;
    // The colour field is heeded only if colorOffered is exactly 1 and the tree already has a
    // mode; the setting is never added here.
    if ((fields & DM_COLOR) && valueOfItem(lookup(&tree, setting::colorOffered)) == 1 &&
        settings::has(&tree, setting::colorMode)) {
        const SHORT colour = record.field(kColor);
        if (colour == 1)
            settings::setValue(&tree, setting::colorMode, cached == 2 ? 3 : 1);
        else if (colour == 2)
            settings::setValue(&tree, setting::colorMode, cached == 1 ? 0 : cached != 0 ? 3 : 1);
    }
    // Method and intent are taken over only while matching is switched on in the tree, and only
    // into settings that exist.
    const bool matching = valueOfItem(lookup(&tree, setting::colorMatching)) == 1;
    if ((fields & DM_ICMMETHOD) && matching && settings::has(&tree, setting::colorMatchingMethod)) {
        const DWORD method = record.field32(kICMMethod);
        // The methods 2 to 4 collapse into setting 1 and all others into 0, so settings 2 and 3,
        // which go out as method 2, come back as 1.
        settings::setValue(&tree, setting::colorMatchingMethod, method >= 2 && method <= 4 ? 1 : 0);
    }
    if ((fields & DM_ICMINTENT) && matching && settings::has(&tree, setting::colorMatchingIntent)) {
        const DWORD intent = record.field32(kICMIntent);
        // The inverse of kIntents; an intent outside 1 to 4 becomes 0, the same as intent 2.
        settings::setValue(&tree, setting::colorMatchingIntent,
                           intent == 1   ? 1
                           : intent == 3 ? 2
                           : intent == 4 ? 3
                                         : 0);
    }
}

void GDevMode::duplexToSettings(const GDevModeRecord& record, MPersistent& tree) {
    // The tree's angle decides, so the orientation must already have been applied. This undoes the
    // swap of duplexAndCollateFromSettings: DMDUP_VERTICAL gives 2 in portrait and 1 when turned
    // by 90 or 270.
    const bool turned = sameOrLandscape(settings::valueOr(&tree, setting::orientation, 0));
    const SHORT duplex = record.field(kDuplex);
    SHORT value = 0;
    if (duplex == DMDUP_VERTICAL)
        value = turned ? 1 : 2;
    else if (duplex == DMDUP_HORIZONTAL)
        value = turned ? 2 : 1;
    settings::setValue(&tree, setting::duplex, value);
    // Margins follow only when duplex is on and the option has a value; otherwise symmetricMargins
    // keeps what it had.
    const auto option = valueOfItem(lookup(&tree, setting::duplexShiftOnly));
    if (value != 0 && option)
        settings::setValue(&tree, setting::symmetricMargins, *option == 1 ? 1 : 0);
}

// Collation the printer cannot do is not asked of it.
int GDevMode::collateToSettings(const GDevModeRecord& record, MPersistent& tree) {
    const SHORT collate = record.field(kCollate);
    // A clear bit switches collation off rather than leaving the tree's value, unlike the other
    // fields. A value other than 0 and 1 changes nothing.
    if (!(record.fields() & DM_COLLATE) || collate == 0) {
        settings::setValue(&tree, setting::collate, 0);
        return 1;
    }
    if (collate != 1)
        return 1;
    settings::setValue(&tree, setting::collate, printerCollates() ? 1 : 0);
    return 1;
}

// ---- resolutions and sources ----

int GDevMode::resolutionForQuality(MPersistent& tree, SHORT quality, SHORT& x, SHORT& y, SHORT& bits) {
    // In an indexed list the order of an entry's children matters. Those before the index are
    // conditions that must agree with the tree; those after a matching index are settings to be
    // copied into it. The first entry that passes wins.
    if (const MPersistent* indexed = lookup(&tree, setting::indexedResolutionList)) {
        for (const MPersistent* entry : devModeMappingChildrenOf(indexed)) {
            bool matched = false;
            bool ended = false;
            for (const MPersistent* child : devModeMappingChildrenOf(entry)) {
                const DWORD id = child->objectId();
                const auto value = valueOfItem(child);
                // These are stored as they are read, before it is known whether the entry fits.
                // After a return of 0 the caller must therefore ignore x, y and bits, as
                // resolutionToSettings does by leaving at once.
                if (id == setting::xResolution || id == setting::yResolution || id == setting::bitsPerPixel) {
                    (id == setting::xResolution ? x : id == setting::yResolution ? y : bits) = value.value_or(0);
                } else if (id == setting::resolutionIndex) {
                    matched = value == quality;
                } else if (!matched) {
                    // A setting the tree does not have is no conflict; only one that is present
                    // and differs rules the entry out.
                    const MPersistent* setting = tree.findById(id);
                    ended = setting && setting->differs(child);
                } else if (value) {
                    settings::setValue(&tree, id, *value);
                } else if (const auto text = settings::text(entry, id)) {
                    settings::setText(&tree, id, *text);
                }
                if (ended)
                    break;
            }
            if (matched && !ended)
                return 1;
        }
        // An indexed list is final: the plain list is not tried when no entry fits.
        return 0;
    }
    const auto entries = devModeMappingChildrenOf(lookup(&tree, setting::resolutionList));
    // The plain list is addressed by position and takes only the qualities -4 to -1.
    if (entries.empty() || quality < -4 || quality > -1)
        return 0;
    // Quality -4 is the first entry, and positions past the end use the last. With two entries, -4
    // gives entry 0 and -3, -2 and -1 all give entry 1.
    const MPersistent* entry = entries[std::min<size_t>(quality + 4, entries.size() - 1)];
    // A value the entry lacks keeps what the caller passed in.
    x = settings::valueOr(entry, setting::xResolution, x);
    y = settings::valueOr(entry, setting::yResolution, y);
    bits = settings::valueOr(entry, setting::bitsPerPixel, bits);
    settings::setValue(&tree, setting::xResolution, x);
    settings::setValue(&tree, setting::yResolution, y);
    settings::setValue(&tree, setting::bitsPerPixel, bits);
    return 1;
}

// The reverse of resolutionForQuality. It changes nothing in the tree, and quality is written only
// when 1 is returned, so callers can rely on their own value after a 0.
int GDevMode::qualityForResolution(const MPersistent& tree, SHORT x, SHORT y, SHORT& quality) {
    if (const MPersistent* indexed = lookup(&tree, setting::indexedResolutionList)) {
        for (const MPersistent* entry : devModeMappingChildrenOf(indexed)) {
            if (settings::value(entry, setting::xResolution) != x || settings::value(entry, setting::yResolution) != y)
                continue;
            bool afterIndex = false;
            bool same = true;
            // Several entries may share a resolution and differ in the settings after their index,
            // so all of those must be present in the tree and equal. Children before the index are
            // not compared here.
            for (const MPersistent* child : devModeMappingChildrenOf(entry)) {
                if (child->objectId() == setting::resolutionIndex) {
                    afterIndex = true;
                } else if (afterIndex) {
                    const MPersistent* setting = tree.findById(child->objectId());
                    same = same && setting && !setting->differs(child);
                }
            }
            const auto index = settings::value(entry, setting::resolutionIndex);
            if (same && index) {
                quality = *index;
                return 1;
            }
        }
        return 0;
    }
    // The plain list has no such extra settings to compare: the first entry with this resolution
    // and an index is taken.
    for (const MPersistent* entry : devModeMappingChildrenOf(lookup(&tree, setting::resolutionList))) {
        const auto index = settings::value(entry, setting::resolutionIndex);
        if (settings::value(entry, setting::xResolution) == x && settings::value(entry, setting::yResolution) == y &&
            index) {
            quality = *index;
            return 1;
        }
    }
    return 0;
}

int GDevMode::sourceCodeForName(const MPersistent& tree, const std::string& name, WORD& code) {
    // Each association pairs an item id as key with a name as value. Entries of another type, or
    // lacking either part, are passed over.
    for (const MPersistent* child : devModeMappingChildrenOf(lookup(&tree, setting::sourceNameMap))) {
        const auto* association = dynamic_cast<const MPersistentAssociation*>(child);
        const auto* text = association ? dynamic_cast<const GStringAttribute*>(association->value()) : nullptr;
        const auto itemId = association ? valueOfItem(association->key()) : std::nullopt;
        if (!text || !itemId || std::string(text->value().data(), text->value().length()) != name)
            continue;
        const GResourceMapping* mapping =
            fInstance && fInstance->formList() ? fInstance->formList()->findByItemId(*itemId) : nullptr;
        // Declared outside the block below because mapping may come from this list, which must
        // live until the code has been read. The custom mappings are built only if the instance's
        // form list does not know the id.
        GResourceMappingList custom;
        if (!mapping && fInstance) {
            fInstance->buildCustomFormMappings(custom);
            mapping = custom.findByItemId(*itemId);
        }
        if (mapping) {
            code = mapping->code();
            return 1;
        }
        // The first entry with the name decides; later entries of the same name are not tried when
        // its id has no mapping.
        return 0;
    }
    return 0;
}

int GDevMode::sourceNameForCode(const MPersistent& tree, WORD code, std::string& name) {
    if (!fInstance)
        return 0;
    // The way back goes from code to item id and then to name, searching the form list before the
    // custom mappings, in the same order as sourceCodeForName.
    const GResourceMapping* mapping = fInstance->formList() ? fInstance->formList()->findByCode(code) : nullptr;
    GResourceMappingList custom;
    if (!mapping) {
        fInstance->buildCustomFormMappings(custom);
        mapping = custom.findByCode(code);
    }
    if (!mapping)
        return 0;
    for (const MPersistent* child : devModeMappingChildrenOf(lookup(&tree, setting::sourceNameMap))) {
        const auto* association = dynamic_cast<const MPersistentAssociation*>(child);
        const auto* text = association ? dynamic_cast<const GStringAttribute*>(association->value()) : nullptr;
        // The name is assigned only on a hit, so it is unchanged whenever 0 is returned.
        if (text && valueOfItem(association->key()) == mapping->itemId()) {
            name.assign(text->value().data(), text->value().length());
            return 1;
        }
    }
    return 0;
}

int GDevMode::formIdForName(const std::u16string&, WORD&, SHORT, SHORT, LONG) {
    return 0;
}

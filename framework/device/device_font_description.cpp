/*
 * Saves, restores and compares the description of a printer font whose fields sit together in one
 * struct. Restoring fills a separate struct and moves it in only while the stream is still good,
 * so a failed read changes no field. saveGuts, restoreGuts and binaryStoreSize must agree on the
 * order and width of the fields.
 */
#include "framework/device/device_font_description.h"

#include "framework/core/stored_version.h"
#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kDeviceFontDescriptionVersion = 2;
constexpr DWORD kVersionWithoutLocation = 1;

}  // namespace

GDeviceFontDescription::GDeviceFontDescription(const RWCString& familyName, const RWCString& selectionString,
                                               LONG characterSet, const std::vector<LONG>& characterSets,
                                               WORD weight, LONG italic, LONG family, LONG fixedPitch,
                                               LONG scalableKind, SHORT height, WORD mappingKey, LONG location)
    : fFields{familyName, selectionString, characterSet, characterSets, weight, italic, family,
              fixedPitch, scalableKind, height, mappingKey, location} {}

std::uint32_t GDeviceFontDescription::binaryStoreSize() const {
    const auto kinds = static_cast<std::uint32_t>(fFields.characterSets.size());
    // Besides the base part and the two strings, three character-set kinds give 50 bytes: 4
    // version, 4 own set, 4 count, 12 kinds, 2 weight, 16 for the four LONGs from italic to
    // scalable kind, 2 height, 2 mapping key and 4 location.
    return MPersistent::binaryStoreSize() + 4 + fFields.familyName.binaryStoreSize() +
           fFields.selectionString.binaryStoreSize() + 4 + 4 + 4 * kinds + 2 + 4 * 4 + 2 + 2 + 4;
}

void GDeviceFontDescription::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kDeviceFontDescriptionVersion << fFields.familyName << fFields.selectionString << fFields.characterSet;
    // The count goes before the kinds because restoreKinds needs it to know how many to read.
    out << static_cast<DWORD>(fFields.characterSets.size());
    for (LONG kind : fFields.characterSets)
        out << kind;
    out << fFields.weight << fFields.italic << fFields.family << fFields.fixedPitch << fFields.scalableKind;
    out << fFields.height << fFields.mappingKey << fFields.location;
}

void GDeviceFontDescription::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    DWORD version = 0;
    if (!restoreVersionIn(in, kVersionWithoutLocation, kDeviceFontDescriptionVersion, version))
        return;
    Fields stored;
    in >> stored.familyName >> stored.selectionString >> stored.characterSet;
    restoreKinds(in, stored.characterSets);
    in >> stored.weight >> stored.italic >> stored.family >> stored.fixedPitch >> stored.scalableKind;
    in >> stored.height;
    // Version 1 data ends with the height. Reading on would consume bytes that belong to whatever
    // follows, so both fields keep their default 0.
    if (version == kDeviceFontDescriptionVersion)
        in >> stored.mappingKey >> stored.location;
    if (in.good())
        fFields = std::move(stored);
}

// A count larger than the bytes left is corrupt data, refused before
// anything is allocated for it.
void GDeviceFontDescription::restoreKinds(RWvistream& in, std::vector<LONG>& kinds) {
    DWORD count = 0;
    in >> count;
    if (in.good() && count > in.bytesLeft())
        in.setBad();
    // A failed stream gives an empty vector, so the loop below reads nothing. An accepted count is
    // at most the bytes left, which bounds the allocation to four times that.
    kinds.resize(in.good() ? count : 0);
    for (LONG& kind : kinds)
        in >> kind;
}

bool GDeviceFontDescription::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The class is compared before the cast below, which does no check of its own.
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    return fFields == static_cast<const GDeviceFontDescription*>(other)->fFields;
}

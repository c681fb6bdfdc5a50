/*
 * Keeps each choice as a byte in a named field, but moves them in and out as one flat array.
 * setChoices and choices, with their enhanced twins, fix the order of that array, and restoring
 * and comparing rely on it. The plain saveGuts writes the same order by hand, so it must change
 * along with them. Access by kind and setting checks the range first, then reaches the field
 * through a slot function, which answers null for a setting that has no field.
 */
#include "graphics/huewise_attribute.h"

#include "framework/settings/setting_ids.h"
#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kHuewiseAttributeVersion = 1;
constexpr int kHuewiseAttributeKinds = 3;
constexpr int kEnhancedKinds = 4;

/// Each choice travels as a signed 16-bit value; only its low byte counts.
void saveChoice(RWvostream& out, BYTE choice) {
    out << static_cast<SHORT>(choice);
}

BYTE restoredChoice(RWvistream& in) {
    SHORT value = 0;
    in >> value;
    // The mask drops the high byte: 0x0115 comes back as 0x15, and -1 as 255.
    return static_cast<BYTE>(value & 0xFF);
}

}  // namespace

GHuewiseAttribute::GHuewiseAttribute(const DWORD& objectId)
    : GAttribute(objectId), fColorMap{15, 21, 31}, fHalftone{40, 50, 62} {
    // Under this id the colour map choices start one higher, at 16, 22 and 32; the halftone
    // choices stay 40, 50 and 62.
    if (objectId == setting::raisedColorControl) {
        for (BYTE& choice : fColorMap)
            ++choice;
    }
}

GHuewiseAttribute::GHuewiseAttribute(const DWORD& objectId, const Choices& choices) : GAttribute(objectId) {
    setChoices(choices);
}

std::uint32_t GHuewiseAttribute::binaryStoreSize() const {
    // The version takes 4 bytes and each choice 2, though it is held in one: six choices make 16
    // bytes in all.
    return GAttribute::binaryStoreSize() + 4 + 2 * kChoiceCount;
}

void GHuewiseAttribute::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kHuewiseAttributeVersion;
    for (int kind = 0; kind < kHuewiseAttributeKinds; ++kind) {
        saveChoice(out, fColorMap[kind]);
        saveChoice(out, fHalftone[kind]);
    }
}

void GHuewiseAttribute::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    if (!restoreVersion(in, kHuewiseAttributeVersion))
        return;
    Choices read{};
    for (BYTE& choice : read)
        choice = restoredChoice(in);
    // The choices are read into a local array first, so a stream that fails halfway leaves the old
    // ones whole instead of a mixture.
    if (in.good())
        setChoices(read);
}

void GHuewiseAttribute::setChoices(const Choices& choices) {
    // Colour map and halftone alternate, kind by kind: {15, 40, 21, 50, 31, 62} gives the colour
    // map 15, 21, 31 and the halftone 40, 50, 62.
    for (int kind = 0; kind < kHuewiseAttributeKinds; ++kind) {
        fColorMap[kind] = choices[2 * kind];
        fHalftone[kind] = choices[2 * kind + 1];
    }
}

GHuewiseAttribute::Choices GHuewiseAttribute::choices() const {
    Choices all{};
    for (int kind = 0; kind < kHuewiseAttributeKinds; ++kind) {
        all[2 * kind] = fColorMap[kind];
        all[2 * kind + 1] = fHalftone[kind];
    }
    return all;
}

bool GHuewiseAttribute::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The class numbers must match before the cast below, so a plain attribute never equals an
    // enhanced one.
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    return choices() == static_cast<const GHuewiseAttribute*>(other)->choices();
}

BYTE* GHuewiseAttribute::slot(int kind, int setting) {
    return setting == 0 ? &fColorMap[kind] : setting == 1 ? &fHalftone[kind] : nullptr;
}

int GHuewiseAttribute::setting(int kind, int setting, BYTE& choice) const {
    if (kind < 0 || kind >= kHuewiseAttributeKinds || setting < 0 || setting > 2)
        return 0;
    // Setting 2 is in range but has no field: the answer is still 1, and `choice` keeps the
    // caller's value. The const_cast only lends the address for reading.
    if (const BYTE* held = const_cast<GHuewiseAttribute*>(this)->slot(kind, setting))
        choice = *held;
    return 1;
}

int GHuewiseAttribute::setSetting(int kind, int setting, BYTE choice) {
    if (kind < 0 || kind >= kHuewiseAttributeKinds || setting < 0 || setting > 2)
        return 0;
    // Setting 2 is accepted here too, and changes nothing.
    if (BYTE* held = slot(kind, setting))
        *held = choice;
    return 1;
}

GHuewiseEnhancedAttribute::GHuewiseEnhancedAttribute(const DWORD& objectId) : GHuewiseAttribute(objectId) {}

GHuewiseEnhancedAttribute::GHuewiseEnhancedAttribute(const DWORD& objectId, const EnhancedChoices& choices)
    : GHuewiseAttribute(objectId) {
    setEnhancedChoices(choices);
}

void GHuewiseEnhancedAttribute::setEnhancedChoices(const EnhancedChoices& choices) {
    // Entries 0 to 5 are pairs of neutral grays and halftone, one pair for each kind; 6 and 7 are
    // single values that serve the whole attribute.
    for (int kind = 0; kind < kHuewiseAttributeKinds; ++kind) {
        fNeutralGrays[kind] = choices[2 * kind];
        fEnhancedHalftone[kind] = choices[2 * kind + 1];
    }
    fEdgeControl = choices[6];
    fSRGBColor = choices[7];
}

GHuewiseEnhancedAttribute::EnhancedChoices GHuewiseEnhancedAttribute::enhancedChoices() const {
    EnhancedChoices all{};
    for (int kind = 0; kind < kHuewiseAttributeKinds; ++kind) {
        all[2 * kind] = fNeutralGrays[kind];
        all[2 * kind + 1] = fEnhancedHalftone[kind];
    }
    all[6] = fEdgeControl;
    all[7] = fSRGBColor;
    return all;
}

// The Huewise part holds only the defaults of the object id: it is neither
// stored nor restored.
std::uint32_t GHuewiseEnhancedAttribute::binaryStoreSize() const {
    return GAttribute::binaryStoreSize() + 4 + 2 * kEnhancedChoiceCount;
}

void GHuewiseEnhancedAttribute::saveGuts(RWvostream& out) const {
    // Calls GAttribute directly, past the Huewise class, whose version and six choices would
    // otherwise land in the stream ahead of these eight. restoreGuts skips the same class, and the
    // two must stay in step.
    GAttribute::saveGuts(out);
    out << kHuewiseAttributeVersion;
    for (BYTE choice : enhancedChoices())
        saveChoice(out, choice);
}

void GHuewiseEnhancedAttribute::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    if (!restoreVersion(in, kHuewiseAttributeVersion))
        return;
    EnhancedChoices read{};
    for (BYTE& choice : read)
        choice = restoredChoice(in);
    // As in the plain class, the choices are replaced together or not at all.
    if (in.good())
        setEnhancedChoices(read);
}

bool GHuewiseEnhancedAttribute::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    // The inherited Huewise choices take no part in the comparison, just as they are not stored.
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    return enhancedChoices() == static_cast<const GHuewiseEnhancedAttribute*>(other)->enhancedChoices();
}

BYTE* GHuewiseEnhancedAttribute::enhancedSlot(int kind, int setting) {
    switch (setting) {
    case 0: return &fNeutralGrays[kind];
    case 1: return &fEnhancedHalftone[kind];
    // This field and the next exist once, so `kind` makes no difference to them.
    case 2: return &fEdgeControl;
    case 3: return &fSRGBColor;
    default: return nullptr;
    }
}

int GHuewiseEnhancedAttribute::value(int kind, int setting, BYTE& choice) const {
    if (kind < 0 || kind >= kEnhancedKinds || setting < 0 || setting > 4)
        return 0;
    if (const BYTE* held = const_cast<GHuewiseEnhancedAttribute*>(this)->enhancedSlot(kind, setting))
        choice = *held;
    return 1;
}

int GHuewiseEnhancedAttribute::setValue(int kind, int setting, BYTE choice) {
    if (kind < 0 || kind >= kEnhancedKinds || setting < 0 || setting > 4)
        return 0;
    if (BYTE* held = enhancedSlot(kind, setting))
        *held = choice;
    return 1;
}

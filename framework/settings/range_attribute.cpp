#include "framework/settings/range_attribute.h"

#include "framework/settings/peripheral_handlers.h"
#include "platform/toolsh/vstream.h"

#include <algorithm>

namespace {
constexpr DWORD kRangeAttributeVersion = 1;
}  // namespace

GRangeAttribute::GRangeAttribute(SHORT minimum, SHORT maximum, SHORT step, SHORT value, const DWORD& attributeId)
    : GAttribute(attributeId), fMinimum(minimum), fMaximum(maximum), fStep(step), fValue(value) {
    keepBoundsAndStep();
    fValue = clamped(fValue);
}

void GRangeAttribute::keepBoundsAndStep() {
    fMaximum = std::max(fMaximum, fMinimum);
    fStep = std::max<SHORT>(fStep, 1);
}

// Wider than the value, so a step past either end stops there instead of
// wrapping round to the other end.
SHORT GRangeAttribute::clamped(LONG value) const {
    return static_cast<SHORT>(std::clamp<LONG>(value, fMinimum, fMaximum));
}

void GRangeAttribute::setMinimum(SHORT minimum) {
    fMinimum = std::min(minimum, fMaximum);
}

void GRangeAttribute::setMaximum(SHORT maximum) {
    fMaximum = std::max(maximum, fMinimum);
}

// A step of 0 would never move the value and a negative one would move it
// the wrong way.
void GRangeAttribute::setStep(SHORT step) {
    fStep = std::max<SHORT>(step, 1);
}

void GRangeAttribute::setValue(SHORT value) {
    fValue = clamped(value);
}

void GRangeAttribute::increment() {
    fValue = clamped(LONG{fValue} + fStep);
}

void GRangeAttribute::decrement() {
    fValue = clamped(LONG{fValue} - fStep);
}

std::uint32_t GRangeAttribute::binaryStoreSize() const {
    return GAttribute::binaryStoreSize() + 4 + 4 * 2;
}

void GRangeAttribute::saveGuts(RWvostream& out) const {
    GAttribute::saveGuts(out);
    out << kRangeAttributeVersion << fMinimum << fMaximum << fStep << fValue;
}

// Stored bounds and step are held to the rules of a constructed range; the
// value is kept as stored, since moving a bound may have left it outside.
void GRangeAttribute::restoreGuts(RWvistream& in) {
    GAttribute::restoreGuts(in);
    if (!restoreVersion(in, kRangeAttributeVersion))
        return;
    SHORT minimum = 0, maximum = 0, step = 0, value = 0;
    in >> minimum >> maximum >> step >> value;
    if (in.bad())
        return;
    fMinimum = minimum;
    fMaximum = maximum;
    fStep = step;
    fValue = value;
    keepBoundsAndStep();
}

bool GRangeAttribute::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !GAttribute::equalContents(other))
        return false;
    const auto& range = static_cast<const GRangeAttribute&>(*other);
    return fMinimum == range.fMinimum && fMaximum == range.fMaximum && fStep == range.fStep &&
           fValue == range.fValue;
}

WORD GRangeAttribute::dispatchTo(GPeripheralHandlers* peripheral) {
    return peripheral->handleRangeAttribute(this);
}

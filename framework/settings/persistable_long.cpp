/*
 * Implements persistent number keys once for the signed and the unsigned class. The template
 * bodies are visible only here, so the explicit instantiations at the end are what lets other
 * sources link to them.
 */
#include "framework/settings/persistable_long.h"

#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kPersistableLongVersion = 1;
}  // namespace

template <class T>
std::uint32_t GPersistableNumber<T>::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 4 + sizeof(T);
}

template <class T>
void GPersistableNumber<T>::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kPersistableLongVersion << fValue;
}

template <class T>
void GPersistableNumber<T>::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (restoreVersion(in, kPersistableLongVersion))
        in >> fValue;
}

template <class T>
const GPersistableNumber<T>* GPersistableNumber<T>::sameClass(const RWCollectable* other) const {
    // Matching class ids come first: a signed 5 and an unsigned 5 are different keys, and
    // compareTo leaves such a pair to the base class.
    return other && other->isA() == isA() ? dynamic_cast<const GPersistableNumber*>(other) : nullptr;
}

template <class T>
bool GPersistableNumber<T>::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    const GPersistableNumber* number = sameClass(other);
    return number && MPersistent::equalContents(other) && fValue == number->fValue;
}

template <class T>
bool GPersistableNumber<T>::isEqual(const RWCollectable* other) const {
    const GPersistableNumber* number = sameClass(other);
    return number && fValue == number->fValue;
}

template <class T>
int GPersistableNumber<T>::compareTo(const RWCollectable* other) const {
    const GPersistableNumber* number = sameClass(other);
    if (!number)
        return MPersistent::compareTo(other);
    if (fValue == number->fValue)
        return 0;
    // Compared instead of subtracted: 2147483647 minus -1 overflows a LONG, and a DWORD difference
    // is never negative.
    return fValue > number->fValue ? 1 : -1;
}

template class GPersistableNumber<LONG>;
template class GPersistableNumber<DWORD>;

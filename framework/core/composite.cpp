#include "framework/core/composite.h"

#include "platform/toolsh/vstream.h"

namespace {
constexpr DWORD kCompositeVersion = 1;
}  // namespace

void MPersistentCompositeIterator::replaceCurrent(MPersistent* object) {
    if (fChildren.entries() == 0) {
        fChildren.insert(object);
        return;
    }
    GCountedPtr& slot = fChildren[static_cast<DWORD>(fPosition)];
    if (fOnReplace)
        fOnReplace(slot.get(), object);
    slot.reset(object);
}

bool MPersistentCompositeIterator::advance() {
    ++fPosition;
    if (static_cast<DWORD>(fPosition) < fChildren.entries())
        return true;
    fPosition = -1;
    return false;
}

MPersistentComposite& MPersistentComposite::operator=(const MPersistentComposite& other) {
    if (this != &other && differs(&other)) {
        MPersistent::operator=(other);
        fChildren = other.fChildren;
    }
    return *this;
}

std::uint32_t MPersistentComposite::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 4 + childrenStoreSize();
}

void MPersistentComposite::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kCompositeVersion;
    saveChildren(out);
}

void MPersistentComposite::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (restoreVersion(in, kCompositeVersion))
        restoreChildren(in);
}

bool MPersistentComposite::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    return equalChildren(static_cast<const MPersistentComposite&>(*other));
}

#include "framework/settings/association.h"

#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"

namespace {

constexpr DWORD kAssociationVersion = 1;

MPersistent* associationCopyOf(const MPersistent* object) {
    return object ? object->copy() : nullptr;
}

}  // namespace

MPersistentAssociation::MPersistentAssociation(MPersistent* key, MPersistent* value, const DWORD& objectId)
    : MPersistent(objectId), fKey(key), fValue(value) {}

// MPersistent's default constructor gives the copy id 0 and a new stamp.
MPersistentAssociation::MPersistentAssociation(const MPersistentAssociation& other)
    : MPersistent(), fKey(associationCopyOf(other.key())), fValue(associationCopyOf(other.value())) {}

MPersistentAssociation& MPersistentAssociation::operator=(const MPersistentAssociation& other) {
    if (this != &other) {
        MPersistent::operator=(other);
        fKey.reset(associationCopyOf(other.key()));
        fValue.reset(associationCopyOf(other.value()));
    }
    return *this;
}

bool MPersistentAssociation::hasKey(const MPersistent* key) const {
    return fKey ? fKey->equalContents(key) : key == nullptr;
}

std::uint32_t MPersistentAssociation::binaryStoreSize() const {
    return MPersistent::binaryStoreSize() + 4 + rwStoreSize(key()) + rwStoreSize(value());
}

void MPersistentAssociation::saveGuts(RWvostream& out) const {
    MPersistent::saveGuts(out);
    out << kAssociationVersion;
    rwWriteObject(out, key());
    rwWriteObject(out, value());
}

// Key and value are held as soon as they are read, so a value stored as a
// reference to the key finds it held. Both are kept only when both were read.
void MPersistentAssociation::restoreGuts(RWvistream& in) {
    MPersistent::restoreGuts(in);
    if (!restoreVersion(in, kAssociationVersion))
        return;
    GCountedRef key(rwReadObjectAs<MPersistent>(in));
    GCountedRef value(rwReadObjectAs<MPersistent>(in));
    if (in.bad())
        return;
    fKey = std::move(key);
    fValue = std::move(value);
}

bool MPersistentAssociation::equalContents(const MPersistent* other) const {
    if (other == this)
        return true;
    if (!other || other->isA() != isA() || !MPersistent::equalContents(other))
        return false;
    const auto& association = static_cast<const MPersistentAssociation&>(*other);
    const bool sameValue =
        value() ? value()->equalContents(association.value()) : association.value() == nullptr;
    return hasKey(association.key()) && sameValue;
}

std::uint32_t MAssociationList::binaryStoreSize() const {
    return MPersistentComposite::binaryStoreSize() + 4;
}

void MAssociationList::saveGuts(RWvostream& out) const {
    MPersistentComposite::saveGuts(out);
    out << kAssociationVersion;
}

void MAssociationList::restoreGuts(RWvistream& in) {
    MPersistentComposite::restoreGuts(in);
    // Any version is taken: the list adds no field of its own.
    DWORD version = 0;
    in >> version;
}

void MAssociationList::add(MPersistent* child) {
    if (MPersistentAssociation* association = asAssociation(child))
        insert(association);
}

void MAssociationList::insert(MPersistentAssociation* association) {
    if (!association || fChildren.index(association) >= 0)
        return;
    for (LONG at = indexOfKey(association->key()); at >= 0; at = indexOfKey(association->key()))
        fChildren.removeAt(static_cast<DWORD>(at));
    MPersistentComposite::add(association);
}

LONG MAssociationList::indexOfKey(const MPersistent* key) const {
    for (DWORD i = 0; i < fChildren.entries(); ++i) {
        const MPersistentAssociation* association = asAssociation(fChildren[i].get());
        if (association && association->hasKey(key))
            return static_cast<LONG>(i);
    }
    return -1;
}

MPersistentAssociation* MAssociationList::findAssociation(const MPersistent* key) const {
    const LONG at = indexOfKey(key);
    return at < 0 ? nullptr : asAssociation(fChildren[static_cast<DWORD>(at)].get());
}

MPersistent* MAssociationList::findValue(const MPersistent* key) const {
    const MPersistentAssociation* association = findAssociation(key);
    return association ? association->value() : nullptr;
}

MPersistentAssociation* MAssociationList::removeKey(const MPersistent* key) {
    const LONG at = indexOfKey(key);
    return at < 0 ? nullptr : asAssociation(fChildren.removeAt(static_cast<DWORD>(at)).handOver());
}

MPersistentAssociation* MAssociationList::removeLike(const MPersistentAssociation* association) {
    return association ? removeKey(association->key()) : nullptr;
}

#include "framework/core/counted_ptr.h"

#include "framework/core/persistent.h"
#include "platform/toolsh/file.h"
#include "platform/toolsh/object_io.h"

GCountedRef& GCountedRef::operator=(const GCountedRef& other) {
    reset(other.fObject);
    return *this;
}

GCountedRef& GCountedRef::operator=(GCountedRef&& other) noexcept {
    if (this != &other) {
        releaseAndDelete(fObject);
        fObject = other.fObject;
        other.fObject = nullptr;
    }
    return *this;
}

MPersistent* GCountedRef::handOver() {
    MPersistent* object = fObject;
    fObject = nullptr;
    return object ? handOverReleased(object) : nullptr;
}

std::uint32_t GCountedPtr::binaryStoreSize() const {
    return RWCollectable::binaryStoreSize() + rwStoreSize(get());
}

void GCountedPtr::saveGuts(RWvostream& out) const {
    RWCollectable::saveGuts(out);
    rwWriteObject(out, get());
}

void GCountedPtr::saveGuts(RWFile& file) const {
    RWbostream out(file);
    saveGuts(out);
}

void GCountedPtr::restoreGuts(RWvistream& in) {
    RWCollectable::restoreGuts(in);
    MPersistent* object = rwReadObjectAs<MPersistent>(in);
    if (in.good())
        fRef.reset(object);
}

void GCountedPtr::restoreGuts(RWFile& file) {
    RWbistream in(file);
    restoreGuts(in);
}

bool GCountedPtr::isKindOf(RWClassID id) const {
    return id == kClassNumber || id == MPersistent::kClassNumber;
}

MPersistent* GCountedPtr::detachedCopy() const {
    return get() ? get()->deepCopy() : nullptr;
}

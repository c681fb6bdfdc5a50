// Counted holders of one MPersistent. GCountedRef is the plain value form
// that counted finds and extractions answer; GCountedPtr is the collectable
// form that composites keep their children in and that stores the object it
// holds through the kit's object writer. Each holds one reference (null
// allowed) and releases it when it lets go, deleting the object when that
// was the last reference.
#pragma once

#include "framework/core/persistent.h"
#include "platform/toolsh/collectable.h"
#include "platform/win32/windows_types.h"

class GCountedRef {
public:
    GCountedRef() = default;
    /// Takes a reference to `object` (null allowed).
    explicit GCountedRef(MPersistent* object) : fObject(object) {
        if (fObject)
            fObject->take();
    }
    GCountedRef(const GCountedRef& other) : GCountedRef(other.fObject) {}
    GCountedRef(GCountedRef&& other) noexcept : fObject(other.fObject) { other.fObject = nullptr; }
    GCountedRef& operator=(const GCountedRef& other);
    GCountedRef& operator=(GCountedRef&& other) noexcept;
    // Inline, as the constructors and `reset` are: composites fill and
    // empty their slots with every drawing call.
    ~GCountedRef() { releaseAndDelete(fObject); }

    MPersistent* get() const { return fObject; }
    MPersistent* operator->() const { return fObject; }
    explicit operator bool() const { return fObject != nullptr; }

    /// Holds `object` instead, releasing the previous one.
    void reset(MPersistent* object = nullptr) {
        if (object == fObject)
            return;
        if (object)
            object->take();
        releaseAndDelete(fObject);
        fObject = object;
    }
    /// Lets go of the object and answers one the caller owns: the object
    /// itself when this was its last holder, else a copy.
    MPersistent* handOver();

private:
    MPersistent* fObject = nullptr;
};

class GCountedPtr : public RWCollectable {
public:
    static constexpr RWClassID kClassNumber = 773;
    static constexpr const char* kClassName = "GCountedPtr";

    GCountedPtr() = default;
    explicit GCountedPtr(MPersistent* object) : fRef(object) {}
    GCountedPtr(const GCountedPtr& other) = default;
    GCountedPtr(GCountedPtr&& other) noexcept = default;
    GCountedPtr& operator=(const GCountedPtr& other) = default;
    GCountedPtr& operator=(GCountedPtr&& other) noexcept = default;
    ~GCountedPtr() override = default;

    RWClassID isA() const override { return kClassNumber; }
    std::uint32_t binaryStoreSize() const override;
    void restoreGuts(RWvistream& in) override;
    void restoreGuts(RWFile& file) override;
    void saveGuts(RWvostream& out) const override;
    void saveGuts(RWFile& file) const override;
    virtual bool isKindOf(RWClassID id) const;
    /// A deep copy of the held object that nobody holds yet, or null.
    virtual MPersistent* detachedCopy() const;

    MPersistent* get() const { return fRef.get(); }
    MPersistent* operator->() const { return fRef.get(); }
    explicit operator bool() const { return static_cast<bool>(fRef); }
    void reset(MPersistent* object = nullptr) { fRef.reset(object); }
    MPersistent* handOver() { return fRef.handOver(); }

private:
    GCountedRef fRef;
};

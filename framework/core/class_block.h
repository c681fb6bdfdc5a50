// The block every persistable class repeats: its class number and name,
// `isA`, the `isKindOf` chain through its bases, and (for concrete classes)
// `newSpecies` and `copy`; plus the creators that the class factory keeps.
#pragma once

#include "platform/toolsh/factory.h"

#define PD_CLASS_IDENTITY(Class, Base, Number)                                  \
public:                                                                         \
    static constexpr RWClassID kClassNumber = Number;                           \
    static constexpr const char* kClassName = #Class;                           \
    bool isKindOf(RWClassID id) const override {                                \
        return id == kClassNumber || Base::isKindOf(id);                        \
    }

/// The persistence operations of a class with stored fields of its own, over
/// the virtual streams; the RWFile forms stay MPersistent's, which carry the
/// same fixed-width values.
#define PD_STORED_FIELDS                                                        \
    std::uint32_t binaryStoreSize() const override;                             \
    void saveGuts(RWvostream& out) const override;                              \
    void restoreGuts(RWvistream& in) override;                                  \
    using MPersistent::restoreGuts;                                             \
    using MPersistent::saveGuts;

/// An abstract class answers the kit's default number from `isA`, yet its own
/// number counts in `isKindOf`.
#define PD_ABSTRACT_CLASS(Class, Base, Number)                                  \
    PD_CLASS_IDENTITY(Class, Base, Number)                                      \
private:

#define PD_PERSISTENT_CLASS(Class, Base, Number)                                \
    PD_CLASS_IDENTITY(Class, Base, Number)                                      \
    RWClassID isA() const override { return kClassNumber; }                     \
    Class* newSpecies() const override { return new Class; }                    \
    Class* copy() const override { return new Class(*this); }                   \
private:

template <class T>
RWCollectable* createPersistent() {
    return new T;
}

/// Registers each class's creator under its number and under its name.
template <class... T>
void registerClasses() {
    RWFactory& factory = RWFactory::getFactory();
    (factory.addFunction(&createPersistent<T>, T::kClassNumber), ...);
    (factory.addFunction(&createPersistent<T>, T::kClassName), ...);
}

/// Removes the creators, first by number, then by name.
template <class... T>
void unregisterClasses() {
    RWFactory& factory = RWFactory::getFactory();
    (factory.removeFunction(T::kClassNumber), ...);
    (factory.removeFunction(T::kClassName), ...);
}

/// A folder's persistable classes, named once for registering and removing.
template <class... T>
struct PersistentClassList {
    static void registerAll() { registerClasses<T...>(); }
    static void unregisterAll() { unregisterClasses<T...>(); }
};

// The kit's class factory: creators registered by 16-bit class number and by
// class name, so that the object reader can recreate a stored object. Safe
// to use from several threads. A thread keeps the creators it found by
// number lately: a restore asks for the same few classes over and over, and
// what a thread kept holds until the next registration or removal.
#pragma once

#include "platform/toolsh/collectable.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

using RWUserCreator = RWCollectable* (*)();

class RWFactory {
public:
    static RWFactory& getFactory();

    void addFunction(RWUserCreator creator, RWClassID id);
    void addFunction(RWUserCreator creator, std::string_view name);
    void removeFunction(RWClassID id);
    void removeFunction(std::string_view name);

    /// A new object of the class, owned by the caller; null when no creator is
    /// registered or the creator makes none.
    RWCollectable* create(RWClassID id) const;
    RWCollectable* create(std::string_view name) const;

private:
    RWUserCreator lookUp(RWClassID id) const;
    void changed() { fGeneration.fetch_add(1, std::memory_order_release); }

    mutable std::mutex fLock;
    // Counts registrations and removals; what a thread kept is good for
    // the count it was kept at only.
    std::atomic<std::uint64_t> fGeneration{1};
    std::map<RWClassID, RWUserCreator> fById;
    std::map<std::string, RWUserCreator, std::less<>> fByName;
};

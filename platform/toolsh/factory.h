// The kit's class factory: creators registered by 16-bit class number and by
// class name, so that the object reader can recreate a stored object. Safe
// to use from several threads.
#pragma once

#include "platform/toolsh/collectable.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

using RWUserCreator = RWCollectable* (*)();

class RWFactory {
public:
    static RWFactory& getFactory();

    RWFactory() = default;
    ~RWFactory();
    RWFactory(const RWFactory&) = delete;
    RWFactory& operator=(const RWFactory&) = delete;

    void addFunction(RWUserCreator creator, RWClassID id);
    void addFunction(RWUserCreator creator, std::string_view name);
    void removeFunction(RWClassID id);
    void removeFunction(std::string_view name);

    /// A new object of the class, owned by the caller; null when no creator is
    /// registered or the creator makes none.
    RWCollectable* create(RWClassID id) const;
    RWCollectable* create(std::string_view name) const;

private:
    // Creators by class number, in pages of 256 made as numbers are first
    // registered and kept while the factory lives: `create` by number, which
    // the object reader calls for every object it reads, takes no lock.
    static constexpr std::size_t kPageSize = 256;
    using Page = std::array<std::atomic<RWUserCreator>, kPageSize>;

    mutable std::mutex fLock;
    std::array<std::atomic<Page*>, 65536 / kPageSize> fById{};
    std::map<std::string, RWUserCreator, std::less<>> fByName;
};

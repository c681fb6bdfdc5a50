#include "platform/toolsh/factory.h"

#include <array>
#include <cstddef>

namespace {

struct KeptCreator {
    const RWFactory* factory;
    std::uint64_t generation;  // 0: nothing kept
    RWClassID id;
    RWUserCreator creator;  // null: none was registered
};

constexpr std::size_t kKeptCreators = 64;
thread_local std::array<KeptCreator, kKeptCreators> tKept{};

}  // namespace

RWFactory& RWFactory::getFactory() {
    static RWFactory factory;
    return factory;
}

void RWFactory::addFunction(RWUserCreator creator, RWClassID id) {
    std::lock_guard guard(fLock);
    fById[id] = creator;
    changed();
}

void RWFactory::addFunction(RWUserCreator creator, std::string_view name) {
    std::lock_guard guard(fLock);
    fByName.insert_or_assign(std::string(name), creator);
    changed();
}

void RWFactory::removeFunction(RWClassID id) {
    std::lock_guard guard(fLock);
    fById.erase(id);
    changed();
}

void RWFactory::removeFunction(std::string_view name) {
    std::lock_guard guard(fLock);
    if (auto found = fByName.find(name); found != fByName.end())
        fByName.erase(found);
    changed();
}

RWCollectable* RWFactory::create(RWClassID id) const {
    // The count is read before the look-up, so that a change made during it
    // makes the next call look again.
    const std::uint64_t generation = fGeneration.load(std::memory_order_acquire);
    KeptCreator& kept = tKept[id % kKeptCreators];
    if (kept.factory != this || kept.generation != generation || kept.id != id)
        kept = {this, generation, id, lookUp(id)};
    return kept.creator ? kept.creator() : nullptr;
}

RWUserCreator RWFactory::lookUp(RWClassID id) const {
    std::lock_guard guard(fLock);
    const auto found = fById.find(id);
    return found == fById.end() ? nullptr : found->second;
}

RWCollectable* RWFactory::create(std::string_view name) const {
    RWUserCreator creator = nullptr;
    {
        std::lock_guard guard(fLock);
        if (auto found = fByName.find(name); found != fByName.end())
            creator = found->second;
    }
    return creator ? creator() : nullptr;
}

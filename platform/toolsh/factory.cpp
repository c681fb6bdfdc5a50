#include "platform/toolsh/factory.h"

RWFactory& RWFactory::getFactory() {
    static RWFactory factory;
    return factory;
}

RWFactory::~RWFactory() {
    for (std::atomic<Page*>& page : fById)
        delete page.load();
}

void RWFactory::addFunction(RWUserCreator creator, RWClassID id) {
    std::lock_guard guard(fLock);
    std::atomic<Page*>& slot = fById[id / kPageSize];
    Page* page = slot.load(std::memory_order_relaxed);
    if (!page) {
        page = new Page{};
        slot.store(page, std::memory_order_release);
    }
    (*page)[id % kPageSize].store(creator, std::memory_order_release);
}

void RWFactory::addFunction(RWUserCreator creator, std::string_view name) {
    std::lock_guard guard(fLock);
    fByName.insert_or_assign(std::string(name), creator);
}

void RWFactory::removeFunction(RWClassID id) {
    std::lock_guard guard(fLock);
    if (Page* page = fById[id / kPageSize].load(std::memory_order_relaxed))
        (*page)[id % kPageSize].store(nullptr, std::memory_order_release);
}

void RWFactory::removeFunction(std::string_view name) {
    std::lock_guard guard(fLock);
    if (auto found = fByName.find(name); found != fByName.end())
        fByName.erase(found);
}

RWCollectable* RWFactory::create(RWClassID id) const {
    const Page* page = fById[id / kPageSize].load(std::memory_order_acquire);
    const RWUserCreator creator = page ? (*page)[id % kPageSize].load(std::memory_order_acquire) : nullptr;
    return creator ? creator() : nullptr;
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

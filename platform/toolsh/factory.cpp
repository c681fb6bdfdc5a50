#include "platform/toolsh/factory.h"

RWFactory& RWFactory::getFactory() {
    static RWFactory factory;
    return factory;
}

void RWFactory::addFunction(RWUserCreator creator, RWClassID id) {
    std::lock_guard guard(fLock);
    fById[id] = creator;
}

void RWFactory::addFunction(RWUserCreator creator, std::string_view name) {
    std::lock_guard guard(fLock);
    fByName.insert_or_assign(std::string(name), creator);
}

void RWFactory::removeFunction(RWClassID id) {
    std::lock_guard guard(fLock);
    fById.erase(id);
}

void RWFactory::removeFunction(std::string_view name) {
    std::lock_guard guard(fLock);
    if (auto found = fByName.find(name); found != fByName.end())
        fByName.erase(found);
}

RWCollectable* RWFactory::create(RWClassID id) const {
    RWUserCreator creator = nullptr;
    {
        std::lock_guard guard(fLock);
        if (auto found = fById.find(id); found != fById.end())
            creator = found->second;
    }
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

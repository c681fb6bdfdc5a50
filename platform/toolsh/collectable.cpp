#include "platform/toolsh/collectable.h"

#include <cstdint>
#include <functional>

int RWCollectable::compareTo(const RWCollectable* other) const {
    if (this == other)
        return 0;
    return std::less<const RWCollectable*>()(this, other) ? -1 : 1;
}

unsigned RWCollectable::hash() const {
    const auto address = reinterpret_cast<std::uintptr_t>(this);
    return static_cast<unsigned>(address ^ (address >> 32));
}

// The one object of a kind that the process deletes at its exit, unless it
// was deleted before: an object that goes earlier takes itself out first
// (`compare_exchange_strong(self, nullptr)`), and one that replaces it
// deletes the one it displaced.
#pragma once

#include <atomic>

/// The slot of the process-wide `T` deleted at exit; created on first use.
template <class T>
std::atomic<T*>& exitOwned() {
    struct Owner {
        std::atomic<T*> owned{nullptr};
        ~Owner() { delete owned.exchange(nullptr); }
    };
    static Owner owner;
    return owner.owned;
}

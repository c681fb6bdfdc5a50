// Where the keys kept in a ring of slots sit, by a hash of each, so that a
// key is found without walking the ring. A key has two places: the even
// place its hash gives and the one after it, so that two keys of one hash
// both stay found; a third takes the place of the one kept longer, and a
// key whose place went to another is no longer found (as if the ring had
// let it go). A place left pointing at a slot the ring has since given to
// another key finds that key's hash differing, and is free again.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

template <size_t kSlots, size_t kPlaces>
class GRingIndex {
    static_assert(kSlots < 256, "a slot counted from 1 fits a place's byte");
    static_assert(std::has_single_bit(kPlaces) && kPlaces >= 2);

public:
    /// The slot holding the key of `hash` that `holds` (given a slot)
    /// accepts, or `kSlots` when neither place has it.
    template <class Holds>
    size_t find(std::uint64_t hash, Holds&& holds) const {
        const size_t place = placeOf(hash);
        for (size_t at = place; at < place + 2; ++at) {
            if (fSlotAt[at] != 0 && holds(size_t{fSlotAt[at]} - 1))
                return size_t{fSlotAt[at]} - 1;
        }
        return kSlots;
    }

    /// Notes that `slot`, the one the ring filled last, holds a key of
    /// `hash`; `hashOf` gives the hash of the key a slot holds.
    template <class HashOf>
    void place(std::uint64_t hash, size_t slot, HashOf&& hashOf) {
        const size_t place = placeOf(hash);
        // How long ago the slot at a place was filled; a free place counts as
        // the oldest.
        auto age = [&](size_t at) -> size_t {
            const size_t held = fSlotAt[at];
            if (held == 0 || held == slot + 1 || placeOf(hashOf(held - 1)) != place)
                return kSlots;
            return (slot + kSlots - (held - 1)) % kSlots;
        };
        fSlotAt[age(place + 1) > age(place) ? place + 1 : place] = static_cast<std::uint8_t>(slot + 1);
    }

    void clear() { fSlotAt.fill(0); }

private:
    /// The first of the hash's two places: its top bits, where every word
    /// of a key folded into it has reached.
    static size_t placeOf(std::uint64_t hash) {
        return static_cast<size_t>(hash >> (64 - std::bit_width(kPlaces - 1))) & (kPlaces - 2);
    }

    std::array<std::uint8_t, kPlaces> fSlotAt{};  // a slot counted from 1; 0 for none
};

// The kit's object writer and reader. An object is written as a one-byte tag
// and, the first time it is met in one top-level store, its class number and
// `saveGuts`; a later meeting writes only a reference to it, and the reader
// gives back the very same object for it. A null pointer is a nil mark.
//
// The reader builds objects through the class factory. A restore that fails
// (short or corrupt data, an unknown class, a reference to an object not yet
// read, an object of a kind the caller cannot hold) leaves the stream bad,
// deletes what it built, and answers null: nothing half-built escapes.
#pragma once

#include "platform/toolsh/collectable.h"
#include "platform/toolsh/vstream.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

class RWFile;

/// Writes `object` (null allowed) through the identity table of the store in
/// progress on `out`, starting one when none is.
void rwWriteObject(RWvostream& out, const RWCollectable* object);
void rwWriteObject(RWFile& file, const RWCollectable* object);

/// Answers whether the reader may hand out an object of this kind.
using RWAcceptFunction = bool (*)(const RWCollectable*);

/// Reads one object. A new object belongs to the caller; a reference answers
/// the object read earlier in the same top-level restore. Null with the stream
/// good stands for a nil mark.
RWCollectable* rwReadObject(RWvistream& in, RWAcceptFunction accept = nullptr);
RWCollectable* rwReadObject(RWFile& file, RWAcceptFunction accept = nullptr);

/// Hands over an object the reader built that the caller will not keep. It,
/// and whatever was read inside it, stays alive until the top-level restore
/// is over, so that later references to any of them in the same stream find
/// a live object; then `dispose` is called on it, once for each hand-over.
/// An object may be handed over more than once (two readers met the same
/// reference): `dispose` must count, not assume it is the only call.
void rwDiscardObject(RWvistream& in, RWCollectable* object, void (*dispose)(RWCollectable*));

/// Writes a back-pointer to an object that the store in progress has already
/// met (an ancestor, say) as a reference to it; any other object, or null, is
/// written as the nil mark, since a back-pointer never owns what it names.
void rwWriteReference(RWvostream& out, const RWCollectable* object);
std::uint32_t rwReferenceStoreSize(const RWCollectable* object);

/// Reads what `rwWriteReference` wrote: null for the nil mark, else the
/// object named, even one whose own restore is still in progress. Anything
/// else makes the stream bad.
RWCollectable* rwReadReference(RWvistream& in);

/// Whether `object` is a T. A restore meets few kinds many times over, so
/// the kinds found to be T are remembered (a few per T, shared by every
/// thread: any kind remembered was checked), which spares most checks the
/// walk up the class hierarchy that a cast makes.
template <class T>
bool rwIsKindOf(const RWCollectable* object) {
    static constexpr std::size_t kRemembered = 8;
    static std::atomic<const std::type_info*> accepted[kRemembered];
    static std::atomic<std::size_t> next{0};
    const std::type_info* kind = &typeid(*object);
    for (const auto& known : accepted) {
        if (known.load(std::memory_order_relaxed) == kind)
            return true;
    }
    if (dynamic_cast<const T*>(object) == nullptr)
        return false;
    accepted[next.fetch_add(1, std::memory_order_relaxed) % kRemembered].store(kind, std::memory_order_relaxed);
    return true;
}

/// Reads one object that must be a T; anything else makes the stream bad.
template <class T>
T* rwReadObjectAs(RWvistream& in) {
    // The reader hands out nothing the check refused.
    return static_cast<T*>(rwReadObject(in, &rwIsKindOf<T>));
}

/// Bytes `rwWriteObject` takes for `object` in a raw stream, counting an
/// object met twice within one top-level computation only once.
std::uint32_t rwStoreSize(const RWCollectable* object);

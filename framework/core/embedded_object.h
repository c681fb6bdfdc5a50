// Members a class keeps by value (a display name, a font description) but
// stores in the kit's object form, class number and fields, as its stored
// format asks: written with `rwWriteObject(out, &member)`, read back here.
#pragma once

#include "platform/toolsh/object_io.h"

/// Reads the stored member and copies it into `member`. Nil, or an object of
/// another class, is corrupt data: the stream goes bad and `member` stays as
/// it was. The object the reader built is let go when the restore is over;
/// one that a holder already shares (a reference in the stream) is left to
/// its holders.
template <class T>
bool restoreEmbedded(RWvistream& in, T& member) {
    RWCollectable* read = rwReadObject(in, [](const RWCollectable* c) { return c->isA() == T::kClassNumber; });
    auto* stored = dynamic_cast<T*>(read);
    if (in.good() && !stored)
        in.setBad();
    if (in.bad())
        return false;
    member = *stored;
    discardRestored(in, stored);
    return true;
}

// The compact tagged encoding of settings trees: the settings image of the
// DEVMODE (16-bit form), named objects kept in printer data and deep copies
// of a printer's settings (32-bit form). A stream is twenty bytes 0x73 and
// one record of a fixed set of classes; node records carry their length, so
// a reader can skip what it does not know.
//
// Reading merges the stream with a template built from the printer on each
// call: settings missing from the stream, or stored as another kind, take
// the printer's defaults, and settings the printer does not know are left
// out. A node takes each id once, from its first record, and skips a later
// one unread; only id 0, which the entries of a list share, repeats. In the
// 16-bit form ids take two bytes, so a record whose id does not fit is left
// out when writing and takes the template's default when read.
//
// The codec keeps no state between calls and may be shared by threads. The
// streams are raw-byte virtual streams over memory or a file.
#pragma once

#include "platform/win32/windows_types.h"

#include <memory>

class GPrinterInstance;
class GStreamReader;
class GStreamWriter;
class MPersistent;

class GCompactCodec {
public:
    static constexpr int k16BitForm = 0;
    static constexpr int k32BitForm = 1;

    /// Writes the header and the tree (a null root: the header alone) at the
    /// writer's position. Answers 1, or 0 for an unknown format, a tree
    /// holding a class the encoding does not carry, or a full stream; the
    /// bytes written then are to be discarded.
    int encode(const MPersistent* root, GStreamWriter& out, int format) const;

    /// Reads a tree at the reader's position, merged with the template of
    /// `instance`. Null for an unknown format or a stream that is damaged,
    /// truncated or not merged (a root the template does not know); never
    /// reads past the end of the stream. The caller owns the tree.
    std::unique_ptr<MPersistent> decode(GStreamReader& in, const GPrinterInstance& instance, int format) const;

    /// The tree the decoder merges with for `instance` (the caller owns it):
    /// a root 0 holding the printer's settings group 360, an empty group
    /// 1101, the package group 0x4000005C (from item 375 of the settings
    /// root, when there is one), the default font-selection group 380 under
    /// item 378 and a default custom size 0x40000019 under item 276 (each
    /// only where that item is).
    static std::unique_ptr<MPersistent> buildTemplate(const GPrinterInstance& instance);
};

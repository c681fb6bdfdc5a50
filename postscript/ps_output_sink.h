// Where the PostScript emitter's buffer empties itself: the writer that owns
// the emitter takes each full or flushed buffer and passes it to the job's
// output channel.
#pragma once

#include "platform/win32/windows_types.h"

class GPSOutputSink {
public:
    virtual ~GPSOutputSink() = default;
    /// Takes `length` bytes at `data`. Delivery failures are the sink's to
    /// keep: the emitter's buffer is empty afterwards either way.
    virtual void flushToChannel(const BYTE* data, DWORD length) = 0;
};

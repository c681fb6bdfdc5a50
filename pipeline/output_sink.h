// Where a writer's output buffer empties itself: each page-description
// writer is a sink for its own buffer, and passes the bytes on to the job's
// output channel.
#pragma once

#include "platform/win32/windows_types.h"

struct PclBuffer;

class GOutputSink {
public:
    virtual ~GOutputSink() = default;
    /// Takes `length` bytes at `data`, collected in `buffer` (null for a
    /// writer without a buffer record); `context` is the buffer's own value,
    /// which the writers ignore. The sink leaves `buffer` empty whether or
    /// not the bytes could be delivered, and answers a status.
    virtual WORD flush(PclBuffer* buffer, LONG context, const BYTE* data, DWORD length) = 0;
};

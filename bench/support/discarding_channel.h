// An output channel that counts the bytes written to it and drops them, as
// a fast spooler would, so a benchmark measures only what produced them.
#pragma once

#include "framework/services/output_channel.h"

#include <cstdint>

class DiscardingChannel : public GOutputChannel {
public:
    DiscardingChannel() : GOutputChannel(u"discard") {}
    WORD write(const BYTE*, DWORD length, DWORD* written) override {
        fBytes += length;
        if (written)
            *written = length;
        return 0;
    }
    bool isUsable() const override { return true; }
    std::int64_t fBytes = 0;
};

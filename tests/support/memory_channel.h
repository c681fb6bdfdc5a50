// An output channel for the tests: it keeps what is written, counts the
// state operations it sees, and can be made unusable, made to fail its
// writes (status 5, as the spooler channel does), or told where to report
// its deletion.
#pragma once

#include "framework/services/output_channel.h"

#include <string>

class MemoryChannel : public GOutputChannel {
public:
    explicit MemoryChannel(bool* deleted = nullptr) : GOutputChannel(u"memory"), fDeleted(deleted) {}
    ~MemoryChannel() override {
        if (fDeleted)
            *fDeleted = true;
    }

    WORD write(const BYTE* data, DWORD length, DWORD* written) override {
        if (fFailWrites) {
            if (written)
                *written = 0;
            return 5;
        }
        ++fWrites;
        fBytes.append(reinterpret_cast<const char*>(data), length);
        fBytesWritten += length;
        if (written)
            *written = length;
        return 0;
    }
    bool isUsable() const override { return fUsable; }
    WORD endJob() override {
        ++fEndJobs;
        return GOutputChannel::endJob();
    }
    WORD startJob() override {
        ++fStartJobs;
        return GOutputChannel::startJob();
    }
    WORD close() override {
        ++fCloses;
        return GOutputChannel::close();
    }

    std::string fBytes;
    int fWrites = 0;
    int fEndJobs = 0;
    int fStartJobs = 0;
    int fCloses = 0;
    bool fUsable = true;
    bool fFailWrites = false;

private:
    bool* fDeleted;
};

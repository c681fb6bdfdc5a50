// The output channel into the spooler job of a device: the job exists
// before the channel opens, so opening starts it. Writes go to the job with
// WritePrinter; a write the spooler takes only in part answers 5. Ending the
// job ends the spooler page, except in the kernel-mode module, whose engine
// ends pages itself. Without a printer handle nothing is written.
// The printer handle is borrowed from the device.
#pragma once

#include "framework/services/output_channel.h"

class GSpoolerChannelNT : public GOutputChannel {
public:
    GSpoolerChannelNT(std::u16string name, HANDLE printer) : GOutputChannel(std::move(name)), fPrinter(printer) {}

    static constexpr WORD kShortWrite = 5;

    WORD open(const std::u16string& documentName) override;
    WORD startJob() override;
    WORD write(const BYTE* data, DWORD length, DWORD* written) override;
    WORD endJob() override;
    /// True unless the channel was aborted.
    bool isUsable() const override { return state() != kAborted; }

private:
    HANDLE fPrinter;
};

// The base of output providers: a provider declares what it can create in a
// 32-bit capability mask (low 16 bits: output channels; higher bits: other
// objects, such as the stream a printer instance loads settings from) and
// creates those objects for an owner. The provider registry asks them in
// registration order. Created objects belong to the caller.
#pragma once

#include "framework/core/persistent.h"
#include "framework/services/output_channel.h"

#include <memory>
#include <string>

class GPrinterInstance;
class GProviderRequest;
class GRenderDevice;

class GProvider : public MPersistent {
public:
    /// A new object (the caller owns it) of a kind above the channels (mask
    /// bits above 0xFFFF) for the printer instance; the base makes none.
    virtual GProviderRequest* createObject(GPrinterInstance* owner, const std::string& providerName,
                                                           DWORD mask, const std::u16string& name);
    /// A channel for the device (or, without one, by name alone); the base
    /// makes none.
    virtual std::unique_ptr<GOutputChannel> createChannel(GRenderDevice* owner, const std::string& providerName,
                                                          DWORD mask, const std::u16string& channelName);
    virtual DWORD capabilities() const = 0;
    /// Whether every bit of `mask` is among the capabilities.
    virtual bool supports(DWORD mask) const { return (capabilities() & mask) == mask; }

    PD_STORED_FIELDS
};

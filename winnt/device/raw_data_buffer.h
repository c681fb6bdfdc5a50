// Collects an application's PASSTHROUGH data into larger pass-through
// commands. It sits in the device's send hook as its delegate: before the
// device sends any other command the hook asks its status, which sends the
// bytes held first, so pass-through data, drawings and page ends keep the
// order the application gave them. Its own pass-through commands are marked
// in the hook, which lets them pass without asking it again.
//
// The target device is borrowed: the buffer lives in the device's hook and
// goes with it. Bytes are held only between two calls on the device's
// thread; a buffer let go with bytes held drops them (the device is gone).
#pragma once

#include "pipeline/send_hook.h"
#include "platform/toolsh/collectable.h"

#include <array>
#include <cstddef>

class GRenderDevice;

class GRawDataBuffer : public GSendHookDelegate {
public:
    /// The kind a device's hook asks for: the pass-through command's class.
    static constexpr RWClassID kKind = 608;
    static constexpr std::size_t kCapacity = 11264;
    /// Chunks above this go to the target alone.
    static constexpr std::size_t kLargestHeldChunk = 5631;
    /// The most one pass-through command carries.
    static constexpr std::size_t kLargestCommand = 0xFFFF;

    /// The argument that names this kind to the hook.
    static void* kindArgument();

    explicit GRawDataBuffer(GRenderDevice& target) : fTarget(target) {}

    /// Holds `length` bytes for the writer `targetClass`; bytes for another
    /// writer or another extra value send those held first. 0, or the first
    /// status the target answered.
    WORD write(const BYTE* bytes, std::size_t length, RWClassID targetClass, SHORT extraValue);
    /// Sends what is held as one command; 0 when nothing is held.
    WORD flush();
    bool hasData() const { return fCount != 0; }

    void attach(GSendHook&, void*) override {}
    WORD status() override { return flush(); }
    int accepts(void* argument) override;
    void stop() override {}

private:
    /// Hands `bytes` to the target in commands of at most kLargestCommand.
    WORD send(const BYTE* bytes, std::size_t length);

    GRenderDevice& fTarget;  // borrowed: the device owns the hook that owns this
    std::array<BYTE, kCapacity> fBytes{};
    std::size_t fCount = 0;
    RWClassID fTargetClass = 0;
    SHORT fExtraValue = 0;
};

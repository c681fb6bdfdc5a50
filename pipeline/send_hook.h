// What the rendering front end asks before it sends a command: the platform
// layer may attach a delegate that can hold commands back, and a pass-through
// that is recorded marks itself so that the hook lets it through once.
//
// Ownership: the hook owns its delegate and deletes it (after telling it to
// stop) when the delegate refuses an argument or the hook goes. The marked
// command is only compared, never dereferenced.
#pragma once

#include "platform/win32/windows_types.h"

#include <memory>

class GCommand;
class GSendHook;

/// What the platform layer attaches to a device's hook.
class GSendHookDelegate {
public:
    virtual ~GSendHookDelegate() = default;
    /// Told once, when attached, with the hook and the caller's argument.
    virtual void attach(GSendHook& hook, void* argument) = 0;
    /// Asked before each unmarked command; non-zero holds the command back.
    virtual WORD status() = 0;
    /// Whether the delegate still serves `argument`.
    virtual int accepts(void* argument) = 0;
    /// Told before the hook deletes the delegate.
    virtual void stop() = 0;
};

class GSendHook {
public:
    GSendHook() = default;
    GSendHook(const GSendHook&) = delete;
    GSendHook& operator=(const GSendHook&) = delete;
    ~GSendHook();

    bool isMarked() const { return fMarked != nullptr; }
    /// Keeps `delegate` in place of any before it and tells it `argument`.
    void attachDelegate(std::unique_ptr<GSendHookDelegate> delegate, void* argument);
    /// With a marked command: 0, and the mark is cleared when `command` is
    /// the marked one. Without: the delegate's status.
    WORD beforeSend(const GCommand* command);
    /// The delegate's status, 0 without a delegate.
    WORD delegateStatus();
    void setMarker(const GCommand* command) { fMarked = command; }
    /// 2 without a delegate; 1 when the delegate accepts `argument`;
    /// otherwise the delegate is stopped and deleted, and 2 is answered.
    int checkDelegate(void* argument);
    /// The delegate (borrowed) when it accepts `argument`, else null.
    GSendHookDelegate* delegateFor(void* argument);

private:
    void dropDelegate();

    std::unique_ptr<GSendHookDelegate> fDelegate;
    const GCommand* fMarked = nullptr;  // compared only
};

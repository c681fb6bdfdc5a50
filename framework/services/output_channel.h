// A named byte sink through which a writer emits its output. It moves
// through the states closed, open, started (a job in progress) and aborted;
// an operation that does not fit the state answers 1 and changes nothing.
// Concrete channels (spooler, temporary file) implement `write` and
// `isUsable` and may override the state operations; `close` and `abort`
// reach `endJob` and `close` through the virtual operations so those
// overrides run.
#pragma once

#include "platform/win32/windows_types.h"

#include <string>

class GOutputChannel {
public:
    enum State : LONG { kClosed = 0, kOpen = 1, kStarted = 2, kAborted = 3 };

    explicit GOutputChannel(std::u16string name) : fName(std::move(name)) {}
    /// Ends a started job and closes an open channel (the base operations).
    virtual ~GOutputChannel();

    virtual WORD open(const std::u16string& documentName);
    virtual WORD startJob();
    virtual WORD isNotOpen() const;
    /// Sends `length` bytes; `written` receives how many were taken.
    virtual WORD write(const BYTE* data, DWORD length, DWORD* written) = 0;
    /// Sends the text's bytes (without its terminating NUL), starting the job
    /// first when the channel is only open.
    virtual WORD writeString(const char* text, DWORD* written);
    virtual WORD endJob();
    virtual WORD close();
    /// Ends what is in progress and leaves the channel aborted; answers the
    /// status of the last operation it ran.
    virtual WORD abort();
    virtual bool isUsable() const = 0;

    int isOpen() const { return fState == kOpen || fState == kStarted; }
    DWORD bytesWritten() const { return fBytesWritten; }
    const std::u16string& name() const { return fName; }
    State state() const { return fState; }

protected:
    DWORD fBytesWritten = 0;
    State fState = kClosed;

private:
    std::u16string fName;
};

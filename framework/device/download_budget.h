// How much of the printer's memory a writer may still fill with downloads
// (fonts, patterns): a limit (1 MiB unless given), the amount in use, and the
// download mode the writer stores with it. All arithmetic is unsigned and
// saturates at 0 and at the limit.
#pragma once

#include "platform/win32/windows_types.h"

class GDownloadBudget {
public:
    static constexpr DWORD kDefaultLimit = 0x100000;

    GDownloadBudget() = default;
    explicit GDownloadBudget(DWORD limit) : fLimit(limit) {}

    /// Takes `n` bytes, or all that is left when fewer are; answers the room.
    DWORD consume(DWORD n);
    /// Gives back `n` bytes, or all that are in use; answers the room.
    DWORD release(DWORD n);
    /// What is left, 0 when more is in use than the limit allows.
    DWORD room() const { return fUsed > fLimit ? 0 : fLimit - fUsed; }
    /// A new limit with nothing in use.
    void setLimit(DWORD n);
    /// Nothing in use; answers the limit.
    DWORD reset();
    DWORD limit() const { return fLimit; }
    DWORD used() const { return fUsed; }
    void setMode(WORD mode) { fMode = mode; }
    WORD mode() const { return fMode; }

    friend bool operator==(const GDownloadBudget&, const GDownloadBudget&) = default;

private:
    DWORD fUsed = 0;
    DWORD fLimit = kDefaultLimit;
    WORD fMode = 1;
};

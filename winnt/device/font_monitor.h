// The process-wide record of which devices hold font objects of which
// engine font realization and code index. When the engine destroys a
// realization (DrvDestroyFont, on any thread) the monitor makes every
// device holding its fonts drop them; when a device takes over another's
// job it tells which fonts the other lacks.
//
// Keys: a realization's font id (its unique number times 32, 64-bit) and a
// code index of 0 to 19; other code indexes are refused. Owners are devices,
// compared by identity.
//
// Threads: one lock serialises every operation, including the callbacks
// into the devices that `forgetFont` makes while holding it. A caller that
// must read or change a device's font map in step with the marks holds the
// lock through `Held` and uses the operations that take it.
#pragma once

#include "fonts/resource_dictionary.h"
#include "framework/core/lock.h"

#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

class GRenderDevice;

class GFontMonitor {
public:
    /// The monitor, made with its lock on first use and kept until the
    /// driver is disabled.
    static GFontMonitor& instance();

    /// Deletes the monitor; the next `instance` makes a new one. Called at
    /// driver disable, when no device is left to hold fonts: the module may
    /// be unloaded next, and its memory must not outlive it.
    static void release();

    /// Holds the monitor's lock for a scope; `lockLine` and `unlockLine`
    /// name the operation in a critical-error report.
    class Held {
    public:
        Held(GFontMonitor& monitor, int lockLine, int unlockLine);
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        GFontMonitor& fMonitor;
        int fUnlockLine;
        bool fLocked;
    };

    void ensureFont(GResourceKey fontId);
    /// Sets the owner's flag, making the font's list and the owner's record
    /// when absent.
    void mark(GResourceKey fontId, int codeIndex, GRenderDevice* owner);
    void mark(const Held&, GResourceKey fontId, int codeIndex, GRenderDevice* owner);
    /// Clears the owner's flag; 1 when the owner has a record of the font.
    int unmark(GResourceKey fontId, int codeIndex, GRenderDevice* owner);
    int unmark(const Held&, GResourceKey fontId, int codeIndex, GRenderDevice* owner);
    int isMarked(GResourceKey fontId, int codeIndex, GRenderDevice* owner);
    int isMarked(const Held&, GResourceKey fontId, int codeIndex, GRenderDevice* owner) const;
    /// Makes every owner drop its fonts of the realization
    /// (`GRenderDevice::fontRealizationGone`) and forgets the realization;
    /// 0 when it was not known, and then nobody is called.
    int forgetFont(GResourceKey fontId);
    /// Deletes the owner's records.
    void forgetOwner(GRenderDevice* owner);
    void forgetOwner(const Held&, GRenderDevice* owner);
    /// Appends the font id of every font the owner has a record of.
    void collectFonts(GRenderDevice* owner, std::vector<GResourceKey>& out);
    /// Appends (font id, code index) for each flag set for `a` and not for
    /// `b`.
    void collectDifference(GRenderDevice* a, GRenderDevice* b, std::vector<std::pair<GResourceKey, int>>& out);
    void collectDifference(const Held&, GRenderDevice* a, GRenderDevice* b,
                           std::vector<std::pair<GResourceKey, int>>& out) const;
    /// Deletes every list and record.
    void clear();

    size_t fontCount();

private:
    struct OwnerRecord {
        GRenderDevice* owner;
        std::array<DWORD, kCodeIndexes> flags{};
    };
    using Owners = std::vector<OwnerRecord>;

    GFontMonitor();

    static bool isCodeIndex(int codeIndex) { return codeIndex >= 0 && codeIndex < kCodeIndexes; }
    static const OwnerRecord* recordOf(const Owners& owners, const GRenderDevice* owner);

    std::unordered_map<GResourceKey, Owners, GResourceIdHash> fFonts{64};
    GLockHolder fLock;
};

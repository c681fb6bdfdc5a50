// What the platform services ask of the driver server when the process is in
// trouble: to free cached memory, and to shut down before the process ends.
// The driver server installs itself here while it exists; the critical-error
// reporter and the memory reserve's handler use it when one is installed.
#pragma once

class GDriverServerLink {
public:
    virtual ~GDriverServerLink() = default;
    virtual void setShuttingDown() = 0;
    /// Answers non-zero when something was freed.
    virtual int freeMemory() = 0;

    /// The installed link (borrowed), or null.
    static GDriverServerLink* current();
    /// Installs `link` (null: none); the caller keeps ownership and must
    /// uninstall it before deleting it.
    static void setCurrent(GDriverServerLink* link);
};
